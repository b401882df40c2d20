// Fuzzes what the AviUtl2 plug-in reads of the host's item values. Input: the
// scene's rate and scale, the object's start and end, the video's own rate,
// scale and frame count (seven little-endian 32-bit numbers), then 再生位置, a
// zero byte, and 再生速度; then, where there is one, a zero byte and a byte of
// what the editor says of the object, a bit each (from the lowest): it holds
// 時間制御(オブジェクト), it has two sections, 再生位置's track is unknown, does
// not move, is under time control, accelerates, decelerates; 再生速度 moves.
// A second such byte: a 時間制御(オブジェクト) above reaches it; トラック is 1,
// else 0 with bit 3, else missing; fps調整 is 1, else 0 with bit 4, else
// missing; bit 5: the editor's answers about the layers above made no sense.
// Without them the object is a plain one.
//
// A placement is made only for a plain object with a speed that reads as
// exactly 100 (spaces around it aside) and 再生位置 of four fields, a known
// video whose rate equals the scene's as a fraction, a start on a frame below
// 500 fps and a range that plays the object's
// length (checked against plain 128-bit arithmetic where it fits), and a
// range refused as not matching does not; every decimal the parser takes,
// strtod reads alike; wide text decoded from any bytes holds only valid code
// points.
#include <algorithm>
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

__extension__ typedef __int128 Big;

// A field of 再生位置, spaces around it aside, as a decimal.
bool Field(const std::string& position, int index, Decimal* value)
{
    size_t begin = 0;
    for (int n = 0; n < index; ++n) {
        begin = position.find(',', begin);
        if (begin == std::string::npos) {
            return false;
        }
        ++begin;
    }
    size_t end = std::min(position.find(',', begin), position.size());
    while (begin < end && position[begin] == ' ') {
        ++begin;
    }
    while (end > begin && position[end - 1] == ' ') {
        --end;
    }
    return ParseDecimal(position.data() + begin, position.data() + end, value);
}

// The range rule as written, where the products fit in 128 bits:
// 1000 * |(b - a) * sr - length * ss| <= sr, over 10^k. -1 where they may not.
int RangeRule(const std::string& position, FrameRate scene, int64_t length)
{
    Decimal a;
    Decimal b;
    if (!Field(position, 0, &a) || !Field(position, 1, &b) || a.fractionDigits > 9 || b.fractionDigits > 9 ||
        a.mantissa >= 1000000000000 || b.mantissa >= 1000000000000) {
        return -1;
    }
    int k = std::max(a.fractionDigits, b.fractionDigits);
    Big power = 1;
    for (int n = 0; n < k; ++n) {
        power *= 10;
    }
    auto scaled = [&](Decimal d) {
        Big value = d.mantissa;
        for (int n = d.fractionDigits; n < k; ++n) {
            value *= 10;
        }
        return d.negative ? -value : value;
    };
    Big off = (scaled(b) - scaled(a)) * scene.rate - Big{length} * scene.scale * power;
    return 1000 * (off < 0 ? -off : off) <= Big{scene.rate} * power ? 1 : 0;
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
    size_t speedEnd = speed.find('\0');
    unsigned facts = speedEnd != std::string::npos && speedEnd + 1 < speed.size()
                         ? static_cast<unsigned char>(speed[speedEnd + 1])
                         : 0;
    unsigned more = speedEnd != std::string::npos && speedEnd + 2 < speed.size()
                        ? static_cast<unsigned char>(speed[speedEnd + 2])
                        : 0;
    speed = speed.substr(0, speedEnd);
    ObjectFacts object = droppedObject;
    object.timeControlEffect = facts & 1;
    object.sections = facts & 2 ? 2 : 1;
    object.position.known = !(facts & 4);
    object.position.moves = !(facts & 8);
    object.position.timeControl = facts & 16;
    object.position.accelerates = facts & 32;
    object.position.decelerates = facts & 64;
    object.speed.moves = facts & 128;
    object.timeControlAbove = more & 1;
    object.track = more & 2 ? "1" : more & 8 ? "0" : nullptr;
    object.fpsAdjust = more & 4 ? "1" : more & 16 ? " 0.0" : nullptr;
    object.controlsUnanswered = more & 32;

    FrameRate scene{numbers[0], numbers[1]};
    VideoFacts video{true, {numbers[4], numbers[5]}, numbers[6]};
    Placement placement = PlaceVideo(position.c_str(), speed.c_str(), object, scene, video, numbers[2], numbers[3]);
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
        Check(int64_t{numbers[4]} * numbers[1] == int64_t{numbers[0]} * numbers[5], "placed at another rate");
        Check(int64_t{numbers[0]} < 500 * int64_t{numbers[1]}, "placed at 500 fps or more");
        Check(facts == 0 && (more & 39) == 0, "placed though the editor says it does not play plainly");
        Check(std::count(position.begin(), position.end(), ',') == 3, "placed with mid-points in 再生位置");
        Check(speed.find(',') == std::string::npos, "placed with a moving speed");
        Check(RangeRule(position, scene, int64_t{numbers[3]} - numbers[2] + 1) != 0,
              "placed where the range does not play the object's length");
    }
    if (placement.skip == Skip::SpanMismatch) {
        Check(RangeRule(position, scene, int64_t{numbers[3]} - numbers[2] + 1) != 1,
              "refused a range that plays the object's length");
    }
    CheckDecimal(speed);
    CheckDecimal(position);

    for (wchar_t unit : WideFromUtf8(position.c_str())) {
        uint32_t point = static_cast<uint32_t>(unit);
        Check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "an invalid code point decoded");
    }
    return 0;
}
