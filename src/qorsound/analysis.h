// The indices qorsound computes for a sounding, and the one table that says
// how each is named, grouped and shown: the text report and the JSON both
// walk it.
#pragma once

#include <vector>

#include "qorupa.h"

namespace sound {

// Everything computed for one sounding (levels from the ground up, as
// read_sounding gives them). Layers near the ground are taken from the
// lowest level, the surface: "0-6 km" is the 6 km above it.
struct Analysis {
    UPA_level surface;
    WIND storm;             // storm motion used for helicity (degrees, knots)
    bool storm_from_option; // given by the caller, not estimated
    WIND mean_wind_0_6km;

    // Stability
    float total_totals, vertical_totals, cross_totals, k_index, sweat_index;
    float thickness_1000_500, lapse_rate_850_500, theta_lapse_rate_850_500, theta_pres_lapse_rate_850_500;
    float static_stability_700, freezing_level, wet_bulb_zero, precip_water, energy_index, max_temperature;
    THETAE_params thetae;

    // Parcel and energy
    PARCEL_params surface_parcel;
    float lifted_index_surface, lifted_index_mixed, cap_strength;
    float mixed_wbar, mixed_obar, ccl, ccl_wbar, convective_temperature;
    PARCEL_params mixed_parcel;  // the lowest 100 mb mixed, then lifted
    float surface_rhum, surface_mrat, surface_wetblb, surface_vtemp, mean_rhum_100mb, mean_thetae_100mb;

    // Winds and helicity
    SHEAR_params shear_0_6km;
    HELICITY_params helicity_0_3km;
    float energy_helicity, brn, brn_shear;
};

// Computes every index. storm: the storm motion (degrees, knots), or null
// for the 0-6 km mean wind turned 30 degrees to the right at 75 % of its
// speed. levels: at least one.
Analysis analyse(const std::vector<UPA_level> &levels, const WIND *storm);

// Where the analysis' storm motion comes from, in words: "given with -s",
// or how it was estimated.
const char *storm_source(const Analysis &analysis);
// How the storm motion is estimated when none is given.
extern const char *const kStormEstimate;

enum class Group { kStability, kParcel, kWinds };

// One index as it is shown. A value of QOR_MISSING is shown as missing; a
// value of -1 with a `minus_one` text is shown as that text.
struct Entry {
    Group group;
    const char *key;    // JSON key
    const char *label;  // report label
    const char *unit;   // "" for none
    int decimals;       // below 0: that many significant digits in e-notation
    float (*value)(const Analysis &);
    const char *minus_one;
};

const std::vector<Entry> &entries();
// The entry of that JSON key, or null.
const Entry *find_entry(const char *key);
const char *group_title(Group g);
const char *group_key(Group g);

}  // namespace sound
