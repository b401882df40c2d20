// Fuzzes what the AviUtl2 plug-in reads of the host's item values. Input: the
// scene's rate and scale and the object's start and end (four little-endian
// 32-bit numbers), then 再生位置, a zero byte, and 再生速度.
//
// A placement is made only with a speed that reads as exactly 100 (spaces
// around it aside) and a span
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
    double value;
    if (!ParseDecimal(text.data(), text.data() + text.size(), &value)) {
        return;
    }
    double reference = std::strtod(text.c_str(), nullptr);
    Check(std::fabs(value - reference) <= std::fabs(reference) * 1e-15, "a decimal strtod reads otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size < 16) {
        return 0;
    }
    int32_t numbers[4];
    std::memcpy(numbers, data, sizeof numbers);
    std::string rest(reinterpret_cast<const char*>(data) + 16, size - 16);
    size_t zero = rest.find('\0');
    std::string position = rest.substr(0, zero);
    std::string speed = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    speed = speed.substr(0, speed.find('\0'));

    Placement placement =
        PlaceVideo(position.c_str(), speed.c_str(), numbers[0], numbers[1], numbers[2], numbers[3]);
    if (placement.skip == Skip::None) {
        std::string bare = speed.substr(0, speed.find_last_not_of(' ') + 1);
        bare.erase(0, bare.find_first_not_of(' '));
        double speedValue = 0;
        Check(ParseDecimal(bare.data(), bare.data() + bare.size(), &speedValue) && speedValue == 100.0,
              "placed at a speed other than 100");
        Check(numbers[0] > 0 && numbers[1] > 0 && numbers[3] >= numbers[2], "placed in a bad scene or span");
        Check(placement.shift >= -1000000000000000 && placement.shift <= 1000000000000000,
              "shift out of bounds");
    }
    CheckDecimal(speed);
    CheckDecimal(position);

    for (wchar_t unit : WideFromUtf8(position.c_str())) {
        uint32_t point = static_cast<uint32_t>(unit);
        Check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "an invalid code point decoded");
    }
    return 0;
}
