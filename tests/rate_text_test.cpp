// Rates as every text of both plug-ins shows them.
#include <gtest/gtest.h>

#include <climits>

#include "rate_text.h"

namespace {

TEST(RateText, AsUsersKnowItWithTheFractionWhereNotWhole)
{
    struct Case {
        FrameRate rate;
        const char* text;
    };
    const Case cases[] = {
        {{30, 1}, "30 fps"},
        {{60, 2}, "30 fps"},
        {{30000, 1001}, "29.97 fps (30000/1001)"},
        {{2997, 100}, "29.97 fps (2997/100)"},  // reads as the one above but for its fraction
        {{60000, 1001}, "59.94 fps (60000/1001)"},
        {{24000, 1001}, "23.976 fps (24000/1001)"},
        {{2999999, 100000}, "30 fps (2999999/100000)"},  // not 30, though it rounds to it
        {{2, 3}, "0.667 fps (2/3)"},
        {{1001, 1000}, "1.001 fps (1001/1000)"},  // zeros after the point kept
        {{1, 1001}, "0.001 fps (1/1001)"},
        {{1, 3000}, "0 fps (1/3000)"},
        {{INT_MAX, INT_MAX - 1}, "1 fps (2147483647/2147483646)"},
        {{0, 1}, "0/1 fps"},
        {{30, 0}, "30/0 fps"},
        {{-30, 1}, "-30/1 fps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RateText(c.rate), c.text) << c.rate.rate << "/" << c.rate.scale;
    }
}

}  // namespace
