// Parcels and winds: layer means, the lifted index, cap strength and
// convective condensation level, the parcel ascent with its energies, layer
// mean winds, shear, helicity and the indices built on them, and the derived
// variables with their layer means.
//
// "Reference" values were printed by tests/reference/upa_reference.py, a
// double-precision transcription of the algorithms written separately from
// the library; "by hand" values are worked out beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qorupa.h"
#include "ua_soundings.h"

namespace {

using ua_test::count;
using ua_test::kSevere;
using ua_test::kTropical;
using ua_test::kWinter;
using ua_test::M;

constexpr int P = UPA_COORD_PRESSURE;
constexpr int H = UPA_COORD_HEIGHT;

// --- Layer means and parcel indices ---------------------------------------

TEST(LayerMean, TrapezoidalInLogPressure) {
    // A dry adiabatic layer: every level's potential temperature is 300 K.
    std::vector<UPA_level> dry;
    for (float p = 1000; p >= 700; p -= 50) dry.push_back({p, M, temp_on_dryad(300, p) - 273.15f, M, M, M});
    float w = 0, o = 0;
    EXPECT_EQ(layer_parcel_mean(dry.data(), count(dry), P, 980, 760, &w, &o), 0);
    EXPECT_NEAR(o, 300, 5e-3);
    EXPECT_EQ(w, M) << "no dew points, no mean mixing ratio";

    // One segment from level to level: the mean of the two ends.
    const std::vector<UPA_level> two = {{1000, 0, 20, 10, M, M}, {900, 900, 14, 5, M, M}};
    EXPECT_EQ(layer_parcel_mean(two.data(), 2, P, 1000, 900, &w, &o), 0);
    EXPECT_NEAR(w, (mix_ratio(283.15f, 1000) + mix_ratio(278.15f, 900)) / 2, 1e-4);

    // One level: its own values.
    EXPECT_EQ(layer_parcel_mean(two.data(), 1, P, 1000, 900, &w, &o), 0);
    EXPECT_FLOAT_EQ(o, pot_temp(293.15f, 1000));
    EXPECT_EQ(layer_parcel_mean(two.data(), 0, P, 1000, 900, &w, &o), -1);
    EXPECT_EQ(w, M);
    EXPECT_EQ(layer_parcel_mean(two.data(), 2, P, 1000, 900, nullptr, &o), -1);
}

TEST(ParcelIndices, LiftedIndexAndCapStrengthAgainstTheReference) {
    const struct {
        const std::vector<UPA_level> *s;
        double li, cap;
    } cases[] = {{&kSevere, -9.071, 4.630}, {&kTropical, -7.037, 0.630}, {&kWinter, 26.644, 25.273}};
    for (const auto &c : cases) {
        const float ps = c.s->front().p;
        EXPECT_NEAR(lifted_index(c.s->data(), count(*c.s), P, ps, 0, 500), c.li, 0.05);
        EXPECT_NEAR(cap_strength(c.s->data(), count(*c.s), P, ps, 0), c.cap, 0.05);
    }
    // The lowest 100 mb mixed is another parcel.
    const float li_mixed = lifted_index(kSevere.data(), count(kSevere), P, 965, 100, 500);
    EXPECT_GT(li_mixed, -9.0f);
    EXPECT_LT(li_mixed, 0.0f);
    // A sounding that begins above 500 mb has no lifted index.
    const std::vector<UPA_level> high = ua_test::without(kSevere, [](const UPA_level &l) { return l.p > 450; });
    EXPECT_EQ(lifted_index(high.data(), count(high), P, 450, 0, 300), M);
    EXPECT_EQ(cap_strength(kSevere.data(), count(kSevere), P, M, 0), M);
}

TEST(ParcelIndices, CapStrengthAboveA500mbCondensationLevelIsItsStartingValue) {
    // Very dry air: the parcel condenses near 450 mb, and no level between
    // there and 500 mb is examined.
    const std::vector<UPA_level> s = {{1000, 0, 30, -30, M, M},   {850, 1500, 17, -35, M, M},
                                      {700, 3100, 4, -40, M, M},  {500, 5700, -14, -50, M, M},
                                      {400, 7300, -26, -55, M, M}, {300, 9300, -40, -60, M, M}};
    const float plcl = lcl_pres(303.15f, 243.15f, 1000);
    ASSERT_LT(plcl, 500);
    UPA_level at_lcl;
    UPA_interp(s.data(), count(s), P, plcl, &at_lcl);
    const float start = at_lcl.t - (lcl_temp(303.15f, 1000, plcl) - 273.15f);
    EXPECT_NEAR(cap_strength(s.data(), count(s), P, 1000, 0), start, 1e-4);
}

// Guards cap_strength against values formed from a missing condensation level, environment or parcel temperature.
TEST(ParcelIndices, CapStrengthPassesOverWhatIsMissing) {
    // No dew point, or a base above 1100 mb: no condensation level, no cap.
    std::vector<UPA_level> no_td = kSevere;
    for (UPA_level &l : no_td) l.td = M;
    EXPECT_EQ(cap_strength(no_td.data(), count(no_td), P, 965, 0), M);
    const std::vector<UPA_level> deep = {{1150, 0, 30, 20, M, M}, {1000, 1300, 20, 10, M, M}, {850, 2800, 10, 0, M, M}};
    EXPECT_EQ(cap_strength(deep.data(), count(deep), P, 1150, 0), M);

    // Very dry air condensing near 450 mb above a sounding that ends at
    // 600 mb: no temperature at the condensation level, no level examined.
    const std::vector<UPA_level> dry = {{1000, 0, 30, -30, M, M},
                                        {850, 1500, 17, -35, M, M},
                                        {700, 3100, 4, -40, M, M},
                                        {600, 4300, -6, -45, M, M}};
    EXPECT_EQ(cap_strength(dry.data(), count(dry), P, 1000, 0), M) << "not -9999 less the parcel's temperature";

    // Air near boiling: its condensation level (near 950 mb) has no
    // saturated adiabat, so the levels above have no parcel temperature
    // and the cap is the starting value at the condensation level.
    const std::vector<UPA_level> hot = {{1000, 0, 102.85f, 99.35f, M, M}, {900, 1000, 95, 80, M, M},
                                        {800, 2100, 85, 70, M, M},       {700, 3300, 75, 60, M, M},
                                        {600, 4600, 65, 50, M, M},       {500, 6100, 55, 40, M, M}};
    const float plcl = lcl_pres(376.0f, 372.5f, 1000);
    ASSERT_GT(plcl, 900);
    ASSERT_EQ(thetae_on_satad(lcl_temp(376.0f, 1000, plcl), plcl), M);
    UPA_level at_lcl;
    UPA_interp(hot.data(), count(hot), P, plcl, &at_lcl);
    const float start = at_lcl.t - (lcl_temp(376.0f, 1000, plcl) - 273.15f);
    EXPECT_NEAR(cap_strength(hot.data(), count(hot), P, 1000, 0), start, 1e-4);
}

TEST(ParcelIndices, ConvectiveCondensationLevel) {
    float w = 0;
    const float p = pr_ccl(kSevere.data(), count(kSevere), P, &w, 965, 100);
    float o = 0, mean_w = 0;
    layer_parcel_mean(kSevere.data(), count(kSevere), P, 965, 865, &mean_w, &o);
    EXPECT_FLOAT_EQ(w, mean_w);
    // There, above the cap, the mixing-ratio line meets the temperature
    // curve.
    UPA_level l;
    UPA_interp(kSevere.data(), count(kSevere), P, p, &l);
    EXPECT_GT(p, 700);
    EXPECT_LT(p, 820);
    EXPECT_NEAR(temp_on_mixrat(w, p), l.t + 273.15, 0.05);

    // A warm sounding whose mixing-ratio line stays colder than the air.
    const std::vector<UPA_level> warm = {{1000, 0, 10, -20, M, M}, {900, 900, 8, -22, M, M}, {800, 1900, 6, -24, M, M}};
    EXPECT_EQ(pr_ccl(warm.data(), 3, P, &w, 1000, 0), -1.0f);
    EXPECT_NEAR(w, mix_ratio(253.15f, 1000), 1e-5);
    EXPECT_EQ(pr_ccl(warm.data(), 1, P, &w, 1000, 0), 0.0f);
    EXPECT_EQ(pr_ccl(warm.data(), 0, P, &w, 1000, 0), M);
    EXPECT_EQ(w, M);
    EXPECT_EQ(pr_ccl(warm.data(), 3, P, nullptr, 1000, 0), -1.0f);
}

// --- Parcel ascent ------------------------------------------------------------------

TEST(ParcelAscent, AgainstTheReference) {
    const struct {
        const std::vector<UPA_level> *s;
        float plcl, lfc, el, cape, cin;
    } cases[] = {
        {&kSevere, 847.50f, 682.50f, 162.50f, 4242.14f, 160.73f},
        {&kTropical, 924.69f, 899.69f, 129.69f, 3320.76f, 5.64f},
        {&kWinter, 940.10f, -1, M, 0, 27783.52f},
    };
    for (const auto &c : cases) {
        PARCEL_params pp;
        EXPECT_EQ(parcel_calc(c.s->data(), count(*c.s), nullptr, P, c.s->front().p, 0, &pp), 1);
        EXPECT_NEAR(pp.plcl, c.plcl, 0.05);
        EXPECT_NEAR(pp.lfc, c.lfc, 0.05);
        EXPECT_NEAR(pp.el, c.el, 0.05);
        EXPECT_NEAR(pp.Bplus, c.cape, c.cape * 1e-3);
        EXPECT_NEAR(pp.Bminus, c.cin, c.cin * 1e-3 + 0.05);
        EXPECT_NEAR(pp.wmax, c.cape > 0 ? std::sqrt(2 * c.cape) : 0, 0.05);
    }
}

TEST(ParcelAscent, PhysicalChecks) {
    PARCEL_params severe;
    parcel_calc(kSevere.data(), count(kSevere), nullptr, P, 965, 0, &severe);
    EXPECT_GT(severe.Bplus, 2500) << "large CAPE";
    EXPECT_LT(severe.el, severe.lfc) << "the equilibrium level lies above the level of free convection";
    EXPECT_GT(severe.Bminus, 50) << "the cap holds the parcel back";
    EXPECT_GT(severe.cap, 2);
    EXPECT_LT(lifted_index(kSevere.data(), count(kSevere), P, 965, 0, 500), 0);

    // Stable: never positive; everything in the negative area.
    PARCEL_params stable;
    parcel_calc(kWinter.data(), count(kWinter), nullptr, P, 991, 0, &stable);
    EXPECT_EQ(stable.lfc, -1);
    EXPECT_EQ(stable.el, M);
    EXPECT_EQ(stable.mpl, M);
    EXPECT_EQ(stable.Bplus, 0);
    EXPECT_EQ(stable.wmax, 0);
    EXPECT_GT(stable.Bminus, 0);

    // Positive to the top of a sounding cut at 300 mb: a level of free
    // convection, no equilibrium level.
    const std::vector<UPA_level> cut = ua_test::without(kTropical, [](const UPA_level &l) { return l.p < 300; });
    PARCEL_params open;
    parcel_calc(cut.data(), count(cut), nullptr, P, cut.front().p, 0, &open);
    EXPECT_GT(open.lfc, 300);
    EXPECT_EQ(open.el, M);
    EXPECT_GT(open.Bplus, 0);

    // Gaps in the sounding do not stop the ascent.
    const std::vector<UPA_level> gaps = ua_test::with_gaps();
    PARCEL_params g;
    EXPECT_EQ(parcel_calc(gaps.data(), count(gaps), nullptr, P, gaps.front().p, 0, &g), 1);
    EXPECT_NEAR(g.Bplus, 3320.76, 0.05 * 3320.76);
}

TEST(ParcelAscent, TheBaseGivenOrReturned) {
    // Without a pressure, blev receives the mixed base of the lowest 100 mb.
    UPA_level base = {M, M, M, M, M, M};
    PARCEL_params pp;
    EXPECT_EQ(parcel_calc(kSevere.data(), count(kSevere), &base, P, 965, 100, &pp), 1);
    float w = 0, o = 0;
    layer_parcel_mean(kSevere.data(), count(kSevere), P, 965, 865, &w, &o);
    EXPECT_FLOAT_EQ(base.p, 965);
    EXPECT_NEAR(base.t, temp_on_dryad(o, 965) - 273.15, 1e-4);
    EXPECT_NEAR(base.td, temp_on_mixrat(w, 965) - 273.15, 1e-4);

    // With a pressure, blev is the base.
    const UPA_level at850 = kSevere[6];
    UPA_level given = at850;
    EXPECT_EQ(parcel_calc(kSevere.data(), count(kSevere), &given, P, 965, 0, &pp), 1);
    EXPECT_FLOAT_EQ(pp.plcl, lcl_pres(at850.t + 273.15f, at850.td + 273.15f, 850));
    EXPECT_EQ(std::memcmp(&given, &at850, sizeof given), 0);

    // Nothing to lift.
    EXPECT_EQ(parcel_calc(kSevere.data(), 0, nullptr, P, 965, 0, &pp), 0);
    EXPECT_EQ(pp.Bplus, M);
    EXPECT_EQ(pp.lfc, M);
    EXPECT_EQ(pp.plcl, M);
    EXPECT_EQ(parcel_calc(kSevere.data(), count(kSevere), nullptr, P, M, 0, &pp), 0);
    const std::vector<UPA_level> no_td = {{1000, 0, 20, M, M, M}, {900, 900, 14, M, M, M}};
    EXPECT_EQ(parcel_calc(no_td.data(), 2, nullptr, P, 1000, 0, &pp), 0);
    EXPECT_EQ(parcel_calc(kSevere.data(), count(kSevere), nullptr, P, 965, 0, nullptr), -1);
}

// Guards the parcel ascent against layers without energy counted as -9999 J/kg or taken for an equilibrium level.
TEST(ParcelAscent, LayersWithoutEnergyCountNeitherWay) {
    // No heights at all: no layer has energy, dry or saturated.
    std::vector<UPA_level> no_h = kSevere;
    for (UPA_level &l : no_h) l.h = M;
    PARCEL_params pp;
    EXPECT_EQ(parcel_calc(no_h.data(), count(no_h), nullptr, P, 965, 0, &pp), 1);
    EXPECT_NEAR(pp.plcl, 847.50, 0.05);
    EXPECT_EQ(pp.Bplus, 0);
    EXPECT_EQ(pp.Bminus, 0);
    EXPECT_EQ(pp.wmax, 0);
    EXPECT_EQ(pp.lfc, -1);
    EXPECT_EQ(pp.el, M);

    // No heights above 500 mb, where the parcel is still positive: the
    // energies are those of the sounding cut at 500 mb, and the layers
    // above set no equilibrium level.
    std::vector<UPA_level> no_h_aloft = kSevere;
    for (UPA_level &l : no_h_aloft)
        if (l.p < 500) l.h = M;
    const std::vector<UPA_level> cut = ua_test::without(kSevere, [](const UPA_level &l) { return l.p < 500; });
    PARCEL_params a, b;
    EXPECT_EQ(parcel_calc(no_h_aloft.data(), count(no_h_aloft), nullptr, P, 965, 0, &a), 1);
    EXPECT_EQ(parcel_calc(cut.data(), count(cut), nullptr, P, 965, 0, &b), 1);
    EXPECT_GT(b.Bplus, 0);
    EXPECT_FLOAT_EQ(a.Bplus, b.Bplus);
    EXPECT_FLOAT_EQ(a.Bminus, b.Bminus);
    EXPECT_FLOAT_EQ(a.lfc, b.lfc);
    EXPECT_EQ(a.el, M);
    EXPECT_EQ(a.Bel, M);
    EXPECT_EQ(a.mpl, M);
}

// Guards the saturated ascent's end when the last level has no pressure to stop at.
TEST(ParcelAscent, LastLevelWithoutPressure) {
    std::vector<UPA_level> s = kSevere;
    s.back().p = M;
    const std::vector<UPA_level> cut(kSevere.begin(), kSevere.end() - 1);
    PARCEL_params a, b;
    ASSERT_EQ(parcel_calc(s.data(), count(s), nullptr, P, 965, 0, &a), 1);
    ASSERT_EQ(parcel_calc(cut.data(), count(cut), nullptr, P, 965, 0, &b), 1);
    const float got[] = {a.plcl, a.lfc, a.el, a.mpl, a.Bel, a.Bmpl, a.Bplus, a.Bminus, a.wmax, a.cap};
    const float want[] = {b.plcl, b.lfc, b.el, b.mpl, b.Bel, b.Bmpl, b.Bplus, b.Bminus, b.wmax, b.cap};
    for (int k = 0; k < 10; ++k) {
        EXPECT_TRUE(std::isfinite(got[k])) << k;
        EXPECT_FLOAT_EQ(got[k], want[k]) << k;
    }
    EXPECT_GT(a.Bplus, 2500);
}

TEST(ParcelAscent, EnergyOfOneLayer) {
    const UPA_level p1 = {900, 1000, 12, M, M, M}, p2 = {800, 2000, 10, M, M, M};
    const UPA_level e1 = {900, 1000, 10, M, M, M}, e2 = {800, 2000, 8, M, M, M};
    // By hand: 1000 m x 9.8 x (11 - 9) / (9 + 273.15) = 69.4666 J/kg.
    EXPECT_NEAR(energy_calc(&p1, &p2, &e1, &e2), 69.4666, 1e-3);
    EXPECT_EQ(energy_calc(&e1, &e2, &e1, &e2), 0);
    UPA_level no_h = e2;
    no_h.h = M;
    EXPECT_EQ(energy_calc(&p1, &p2, &e1, &no_h), M);
    UPA_level no_t = p2;
    no_t.t = M;
    EXPECT_EQ(energy_calc(&p1, &no_t, &e1, &e2), M);
    EXPECT_EQ(energy_calc(&p1, nullptr, &e1, &e2), M);
}

// --- Winds ---------------------------------------------------------------------------

TEST(Winds, LayerMean) {
    WIND w;
    const UPA_level *lev = kSevere.data();
    const int n = count(kSevere);
    EXPECT_EQ(layer_wind_mean(lev, n, P, 850, 900, &w), -1) << "a top below the bottom";
    EXPECT_EQ(w.dir, M);
    EXPECT_EQ(layer_wind_mean(lev, n, H, 1000, 500, &w), -1);
    EXPECT_EQ(layer_wind_mean(lev, n, P, 850, 500, &w), 1);
    EXPECT_EQ(layer_wind_mean(lev, n, P, 850, M, &w), 1);
    EXPECT_FLOAT_EQ(w.dir, 215);
    EXPECT_FLOAT_EQ(w.spd, 38);
    EXPECT_EQ(layer_wind_mean(lev, 1, P, 850, 500, &w), 0);
    EXPECT_FLOAT_EQ(w.dir, 170);
    EXPECT_EQ(layer_wind_mean(lev, 0, P, 850, 500, &w), -1);
    // Reference: 236.96 degrees, 43.31 knots over the 6 km above the ground.
    EXPECT_EQ(layer_wind_mean(lev, n, H, 350, 6350, &w), 1);
    EXPECT_NEAR(w.dir, 236.96, 0.02);
    EXPECT_NEAR(w.spd, 43.31, 0.02);
    // Above the sounding's winds: what there is, and 0.
    EXPECT_EQ(layer_wind_mean(lev, n, P, 200, 50, &w), 0);
    EXPECT_NE(w.dir, M);

    // 20 knots from the north and from the east: the mean vector points
    // from the north-east and is shorter, the mean speed is 20.
    const std::vector<UPA_level> turn = {{1000, 0, M, M, 0, 20}, {900, 900, M, M, 90, 20}};
    EXPECT_EQ(layer_wind_mean(turn.data(), 2, P, 1000, 900, &w), 1);
    EXPECT_NEAR(w.dir, 45, 1e-3);
    EXPECT_NEAR(w.spd, 20, 1e-4);

    // Levels without wind count for nothing.
    const std::vector<UPA_level> gaps = ua_test::with_gaps();
    const std::vector<UPA_level> dropped = ua_test::without(gaps, [](const UPA_level &l) { return l.dir == M; });
    WIND a, b;
    layer_wind_mean(gaps.data(), count(gaps), P, 1000, 500, &a);
    layer_wind_mean(dropped.data(), count(dropped), P, 1000, 500, &b);
    EXPECT_FLOAT_EQ(a.dir, b.dir);
    EXPECT_FLOAT_EQ(a.spd, b.spd);
}

// Two levels 3000 m apart whose wind turns from one direction to another.
std::vector<UPA_level> turning(float from, float to, float base_height = 0) {
    return {{1000, base_height, 15, 5, from, 30}, {700, base_height + 3000, 0, -10, to, 30}};
}

TEST(Winds, VeeringAndBackingShear) {
    SHEAR_params s;
    const std::vector<UPA_level> veer = turning(180, 270);
    EXPECT_EQ(shear_layer(veer.data(), 2, H, 0, 3000, nullptr, &s), 1);
    EXPECT_GT(s.pos_shr, 0);
    EXPECT_EQ(s.neg_shr, 0);
    const std::vector<UPA_level> back = turning(10, 350);
    EXPECT_EQ(shear_layer(back.data(), 2, H, 0, 3000, nullptr, &s), 1);
    EXPECT_EQ(s.pos_shr, 0);
    EXPECT_GT(s.neg_shr, 0);
    // A sounding that begins above 5000 m.
    const std::vector<UPA_level> high = turning(180, 270, 5200);
    EXPECT_EQ(shear_layer(high.data(), 2, H, 5200, 8200, nullptr, &s), 0);
    EXPECT_EQ(s.pos_shr, M);
    EXPECT_EQ(s.neg_shr, M);
    // No height at the bottom.
    EXPECT_EQ(shear_layer(veer.data(), 2, P, 1100, 700, nullptr, &s), -1);
    // No height at the top: in height (levels too far apart in pressure to
    // interpolate between), the layer's depth stands in for it; in
    // pressure (above the sounding) it is refused.
    const std::vector<UPA_level> apart = {{1000, 0, 15, 5, 180, 30}, {600, 4000, -10, -20, 270, 30}};
    EXPECT_EQ(shear_layer(apart.data(), 2, H, 0, 2000, nullptr, &s), 0);
    EXPECT_EQ(shear_layer(veer.data(), 2, P, 1000, 500, nullptr, &s), -1);
}

TEST(Winds, StormRelativeHelicity) {
    HELICITY_params h;
    // Reference: 421.16 and 0 m2/s2 for the 3 km above the ground.
    const WIND storm = {266.96f, 32.49f};
    EXPECT_EQ(helicity(kSevere.data(), count(kSevere), H, 350, 3350, &storm, &h), 1);
    EXPECT_NEAR(h.pos_hel, 421.16, 0.5);
    EXPECT_NEAR(h.neg_hel, 0, 0.01);
    EXPECT_FLOAT_EQ(h.tot_hel, h.pos_hel + h.neg_hel);
    EXPECT_NEAR(h.ave_hel, h.tot_hel / 3000, 1e-4);
    EXPECT_GT(h.rel_hel, 0);
    EXPECT_LE(h.rel_hel, 1);

    // Veering winds: positive helicity; backing: negative.
    const WIND still = {0, 0};
    const std::vector<UPA_level> veer = turning(180, 270), back = turning(270, 180);
    helicity(veer.data(), 2, H, 0, 3000, &still, &h);
    EXPECT_GT(h.pos_hel, 0);
    EXPECT_EQ(h.neg_hel, 0);
    EXPECT_GT(h.dir_shr, 0);
    helicity(back.data(), 2, H, 0, 3000, &still, &h);
    EXPECT_LT(h.neg_hel, 0);
    EXPECT_LT(h.dir_shr, 0);

    // Nothing to do: the fields stay missing.
    const WIND no_dir = {M, 20};
    EXPECT_EQ(helicity(veer.data(), 2, H, 0, 3000, &no_dir, &h), 0);
    EXPECT_EQ(h.pos_hel, M);
    EXPECT_EQ(helicity(veer.data(), 2, H, 0, 3000, nullptr, &h), 0);
    EXPECT_EQ(helicity(veer.data(), 1, H, 0, 3000, &still, &h), 0);
    const std::vector<UPA_level> high = turning(180, 270, 5200);
    EXPECT_EQ(helicity(high.data(), 2, H, 5200, 8200, &still, &h), 0);
    EXPECT_EQ(h.tot_hel, M);
    // A top beyond the sounding: the layer ends at its top level.
    EXPECT_EQ(helicity(veer.data(), 2, P, 1000, 500, &still, &h), 0);
    EXPECT_GT(h.pos_hel, 0);
    // A top far beyond it in height is not walked to.
    EXPECT_EQ(helicity(veer.data(), 2, H, 0, 1e30f, &still, &h), 0);
}

// Guards shear_layer and helicity in height against a missing top or bottom taken as a height of -9999 m.
TEST(Winds, MissingTopOrBottomInHeightIsRefused) {
    const std::vector<UPA_level> veer = turning(180, 270);
    const WIND still = {0, 0};
    const struct {
        float bottom, top;
    } cases[] = {{0, M}, {M, 3000}, {M, M}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "bottom " << c.bottom << " top " << c.top);
        SHEAR_params s;
        EXPECT_EQ(shear_layer(veer.data(), 2, H, c.bottom, c.top, &still, &s), -1);
        EXPECT_EQ(s.pos_shr, M);
        EXPECT_EQ(s.neg_shr, M);
        HELICITY_params h;
        EXPECT_EQ(helicity(veer.data(), 2, H, c.bottom, c.top, &still, &h), -1);
        EXPECT_EQ(h.pos_hel, M);
        EXPECT_EQ(h.tot_hel, M);
    }
}

TEST(Winds, EnergyHelicityAndBulkRichardson) {
    const UPA_level *lev = kSevere.data();
    const int n = count(kSevere);
    const WIND storm = {266.96f, 32.49f};
    HELICITY_params h;
    helicity(lev, n, H, 350, 2350, &storm, &h);
    EXPECT_NEAR(energy_helicity(lev, n, P, 965, &storm, 3000), h.pos_hel * 3000 / 160000, 1e-4);
    EXPECT_EQ(energy_helicity(lev, n, P, 965, &storm, M), M);
    EXPECT_EQ(energy_helicity(lev, 0, P, 965, &storm, 3000), M);

    float brn = 0, shear = 0;
    EXPECT_EQ(bulk_richardson(lev, n, P, 965, 1000, &brn, &shear), 0);
    EXPECT_GT(shear, 10);
    EXPECT_NEAR(brn, 1000 / (0.5 * shear * shear), 1e-3);
    EXPECT_EQ(bulk_richardson(lev, n, P, 965, -5, &brn, &shear), 0);
    EXPECT_EQ(brn, M);
    // One wind everywhere: no shear, no number.
    std::vector<UPA_level> calm = kSevere;
    for (UPA_level &l : calm) l.dir = 270, l.spd = 20;
    EXPECT_EQ(bulk_richardson(calm.data(), n, P, 965, 1000, &brn, &shear), 0);
    EXPECT_EQ(shear, 0);
    EXPECT_EQ(brn, M);
    EXPECT_EQ(bulk_richardson(lev, 0, P, 965, 1000, &brn, &shear), -1);
    EXPECT_EQ(shear, M);
}

// Guards bulk_richardson against a shear formed from a missing height or a missing (-9999) mean wind.
TEST(Winds, BulkRichardsonRefusedWithoutHeightOrMeanWinds) {
    std::vector<UPA_level> no_low_h = kSevere;  // nothing below 900 mb has a height
    for (UPA_level &l : no_low_h)
        if (l.p > 900) l.h = M;
    std::vector<UPA_level> calm_below = kSevere;  // no wind in the 500 m above 350 m
    for (UPA_level &l : calm_below)
        if (l.h < 900) l.dir = l.spd = M;
    struct Case {
        const char *what;
        std::vector<UPA_level> s;
        int coord;
        float bottom;
    };
    const Case cases[] = {
        {"bottom below the sounding", kSevere, P, 1000},
        {"no height at the bottom", no_low_h, P, 965},
        {"no low-level mean wind", calm_below, P, 965},
        // The only wind above 500 m is at a level without pressure, which
        // weighs nothing in the 6 km mean.
        {"no deep mean wind",
         {{1000, 0, 20, 10, 180, 20}, {M, 1000, 12, 2, 270, 40}, {800, 2000, 5, -5, M, M}},
         H,
         0},
        // 970 mb lies within the tolerance below the one level: its copy.
        {"one level: both means incomplete", {kSevere.front()}, P, 970},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float brn = 0, shear = 0;
        EXPECT_EQ(bulk_richardson(c.s.data(), count(c.s), c.coord, c.bottom, 1000, &brn, &shear), -1);
        EXPECT_EQ(brn, M);
        EXPECT_EQ(shear, M);
    }
}

// --- Derived variables ------------------------------------------------------------------

TEST(DerivedVariables, ByNumber) {
    const UPA_level l = {850, 1500, 20, 10, 270, 30};
    const struct {
        int type;
        float expected;
    } cases[] = {
        {1, 20},
        {2, 10},
        {3, rel_hum(293.15f, 283.15f)},
        {4, pot_temp(293.15f, 850)},
        {5, 10},
        {6, mix_ratio(283.15f, 850)},
        {7, spec_hum(283.15f, 850)},
        {8, vapor_pr(283.15f)},
        {11, eq_pot_temp(293.15f, 283.15f, 850)},
        {13, pot_temp(293.15f, 850)},
        {14, virt_temp(293.15f, 283.15f, 850)},
        {15, 1500},
        {16, 850},
        {0, M},
        {17, M},
    };
    for (const auto &c : cases) EXPECT_FLOAT_EQ(variable_calc(c.type, &l), c.expected) << "variable " << c.type;
    UPA_level no_td = l;
    no_td.td = M;
    for (int type : {2, 3, 5, 6, 9, 10, 11, 12, 14}) EXPECT_EQ(variable_calc(type, &no_td), M) << "variable " << type;
    EXPECT_EQ(variable_calc(1, nullptr), M);
}

TEST(DerivedVariables, ByNameAtALevelAndOverALayer) {
    // Temperature linear in ln p: the layer mean is the mean of the ends,
    // 20 - 15 ln(1.25) = 16.6528 C by hand.
    std::vector<UPA_level> s;
    for (float p : {1000.0f, 900.0f, 800.0f, 700.0f})
        s.push_back({p, 100.0f * (1000 - p), static_cast<float>(20 - 30 * std::log(1000.0 / p)), 5, M, M});
    const int n = count(s);
    EXPECT_NEAR(mean_value("temp", s.data(), n, P, 1000, 800), 16.6528, 1e-3);
    EXPECT_FLOAT_EQ(mean_value("theta", s.data(), n, P, 900, M), variable_calc(13, &s[1]));
    EXPECT_FLOAT_EQ(mean_value("hag", s.data(), n, P, 1000, 800), mean_value("hght", s.data(), n, P, 1000, 800));
    EXPECT_FLOAT_EQ(mean_value("temp", s.data(), n, P, 900, 900), s[1].t) << "top at bottom: the value there";
    EXPECT_EQ(mean_value("TEMP", s.data(), n, P, 900, M), M) << "names are exact";
    EXPECT_EQ(mean_value(nullptr, s.data(), n, P, 900, M), M);
    EXPECT_EQ(mean_value("temp", s.data(), 1, P, 1000, 900), M);
    EXPECT_EQ(mean_value("temp", s.data(), 0, P, 1000, M), M);
    EXPECT_EQ(mean_value("temp", s.data(), n, P, M, 800), M);
    // No dew point at a level: no depression there, and the layer mean
    // leaves its segments out.
    s[1].td = M;
    EXPECT_EQ(variable_calc(5, &s[1]), M);
    const float dewd = mean_value("dewd", s.data(), n, P, 1000, 700);
    EXPECT_NE(dewd, M);
    EXPECT_TRUE(std::isfinite(dewd));
    // A sounding beginning above 500 mb.
    const std::vector<UPA_level> high = {{450, 6500, -20, -30, M, M}, {400, 7200, -25, -35, M, M}};
    EXPECT_EQ(mean_value("temp", high.data(), 2, P, 450, M), M);
}

}  // namespace
