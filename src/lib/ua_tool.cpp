// Parcels and winds of a sounding: layer means and the parcel indices
// (lifted index, cap strength, convective condensation level), the parcel
// ascent with its buoyant energy, layer mean winds, shear and helicity, and
// the derived thermodynamic variables with their layer means.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ua_internal.h"

namespace {

using qor::upa::celsius;
using qor::upa::kBottom;
using qor::upa::kelvin;
using qor::upa::kMissing;
using qor::upa::kTop;
using qor::upa::missing;
using qor::upa::present;
using qor::upa::to_result;
using qor::upa::tracing;

// A kelvin value from a formula that gives 0 (or less) for what it cannot
// compute.
float valid_kelvin(float k) { return k > 0.0f ? k : kMissing; }

// A layer's top given in coordinate 1 (the surface) is a pressure.
int top_coord(int coord) { return coord == UPA_COORD_SURFACE ? UPA_COORD_PRESSURE : coord; }

// A layer's two ends and the upper bracketing levels of each.
struct Ends {
    // b and t are the sounding at the layer's bottom and top; i_b and i_t are the upper bracketing
    // indices interp_at returns for them, which walk_layer then takes as the bounds of its walk.
    UPA_level b, t;
    int i_b = 0, i_t = 0;
};
// The bottom is read in coord, the top through top_coord, so a layer that starts at the surface
// has its top given as a pressure. Both ends are interpolated even when they lie outside the
// sounding; a missing end shows up later as missing fields.
Ends layer_ends(const UPA_level *lev, int num, int coord, float bottom, float top) {
    Ends e;
    e.i_b = qor::upa::interp_at(lev, num, coord, bottom, e.b);
    e.i_t = qor::upa::interp_at(lev, num, top_coord(coord), top, e.t);
    return e;
}

// Turns a walk_layer point index into its level: kBottom and kTop name the interpolated ends held
// in e, any other index a sounding level. The reference may point into e, so e must outlive its
// use.
const UPA_level &point(const UPA_level *lev, const Ends &e, int k) {
    return k == kBottom ? e.b : k == kTop ? e.t : lev[k];
}

// "LB,12", " 3, 4" or " 7,LT": the ends of a segment in the traces.
void segment_label(int from, int to, char (&label)[16]) {
    // The % 1000 keeps a large index to at most three digits and a sign, so each half fits its 8
    // bytes and the joined label fits 16; for example from 12 and to kTop give "12,LT".
    char a[8], b[8];
    if (from == kBottom) std::snprintf(a, sizeof a, "LB"); else std::snprintf(a, sizeof a, "%2d", from % 1000);
    if (to == kTop) std::snprintf(b, sizeof b, "LT"); else std::snprintf(b, sizeof b, "%2d", to % 1000);
    std::snprintf(label, sizeof label, "%s,%s", a, b);
}

// The weight of a segment, ln(p1/p2); false when a pressure is missing.
bool log_weight(float p1, float p2, double &w) {
    // The negated tests also turn away NaN pressures. Example: p1 1000 and p2 850 give w =
    // ln(1.1765) ≈ 0.1625, positive for a segment walked upward.
    if (!(p1 > 0.0f) || !(p2 > 0.0f)) return false;
    w = std::log(static_cast<double>(p1) / p2);
    return true;
}

// Trapezoidal sums over a layer in ln(p): each segment whose pressures and
// two values are present adds w (x1 + x2) to the sum and w to the weight.
struct LayerSum {
    // sum / (2 weight) is the trapezoid mean in ln p. Example: one segment from 1000 to 850 mb
    // with values 300 and 304 gives w 0.1625, sum 98.2 and mean 302. With no usable segment the
    // weight stays 0 and the mean is missing.
    double sum = 0.0, weight = 0.0;
    float mean() const { return weight != 0.0 ? to_result(sum / (2.0 * weight)) : kMissing; }
};

// x_from starts at the bottom and is handed on from segment to segment, so each point's value is
// computed once. A missing value therefore drops both segments that touch it, not just one. Levels
// that `has` rejects are never visited at all.
template <class Has, class Value>
LayerSum layer_sum(const UPA_level *lev, const Ends &e, Has has, Value value) {
    LayerSum s;
    // Read once, so that a layer's trace is either all printed or all skipped.
    const bool trace = tracing();
    float x_from = value(e.b);
    qor::upa::walk_layer(lev, e.i_b, e.i_t, e.b.p, e.t.p, has, [&](int from, int to) {
        const float x_to = value(point(lev, e, to));
        const float p1 = point(lev, e, from).p, p2 = point(lev, e, to).p;
        double w = 0.0;
        if (present(x_from) && present(x_to) && log_weight(p1, p2, w)) {
            s.sum += w * (static_cast<double>(x_from) + x_to);
            s.weight += w;
        }
        if (trace) {
            char label[16];
            segment_label(from, to, label);
            MESS_print(qor::upa::kTrace, "%s  %5.1f,%5.1f %5.1f,%5.1f %5.1f,%5.1f\n", label, p1, p2, x_from, x_to, w,
                       s.sum);
        }
        x_from = x_to;
    });
    return s;
}

// The `has` tests for walk_layer: the only levels a walk visits are those carrying the field that
// its sum or its parcel needs.
bool has_t(const UPA_level &l) { return present(l.t); }
bool has_td(const UPA_level &l) { return present(l.td); }
bool has_dir(const UPA_level &l) { return present(l.dir); }

// Potential temperature and mixing ratio of a level, with the Celsius fields first put into
// kelvin.
float level_theta(const UPA_level &l) { return pot_temp(kelvin(l.t), l.p); }
float level_mixing_ratio(const UPA_level &l) { return mix_ratio(kelvin(l.td), l.p); }

// The parcel a parcel index lifts: the sounding at bottom, or the mean of
// the layer thick above it; temperatures in kelvin, with its lifting
// condensation level.
struct Parcel {
    // env holds the sounding's own values at the bottom, which the indices compare against. t and
    // td are in kelvin, plcl is a pressure and tlcl is in kelvin; a value the inputs cannot give
    // stays missing.
    UPA_level env;  // the sounding at bottom
    int index = 0;  // its upper bracketing level
    float t = kMissing, td = kMissing;
    float plcl = kMissing, tlcl = kMissing;
};

// The layer mean's temperature and dew point at pressure p, in kelvin.
void mixed_layer(const UPA_level *lev, int num, int coord, float bottom, float thick, float p, float &t, float &td) {
    // The layer's mean mixing ratio w and mean potential temperature o, followed down or up to
    // pressure p: the temperature comes from the dry adiabat of o, the dew point from the constant
    // mixing-ratio line of w. A formula result of 0 or less becomes missing.
    float w = kMissing, o = kMissing;
    layer_parcel_mean(lev, num, coord, bottom, UPA_thick_top(coord, bottom, thick), &w, &o);
    t = present(o) ? valid_kelvin(temp_on_dryad(o, p)) : kMissing;
    td = present(w) ? valid_kelvin(temp_on_mixrat(w, p)) : kMissing;
}

// A positive thick selects the mixed layer from bottom up to UPA_thick_top; otherwise the
// sounding's own temperature and dew point at bottom are used. plcl needs both t and td, and tlcl
// needs plcl, so a missing input leaves both missing.
Parcel form_parcel(const UPA_level *lev, int num, int coord, float bottom, float thick) {
    Parcel parcel;
    parcel.index = qor::upa::interp_at(lev, num, coord, bottom, parcel.env);
    const float p = parcel.env.p;
    if (thick > 0.0f) {
        mixed_layer(lev, num, coord, bottom, thick, p, parcel.t, parcel.td);
    } else {
        parcel.t = kelvin(parcel.env.t);
        parcel.td = kelvin(parcel.env.td);
    }
    if (present(parcel.t) && present(parcel.td)) parcel.plcl = lcl_pres(parcel.t, parcel.td, p);
    if (present(parcel.plcl)) parcel.tlcl = valid_kelvin(lcl_temp(parcel.t, p, parcel.plcl));
    return parcel;
}

// The temperature (kelvin) at pressure p of a parcel that follows its dry
// adiabat (theta) or its saturated adiabat (theta-e).
struct Adiabat {
    // conserved is a potential temperature when dry, otherwise the saturated-adiabat value from
    // thetae_on_satad; a missing one gives a missing temperature at every pressure.
    bool dry;
    float conserved;
    float at(float p) const {
        if (missing(conserved)) return kMissing;
        return dry ? valid_kelvin(temp_on_dryad(conserved, p)) : valid_kelvin(temp_on_satad(conserved, p));
    }
};

// --- Parcel ascent ---------------------------------------------------------

// Where a saturated ascent stands relative to the levels of free convection
// and equilibrium.
enum class Ascent { kBelowLfc, kAboveLfc, kPastEl };

// plus sums the positive layer energies; minus sums the negative ones of the dry ascent and those
// below the LFC; above_negative sums the negative ones above the LFC. last_positive tells whether
// the latest layer that had a sign was positive.
struct Energy {
    double plus = 0.0, minus = 0.0, above_negative = 0.0;
    Ascent state = Ascent::kBelowLfc;
    bool last_positive = false;
};

// A sounding level at pressure p with the parcel's temperature (C) there.
struct Pair {
    UPA_level env, parcel;
};
// The parcel shares the environment's pressure and height, so energy_calc measures both over the
// same depth. Only its temperature differs, which is turned from kelvin back to Celsius.
Pair pair_at(const UPA_level *lev, int num, float p, float parcel_k) {
    Pair pr;
    qor::upa::interp_at(lev, num, UPA_COORD_PRESSURE, p, pr.env);
    pr.parcel = pr.env;
    pr.parcel.t = present(parcel_k) ? celsius(parcel_k) : kMissing;
    return pr;
}

// Only levels below 500 mb (pressure above 500) count toward the cap, which keeps the greatest
// excess of the environment's temperature over the parcel's.
void widen_cap(float &cap, const Pair &p) {
    if (p.env.p > 500.0f && present(p.env.t) && present(p.parcel.t))
        cap = std::max(cap, static_cast<float>(static_cast<double>(p.env.t) - p.parcel.t));
}

// Prints the layer's pressures, then the parcel and environment temperatures at its two ends, then
// its energy.
void trace_layer(const Pair &a, const Pair &b, float e) {
    MESS_print(qor::upa::kTrace, "%5.1f,%5.1f %5.1f,%5.1f %5.1f,%5.1f = %5.1f\n", a.env.p, b.env.p, a.parcel.t,
               b.parcel.t, a.env.t, b.env.t, e);
}

// One layer of the saturated ascent, between pressures whose mean is mid.
void saturated_layer(Energy &en, PARCEL_params &out, float e, float mid) {
    // Example: layer energies -5, 10, 20, -3, -40. The -5 adds 5 to minus. The 10 sets the LFC and
    // plus becomes 10, the 20 makes it 30. The -3 follows a positive layer, so the EL is set with
    // Bel 27. The -40 brings above_negative to 43, which reaches plus, so the MPL is set with Bmpl
    // -13. A zero energy below the LFC still sets the LFC, but it adds nothing to plus.
    if (e >= 0.0f && en.state == Ascent::kBelowLfc) {
        out.lfc = mid;
        en.state = Ascent::kAboveLfc;
    } else if (e < 0.0f && en.state == Ascent::kBelowLfc) {
        en.minus -= e;
    }
    if (e > 0.0f) {
        en.plus += e;
        en.last_positive = true;
    }
    if (e < 0.0f && en.state != Ascent::kBelowLfc) {
        en.above_negative -= e;
        if (en.last_positive && en.state == Ascent::kAboveLfc) {
            out.el = mid;
            out.Bel = to_result(en.plus - en.above_negative);
            en.state = Ascent::kPastEl;
        }
        en.last_positive = false;
    }
    if (en.state == Ascent::kPastEl && missing(out.mpl) && en.plus <= en.above_negative) {
        out.mpl = mid;
        out.Bmpl = to_result(en.plus - en.above_negative);
    }
}

// More 10 mb steps than any pressure the formulas accept; a step count
// that bounds the ascent whatever the condensation level.
constexpr int kMaxSaturatedSteps = 1000;

// The fields that failure sets; plcl, tlcl and the others keep what they already hold.
void fail_ascent(PARCEL_params &out) {
    out.Bplus = out.Bminus = out.wmax = out.cap = out.lfc = kMissing;
}

// --- Winds -----------------------------------------------------------------------

// A wind vector in m/s; missing components without direction or speed.
struct Vector {
    // Both components start missing, and present() needs both of them.
    float u = kMissing, v = kMissing;
    bool present() const { return u != kMissing && v != kMissing; }
};
// Only the speed is checked here. It is in knots and is turned into m/s (0.5144 per knot) before
// its components are formed.
Vector wind_vector(float dir, float spd_knots) {
    Vector w;
    if (present(spd_knots)) wind2vect(dir, static_cast<float>(spd_knots * qor::upa::kKnotsToMs), &w.u, &w.v);
    return w;
}
Vector wind_vector(const UPA_level &l) { return wind_vector(l.dir, l.spd); }
// The difference is missing unless both vectors are present.
Vector minus(const Vector &a, const Vector &b) {
    if (!a.present() || !b.present()) return {};
    return {static_cast<float>(static_cast<double>(a.u) - b.u), static_cast<float>(static_cast<double>(a.v) - b.v)};
}
float length(double u, double v) { return static_cast<float>(std::sqrt(u * u + v * v)); }
// Direction the vector's wind blows from, and its speed.
void direction(const Vector &w, float &dir, float &spd) { vect2wind(w.u, w.v, &dir, &spd); }

// An angle brought into -180 to 180.
double half_turn(double d) {
    while (d > 180.0) d -= 360.0;
    while (d < -180.0) d += 360.0;
    // Example: 350 becomes -10 and -200 becomes 160; the loops also handle angles more than one
    // turn away.
    return d;
}

// The highest height of the levels an interpolation reads: above it the
// sounding has no values, so a walk upward in height can stop there.
float top_height(const UPA_level *lev, int num) {
    // Only the levels an interpolation reads are scanned, those up to interp_count, so a walk
    // never asks for heights that interp_at would ignore.
    float top = kMissing;
    for (int k = 0; k < qor::upa::interp_count(lev, num); ++k)
        if (present(lev[k].h) && (missing(top) || lev[k].h > top)) top = lev[k].h;
    return top;
}

// The end of a layer walked upward in height: 10 m above the top's height;
// without one, in a height coordinate, top - bottom above the bottom's
// height (and the walk is done "without a top"). False when refused.
bool layer_end(int coord, float bottom, float top, const UPA_level &b, const UPA_level &t, double &end, int &result) {
    // Example: a top at 3000 m gives an end of 3010, so that a 500 m step landing at 3000 still
    // fits within the end. When the end comes from the bottom's height alone, result is set to 0
    // for the caller to return.
    if (missing(b.h)) return false;
    if (missing(t.h)) {
        if (qor::upa::kind_of(coord) != qor::upa::Kind::kHeight || missing(top) || missing(bottom)) return false;
        end = static_cast<double>(b.h) + (static_cast<double>(top) - bottom);
        result = 0;
        return true;
    }
    end = static_cast<double>(t.h) + 10.0;
    return true;
}

// At most this many steps are walked (10000 km of 100 m steps): beyond any
// atmosphere, a bound however far apart a sounding's heights are.
constexpr long kMaxHeightSteps = 100000;

// Steps k = 1, 2, ... of `step` metres up from base while base + k step
// stays within end; visit(height) for those at or below the sounding's top
// (above it nothing is present). Gives the number of steps.
template <class Visit>
long height_steps(const UPA_level *lev, int num, double base, double end, double step, Visit visit) {
    // !(span >= step) also turns away a NaN span. Example: base 100, end 3110 and step 500 give
    // span 3010 and count 6, visiting 600, 1100, ..., 3100. The count returned is the whole count,
    // capped at 1e9, even when the visits stopped earlier at the sounding's top or at
    // kMaxHeightSteps.
    const double span = end - base;
    if (!(span >= step)) return 0;
    const double count = std::floor(span / step);
    const float top = top_height(lev, num);
    for (long k = 1; k <= count && k <= kMaxHeightSteps; ++k) {
        const double h = base + step * static_cast<double>(k);
        if (missing(top) || h > top) break;
        visit(static_cast<float>(h));
    }
    return count > 1e9 ? 1000000000L : static_cast<long>(count);
}

// The sounding at height h; out-of-range heights give whatever interp_at leaves, usually missing
// fields.
UPA_level at_height(const UPA_level *lev, int num, float h) {
    UPA_level l;
    qor::upa::interp_at(lev, num, UPA_COORD_HEIGHT, h, l);
    return l;
}

// True when the coordinate value top lies above the sounding's last level.
bool beyond_sounding(const UPA_level *lev, int num, int coord, float top) {
    // kFirstCode is indexed by Kind, so its order must match the enum: pressure, height, theta. A
    // pressure is compared as -ln p, like the level's value. Example: a last level at 100 mb and a
    // top of 50 give -3.91 > -4.61, so the top is beyond.
    const int n = qor::upa::interp_count(lev, num);
    if (n == 0 || missing(top)) return false;
    const qor::upa::Kind kind = qor::upa::kind_of(coord);
    static const int kFirstCode[] = {UPA_COORD_PRESSURE, UPA_COORD_HEIGHT, UPA_COORD_THETA};
    const float c_last = UPA_get_level(kFirstCode[static_cast<int>(kind)], &lev[n - 1]);
    if (missing(c_last)) return false;
    if (kind == qor::upa::Kind::kPressure) return top > 0.0f && -std::log(static_cast<double>(top)) > c_last;
    return top > c_last;
}

// --- Derived variables -----------------------------------------------------------

// A level's values as the variable formulas take them.
struct LevelValues {
    // t and td are in Celsius, tk and tdk the same values in kelvin (missing when missing), p and
    // h as given.
    float t, td, tk, tdk, p, h;
};
using Compute = float (*)(const LevelValues &);

// A number may appear in more than one entry: 15 answers to both "hght" and "hag".
struct Variable {
    int number;
    const char *name;  // null: no name selects it
    bool in_kelvin;    // a result of 0 or less is the formula's failure
    Compute compute;
};

// variable_calc uses the first entry whose number matches; the two entries numbered 15 compute the
// same value.
const Variable kVariables[] = {
    {1, "temp", false, [](const LevelValues &v) { return v.t; }},
    {2, "dewp", false, [](const LevelValues &v) { return v.td; }},
    {3, "rhum", false, [](const LevelValues &v) { return rel_hum(v.tk, v.tdk); }},
    {4, "theta", true, [](const LevelValues &v) { return pot_temp(v.tk, v.p); }},
    {5, "dewd", false,
     [](const LevelValues &v) {
         // The dew-point depression in Celsius; it is missing unless both temperatures are
         // present.
         return missing(v.t) || missing(v.td) ? kMissing : static_cast<float>(static_cast<double>(v.t) - v.td);
     }},
    {6, "mrat", false, [](const LevelValues &v) { return mix_ratio(v.tdk, v.p); }},
    {7, "shum", false, [](const LevelValues &v) { return spec_hum(v.tdk, v.p); }},
    {8, "vpres", false, [](const LevelValues &v) { return vapor_pr(v.tdk); }},
    {9, "wetblb", true, [](const LevelValues &v) { return wet_bulb(v.tk, v.tdk, v.p); }},
    {10, "thetaw", true, [](const LevelValues &v) { return wet_bulb_pot_temp(v.tk, v.tdk, v.p); }},
    {11, "thetae", true, [](const LevelValues &v) { return eq_pot_temp(v.tk, v.tdk, v.p); }},
    {12, "thetav", true, [](const LevelValues &v) { return virt_pot_temp(v.tk, v.tdk, v.p); }},
    {13, nullptr, true, [](const LevelValues &v) { return pot_temp(v.tk, v.p); }},
    {14, "vtemp", true, [](const LevelValues &v) { return virt_temp(v.tk, v.tdk, v.p); }},
    {15, "hght", false, [](const LevelValues &v) { return v.h; }},
    {15, "hag", false, [](const LevelValues &v) { return v.h; }},
    {16, "pres", false, [](const LevelValues &v) { return v.p; }},
};

// A null or unknown name gives 0, which no entry carries, so a mean of it comes out missing.
int variable_number(const char *name) {
    if (!name) return 0;
    for (const Variable &v : kVariables)
        if (v.name && std::strcmp(v.name, name) == 0) return v.number;
    return 0;
}

}  // namespace

// --- Layer means and parcel indices ------------------------------------------------

extern "C" int layer_parcel_mean(const UPA_level *lev, int num, int coord, float bottom, float top, float *Wbar,
                                 float *Obar) {
    // Both outputs are set to missing before anything else, so every early return leaves them
    // defined. With a single level, that level's own values stand for the layer, whatever bottom
    // and top are.
    if (!Wbar || !Obar) return -1;
    *Wbar = *Obar = kMissing;
    const int n = qor::upa::level_count(lev, num);
    if (n == 0) return -1;
    if (n == 1) {
        *Wbar = level_mixing_ratio(lev[0]);
        *Obar = level_theta(lev[0]);
        return 0;
    }
    const Ends e = layer_ends(lev, num, coord, bottom, top);
    // Prints the bracketing indices, then the end pressures and the end temperatures.
    if (tracing())
        MESS_print(qor::upa::kTrace, "%2d-%2d  %5.1f %5.1f  %5.1f %5.1f\n", e.i_b, e.i_t, e.b.p, e.t.p, e.b.t, e.t.t);
    *Obar = layer_sum(lev, e, has_t, level_theta).mean();
    *Wbar = layer_sum(lev, e, has_td, level_mixing_ratio).mean();
    if (tracing()) MESS_print(qor::upa::kTrace, "%f %f\n", *Wbar, *Obar);
    return 0;
}

// A sounding whose first level is above 500 mb gives no index. The parcel is lifted to top along
// the dry adiabat while top is still below its LCL (higher pressure), otherwise along the
// saturated adiabat through the LCL. Example: environment -10 C at 500 mb and parcel 265.15 K
// there give -10 - (-8) = -2.
extern "C" float lifted_index(const UPA_level *lev, int num, int coord, float bottom, float thick, float top) {
    const int n = qor::upa::level_count(lev, num);
    if (n == 0 || lev[0].p < 500.0f) return kMissing;
    const Parcel parcel = form_parcel(lev, num, coord, bottom, thick);
    UPA_level t;
    qor::upa::interp_at(lev, num, top_coord(coord), top, t);
    if (missing(parcel.env.t) || missing(t.t) || missing(t.p)) return kMissing;
    if (missing(parcel.t) || missing(parcel.plcl) || missing(parcel.tlcl)) return kMissing;
    const Adiabat path = t.p > parcel.plcl ? Adiabat{true, pot_temp(parcel.t, parcel.env.p)}
                                           : Adiabat{false, thetae_on_satad(parcel.tlcl, parcel.plcl)};
    const float tp = path.at(t.p);
    if (missing(tp)) return kMissing;
    return to_result(static_cast<double>(t.t) - (tp - qor::upa::kKelvin));
}

// When the LCL is above 500 mb, every level counted lies below it, so the dry adiabat serves them
// all; otherwise the saturated one is used. The cap starts as the environment minus the parcel at
// the LCL, then takes the largest such difference at each level from the LCL's bracket up to 500
// mb. Levels between the bottom and the LCL are not looked at.
extern "C" float cap_strength(const UPA_level *lev, int num, int coord, float bottom, float thick) {
    const int n = qor::upa::level_count(lev, num);
    if (n == 0 || missing(bottom)) return kMissing;
    const Parcel parcel = form_parcel(lev, num, coord, bottom, thick);
    if (missing(parcel.plcl) || missing(parcel.tlcl)) return kMissing;
    const Adiabat path = parcel.plcl < 500.0f ? Adiabat{true, pot_temp(parcel.t, parcel.env.p)}
                                              : Adiabat{false, thetae_on_satad(parcel.tlcl, parcel.plcl)};
    UPA_level at_lcl;
    const int first = qor::upa::interp_at(lev, num, UPA_COORD_PRESSURE, parcel.plcl, at_lcl);
    float cap = present(at_lcl.t) ? to_result(static_cast<double>(at_lcl.t) - (parcel.tlcl - qor::upa::kKelvin))
                                  : kMissing;
    for (int k = first; k < n && lev[k].p > 500.0f; ++k) {
        if (missing(lev[k].t)) continue;
        const float tp = path.at(lev[k].p);
        if (missing(tp)) continue;
        const float d = to_result(static_cast<double>(lev[k].t) - (tp - qor::upa::kKelvin));
        if (missing(cap) || d > cap) cap = d;
    }
    return cap;
}

// Wbar may be null; the mixing ratio is then kept in a local. Returns missing for no levels or a
// bottom above 500 mb, 0 with a single level, and -1 when no level above the bottom is reached by
// the mixing-ratio line.
extern "C" float pr_ccl(const UPA_level *lev, int num, int coord, float *Wbar, float bottom, float thick) {
    float own = kMissing;
    float &w = Wbar ? *Wbar : own;
    w = kMissing;
    const int n = qor::upa::level_count(lev, num);
    UPA_level l;
    const int first = qor::upa::interp_at(lev, num, coord, bottom, l);
    if (n == 0 || l.p < 500.0f) return kMissing;
    if (n == 1) {
        w = level_mixing_ratio(l);
        return 0.0f;
    }
    if (thick > 0.0f) {
        float o = kMissing;
        layer_parcel_mean(lev, num, coord, bottom, UPA_thick_top(coord, bottom, thick), &w, &o);
    } else {
        w = level_mixing_ratio(l);
    }
    if (missing(w) || w <= 0.0f) {
        w = kMissing;
        return kMissing;
    }
    // The last level where the mixing-ratio line is still colder than the
    // air, and the first where it is warmer.
    int below = -1, cross = -1;
    // The scan starts at the bottom's upper bracketing level and skips levels without temperature
    // or pressure. below stays -1 when the first level scanned already crosses, and its pressure
    // is then the answer.
    for (int k = first; k < n; ++k) {
        if (missing(lev[k].t) || missing(lev[k].p)) continue;
        if (temp_on_mixrat(w, lev[k].p) > kelvin(lev[k].t)) {
            cross = k;
            break;
        }
        below = k;
    }
    if (cross < 0) return -1.0f;
    if (below < 0) return lev[cross].p;
    const float pj = lev[below].p, pk = lev[cross].p, tj = lev[below].t, tk = lev[cross].t;
    if (pj == pk) return pk;
    float p = to_result((static_cast<double>(pj) + pk) / 2.0);
    double d = (static_cast<double>(pj) - pk) / 2.0;
    // Search between the two levels: while the line is warmer than the interpolated air (diff >
    // 0), p moves toward higher pressure. Example: pj 700 and pk 600 start p at 650 and move it by
    // 50, 25, 12.5, and so on. The search stops after 12 moves or once |diff| is below about
    // 0.0045 K.
    for (int step = 0; step < 12; ++step) {
        const double diff = static_cast<double>(temp_on_mixrat(w, p)) - (interp_temp(tj, tk, pj, pk, p) + qor::upa::kKelvin);
        if (diff * diff < 2e-5) break;
        p = to_result(p + (diff > 0.0 ? d : -d));
        d /= 2.0;
    }
    return p;
}

// --- Parcel ascent and buoyant energy ------------------------------------------------

extern "C" float energy_calc(const UPA_level *par1, const UPA_level *par2, const UPA_level *env1,
                             const UPA_level *env2) {
    // Needs the four temperatures and both environment heights. The energy is g·Δh·(Tp−Te)/Te over
    // the layer means, with Te in kelvin. Example: from 1000 to 1500 m with the environment at 10
    // C and the parcel at 12 C gives 500·9.8·2/283.15 ≈ 34.6 J/kg.
    if (!par1 || !par2 || !env1 || !env2) return kMissing;
    for (float v : {par1->t, par2->t, env1->t, env2->t, env1->h, env2->h})
        if (missing(v)) return kMissing;
    const double te = (static_cast<double>(env1->t) + env2->t) / 2.0;
    const double tp = (static_cast<double>(par1->t) + par2->t) / 2.0;
    return to_result((static_cast<double>(env2->h) - env1->h) * 9.8 * (tp - te) / (te + qor::upa::kKelvin));
}

// Returns 1 after a full ascent and 0 when the base or the LCL cannot be formed; -1 only for null
// params. Without a usable blev the base is built from the sounding at bottom, optionally mixed,
// and written back to blev when one is given. A given blev is used as it stands, with the
// environment taken at its pressure.
extern "C" int parcel_calc(const UPA_level *lev, int num, UPA_level *blev, int coord, float bottom, float thick,
                           PARCEL_params *params) {
    if (!params) return -1;
    PARCEL_params &out = *params;
    out = {kMissing, kMissing, kMissing, 0.0f, -1.0f, kMissing, kMissing, kMissing, kMissing, 0.0f, 0.0f, 0.0f};
    const int n = qor::upa::interp_count(lev, num);
    if (n == 0 || missing(bottom)) {
        fail_ascent(out);
        return 0;
    }
    const bool trace = tracing();

    // The base B and the environment E there.
    UPA_level base, env;
    int i_b = 0;
    if (!blev || missing(blev->p)) {
        i_b = qor::upa::interp_at(lev, num, coord, bottom, env);
        base = env;
        if (thick > 0.0f) {
            float t = kMissing, td = kMissing;
            mixed_layer(lev, num, coord, bottom, thick, env.p, t, td);
            base.t = present(t) ? celsius(t) : kMissing;
            base.td = present(td) ? celsius(td) : kMissing;
        }
        if (blev) *blev = base;
    } else {
        base = *blev;
        i_b = qor::upa::interp_at(lev, num, UPA_COORD_PRESSURE, base.p, env);
    }
    if (trace)
        MESS_print(qor::upa::kTrace, "P:%6.1f H:%7.0f T:%7.1f Td:%7.1f Dir:%6.0f Spd:%6.0f\n", base.p, base.h, base.t,
                   base.td, base.dir, base.spd);
    if (missing(base.t) || missing(base.td) || missing(base.p)) {
        fail_ascent(out);
        return 0;
    }
    out.plcl = lcl_pres(kelvin(base.t), kelvin(base.td), base.p);
    if (missing(out.plcl)) {
        fail_ascent(out);
        return 0;
    }
    out.tlcl = lcl_temp(kelvin(base.t), base.p, out.plcl);
    const float theta = pot_temp(out.tlcl, out.plcl);
    // The cap starts as the environment's excess over the base temperature, and only when that
    // excess is positive; widen_cap may raise it along the ascent.
    if (present(env.t) && env.t - base.t > 0.0f) out.cap = env.t - base.t;

    Energy en;
    // Dry ascent from the base to the condensation level.
    Pair prev{env, base};
    UPA_level at_lcl;
    const int i_lcl = qor::upa::interp_at(lev, num, UPA_COORD_PRESSURE, out.plcl, at_lcl);
    // The dry ascent visits levels with temperature from the base's pressure up to the LCL. The
    // parcel follows the dry adiabat through the LCL, and each layer's energy goes to plus or to
    // minus by its sign.
    qor::upa::walk_layer(lev, i_b, i_lcl, base.p, out.plcl, has_t, [&](int from, int to) {
        const float p = to == kTop ? out.plcl : lev[to].p;
        const Pair next = pair_at(lev, num, p, valid_kelvin(temp_on_dryad(theta, p)));
        widen_cap(out.cap, next);
        const float e = energy_calc(&prev.parcel, &next.parcel, &prev.env, &next.env);
        if (e > 0.0f && present(e)) en.plus += e;
        else if (present(e)) en.minus -= e;
        if (trace) {
            char label[16];
            segment_label(from, to, label);
            MESS_print(qor::upa::kTrace, "%s  ", label);
            trace_layer(prev, next, e);
        }
        prev = next;
    });

    // Saturated ascent in steps of 10 mb to the top of the sounding.
    out.Satad = thetae_on_satad(out.tlcl, out.plcl);
    // The saturated steps stop before reaching the last level's pressure, and also at the first
    // step whose environment temperature is missing.
    const float p_last = lev[n - 1].p;
    for (int step = 1; step <= kMaxSaturatedSteps; ++step) {
        // Example: an LCL at 850 mb gives steps at 840, 830, and so on; each layer is labelled by
        // the mean pressure of its two ends.
        const float p = to_result(static_cast<double>(out.plcl) - 10.0 * step);
        if (!(p > p_last) || !(p > 0.0f)) break;
        const Pair next = pair_at(lev, num, p, temp_on_satad(out.Satad, p));
        if (missing(next.env.t)) break;
        widen_cap(out.cap, next);
        const float e = energy_calc(&prev.parcel, &next.parcel, &prev.env, &next.env);
        if (present(e)) saturated_layer(en, out, e, to_result((static_cast<double>(prev.env.p) + p) / 2.0));
        if (trace) {
            trace_layer(prev, next, e);
            MESS_print(qor::upa::kTrace, "  LFC %6.1f EL %6.1f MPL %6.1f B+ %7.1f B- %7.1f\n", out.lfc, out.el,
                       out.mpl, en.plus, en.minus);
        }
        prev = next;
    }
    out.Bplus = to_result(en.plus);
    out.Bminus = to_result(en.minus);
    // wmax = sqrt(2·CAPE), only when there is positive energy. Example: plus 1250 J/kg gives 50
    // m/s.
    if (en.plus > 0.0) out.wmax = to_result(std::sqrt(2.0 * en.plus));
    return 1;
}

// --- Layer winds, shear and helicity ----------------------------------------------------

extern "C" int layer_wind_mean(const UPA_level *lev, int num, int coord, float bottom, float top, WIND *wind) {
    // For pressure codes the top must not exceed the bottom, for any other code it must not be
    // below it. A missing top or a top equal to the bottom gives the wind at the bottom and
    // returns 1; a single level gives its own wind and returns 0.
    if (!wind) return -1;
    *wind = {kMissing, kMissing};
    const bool ordered =
        missing(top) || (qor::upa::pressure_code(coord) ? top <= bottom : top >= bottom);
    const int n = qor::upa::level_count(lev, num);
    if (!ordered || n == 0) return -1;
    if (n == 1) {
        *wind = {lev[0].dir, lev[0].spd};
        return 0;
    }
    if (missing(top) || top == bottom) {
        UPA_level b;
        qor::upa::interp_at(lev, num, coord, bottom, b);
        *wind = {b.dir, b.spd};
        return 1;
    }
    const Ends e = layer_ends(lev, num, coord, bottom, top);
    const bool trace = tracing();
    double su = 0.0, sv = 0.0, ss = 0.0, weight = 0.0;
    // The u and v components are averaged in ln p to give the direction, while the speed is the
    // same mean taken over the scalar speeds in knots, not the mean vector's length. The call
    // returns 1 only when the top has a direction.
    qor::upa::walk_layer(lev, e.i_b, e.i_t, e.b.p, e.t.p, has_dir, [&](int from, int to) {
        const UPA_level &a = point(lev, e, from), &b = point(lev, e, to);
        const Vector va = wind_vector(a), vb = wind_vector(b);
        double w = 0.0;
        if (va.present() && vb.present() && log_weight(a.p, b.p, w)) {
            su += w * (static_cast<double>(va.u) + vb.u);
            sv += w * (static_cast<double>(va.v) + vb.v);
            ss += w * (static_cast<double>(a.spd) + b.spd);
            weight += w;
        }
        if (trace) {
            char label[16];
            segment_label(from, to, label);
            MESS_print(qor::upa::kTrace, "%s  %5.1f,%5.1f %5.1f,%5.1f %5.1f,%5.1f %5.1f,%5.1f\n", label, a.p, b.p,
                       va.u, vb.u, va.v, vb.v, a.spd, b.spd);
        }
    });
    if (weight == 0.0) return 0;
    float dir = kMissing, spd = kMissing;
    vect2wind(to_result(su / (2.0 * weight)), to_result(sv / (2.0 * weight)), &dir, &spd);
    *wind = {dir, to_result(ss / (2.0 * weight))};
    return present(e.t.dir) ? 1 : 0;
}

// Returns 0 with no levels or a first level above 5000 m, and -1 when the layer's end cannot be
// set. The storm wind only appears in the trace.
extern "C" int shear_layer(const UPA_level *lev, int num, int coord, float bottom, float top, const WIND *storm,
                           SHEAR_params *shear) {
    if (!shear) return -1;
    *shear = {kMissing, kMissing};
    const int n = qor::upa::level_count(lev, num);
    if (n == 0 || lev[0].h > 5000.0f) return 0;
    const Ends e = layer_ends(lev, num, coord, bottom, top);
    double end = 0.0;
    int result = 1;
    if (!layer_end(coord, bottom, top, e.b, e.t, end, result)) return -1;
    if (storm && tracing()) {
        const Vector s = wind_vector(storm->dir, storm->spd);
        MESS_print(qor::upa::kTrace, "storm %5.1f,%5.1f\n", s.u, s.v);
    }

    double veer_u = 0.0, veer_v = 0.0, back_u = 0.0, back_v = 0.0, depth = 0.0;
    Vector prev = wind_vector(e.b);
    float prev_dir = e.b.dir;
    // Walks 500 m steps from the bottom's height. Each change of the wind vector goes to the
    // veering sum when the direction turned clockwise, for example 200 to 230 or 350 to 10 (d
    // -340), and to the backing sum otherwise. Dividing by the depth covered gives shear in m/s
    // per metre.
    height_steps(lev, num, e.b.h, end, 500.0, [&](float h) {
        const UPA_level l = at_height(lev, num, h);
        const Vector now = wind_vector(l);
        if (!now.present() || missing(l.dir)) return;
        if (prev.present() && present(prev_dir)) {
            const double d = static_cast<double>(l.dir) - prev_dir;
            const bool veering = (d > 0.0 && d < 180.0) || d < -180.0;
            (veering ? veer_u : back_u) += static_cast<double>(now.u) - prev.u;
            (veering ? veer_v : back_v) += static_cast<double>(now.v) - prev.v;
            depth += 500.0;
        }
        prev = now;
        prev_dir = l.dir;
    });
    if (depth != 0.0) {
        shear->pos_shr = to_result(length(veer_u, veer_v) / depth);
        shear->neg_shr = to_result(length(back_u, back_v) / depth);
    }
    return result;
}

// Needs two levels, a first level no higher than 5000 m, and a storm motion with both direction
// and speed. Every wind is taken relative to the storm, in m/s. The result is 0 when the top had
// to be cut back to the sounding's top level, or when the end came from heights alone.
extern "C" int helicity(const UPA_level *lev, int num, int coord, float bottom, float top, const WIND *storm,
                        HELICITY_params *params) {
    if (!params) return -1;
    HELICITY_params &out = *params;
    out = {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing};
    const int n = qor::upa::level_count(lev, num);
    if (n < 2 || lev[0].h > 5000.0f || !storm || missing(storm->dir) || missing(storm->spd)) return 0;
    const Vector s = wind_vector(storm->dir, storm->spd);

    Ends e = layer_ends(lev, num, coord, bottom, top);
    int result = 1;
    if (missing(e.t.dir) && beyond_sounding(lev, num, top_coord(coord), top)) {
        // The layer ends at the sounding's top level.
        e.t = at_height(lev, num, lev[qor::upa::interp_count(lev, num) - 1].h);
        result = 0;
    }
    const Vector b_rel = minus(wind_vector(e.b), s), t_rel = minus(wind_vector(e.t), s);
    if (b_rel.present() && t_rel.present()) {
        float dir_b, dir_t, spd;
        direction(b_rel, dir_b, spd);
        direction(t_rel, dir_t, spd);
        // The turning of the storm-relative wind from the bottom to the top, brought into -180 to
        // 180.
        out.dir_shr = static_cast<float>(half_turn(static_cast<double>(dir_t) - dir_b));
    }
    double end = 0.0;
    if (!layer_end(coord, bottom, top, e.b, e.t, end, result)) return -1;

    double pos = 0.0, neg = 0.0, stream = 0.0, vort = 0.0, depth = 0.0;
    Vector prev = b_rel;
    // In 100 m steps, c = v1·u2 − v2·u1 is added to pos or to neg by its sign. For example (0,10)
    // followed by (5,10) gives 50, added to pos. sw is the mean speed times the turning in radians
    // per 100 m, q the change of speed per 100 m.
    const long count = height_steps(lev, num, e.b.h, end, 100.0, [&](float h) {
        const Vector now = minus(wind_vector(at_height(lev, num, h)), s);
        if (!now.present()) return;
        if (prev.present()) {
            const double c = static_cast<double>(prev.v) * now.u - static_cast<double>(now.v) * prev.u;
            (c > 0.0 ? pos : neg) += c;
            float dir_p, spd_p, dir_n, spd_n;
            direction(prev, dir_p, spd_p);
            direction(now, dir_n, spd_n);
            const double d = half_turn(static_cast<double>(dir_n) - dir_p);
            const double sw = (static_cast<double>(spd_n) + spd_p) * (d * qor::upa::kDegToRad / 100.0) / 2.0;
            const double q = (static_cast<double>(spd_n) - spd_p) / 100.0;
            stream += sw;
            vort += std::sqrt(q * q + sw * sw);
            depth += 100.0;
        }
        prev = now;
    });
    out.pos_hel = to_result(pos);
    out.neg_hel = to_result(neg);
    out.tot_hel = to_result(pos + neg);
    if (depth != 0.0) out.ave_hel = to_result((pos + neg) / depth);
    // Both vorticities are averaged over the full step count from height_steps, which includes
    // steps that were never visited.
    if (count != 0) {
        out.hor_vort = to_result(vort / static_cast<double>(count));
        out.stm_vort = to_result(stream / static_cast<double>(count));
    }
    if (present(out.hor_vort) && out.hor_vort != 0.0f) out.rel_hel = to_result(stream / vort);
    return result;
}

// Takes the positive helicity of the 2000 m above the bottom's height, times cape / 160000.
// Example: 200 and 1600 give 2.0.
extern "C" float energy_helicity(const UPA_level *lev, int num, int coord, float bottom, const WIND *storm,
                                 float cape) {
    if (qor::upa::level_count(lev, num) == 0 || missing(bottom)) return kMissing;
    UPA_level l;
    qor::upa::interp_at(lev, num, coord, bottom, l);
    if (missing(l.h) || missing(cape)) return kMissing;
    HELICITY_params h;
    helicity(lev, num, UPA_COORD_HEIGHT, l.h, l.h + 2000.0f, storm, &h);
    if (missing(h.pos_hel)) return kMissing;
    return to_result(static_cast<double>(h.pos_hel) * cape / 160000.0);
}

// Shear is the length of the vector difference between the 0–6000 m and 0–500 m mean winds above
// the bottom's height, in m/s. The call goes on when at least one of the two means returned 1. BRN
// = cape / (0.5·shear²); for example du 10, dv 0 and cape 1000 give 20.
extern "C" int bulk_richardson(const UPA_level *lev, int num, int coord, float bottom, float cape, float *brn,
                               float *shear) {
    if (!brn || !shear) return -1;
    *brn = *shear = kMissing;
    if (qor::upa::level_count(lev, num) == 0) return -1;
    UPA_level b;
    qor::upa::interp_at(lev, num, coord, bottom, b);
    if (missing(b.h)) return -1;
    WIND low, deep;
    const int r_low = layer_wind_mean(lev, num, UPA_COORD_HEIGHT, b.h, b.h + 500.0f, &low);
    const int r_deep = layer_wind_mean(lev, num, UPA_COORD_HEIGHT, b.h, b.h + 6000.0f, &deep);
    if (r_low != 1 && r_deep != 1) return -1;
    const Vector v_low = wind_vector(low.dir, low.spd), v_deep = wind_vector(deep.dir, deep.spd);
    if (!v_low.present() || !v_deep.present()) return -1;
    const double du = static_cast<double>(v_deep.u) - v_low.u, dv = static_cast<double>(v_deep.v) - v_low.v;
    *shear = length(du, dv);
    if (present(cape) && cape >= 0.0f && *shear != 0.0f) *brn = to_result(cape / (0.5 * (du * du + dv * dv)));
    return 0;
}

// --- Derived sounding variables and layer means -----------------------------------------

extern "C" float variable_calc(int type, const UPA_level *lev) {
    // The Celsius fields are also given in kelvin for the formulas. For kelvin-valued entries a
    // result of 0 or less, or NaN, becomes missing; an unknown type gives missing.
    if (!lev) return kMissing;
    const LevelValues v{lev->t, lev->td, kelvin(lev->t), kelvin(lev->td), lev->p, lev->h};
    for (const Variable &var : kVariables) {
        if (var.number != type) continue;
        const float x = var.compute(v);
        return var.in_kelvin && !(x > 0.0f) ? kMissing : x;
    }
    return kMissing;
}

// Needs a first level at or below 500 mb and a bottom. With a single level only a point value is
// given, and it is missing if a top is also asked for. A missing top, or one equal to the bottom,
// gives the value at the bottom. Otherwise the mean is taken in ln p over the levels that have a
// temperature, whatever the variable.
extern "C" float mean_value(const char *val, const UPA_level *lev, int num, int coord, float bottom, float top) {
    const int number = variable_number(val);
    const int n = qor::upa::level_count(lev, num);
    if (n == 0 || lev[0].p < 500.0f || missing(bottom)) return kMissing;
    if (n == 1) {
        if (present(top)) return kMissing;
        UPA_level l;
        qor::upa::interp_at(lev, num, coord, bottom, l);
        return variable_calc(number, &l);
    }
    if (missing(top) || top == bottom) {
        UPA_level b;
        qor::upa::interp_at(lev, num, coord, bottom, b);
        return variable_calc(number, &b);
    }
    const Ends e = layer_ends(lev, num, coord, bottom, top);
    auto value = [number](const UPA_level &l) { return variable_calc(number, &l); };
    if (tracing())
        MESS_print(qor::upa::kTrace, "%d-%d  %5.1f %5.1f  %5.1f %5.1f\n", e.i_b, e.i_t, e.b.p, e.t.p, value(e.b),
                   value(e.t));
    return layer_sum(lev, e, has_t, value).mean();
}
