// A frame rate as users know it, for every text of both plug-ins: "30 fps";
// where not whole, to at most three places and as the fraction it is,
// "29.97 fps (30000/1001)", so that two rates that differ never read alike.
// The same in every language.
#pragma once

#include <string>

#include "timeline_rules.h"

// "rate/scale fps" for one that is not a rate (either part not above 0).
// Allocates.
std::string RateText(FrameRate rate);

// The rate as it is typed to be exact: "30000/1001", and "30" where it is
// whole. Allocates.
std::string FractionText(FrameRate rate);
