#include "placement.h"

#include <cmath>
#include <cstring>

namespace {

constexpr char movementPlayRange[] = "再生範囲";

// Spaces around a value or a field mean nothing.
void Trim(const char** begin, const char** end)
{
    while (*begin != *end && **begin == ' ') {
        ++*begin;
    }
    while (*end != *begin && (*end)[-1] == ' ') {
        --*end;
    }
}

bool ParseText(const char* text, double* value)
{
    if (text == nullptr) {
        return false;
    }
    const char* end = text + std::strlen(text);
    Trim(&text, &end);
    return ParseDecimal(text, end, value);
}

}  // namespace

bool ParseDecimal(const char* begin, const char* end, double* value)
{
    const char* p = begin;
    bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
        ++p;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9' || ++digits > 18) {
            return false;
        }
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        fractionDigits += point ? 1 : 0;
    }
    if (digits == 0) {
        return false;
    }
    // A division by an exact power of ten gives the double nearest the text.
    double magnitude = static_cast<double>(mantissa) / std::pow(10.0, fractionDigits);
    *value = negative ? -magnitude : magnitude;
    return true;
}

Placement PlaceVideo(const char* position, const char* speed, int rate, int scale, int start,
                     int end)
{
    if (rate <= 0 || scale <= 0) {
        return {Skip::BadSceneRate, 0};
    }
    if (end < start) {
        return {Skip::BadObjectSpan, 0};
    }
    double speedValue;
    if (!ParseText(speed, &speedValue)) {
        return {Skip::SpeedUnreadable, 0};
    }
    if (speedValue != 100.0) {
        return {Skip::OtherSpeed, 0};
    }
    if (position == nullptr) {
        return {Skip::PositionUnreadable, 0};
    }

    // "a,b,movement,flag", or one number for a position that does not move.
    const char* fields[4];
    const char* fieldEnds[4];
    int fieldCount = 0;
    const char* at = position;
    for (;;) {
        const char* comma = std::strchr(at, ',');
        const char* fieldEnd = comma != nullptr ? comma : at + std::strlen(at);
        if (fieldCount == 4) {
            return {Skip::PositionUnreadable, 0};
        }
        fields[fieldCount] = at;
        fieldEnds[fieldCount] = fieldEnd;
        Trim(&fields[fieldCount], &fieldEnds[fieldCount]);
        ++fieldCount;
        if (comma == nullptr) {
            break;
        }
        at = comma + 1;
    }
    double a;
    double b;
    double flag;
    if (fieldCount == 1) {
        return {ParseDecimal(fields[0], fieldEnds[0], &a) ? Skip::StaticPosition
                                                          : Skip::PositionUnreadable,
                0};
    }
    if (fieldCount != 4 || !ParseDecimal(fields[0], fieldEnds[0], &a) ||
        !ParseDecimal(fields[1], fieldEnds[1], &b) || !ParseDecimal(fields[3], fieldEnds[3], &flag)) {
        return {Skip::PositionUnreadable, 0};
    }
    size_t movementLength = static_cast<size_t>(fieldEnds[2] - fields[2]);
    if (movementLength != sizeof movementPlayRange - 1 ||
        std::memcmp(fields[2], movementPlayRange, movementLength) != 0 || flag != 0.0) {
        return {Skip::OtherMovement, 0};
    }

    double fps = static_cast<double>(rate) / scale;
    double length = static_cast<double>(end) - start + 1;
    if (!(std::fabs((b - a) * fps - length) <= 1.0)) {
        return {Skip::SpanMismatch, 0};
    }
    // a is at most 18 digits, so a * fps is finite; a shift that far off
    // puts every entry outside the object anyway, and is clamped to stay exact.
    double shift = std::round(a * fps);
    constexpr double limit = 1e15;
    shift = shift > limit ? limit : shift < -limit ? -limit : shift;
    return {Skip::None, static_cast<int64_t>(shift)};
}
