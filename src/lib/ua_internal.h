// What the three upper-air modules share: the missing value and the
// Celsius-to-kelvin rule, the kinds of vertical coordinate, a checked
// interpolation into a level, and the walk over a layer that the layer
// means, the parcel's dry ascent and the mean wind all make.
#pragma once

#include <algorithm>
#include <cmath>

#include "internal.h"
#include "qorupa.h"

namespace qor::upa {

inline constexpr float kMissing = QOR_MISSING;
inline constexpr double kKelvin = 273.15;
inline constexpr double kKnotsToMs = 0.5144;
inline constexpr double kDegToRad = 0.017453292519943334;
// Message type of the traces: the debug group, sub-level c.
inline constexpr M_type kTrace = kDebugC;

inline bool missing(float x) { return x == kMissing; }
inline bool present(float x) { return x != kMissing; }

// A double result rounded to single precision; one that is not finite is
// a value the calculation cannot give.
inline float to_result(double x) {
    const float f = static_cast<float>(x);
    return std::isfinite(f) ? f : kMissing;
}

// Degrees Celsius to kelvin; a missing value stays missing.
inline float kelvin(float celsius) {
    return missing(celsius) ? kMissing : static_cast<float>(celsius + kKelvin);
}
// Kelvin to degrees Celsius; a missing value (or the 0 some formulas give
// for what they cannot compute) is missing.
inline float celsius(float k) { return k <= 0.0f ? kMissing : static_cast<float>(k - kKelvin); }

// The levels an operation may read: none for a null array or a count
// below 1.
inline int level_count(const UPA_level *lev, int num) { return lev && num > 0 ? num : 0; }
// The levels that take part in an interpolation.
inline int interp_count(const UPA_level *lev, int num) {
    return std::min(level_count(lev, num), UPA_MAX_LEVELS);
}

// The three kinds of vertical coordinate. Codes outside the table are
// pressure.
enum class Kind { kPressure, kHeight, kTheta };
inline Kind kind_of(int coord) {
    if (coord >= 103 && coord <= 106) return Kind::kHeight;
    if (coord == 113 || coord == 114) return Kind::kTheta;
    return Kind::kPressure;
}
// The codes named as pressure in the layer operations (an unknown code is
// not one of them there).
inline bool pressure_code(int coord) {
    return coord == 1 || coord == 100 || coord == 101 || coord == 102 || coord == 115 || coord == 116;
}

inline UPA_level missing_level() { return {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing}; }

// The sounding at one coordinate value; gives the upper bracketing index.
inline int interp_at(const UPA_level *lev, int num, int coord, float value, UPA_level &out) {
    return UPA_interp(lev, num, coord, value, &out);
}

// True when the debug traces are shown, so that a caller formats them only
// then.
inline bool tracing() { return MESS_check(kTrace) != 0; }

// One point of a walk over a layer: a sounding level (index >= 0), or the
// layer's bottom (kBottom) or top (kTop), interpolated.
inline constexpr int kBottom = -1;
inline constexpr int kTop = -2;

// Walks a layer from its bottom B (at pressure p_b, bracketed above by
// level i_b) to its top T (at p_t, bracketed by level i_t): B, then each
// level from i_b up to below i_t that `has` accepts (from i_b + 1 when
// level i_b lies exactly at B), then T unless the last point lies exactly
// at it. segment(from, to) is called for each pair of consecutive points,
// with their indices (kBottom, kTop or a level).
template <class Has, class Segment>
void walk_layer(const UPA_level *lev, int i_b, int i_t, float p_b, float p_t, Has has, Segment segment) {
    int from = kBottom;
    float p_from = p_b;
    int k = i_b;
    if (k < i_t && k >= 0 && lev[k].p == p_b) ++k;
    for (k = std::max(k, 0); k < i_t; ++k) {
        if (!has(lev[k])) continue;
        segment(from, k);
        from = k;
        p_from = lev[k].p;
    }
    if (p_from != p_t) segment(from, kTop);
}

}  // namespace qor::upa
