/*
 * Turns one sounding's levels into an Analysis by calling the library's index routines in a fixed
 * order. It also describes every result once, in a static table that pairs a key, label, unit and
 * precision with a small reader of one Analysis field. Stability indices come first, then the
 * surface and mixed-layer parcels, then the winds. The order matters: energy_helicity and
 * bulk_richardson read the surface parcel's positive area, and shear and helicity read the storm
 * motion chosen just before them. Missing values travel as QOR_MISSING throughout.
 */
#include "analysis.h"

#include <cmath>
#include <cstring>

namespace sound {

namespace {

// Missing values are assigned this constant exactly, never computed, which is why present() can
// test with plain float equality.
constexpr float kMissing = QOR_MISSING;

// A float that only comes close to the sentinel counts as present; only the exact constant means
// missing.
bool present(float x) { return x != kMissing; }

// A classic estimate of a right-moving storm: the 0-6 km mean wind turned
// 30 degrees clockwise at 75 % of its speed.
WIND estimated_storm(const WIND &mean) {
    // If either half of the mean wind is missing, the whole estimate is missing, so shear and
    // helicity never get half a vector.
    if (!present(mean.dir) || !present(mean.spd)) return {kMissing, kMissing};
    // fmod keeps the direction below 360. A mean wind from 340 degrees at 40 knots gives 370 mod
    // 360 = 10 degrees at 0.75 × 40 = 30 knots.
    return {std::fmod(mean.dir + 30.0f, 360.0f), 0.75f * mean.spd};
}

// Keeps a missing base missing. Without this, a missing surface height plus 6000 would pass to the
// library as if it were a real height.
float add(float a, float b) { return present(a) ? a + b : kMissing; }

}  // namespace

// levels must hold at least one level, because front() is read without a check. Every layer near
// the ground is measured from that first level.
Analysis analyse(const std::vector<UPA_level> &levels, const WIND *storm) {
    // The braces zero every field, so outputs that the library fills through pointers start from
    // zero rather than from indeterminate memory.
    Analysis a{};
    const UPA_level *lev = levels.data();
    const int n = static_cast<int>(levels.size());
    // The surface's pressure ps and height hs are the bases of every surface-relative layer below,
    // for example ps - 100 or hs + 6000.
    const UPA_level &sfc = levels.front();
    a.surface = sfc;
    const float ps = sfc.p, hs = sfc.h;
    // P and H select how a layer's bounds are read: P as pressures in mb, H as heights in metres,
    // which only the wind layers use.
    constexpr int P = UPA_COORD_PRESSURE, H = UPA_COORD_HEIGHT;

    a.total_totals = total_totals(lev, n);
    a.vertical_totals = vertical_totals(lev, n);
    a.cross_totals = cross_totals(lev, n);
    a.k_index = k_index(lev, n);
    a.sweat_index = sweat_index(lev, n);
    // These layers sit at fixed pressures, so they do not move with the surface.
    a.thickness_1000_500 = thickness(lev, n, P, 1000.0f, 500.0f);
    a.lapse_rate_850_500 = lapse_rate(lev, n, P, 850.0f, 500.0f);
    a.theta_lapse_rate_850_500 = theta_lapse_rate(lev, n, P, 850.0f, 500.0f);
    a.theta_pres_lapse_rate_850_500 = theta_pres_lapse_rate(lev, n, P, 850.0f, 500.0f);
    a.static_stability_700 = static_stability(lev, n, P, 700.0f);
    a.freezing_level = freezing_level(lev, n);
    a.wet_bulb_zero = wet_bulb_zero(lev, n);
    a.precip_water = precip_water(lev, n);
    a.energy_index = energy_index(lev, n);
    // The 850 mb air brought down to the ground; from a station above
    // 850 mb, the default depth.
    a.max_temperature = max_temperature(lev, n, P, ps, ps > 850.0f ? ps - 850.0f : kMissing);
    // One call fills the whole THETAE_params struct: the index, its layer's base and top, and the
    // largest and smallest theta-e with their pressures.
    thetae_index(lev, n, &a.thetae);

    // A mixing depth of 0 lifts the surface level as it stands; the same call with 100 further
    // down mixes the lowest 100 mb first. Bplus from this parcel is read again near the end.
    parcel_calc(lev, n, nullptr, P, ps, 0.0f, &a.surface_parcel);
    // Both lifted indices lift to 500 mb; they differ only in the mixing depth, 0 or 100 mb.
    a.lifted_index_surface = lifted_index(lev, n, P, ps, 0.0f, 500.0f);
    a.lifted_index_mixed = lifted_index(lev, n, P, ps, 100.0f, 500.0f);
    a.cap_strength = cap_strength(lev, n, P, ps, 0.0f);
    // The layer runs from the surface up 100 mb; with ps = 1000 that is 1000 to 900 mb.
    layer_parcel_mean(lev, n, P, ps, ps - 100.0f, &a.mixed_wbar, &a.mixed_obar);
    parcel_calc(lev, n, nullptr, P, ps, 100.0f, &a.mixed_parcel);
    // Returns the level's pressure and writes the mean mixing ratio it used into ccl_wbar, which
    // the next statement needs.
    a.ccl = pr_ccl(lev, n, P, &a.ccl_wbar, ps, 100.0f);
    // A non-positive ccl means no convective condensation level; the table shows -1 as "none". In
    // that case, or when ccl_wbar is missing, the convective temperature stays missing.
    a.convective_temperature =
        a.ccl > 0.0f && present(a.ccl_wbar) ? conv_temp(a.ccl_wbar, a.ccl, ps) : kMissing;
    // These four surface values pass kMissing as the upper bound, where the two 100 mb means below
    // pass ps - 100.
    a.surface_rhum = mean_value("rhum", lev, n, P, ps, kMissing);
    a.surface_mrat = mean_value("mrat", lev, n, P, ps, kMissing);
    a.surface_wetblb = mean_value("wetblb", lev, n, P, ps, kMissing);
    a.surface_vtemp = mean_value("vtemp", lev, n, P, ps, kMissing);
    a.mean_rhum_100mb = mean_value("rhum", lev, n, P, ps, ps - 100.0f);
    a.mean_thetae_100mb = mean_value("thetae", lev, n, P, ps, ps - 100.0f);

    // Preset to missing, so that a surface without a height leaves the mean wind missing, and with
    // it the estimated storm motion.
    a.mean_wind_0_6km = {kMissing, kMissing};
    // hs is known to be present here, so plain addition is enough; the wind calls below use add()
    // because they run unconditionally.
    if (present(hs)) layer_wind_mean(lev, n, H, hs, hs + 6000.0f, &a.mean_wind_0_6km);
    a.storm_from_option = storm != nullptr;
    // The caller's WIND is copied, so the Analysis does not keep the pointer. With no storm given,
    // the estimate depends on the mean wind computed just above.
    a.storm = storm ? *storm : estimated_storm(a.mean_wind_0_6km);
    shear_layer(lev, n, H, hs, add(hs, 6000.0f), &a.storm, &a.shear_0_6km);
    helicity(lev, n, H, hs, add(hs, 3000.0f), &a.storm, &a.helicity_0_3km);
    // Both this call and the next reuse the surface parcel's CAPE (Bplus). Moving them above the
    // parcel_calc on the surface parcel would feed them zero.
    a.energy_helicity = energy_helicity(lev, n, P, ps, &a.storm, a.surface_parcel.Bplus);
    bulk_richardson(lev, n, P, ps, a.surface_parcel.Bplus, &a.brn, &a.brn_shear);
    return a;
}

// Shown wherever the storm motion was estimated; storm_source returns it, so its wording appears
// in outputs.
const char *const kStormEstimate = "the 0-6 km mean wind, 30 degrees right, 75 %";

// Both results are string literals, so callers may keep the pointer indefinitely.
const char *storm_source(const Analysis &a) { return a.storm_from_option ? "given with -s" : kStormEstimate; }

const char *group_title(Group g) {
    static const char *const kTitles[] = {"Stability", "Parcel and energy", "Winds and helicity"};
    // Indexed by the enum's value, so the order of both arrays must follow Group: stability,
    // parcel, winds. A new group needs an entry in each.
    return kTitles[static_cast<int>(g)];
}

const char *group_key(Group g) {
    static const char *const kKeys[] = {"stability", "parcel", "winds"};
    return kKeys[static_cast<int>(g)];
}

// A captureless lambda converts to the plain function pointer Entry::value. expr may name a nested
// member, such as thetae.index.
#define FIELD(expr) [](const Analysis &a) -> float { return a.expr; }

const std::vector<Entry> &entries() {
    using G = Group;
    // Built once, on the first call. Entries of one group stand together, in report order. A
    // negative decimals value, such as -3 for static stability, asks for three significant digits
    // in e-notation.
    static const std::vector<Entry> kEntries = {
        {G::kStability, "total_totals", "Total totals index", "", 1, FIELD(total_totals), nullptr},
        {G::kStability, "vertical_totals", "Vertical totals index", "", 1, FIELD(vertical_totals), nullptr},
        {G::kStability, "cross_totals", "Cross totals index", "", 1, FIELD(cross_totals), nullptr},
        {G::kStability, "k_index", "K index", "", 1, FIELD(k_index), nullptr},
        {G::kStability, "sweat_index", "SWEAT index", "", 1, FIELD(sweat_index), nullptr},
        {G::kStability, "thickness_1000_500", "Thickness 1000-500 mb", "m", 0, FIELD(thickness_1000_500), nullptr},
        {G::kStability, "lapse_rate_850_500", "Lapse rate 850-500 mb", "°C/m", 5, FIELD(lapse_rate_850_500), nullptr},
        {G::kStability, "theta_lapse_rate_850_500", "Theta lapse rate 850-500 mb", "K/m", 5,
         FIELD(theta_lapse_rate_850_500), nullptr},
        {G::kStability, "theta_pres_lapse_rate_850_500", "The same per mb", "K/mb", 4,
         FIELD(theta_pres_lapse_rate_850_500), nullptr},
        {G::kStability, "static_stability_700", "Static stability at 700 mb", "m2/s2/Pa2", -3,
         FIELD(static_stability_700), nullptr},
        {G::kStability, "freezing_level", "Freezing level", "mb", 1, FIELD(freezing_level),
         "surface below freezing"},
        {G::kStability, "wet_bulb_zero", "Wet-bulb zero level", "mb", 1, FIELD(wet_bulb_zero),
         "surface wet bulb below freezing"},
        {G::kStability, "precip_water", "Precipitable water", "in", 2, FIELD(precip_water), nullptr},
        {G::kStability, "energy_index", "Energy index (500 mb less 850 mb)", "cal/g", 2, FIELD(energy_index),
         nullptr},
        {G::kStability, "max_temperature", "Estimated maximum temperature", "K", 1,
         FIELD(max_temperature), nullptr},
        {G::kStability, "thetae_index", "Theta-e index (largest low-level fall)", "K", 1,
         FIELD(thetae.index), nullptr},
        {G::kStability, "thetae_index_base", "  its layer's base", "mb", 1, FIELD(thetae.base), nullptr},
        {G::kStability, "thetae_index_top", "  its layer's top", "mb", 1, FIELD(thetae.top), nullptr},
        {G::kStability, "thetae_max", "Largest theta-e met", "K", 1, FIELD(thetae.max), nullptr},
        {G::kStability, "thetae_max_pressure", "  at", "mb", 1, FIELD(thetae.maxp), nullptr},
        {G::kStability, "thetae_min", "Smallest theta-e met", "K", 1, FIELD(thetae.min), nullptr},
        {G::kStability, "thetae_min_pressure", "  at", "mb", 1, FIELD(thetae.minp), nullptr},

        {G::kParcel, "surface_lcl", "Surface parcel: condensation level", "mb", 1, FIELD(surface_parcel.plcl),
         nullptr},
        {G::kParcel, "surface_tlcl", "  temperature there", "K", 1, FIELD(surface_parcel.tlcl), nullptr},
        {G::kParcel, "surface_lfc", "  level of free convection", "mb", 1, FIELD(surface_parcel.lfc), "none"},
        {G::kParcel, "surface_el", "  equilibrium level", "mb", 1, FIELD(surface_parcel.el), nullptr},
        {G::kParcel, "surface_mpl", "  maximum parcel level", "mb", 1, FIELD(surface_parcel.mpl), nullptr},
        {G::kParcel, "surface_cape", "  CAPE (positive area)", "J/kg", 0, FIELD(surface_parcel.Bplus), nullptr},
        {G::kParcel, "surface_cin", "  inhibition (negative area)", "J/kg", 0, FIELD(surface_parcel.Bminus),
         nullptr},
        {G::kParcel, "surface_energy_el", "  net energy to the equilibrium level", "J/kg", 0,
         FIELD(surface_parcel.Bel), nullptr},
        {G::kParcel, "surface_energy_mpl", "  net energy to the maximum parcel level", "J/kg", 0,
         FIELD(surface_parcel.Bmpl), nullptr},
        {G::kParcel, "surface_wmax", "  largest updraught speed", "m/s", 1, FIELD(surface_parcel.wmax), nullptr},
        {G::kParcel, "surface_cap", "  cap (below 500 mb)", "°C", 1, FIELD(surface_parcel.cap), nullptr},
        {G::kParcel, "surface_satad", "  theta-e of the saturated ascent", "K", 1, FIELD(surface_parcel.Satad),
         nullptr},
        {G::kParcel, "lifted_index", "  lifted index (500 mb)", "°C", 1, FIELD(lifted_index_surface), nullptr},
        {G::kParcel, "cap_strength", "  cap strength", "°C", 1, FIELD(cap_strength), nullptr},
        {G::kParcel, "mixed_mixing_ratio", "Lowest 100 mb mixed: mean mixing ratio", "g/kg", 2, FIELD(mixed_wbar),
         nullptr},
        {G::kParcel, "mixed_theta", "  mean potential temperature", "K", 1, FIELD(mixed_obar), nullptr},
        {G::kParcel, "mixed_lifted_index", "  lifted index (500 mb)", "°C", 1, FIELD(lifted_index_mixed), nullptr},
        {G::kParcel, "mixed_lcl", "  condensation level", "mb", 1, FIELD(mixed_parcel.plcl), nullptr},
        {G::kParcel, "mixed_lfc", "  level of free convection", "mb", 1, FIELD(mixed_parcel.lfc), "none"},
        {G::kParcel, "mixed_el", "  equilibrium level", "mb", 1, FIELD(mixed_parcel.el), nullptr},
        {G::kParcel, "mixed_cape", "  CAPE (positive area)", "J/kg", 0, FIELD(mixed_parcel.Bplus), nullptr},
        {G::kParcel, "mixed_cin", "  inhibition (negative area)", "J/kg", 0, FIELD(mixed_parcel.Bminus), nullptr},
        {G::kParcel, "ccl", "Convective condensation level", "mb", 1, FIELD(ccl), "none"},
        {G::kParcel, "convective_temperature", "Convective temperature", "K", 1, FIELD(convective_temperature),
         nullptr},
        {G::kParcel, "surface_rhum", "Surface relative humidity", "%", 0, FIELD(surface_rhum), nullptr},
        {G::kParcel, "surface_mrat", "Surface mixing ratio", "g/kg", 2, FIELD(surface_mrat), nullptr},
        {G::kParcel, "surface_wetblb", "Surface wet-bulb temperature", "K", 1, FIELD(surface_wetblb), nullptr},
        {G::kParcel, "surface_vtemp", "Surface virtual temperature", "K", 1, FIELD(surface_vtemp), nullptr},
        {G::kParcel, "mean_rhum_100mb", "Mean relative humidity, lowest 100 mb", "%", 0, FIELD(mean_rhum_100mb),
         nullptr},
        {G::kParcel, "mean_thetae_100mb", "Mean theta-e, lowest 100 mb", "K", 1, FIELD(mean_thetae_100mb),
         nullptr},

        {G::kWinds, "mean_wind_dir", "Mean wind 0-6 km: direction", "degrees", 0, FIELD(mean_wind_0_6km.dir),
         nullptr},
        {G::kWinds, "mean_wind_spd", "  speed", "knots", 0, FIELD(mean_wind_0_6km.spd), nullptr},
        {G::kWinds, "storm_dir", "Storm motion: direction", "degrees", 0, FIELD(storm.dir), nullptr},
        {G::kWinds, "storm_spd", "  speed", "knots", 0, FIELD(storm.spd), nullptr},
        {G::kWinds, "veering_shear", "Shear 0-6 km: veering", "1/s", 5, FIELD(shear_0_6km.pos_shr), nullptr},
        {G::kWinds, "backing_shear", "  backing", "1/s", 5, FIELD(shear_0_6km.neg_shr), nullptr},
        {G::kWinds, "helicity_turning", "Storm-relative helicity 0-3 km: turning", "degrees", 0,
         FIELD(helicity_0_3km.dir_shr), nullptr},
        {G::kWinds, "helicity_positive", "  positive", "m2/s2", 0, FIELD(helicity_0_3km.pos_hel), nullptr},
        {G::kWinds, "helicity_negative", "  negative", "m2/s2", 0, FIELD(helicity_0_3km.neg_hel), nullptr},
        {G::kWinds, "helicity_total", "  total", "m2/s2", 0, FIELD(helicity_0_3km.tot_hel), nullptr},
        {G::kWinds, "helicity_per_m", "  per metre of depth", "m/s2", 4, FIELD(helicity_0_3km.ave_hel), nullptr},
        {G::kWinds, "relative_helicity", "  relative helicity", "", 2, FIELD(helicity_0_3km.rel_hel), nullptr},
        {G::kWinds, "horizontal_vorticity", "  mean horizontal vorticity", "1/s", 5, FIELD(helicity_0_3km.hor_vort),
         nullptr},
        {G::kWinds, "streamwise_vorticity", "  mean streamwise vorticity", "1/s", 5, FIELD(helicity_0_3km.stm_vort),
         nullptr},
        {G::kWinds, "energy_helicity", "Energy-helicity index (0-2 km)", "", 2, FIELD(energy_helicity),
         nullptr},
        {G::kWinds, "bulk_richardson", "Bulk Richardson number", "", 1, FIELD(brn), nullptr},
        {G::kWinds, "bulk_richardson_shear", "  its shear (0-6 km less 0-500 m mean)", "m/s", 1, FIELD(brn_shear),
         nullptr},
    };
    // The reference is to a function-local static, so it stays valid for the rest of the program.
    return kEntries;
}

#undef FIELD

// Linear search with strcmp, so key must not be null. With a duplicate key the first entry wins,
// and an unknown key returns null, which callers such as draw_table skip.
const Entry *find_entry(const char *key) {
    for (const Entry &e : entries())
        if (std::strcmp(e.key, key) == 0) return &e;
    return nullptr;
}

}  // namespace sound
