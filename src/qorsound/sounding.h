// Reading a sounding from the two text layouts meteorologists exchange: the
// fixed-column listing headed "PRES HGHT TEMP DWPT ..." that public sounding
// archives serve, and the "%TITLE%" / "%RAW%" / "%END%" layout with
// comma-separated "LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD" lines. The layout is
// told by the content, not by the file's name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "qorupa.h"

namespace sound {

// A sounding as read: levels from the ground up (pressure in mb, height in
// m, temperature and dew point in degrees Celsius, direction in degrees,
// speed in knots; QOR_MISSING where the input gives nothing), with the
// input line of each.
struct Sounding {
    std::string title;
    std::vector<UPA_level> levels;
    std::vector<long> lines;
};

// What is wrong with the input, and on which line (0: the input as a whole).
struct Problem {
    long line;
    std::string text;
};

enum class Layout { kNone, kListing, kRaw };

struct ReadResult {
    Layout layout = Layout::kNone;
    Sounding sounding;
    std::vector<Problem> problems;  // none: the sounding can be analysed
};

// Limits of what is read. A line longer than kLineMax is refused where it
// matters (in the table) and passed over elsewhere.
inline constexpr std::size_t kLineMax = 512;
inline constexpr long kMaxLines = 100000;
inline constexpr std::size_t kTitleMax = 100;

// Reads and checks a whole sounding: every value a number within its
// field's range, the levels going upward with no pressure twice, at least
// two levels, at most UPA_MAX_LEVELS, and some temperature. Levels listed
// below the first level with a temperature (the below-ground levels that
// archives extrapolate) are left out.
ReadResult read_sounding(std::FILE *fp);
ReadResult parse_sounding(const std::string &text);

// Outside text made safe to show on a terminal: control bytes become "?".
std::string printable(const std::string &text);

}  // namespace sound
