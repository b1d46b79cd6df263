// Sounding indices: the totals, K and SWEAT indices, thickness, lapse
// rates, freezing and wet-bulb zero levels, precipitable water, static
// stability, the estimated maximum temperature, the energy index and the
// equivalent potential temperature index.
#include <cmath>

#include "ua_internal.h"

namespace {

using qor::upa::celsius;
using qor::upa::kelvin;
using qor::upa::kMissing;
using qor::upa::missing;
using qor::upa::present;
using qor::upa::to_result;

bool any_missing(std::initializer_list<float> values) {
    for (float v : values)
        if (missing(v)) return true;
    return false;
}

// Output levels start missing: the surface code fills only the first, and
// a level the interpolation leaves alone must not be read as data.
void missing_levels(UPA_level *out, int n) {
    for (int k = 0; k < n; ++k) out[k] = qor::upa::missing_level();
}

// The 850, 700 and 500 mb levels the totals need.
struct Mandatory {
    UPA_level p850, p700, p500;
};
Mandatory mandatory(const UPA_level *lev, int num) {
    static const float kPressures[] = {850.0f, 700.0f, 500.0f};
    UPA_level out[3];
    missing_levels(out, 3);
    UPA_interp_levels(lev, num, UPA_COORD_PRESSURE, kPressures, out, 3);
    return {out[0], out[1], out[2]};
}

// The layer's two ends, interpolated in coordinate coord.
struct Layer {
    UPA_level bottom, top;
};
Layer layer(const UPA_level *lev, int num, int coord, float bottom, float top) {
    const float values[] = {bottom, top};
    UPA_level out[2];
    missing_levels(out, 2);
    UPA_interp_levels(lev, num, coord, values, out, 2);
    return {out[0], out[1]};
}

// Potential temperature of a level; missing without temperature or
// pressure.
float theta(const UPA_level &level) { return pot_temp(kelvin(level.t), level.p); }

// y1 + (x - x1)(y2 - y1)/(x2 - x1): the pressure where a quantity that is y1
// at x1 and y2 at x2 reaches x.
float linear_interp(float x, float x1, float x2, float y1, float y2) {
    return to_result(y1 + (static_cast<double>(x) - x1) * (static_cast<double>(y2) - y1) /
                              (static_cast<double>(x2) - x1));
}

// The pressure of the lowest zero crossing of a quantity along the levels
// that have it, linear between the two levels that bracket the crossing; -1
// when the lowest level that has it (at a pressure above `below_first`) is
// already below 0. sign(level) tells where the quantity stands (kUnusable
// for a level without it), value(level) its value, asked only of the two
// levels around the crossing and the lowest one.
enum Sign { kUnusable, kNegative, kNotNegative };

template <class SignOf, class Value>
float zero_crossing(const UPA_level *lev, int num, float below_first, SignOf sign, Value value) {
    int i = 0;
    Sign s_i = kUnusable;
    for (; i < num && (missing(lev[i].p) || (s_i = sign(lev[i])) == kUnusable); ++i) {
    }
    if (i >= num - 1) return kMissing;
    if (lev[i].p > below_first && s_i == kNegative) return -1.0f;
    for (int j = i + 1; j < num; ++j) {
        if (missing(lev[j].p)) continue;
        const Sign s_j = sign(lev[j]);
        if (s_j == kUnusable) continue;
        if (s_j != s_i) return linear_interp(0.0f, value(lev[i]), value(lev[j]), lev[i].p, lev[j].p);
        i = j;
        s_i = s_j;
    }
    return kMissing;
}

Sign sign_of(float v) { return missing(v) ? kUnusable : v < 0.0f ? kNegative : kNotNegative; }

// Wet-bulb temperature of a level in degrees Celsius, or missing: the
// saturated adiabat of the level's theta-e brought to its pressure, as
// wet_bulb computes it.
float wet_bulb_celsius(const UPA_level &level) {
    if (missing(level.t) || missing(level.td)) return kMissing;
    const float te = eq_pot_temp(kelvin(level.t), kelvin(level.td), level.p);
    if (!(te > 0.0f)) return kMissing;
    const float wb = temp_on_satad(te, level.p);
    return missing(wb) ? kMissing : celsius(wb);
}

// The sign of the wet-bulb temperature, mostly without its iteration. The
// wet bulb lies between the dew point and the temperature; and it is above
// 0 degrees Celsius where the level's theta-e is above that of saturated
// air at 0 degrees and the level's pressure (theta-e is never below the
// potential temperature, so a potential temperature above it settles the
// sign too). Within 1 K (where the iteration's last steps could tip the
// sign) the wet-bulb temperature itself decides.
Sign wet_bulb_sign(const UPA_level &level) {
    if (missing(level.t) || missing(level.td)) return kUnusable;
    // Where the formulas have no wet bulb (no condensation level), the level
    // is not usable.
    if (!(level.p > 0.0f) || level.p > 1100.0f) return kUnusable;
    if (level.td >= 0.5f) return kNotNegative;
    if (level.t <= -0.5f) return kNegative;
    const double freezing = thetae_on_satad(273.15f, level.p);
    if (static_cast<double>(pot_temp(kelvin(level.t), level.p)) > freezing + 1.0) return kNotNegative;
    const float te = eq_pot_temp(kelvin(level.t), kelvin(level.td), level.p);
    if (!(te > 0.0f)) return kUnusable;
    if (te > freezing + 1.0) return kNotNegative;
    if (te < freezing - 1.0) return kNegative;
    return sign_of(wet_bulb_celsius(level));
}

// Default layer depths by kind of coordinate: above a level, below it.
struct Depths {
    float top, bottom;
};
bool default_depths(int coord, Depths &d) {
    if (qor::upa::pressure_code(coord)) {
        d = {10.0f, 20.0f};
    } else if (coord >= 103 && coord <= 106) {
        d = {50.0f, 200.0f};
    } else if (coord == 113 || coord == 114) {
        d = {5.0f, 2.0f};
    } else {
        return false;
    }
    return true;
}

// value + thick x sign, where the sign points up (pressure falls); thick
// missing takes the default depth.
float offset(int coord, float value, float thick, bool upward) {
    if (missing(value)) return kMissing;
    if (missing(thick)) {
        Depths d;
        if (!default_depths(coord, d)) return kMissing;
        thick = upward ? d.top : d.bottom;
    }
    const bool falls = qor::upa::pressure_code(coord) == upward;
    return to_result(falls ? static_cast<double>(value) - thick : static_cast<double>(value) + thick);
}

// Moist static energy of a level, cal/g.
float static_energy(const UPA_level &l) {
    const float w = mix_ratio(kelvin(l.td), l.p);
    if (missing(w)) return kMissing;
    return to_result(0.24 * (l.t + qor::upa::kKelvin) + l.h * 980.0 * 100.0 / 4.2e7 + 0.6 * w);
}

// The theta-e of a level for the index, or missing when the level lacks a
// value or the formula cannot give one.
float level_thetae(const UPA_level &l) {
    if (missing(l.t) || missing(l.td) || missing(l.p)) return kMissing;
    const float te = eq_pot_temp(kelvin(l.t), kelvin(l.td), l.p);
    return te > 0.0f ? te : kMissing;
}

}  // namespace

// --- Stability indices ---------------------------------------------------------

extern "C" float total_totals(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    if (any_missing({m.p850.t, m.p850.td, m.p500.t})) return kMissing;
    return to_result(static_cast<double>(m.p850.t) + m.p850.td - 2.0 * m.p500.t);
}

extern "C" float vertical_totals(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    if (any_missing({m.p850.t, m.p500.t})) return kMissing;
    return to_result(static_cast<double>(m.p850.t) - m.p500.t);
}

extern "C" float cross_totals(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    if (any_missing({m.p850.td, m.p500.t})) return kMissing;
    return to_result(static_cast<double>(m.p850.td) - m.p500.t);
}

extern "C" float k_index(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    if (any_missing({m.p850.t, m.p850.td, m.p700.t, m.p700.td, m.p500.t})) return kMissing;
    return to_result((static_cast<double>(m.p850.t) - m.p500.t) + m.p850.td -
                     (static_cast<double>(m.p700.t) - m.p700.td));
}

extern "C" float sweat_index(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    const UPA_level &l850 = m.p850, &l500 = m.p500;
    if (any_missing({l500.t, l500.dir, l850.t, l850.dir, l850.td})) return kMissing;
    double s = l850.td > 0.0f ? 12.0 * l850.td : 0.0;
    const double tt = static_cast<double>(l850.t) + l850.td - 2.0 * l500.t;
    if (tt > 49.0) s += 20.0 * (tt - 49.0);
    if (present(l850.spd)) s += 2.0 * l850.spd;
    if (present(l500.spd)) s += l500.spd;
    // The shear term counts only winds that veer from the south-west at
    // 850 mb to the west at 500 mb, both strong; missing speeds are not.
    const double turn = static_cast<double>(l500.dir) - l850.dir;
    if (l850.dir >= 135.0f && l850.dir <= 250.0f && l500.dir >= 210.0f && l500.dir <= 310.0f && turn > 0.0 &&
        present(l850.spd) && present(l500.spd) && l850.spd >= 15.0f && l500.spd >= 15.0f)
        s += 125.0 * (0.2 + std::sin(turn * qor::upa::kDegToRad));
    return to_result(s);
}

extern "C" float thickness(const UPA_level *lev, int num, int coord, float bottom, float top) {
    const Layer l = layer(lev, num, coord, bottom, top);
    if (any_missing({l.bottom.h, l.top.h})) return kMissing;
    return to_result(std::fabs(static_cast<double>(l.top.h) - l.bottom.h));
}

extern "C" float lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top) {
    const Layer l = layer(lev, num, coord, bottom, top);
    if (any_missing({l.bottom.t, l.top.t, l.bottom.h, l.top.h}) || l.bottom.h == l.top.h) return kMissing;
    return to_result(-(static_cast<double>(l.top.t) - l.bottom.t) / (static_cast<double>(l.top.h) - l.bottom.h));
}

extern "C" float freezing_level(const UPA_level *lev, int num) {
    const int n = qor::upa::level_count(lev, num);
    if (n == 0 || lev[0].p < 500.0f) return kMissing;
    auto t = [](const UPA_level &l) { return l.t; };
    return zero_crossing(lev, n, 500.0f, [&](const UPA_level &l) { return sign_of(t(l)); }, t);
}

extern "C" float precip_water(const UPA_level *lev, int num) {
    const int n = qor::upa::level_count(lev, num);
    if (n <= 2 || lev[0].p < 500.0f) return kMissing;
    if (missing(lev[0].td) && missing(lev[1].td) && missing(lev[2].td)) return kMissing;
    auto usable = [](const UPA_level &l) { return present(l.td) && present(l.p); };
    double sum = 0.0;
    int i = 0;
    while (i < n && !usable(lev[i])) ++i;
    float q_i = i < n ? spec_hum(kelvin(lev[i].td), lev[i].p) : kMissing;
    for (int j = i + 1; j < n; ++j) {
        if (!usable(lev[j])) continue;
        const float q_j = spec_hum(kelvin(lev[j].td), lev[j].p);
        sum += (static_cast<double>(lev[i].p) - lev[j].p) * (static_cast<double>(q_i) + q_j) / 2000.0 / 2.4892;
        i = j;
        q_i = q_j;
    }
    return to_result(sum);
}

// --- Layer stability and energy indices ----------------------------------------

extern "C" float UPA_thick_top(int coord, float bottom, float thick) { return offset(coord, bottom, thick, true); }

extern "C" float UPA_thick_bottom(int coord, float top, float thick) { return offset(coord, top, thick, false); }

extern "C" float theta_lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top) {
    const Layer l = layer(lev, num, coord, bottom, top);
    const float th_b = theta(l.bottom), th_t = theta(l.top);
    if (any_missing({th_b, th_t, l.bottom.h, l.top.h}) || l.bottom.h == l.top.h) return kMissing;
    return to_result((static_cast<double>(th_t) - th_b) / (static_cast<double>(l.top.h) - l.bottom.h));
}

extern "C" float theta_pres_lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top) {
    const Layer l = layer(lev, num, coord, bottom, top);
    const float th_b = theta(l.bottom), th_t = theta(l.top);
    if (any_missing({th_b, th_t}) || l.bottom.p == l.top.p) return kMissing;
    return to_result((static_cast<double>(th_t) - th_b) / (static_cast<double>(l.bottom.p) - l.top.p));
}

extern "C" float static_stability(const UPA_level *lev, int num, int coord, float level) {
    const float values[] = {UPA_thick_top(coord, level, kMissing), UPA_thick_bottom(coord, level, kMissing), level};
    UPA_level out[3];
    missing_levels(out, 3);
    UPA_interp_levels(lev, num, coord, values, out, 3);
    const UPA_level &t = out[0], &b = out[1], &l = out[2];
    const float th_t = theta(t), th_b = theta(b), th_l = theta(l);
    if (any_missing({t.h, b.h, th_t, th_b, th_l}) || t.p == b.p) return kMissing;
    const double factor = -287.05 * (l.t + qor::upa::kKelvin) / (static_cast<double>(th_l) * l.p * 10000.0);
    return to_result((static_cast<double>(th_t) - th_b) * factor / (static_cast<double>(t.p) - b.p));
}

extern "C" float wet_bulb_zero(const UPA_level *lev, int num) {
    const int n = qor::upa::level_count(lev, num);
    if (n == 0) return kMissing;
    // A lowest usable level below 0 gives -1 whatever its pressure; levels
    // whose wet-bulb temperature cannot be computed are not usable (they
    // would count as far below freezing).
    return zero_crossing(lev, n, 0.0f, wet_bulb_sign, wet_bulb_celsius);
}

extern "C" float max_temperature(const UPA_level *lev, int num, int coord, float bottom, float thick) {
    if (missing(bottom)) return kMissing;
    const Layer l = layer(lev, num, coord, bottom, UPA_thick_top(coord, bottom, thick));
    const float th_t = theta(l.top);
    if (any_missing({th_t, l.bottom.p}) || l.bottom.p <= 0.0f) return kMissing;
    return temp_on_dryad(th_t, l.bottom.p);
}

extern "C" float energy_index(const UPA_level *lev, int num) {
    const Mandatory m = mandatory(lev, num);
    for (const UPA_level *l : {&m.p850, &m.p500})
        if (any_missing({l->t, l->td, l->h})) return kMissing;
    const float e850 = static_energy(m.p850), e500 = static_energy(m.p500);
    if (any_missing({e850, e500})) return kMissing;
    return to_result(static_cast<double>(e500) - e850);
}

// --- Equivalent potential temperature index --------------------------------------

extern "C" int thetae_index(const UPA_level *lev, int num, THETAE_params *params) {
    if (!params) return -1;
    *params = {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing};
    const int n = qor::upa::level_count(lev, num);

    constexpr int kLayers = 5;
    struct FallLayer {
        double fall = 0.0;
        float base = kMissing, top = kMissing;
    } layers[kLayers];
    int k = 0;
    bool falling = false;

    int i = 0;
    float r = kMissing;
    while (i < n && missing(r = level_thetae(lev[i]))) ++i;
    if (i < n) {
        layers[0].base = lev[i].p;
        params->max = params->min = r;
        params->maxp = params->minp = lev[i].p;
    }
    const float start_p = i < n ? lev[i].p : kMissing;
    float last_p = start_p;
    for (++i; i < n && k < kLayers && layers[k].base >= 700.0f; ++i) {
        const float x = level_thetae(lev[i]);
        if (missing(x)) continue;
        const float p = lev[i].p;
        last_p = p;
        if (x > params->max) {
            params->max = x;
            params->maxp = p;
        }
        if (x < params->min) {
            params->min = x;
            params->minp = p;
        }
        if (x > r) {
            r = x;
            if (falling) {
                // The fall has ended: a new layer begins here, if there is
                // room for one.
                layers[k].top = p;
                if (++k < kLayers) layers[k].base = p;
                falling = false;
            }
        } else {
            if (!falling) {
                falling = true;
                layers[k].base = p;
            }
            layers[k].fall += static_cast<double>(r) - x;
            r = x;
        }
    }
    if (falling && k < kLayers) layers[k].top = last_p;

    // The walk's start decides, not the first layer's base: theta-e that
    // rises through 700 mb and falls only aloft moves that base up, and the
    // walk did begin low.
    if (missing(start_p) || start_p < 700.0f) return -1;
    int best = -1;
    for (int j = 0; j < kLayers; ++j) {
        if (missing(layers[j].base) || layers[j].base < 700.0f) continue;
        if (best < 0 || layers[j].fall > layers[best].fall) best = j;
    }
    if (best < 0) {
        params->index = 0.0f;  // no fall in the low levels
        return 0;
    }
    params->index = to_result(layers[best].fall);
    params->base = layers[best].base;
    params->top = layers[best].top;
    return 0;
}
