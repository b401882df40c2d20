/*
 * Writes a frame rate as text, either rounded for reading or exact for typing, with both forms
 * building their integers through Number.
 */
#include "rate_text.h"

#include <charconv>
#include <cstdint>

namespace {

std::string Number(int64_t value)
{
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::string RateText(FrameRate rate)
{
    std::string fraction = Number(rate.rate) + "/" + Number(rate.scale);
    // Returning here keeps a scale of 0 from reaching the remainder and divisions below.
    if (rate.rate <= 0 || rate.scale <= 0) {
        return fraction + " fps";
    }
    if (rate.rate % rate.scale == 0) {
        return Number(rate.rate / rate.scale) + " fps";
    }
    // To three places, rounded, without the zeros after the last digit.
    int64_t thousandths = (int64_t{rate.rate} * 2000 + rate.scale) / (int64_t{rate.scale} * 2);
    std::string text = Number(thousandths / 1000);
    if (int64_t places = thousandths % 1000; places != 0) {
        // Adding 1000 keeps leading zeros: 30000/1001 gives 29970 thousandths, so 970 becomes
        // "1970", "970", then "97"; 5 would become "005".
        std::string digits = Number(1000 + places).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text.append(".").append(digits);
    }
    return text + " fps (" + fraction + ")";
}

std::string FractionText(FrameRate rate)
{
    if (rate.rate > 0 && rate.scale > 0 && rate.rate % rate.scale == 0) {
        return Number(rate.rate / rate.scale);
    }
    return Number(rate.rate) + "/" + Number(rate.scale);
}
