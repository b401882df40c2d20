#include "placement.h"

#include <cmath>
#include <cstring>

#include "host_names.h"

namespace {

__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SWide;

constexpr uint64_t Pow10(int power)
{
    uint64_t value = 1;
    for (int n = 0; n < power; ++n) {
        value *= 10;
    }
    return value;
}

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

bool ParseText(const char* text, Decimal* value)
{
    if (text == nullptr) {
        return false;
    }
    const char* end = text + std::strlen(text);
    Trim(&text, &end);
    return ParseDecimal(text, end, value);
}

bool IsZero(Decimal value)
{
    return value.mantissa == 0;
}

// magnitude with value's sign.
SWide SignedWide(Decimal value, uint64_t magnitude)
{
    return value.negative ? -SWide{magnitude} : SWide{magnitude};
}

// Exactly 100, however many zeros follow the point.
bool IsHundred(Decimal value)
{
    return !value.negative && value.fractionDigits <= 16 &&
           value.mantissa == 100 * Pow10(value.fractionDigits);
}

// A field of a track's text, spaces around it aside.
struct Field {
    const char* begin;
    const char* end;
};

bool IsNumber(Field field, Decimal* value)
{
    return ParseDecimal(field.begin, field.end, value);
}

// A track's text split at its commas: "v1,...,vn,movement,flag", or one
// number for a track that does not move. Every field but the movement, the
// one before last, should be a number.
struct TrackFields {
    int count;
    bool numbers;      // every field before the one before last is a number
    Decimal first[2];  // the first two fields, read as numbers, where count > 3
    Field beforeLast;  // empty with one field
    Field last;
};

TrackFields SplitTrack(const char* text)
{
    TrackFields track{0, true, {}, {}, {}};
    for (const char* at = text;;) {
        const char* comma = std::strchr(at, ',');
        Field field{at, comma != nullptr ? comma : at + std::strlen(at)};
        Trim(&field.begin, &field.end);
        if (track.count >= 2) {
            Decimal value{};
            track.numbers = track.numbers && IsNumber(track.beforeLast, &value);
            if (track.count - 2 < 2) {
                track.first[track.count - 2] = value;
            }
        }
        track.beforeLast = track.last;
        track.last = field;
        ++track.count;
        if (comma == nullptr) {
            return track;
        }
        at = comma + 1;
    }
}

// A track's text with commas that can be read: every field a number but,
// with three or more, the movement's.
bool TrackTextReadable(const char* text)
{
    TrackFields track = SplitTrack(text);
    Decimal value;
    if (track.count == 2) {
        return IsNumber(track.beforeLast, &value) && IsNumber(track.last, &value);
    }
    return track.numbers && IsNumber(track.last, &value) && track.beforeLast.begin != track.beforeLast.end;
}

// An item that is 0 or that the host does not have.
bool ZeroOrMissing(const char* text)
{
    Decimal value;
    return text == nullptr || (ParseText(text, &value) && IsZero(value));
}

}  // namespace

bool ParseDecimal(const char* begin, const char* end, Decimal* value)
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
    *value = {negative, mantissa, fractionDigits};
    return true;
}

double DecimalValue(Decimal value)
{
    // A division by an exact power of ten gives the double nearest the text.
    double magnitude = static_cast<double>(value.mantissa) / std::pow(10.0, value.fractionDigits);
    return value.negative ? -magnitude : magnitude;
}

bool StartsOnFrame(Decimal a, FrameRate rate, int64_t* frame)
{
    // a * fps = N / D exactly; N < 2^91 and D < 2^91.
    Wide power = Pow10(a.fractionDigits);
    Wide n = Wide{a.mantissa} * static_cast<uint64_t>(rate.rate);
    Wide d = power * static_cast<uint64_t>(rate.scale);
    Wide rounded = (2 * n + d) / (2 * d);
    Wide off = n > rounded * d ? n - rounded * d : rounded * d - n;
    // |a * fps - rounded| <= 0.0005 * fps, over D: 2000 * off <= rate * 10^k.
    bool onFrame = 2000 * off <= power * static_cast<uint64_t>(rate.rate);
    // Past 2^62 any shift puts every entry outside the object, and int64_t
    // holds it.
    constexpr Wide limit = Wide{1} << 62;
    int64_t magnitude = static_cast<int64_t>(rounded > limit ? limit : rounded);
    *frame = a.negative ? -magnitude : magnitude;
    return onFrame;
}

bool RangeFits(Decimal a, Decimal b, FrameRate rate, int64_t length)
{
    // b - a = wholes + parts / 10^k, each end split into its whole seconds
    // and the rest, both ends to the same k digits.
    int k = a.fractionDigits > b.fractionDigits ? a.fractionDigits : b.fractionDigits;
    uint64_t power = Pow10(k);
    auto whole = [](Decimal d) { return SignedWide(d, d.mantissa / Pow10(d.fractionDigits)); };
    auto part = [k](Decimal d) {
        return SignedWide(d, d.mantissa % Pow10(d.fractionDigits) * Pow10(k - d.fractionDigits));
    };
    SWide wholes = whole(b) - whole(a);  // |wholes| < 2^61
    SWide parts = part(b) - part(a);     // |parts| < 2 * 10^k
    // (b - a) * rate - length * scale, times 10^k, is off * 10^k + parts * rate,
    // and |parts * rate| < 2 * rate * 10^k: an off past 3 * rate cannot come
    // back within rate / 1000.
    SWide off = wholes * rate.rate - SWide{length} * rate.scale;
    if (off > 3 * SWide{rate.rate} || off < -3 * SWide{rate.rate}) {
        return false;
    }
    SWide over = off * power + parts * rate.rate;  // below 2^95
    // |(b - a) * fps - length| <= 0.001 * fps, times 1000 * scale * 10^k.
    return 1000 * (over < 0 ? -over : over) <= SWide{rate.rate} * power;
}

bool SceneRateSupported(FrameRate rate)
{
    return int64_t{rate.rate} < 500 * int64_t{rate.scale};
}

bool ControlReaches(const char* layerRange, int layersAbove)
{
    if (layerRange == nullptr) {
        return true;
    }
    const char* begin = layerRange;
    const char* end = begin + std::strlen(begin);
    Trim(&begin, &end);
    Decimal value;
    if (!ParseDecimal(begin, end, &value) || value.negative || value.fractionDigits != 0 ||
        std::memchr(begin, '.', static_cast<size_t>(end - begin)) != nullptr || *begin == '+') {
        return true;
    }
    return RangeReaches(value.mantissa, layersAbove);
}

Placement PlaceVideo(const char* position, const char* speed, const ObjectFacts& object, FrameRate scene,
                     VideoFacts video, int start, int end)
{
    if (scene.rate <= 0 || scene.scale <= 0) {
        return {Skip::BadSceneRate, 0};
    }
    if (end < start) {
        return {Skip::BadObjectSpan, 0};
    }
    if (object.timeControlEffect) {
        return {Skip::TimeControlEffect, 0};
    }
    if (object.timeControlAbove) {
        return {Skip::TimeControlAbove, 0};
    }
    if (object.controlsUnanswered) {
        return {Skip::ControlsUnanswered, 0};
    }
    if (object.sections != 1) {
        return {Skip::MidPoints, 0};
    }
    if (!ZeroOrMissing(object.track)) {
        return {Skip::OtherTrack, 0};
    }
    if (!ZeroOrMissing(object.fpsAdjust)) {
        return {Skip::FpsAdjusted, 0};
    }

    Decimal speedValue;
    if (speed != nullptr && std::strchr(speed, ',') != nullptr) {
        return {TrackTextReadable(speed) ? Skip::SpeedMoves : Skip::SpeedUnreadable, 0};
    }
    if (!ParseText(speed, &speedValue)) {
        return {Skip::SpeedUnreadable, 0};
    }
    if (!IsHundred(speedValue)) {
        return {Skip::OtherSpeed, 0};
    }
    if (!object.speed.known) {
        return {Skip::TrackUnreadable, 0};
    }
    if (object.speed.moves) {
        return {Skip::SpeedMoves, 0};
    }
    if (position == nullptr) {
        return {Skip::PositionUnreadable, 0};
    }

    // "a,b,movement,flag", "a,m1,...,b,movement,flag" with mid-points, or
    // one number for a position that does not move.
    const TrackFields track = SplitTrack(position);
    if (track.count == 1) {
        Decimal single;
        return {IsNumber(track.last, &single) ? Skip::StaticPosition : Skip::PositionUnreadable, 0};
    }
    Decimal flag;
    if (track.count < 4 || !track.numbers || !IsNumber(track.last, &flag)) {
        return {Skip::PositionUnreadable, 0};
    }
    if (track.count > 4) {
        return {Skip::MidPoints, 0};
    }
    const Decimal a = track.first[0];
    const Decimal b = track.first[1];
    const char* movement = track.beforeLast.begin;
    size_t movementLength = static_cast<size_t>(track.beforeLast.end - movement);
    if (movementLength != sizeof movementPlayRange - 1 ||
        std::memcmp(movement, movementPlayRange, movementLength) != 0) {
        return {Skip::OtherMovement, 0};
    }
    if (!IsZero(flag)) {
        return {Skip::UnknownSetting, 0};
    }
    if (!object.position.known) {
        return {Skip::TrackUnreadable, 0};
    }
    if (!object.position.moves) {
        return {Skip::StaticPosition, 0};
    }
    if (object.position.timeControl) {
        return {Skip::PositionTimeControl, 0};
    }
    if (object.position.accelerates || object.position.decelerates) {
        return {Skip::PositionAccelerates, 0};
    }

    if (!video.known || video.rate.rate <= 0 || video.rate.scale <= 0 || video.frames <= 0) {
        return {Skip::NoVideoInfo, 0};
    }
    if (!SameRate(video.rate, scene)) {
        return {Skip::OtherRate, 0};
    }
    if (a.negative && !IsZero(a)) {
        return {Skip::StartBeforeVideo, 0};
    }
    if (!SceneRateSupported(scene)) {
        return {Skip::SceneRateTooHigh, 0};
    }
    int64_t first;
    if (!StartsOnFrame(a, scene, &first)) {
        return {Skip::StartBetweenFrames, 0};
    }
    if (!RangeFits(a, b, scene, int64_t{end} - start + 1)) {
        return {Skip::SpanMismatch, 0};
    }
    // A shift that far off puts every entry outside the object anyway, and is
    // clamped to stay exact in the sums that use it.
    constexpr int64_t limit = 1000000000000000;
    return {Skip::None, first > limit ? limit : first};
}
