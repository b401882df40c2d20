// Fuzzes what the AviUtl2 plug-in reads of the host's item values. Input: the
// scene's rate and scale, the object's start and end, the video's own rate,
// scale and frame count (seven little-endian 32-bit numbers), then 再生位置, a
// zero byte, and 再生速度.
//
// A placement is made only with a speed that reads as exactly 100 (spaces
// around it aside), a known video whose rate is the scene's over the object
// (checked against plain 128-bit arithmetic), a start on a frame and a span
// that matches; every decimal the parser takes, strtod reads alike; wide text
// decoded from any bytes holds only valid code points.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "placement.h"
#include "wide_text.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "placement invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckDecimal(const std::string& text)
{
    Decimal value;
    if (!ParseDecimal(text.data(), text.data() + text.size(), &value)) {
        return;
    }
    double parsed = DecimalValue(value);
    double reference = std::strtod(text.c_str(), nullptr);
    Check(std::fabs(parsed - reference) <= std::fabs(reference) * 1e-15, "a decimal strtod reads otherwise");
}

// The rule as written, where the products fit: 2 * n * |vr*ss - sr*vs| < vr*ss.
void CheckSameRate(FrameRate video, FrameRate scene, int64_t lastFrame)
{
    if (lastFrame < 0 || lastFrame > (int64_t{1} << 40)) {
        return;
    }
    __extension__ typedef __int128 Big;
    Big apart = Big{video.rate} * scene.scale - Big{scene.rate} * video.scale;
    apart = apart < 0 ? -apart : apart;
    Check(2 * Big{lastFrame} * apart < Big{video.rate} * scene.scale, "placed where the rates part");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size < 28) {
        return 0;
    }
    int32_t numbers[7];
    std::memcpy(numbers, data, sizeof numbers);
    std::string rest(reinterpret_cast<const char*>(data) + 28, size - 28);
    size_t zero = rest.find('\0');
    std::string position = rest.substr(0, zero);
    std::string speed = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    speed = speed.substr(0, speed.find('\0'));

    FrameRate scene{numbers[0], numbers[1]};
    VideoFacts video{true, {numbers[4], numbers[5]}, numbers[6]};
    Placement placement = PlaceVideo(position.c_str(), speed.c_str(), scene, video, numbers[2], numbers[3]);
    if (placement.skip == Skip::None) {
        std::string bare = speed.substr(0, speed.find_last_not_of(' ') + 1);
        bare.erase(0, bare.find_first_not_of(' '));
        Decimal speedValue{};
        Check(ParseDecimal(bare.data(), bare.data() + bare.size(), &speedValue) &&
                  DecimalValue(speedValue) == 100.0,
              "placed at a speed other than 100");
        Check(numbers[0] > 0 && numbers[1] > 0 && numbers[3] >= numbers[2], "placed in a bad scene or span");
        Check(numbers[4] > 0 && numbers[5] > 0 && numbers[6] > 0, "placed without the video's information");
        Check(placement.shift >= -1000000000000000 && placement.shift <= 1000000000000000,
              "shift out of bounds");
        CheckSameRate(video.rate, scene, placement.shift + (int64_t{numbers[3]} - numbers[2]));
    }
    CheckDecimal(speed);
    CheckDecimal(position);

    for (wchar_t unit : WideFromUtf8(position.c_str())) {
        uint32_t point = static_cast<uint32_t>(unit);
        Check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "an invalid code point decoded");
    }
    return 0;
}
