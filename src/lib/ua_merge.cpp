// Sounding level handling: the level record, the current surface level,
// vertical coordinates, the filling of missing temperatures and the
// interpolation of a sounding to any pressure, height or potential
// temperature.
#include <cmath>
#include <cstring>

#include "ua_internal.h"

namespace {

using qor::upa::Kind;
using qor::upa::kMissing;
using qor::upa::missing;
using qor::upa::present;

struct SurfaceState {
    UPA_level level = qor::upa::missing_level();
};
SurfaceState state;

// How far a requested value may lie below the lowest level and still get
// its copy, by kind: 0.01 in -ln(p), 3 m, 1 K.
double tolerance(Kind kind) {
    switch (kind) {
    case Kind::kHeight: return 3.0;
    case Kind::kTheta: return 1.0;
    case Kind::kPressure: break;
    }
    return 0.01;
}

// The coordinate value of a pressure; the request and the levels go through
// this one rounding, so that a request at a reported pressure meets that
// level exactly.
float log_pressure(float p) { return p > 0.0f ? static_cast<float>(-std::log(static_cast<double>(p))) : kMissing; }

float coordinate(Kind kind, const UPA_level &level) {
    switch (kind) {
    case Kind::kHeight: return level.h;
    case Kind::kTheta:
        return missing(level.t) ? kMissing : pot_temp(qor::upa::kelvin(level.t), level.p);
    case Kind::kPressure: break;
    }
    return log_pressure(level.p);
}

// The coordinate values of a sounding's levels, each computed when a search
// first needs it: a pressure request takes a few logarithms, not one per
// level.
class Coordinates {
public:
    Coordinates(const UPA_level *lev, int n, Kind kind) : lev_(lev), n_(n), kind_(kind) {
        if (kind != Kind::kHeight) std::memset(known_, 0, static_cast<std::size_t>(n));
    }
    float operator[](int k) {
        if (kind_ == Kind::kHeight) return lev_[k].h;  // nothing to compute
        if (!known_[k]) {
            c_[k] = coordinate(kind_, lev_[k]);
            known_[k] = 1;
        }
        return c_[k];
    }
    int size() const { return n_; }
    // Levels above the first missing value that follows a present one take
    // no part (potential temperature only).
    void cut_at_gap() {
        bool seen = false;
        for (int k = 0; k < n_; ++k) {
            if (present((*this)[k])) {
                seen = true;
            } else if (seen) {
                n_ = k;
                return;
            }
        }
    }

private:
    const UPA_level *lev_;
    int n_;
    Kind kind_;
    float c_[UPA_MAX_LEVELS];
    unsigned char known_[UPA_MAX_LEVELS];
};

// The first level from 1 upward whose coordinate is at or above x (the
// count when none is). With pressure, a level clearly below the requested
// pressure v (by more than the rounding of -ln p in single precision could
// hide) needs no logarithm to be passed over.
int upper_bracket(const UPA_level *lev, Coordinates &c, Kind kind, float v, float x) {
    const double clearly_below = static_cast<double>(v) * (1.0 + 1e-4);
    int i = 1;
    for (; i < c.size(); ++i) {
        if (kind == Kind::kPressure && lev[i].p > clearly_below) continue;
        if (present(c[i]) && c[i] >= x) break;
    }
    return i;
}

// The six fields in the order they are found.
using Field = float UPA_level::*;
constexpr Field kFields[] = {&UPA_level::p, &UPA_level::h, &UPA_level::t,
                             &UPA_level::td, &UPA_level::dir, &UPA_level::spd};

// f_lo + (f_hi - f_lo) x fraction; directions turn the short way round.
float between(Field field, float f_lo, float f_hi, double fraction) {
    double d = static_cast<double>(f_hi) - f_lo;
    if (field != &UPA_level::dir || (d <= 180.0 && d >= -180.0))
        return static_cast<float>(f_lo + d * fraction);
    const bool wrap_down = d > 180.0;
    d += wrap_down ? -360.0 : 360.0;
    double r = f_lo + d * fraction;
    if (wrap_down && r < 0.0) r += 360.0;
    if (!wrap_down && r > 360.0) r -= 360.0;
    return static_cast<float>(r);
}

bool complete_level(const UPA_level &l) {
    return present(l.p) && present(l.h) && present(l.t) && present(l.td) && present(l.dir) && present(l.spd);
}

// One requested coordinate value x (v as requested) into out; i is the
// first level at or above x. False when the pressure gap rule leaves the
// whole level missing.
bool interpolate_fields(const UPA_level *lev, Coordinates &c, Kind kind, int i, float v, float x,
                        UPA_level &out) {
    const double tol = tolerance(kind);
    const int n = c.size();
    // Most often the two levels around x have every field: then they are
    // every field's bracket, and one fraction serves all.
    const bool complete = i >= 1 && i < n && complete_level(lev[i - 1]) && complete_level(lev[i]);
    int fraction_lo = -1, fraction_hi = -1;
    double fraction = 0.0;
    for (Field field : kFields) {
        if ((field == &UPA_level::p && kind == Kind::kPressure) ||
            (field == &UPA_level::h && kind == Kind::kHeight)) {
            out.*field = v;
            continue;
        }
        int lo = i - 1, hi = i;
        if (!complete) {
            while (lo >= 0 && missing(lev[lo].*field)) --lo;
            while (hi < n && missing(lev[hi].*field)) ++hi;
            if (hi == n) hi = -1;
        }

        if (lo < 0 && hi >= 0 && c[hi] == x) {
            out.*field = lev[hi].*field;
            continue;
        }
        if (lo < 0 || hi < 0 || missing(c[lo]) || missing(c[hi])) continue;
        const float f_lo = lev[lo].*field, f_hi = lev[hi].*field;
        // Levels far apart in pressure are not interpolated between: a
        // value near one of them takes its pressure, one between them has
        // no level.
        if (field == &UPA_level::p && f_lo - f_hi > 300.0f) {
            if (x < c[lo] + tol) {
                out.p = f_lo;
            } else if (x > c[hi] - tol) {
                out.p = f_hi;
            } else {
                out = qor::upa::missing_level();
                return false;
            }
            continue;
        }
        if (c[lo] == x) {
            out.*field = f_lo;
        } else if (c[hi] == x || c[hi] == c[lo]) {
            out.*field = c[hi] == x ? f_hi : f_lo;
        } else {
            if (lo != fraction_lo || hi != fraction_hi) {
                fraction = (static_cast<double>(x) - c[lo]) / (static_cast<double>(c[hi]) - c[lo]);
                fraction_lo = lo;
                fraction_hi = hi;
            }
            out.*field = between(field, f_lo, f_hi, fraction);
        }
    }
    return true;
}

// Interpolates the sounding to each value; gives the upper bracketing
// index of the last.
int interpolate(const UPA_level *lev, int n, Kind kind, const float *values, UPA_level *result,
                int num_result) {
    Coordinates c(lev, n, kind);
    if (kind == Kind::kTheta) c.cut_at_gap();
    const double tol = tolerance(kind);
    int index = 0;
    for (int k = 0; k < num_result; ++k) {
        UPA_level &out = result[k];
        out = qor::upa::missing_level();
        index = 0;
        const float v = values[k];
        if (missing(v) || (kind == Kind::kPressure && v <= 0.0f)) continue;
        const float x = kind == Kind::kPressure ? log_pressure(v) : v;
        if (c.size() == 0) continue;
        const float c0 = c[0];
        if (present(c0) && x < c0 - tol) continue;  // below the sounding
        if (present(c0) && x < c0) {
            out = lev[0];
            continue;
        }
        const int i = upper_bracket(lev, c, kind, v, x);
        index = i;
        interpolate_fields(lev, c, kind, i, v, x, out);
    }
    return index;
}

int copy_surface(const UPA_level *lev, int n, UPA_level *result, int num_result) {
    if (num_result >= 1) result[0] = state.level;
    for (int k = 0; k < n; ++k)
        if (lev[k].p == state.level.p) return k;
    return 0;
}

}  // namespace

extern "C" int UPA_level_init(UPA_level *lev) {
    if (!lev) return -1;
    *lev = qor::upa::missing_level();
    return 0;
}

extern "C" int UPA_set_surface(const UPA_level *level) {
    if (!level) return -1;
    state.level = *level;
    return 0;
}

extern "C" int UPA_get_surface(UPA_level *level) {
    if (!level) return -1;
    *level = state.level;
    return 0;
}

extern "C" float UPA_get_level(int coord, const UPA_level *level) {
    if (!level) return kMissing;
    switch (coord) {
    case 1: case 100: case 101: case 102: case 115: case 116:
        return coordinate(Kind::kPressure, *level);
    case 103: case 104: case 105: case 106:
        return coordinate(Kind::kHeight, *level);
    case 113: case 114:
        return coordinate(Kind::kTheta, *level);
    default:
        return kMissing;
    }
}

extern "C" int UPA_calc_temp(UPA_level *levels, int num_level) {
    const int n = qor::upa::level_count(levels, num_level);
    int lo = -1;  // the nearest level below with a temperature
    int hi = 0;   // the nearest level above with one, once looked for
    for (int i = 0; i < n; ++i) {
        UPA_level &level = levels[i];
        if (present(level.t)) {
            lo = i;
            continue;
        }
        if (hi <= i) {
            hi = i + 1;
            while (hi < n && missing(levels[hi].t)) ++hi;
        }
        if (lo < 0 || hi >= n) continue;
        const float p_lo = levels[lo].p, p_hi = levels[hi].p;
        if (missing(level.p) || missing(p_lo) || missing(p_hi) || p_lo == p_hi) continue;
        const double t_lo = levels[lo].t;
        level.t = static_cast<float>(t_lo + (levels[hi].t - t_lo) * (static_cast<double>(level.p) - p_lo) /
                                                (static_cast<double>(p_hi) - p_lo));
        lo = i;
    }
    return 0;
}

extern "C" int UPA_interp_levels(const UPA_level *levels, int num_level, int coord, const float *values,
                                 UPA_level *result, int num_result) {
    if (!result || (num_result > 0 && !values)) return -1;
    const int n = qor::upa::interp_count(levels, num_level);
    if (coord == UPA_COORD_SURFACE) return copy_surface(levels, n, result, num_result);
    const Kind kind = qor::upa::kind_of(coord);
    if (kind != Kind::kTheta) return interpolate(levels, n, kind, values, result, num_result);
    // Potential temperature needs temperatures: gaps are filled in a copy,
    // so that the caller's sounding is left as it was.
    UPA_level filled[UPA_MAX_LEVELS];
    if (n > 0) std::memcpy(filled, levels, sizeof(UPA_level) * static_cast<std::size_t>(n));
    UPA_calc_temp(filled, n);
    return interpolate(filled, n, kind, values, result, num_result);
}

extern "C" int UPA_interp(const UPA_level *levels, int num_level, int coord, float value, UPA_level *result) {
    return UPA_interp_levels(levels, num_level, coord, &value, result, 1);
}
