// Soundings: a fuzzed text read as a sounding (either layout) and, when it
// is one, analysed and reported (a NaN among the indices of a sounding that
// was read counts as a finding: the readers take finite numbers only); and
// the same bytes taken as raw levels (any float, NaN and infinities
// included) through every interpolation and index, which must stay within
// the levels given and end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis.h"
#include "qorupa.h"
#include "report.h"
#include "sounding.h"

namespace {

void every_index(const std::vector<UPA_level> &levels) {
    const UPA_level *lev = levels.data();
    const int n = static_cast<int>(levels.size());
    const float bottom = n > 0 ? lev[0].p : 1000.0f;
    const float hb = n > 0 ? lev[0].h : 0.0f;
    UPA_level out[3];
    const float values[] = {bottom, 500.0f, 300.0f};
    for (int coord : {1, 100, 103, 113})
        UPA_interp_levels(lev, n, coord, values, out, 3);
    total_totals(lev, n);
    k_index(lev, n);
    sweat_index(lev, n);
    freezing_level(lev, n);
    precip_water(lev, n);
    wet_bulb_zero(lev, n);
    energy_index(lev, n);
    static_stability(lev, n, 100, 700.0f);
    max_temperature(lev, n, 100, bottom, 100.0f);
    THETAE_params te;
    thetae_index(lev, n, &te);
    lifted_index(lev, n, 100, bottom, 100.0f, 500.0f);
    cap_strength(lev, n, 100, bottom, 0.0f);
    float w = 0.0f;
    pr_ccl(lev, n, 100, &w, bottom, 50.0f);
    PARCEL_params pp;
    parcel_calc(lev, n, nullptr, 100, bottom, 0.0f, &pp);
    WIND mean, storm = {250.0f, 30.0f};
    layer_wind_mean(lev, n, 103, hb, hb + 6000.0f, &mean);
    SHEAR_params sh;
    shear_layer(lev, n, 103, hb, hb + 6000.0f, &storm, &sh);
    HELICITY_params he;
    helicity(lev, n, 103, hb, hb + 3000.0f, &storm, &he);
    float brn, shear;
    bulk_richardson(lev, n, 100, bottom, 1000.0f, &brn, &shear);
    mean_value("thetae", lev, n, 100, bottom, bottom - 100.0f);
    std::vector<UPA_level> copy = levels;
    UPA_calc_temp(copy.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const sound::ReadResult r = sound::parse_sounding(std::string(reinterpret_cast<const char *>(data), size));
    if (r.problems.empty()) {
        const sound::Analysis a = sound::analyse(r.sounding.levels, nullptr);
        for (const sound::Entry &e : sound::entries())
            if (std::isnan(e.value(a))) std::abort();
        if (std::FILE *null = std::fopen("/dev/null", "w")) {
            sound::write_report(null, r.sounding, a);
            sound::write_json(null, r.sounding, a);
            std::fclose(null);
        }
    }
    // At most 40 raw levels: the walks are the point, not their length.
    std::vector<UPA_level> levels(std::min<size_t>(size / sizeof(UPA_level), 40));
    if (!levels.empty()) std::memcpy(levels.data(), data, levels.size() * sizeof(UPA_level));
    every_index(levels);
    return 0;
}
