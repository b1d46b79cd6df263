// Stability, layer and energy indices and the theta-e index, on the shipped
// example soundings and on small soundings built for one rule each.
//
// Where the expected values come from: "by hand" values are worked out in
// the comment beside them from the sounding's own numbers; "reference"
// values were printed by tests/reference/upa_reference.py, a double-precision
// transcription of the algorithms written separately from the library.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qorupa.h"
#include "ua_soundings.h"

namespace {

using ua_test::count;
using ua_test::kSevere;
using ua_test::kTropical;
using ua_test::kWinter;
using ua_test::M;

TEST(StabilityIndices, FromTheMandatoryLevelsByHand) {
    // Severe: T850 22, Td850 12, T700 13.6, Td700 -7.8, T500 -8.7; winds
    // 215/38 at 850 mb and 250/56 at 500 mb.
    //   TT = 22 + 12 + 17.4 = 51.4, VT = 30.7, CT = 20.7,
    //   K = 30.7 + 12 - 21.4 = 21.3,
    //   SWEAT = 144 + 20 x 2.4 + 76 + 56 + 125 (0.2 + sin 35) = 420.697.
    // Winter: T850 -10.9, Td850 -18.9, T700 -20.5, Td700 -34.5, T500 -36.5:
    //   TT = 43.2, VT = 25.6, CT = 17.6, K = 25.6 - 18.9 - 14 = -7.3; no
    //   moisture term, TT below 49, shear term (278 at 850 mb is outside
    //   135-250): SWEAT = 2 x 24 + 56 = 104.
    const struct {
        const std::vector<UPA_level> *s;
        float tt, vt, ct, k, sweat;
    } cases[] = {{&kSevere, 51.4f, 30.7f, 20.7f, 21.3f, 420.697f}, {&kWinter, 43.2f, 25.6f, 17.6f, -7.3f, 104.0f}};
    for (const auto &c : cases) {
        const UPA_level *lev = c.s->data();
        const int n = count(*c.s);
        EXPECT_NEAR(total_totals(lev, n), c.tt, 1e-4);
        EXPECT_NEAR(vertical_totals(lev, n), c.vt, 1e-4);
        EXPECT_NEAR(cross_totals(lev, n), c.ct, 1e-4);
        EXPECT_NEAR(k_index(lev, n), c.k, 1e-4);
        EXPECT_NEAR(sweat_index(lev, n), c.sweat, 1e-3);
    }
}

TEST(StabilityIndices, SweatTermByTerm) {
    // Base: 850 mb 20/14 C, 200/30 kt; 500 mb -10 C, 250/50 kt; TT 54.
    // By hand: 12 x 14 + 20 x 5 + 60 + 50 + 125 (0.2 + sin 50) = 498.756.
    struct Case {
        const char *what;
        float td850, dir850, t500, spd500;
        float expected;
    };
    const Case cases[] = {
        {"every term", 14, 200, -10, 50, 498.756f},
        {"a dew point below 0 adds nothing, not -36", -3, 200, -10, 50, 230.756f},
        {"850 mb wind from 130: no shear term", 14, 130, -10, 50, 378.0f},
        {"TT of exactly 49 adds nothing", 14, 200, -7.5f, 50, 398.756f},
        {"TT of 50 adds 20", 14, 200, -8, 50, 418.756f},
        {"500 mb wind below 15 kt: no shear term", 14, 200, -10, 10, 338.0f},
        {"no 850 mb dew point", M, 200, -10, 50, M},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UPA_level> s = {
            {850, 1500, 20, c.td850, c.dir850, 30}, {700, 3100, 8, 0, 230, 40}, {500, 5800, c.t500, -20, 250, c.spd500}};
        EXPECT_NEAR(sweat_index(s.data(), 3), c.expected, 1e-3);
    }
}

TEST(StabilityIndices, MissingWithoutTheLevelsTheyNeed) {
    const std::vector<UPA_level> low = {{1000, 100, 20, 10, 180, 10}, {600, 4200, -5, -15, 250, 40}};
    for (auto index : {total_totals, vertical_totals, cross_totals, k_index, sweat_index, energy_index})
        EXPECT_EQ(index(low.data(), 2), M);
    EXPECT_EQ(total_totals(nullptr, 5), M);
    EXPECT_EQ(precip_water(kSevere.data(), 2), M);
    EXPECT_EQ(freezing_level(kSevere.data(), 0), M);
}

TEST(LayerIndices, ThicknessAndLapseRate) {
    const UPA_level *lev = kSevere.data();
    const int n = count(kSevere);
    // 850 to 500 mb by hand: 5854 - 1471 = 4383 m; (22 + 8.7) / 4383 C/m.
    EXPECT_FLOAT_EQ(thickness(lev, n, 100, 850, 500), 4383);
    EXPECT_FLOAT_EQ(thickness(lev, n, 100, 500, 850), 4383);
    EXPECT_NEAR(lapse_rate(lev, n, 100, 850, 500), 0.00700433, 1e-7);
    // 1000 mb lies below the ground.
    EXPECT_EQ(thickness(lev, n, 100, 1000, 500), M);
    EXPECT_EQ(lapse_rate(lev, n, 100, 850, 850), M);
}

// Guards the layer indices against reading output levels the surface code
// leaves unwritten: with code 1 only the layer's bottom (the current
// surface) is known, so every index of a layer is missing, whatever the
// stack held before.
TEST(LayerIndices, SurfaceCodeGivesOnlyOneEndOfTheLayer) {
    const UPA_level *lev = kSevere.data();
    const int n = count(kSevere);
    UPA_level saved;
    UPA_get_surface(&saved);
    UPA_set_surface(&kSevere[0]);
    // Leaves non-missing values where the indices' output levels will lie.
    volatile float scribble[64];
    for (int k = 0; k < 64; ++k) scribble[k] = 500.0f + k;
    (void)scribble[0];
    EXPECT_EQ(thickness(lev, n, UPA_COORD_SURFACE, 965, 500), M);
    EXPECT_EQ(lapse_rate(lev, n, UPA_COORD_SURFACE, 965, 500), M);
    EXPECT_EQ(theta_lapse_rate(lev, n, UPA_COORD_SURFACE, 965, 500), M);
    EXPECT_EQ(theta_pres_lapse_rate(lev, n, UPA_COORD_SURFACE, 965, 500), M);
    EXPECT_EQ(static_stability(lev, n, UPA_COORD_SURFACE, 700), M);
    EXPECT_EQ(max_temperature(lev, n, UPA_COORD_SURFACE, 965, 100), M);
    UPA_set_surface(&saved);
}

TEST(LayerIndices, FreezingLevel) {
    // Severe, by hand: 600 + (0 - 3.2)(550 - 600)/(-2.5 - 3.2) = 571.930 mb.
    EXPECT_NEAR(freezing_level(kSevere.data(), count(kSevere)), 571.930, 1e-3);
    // Winter: -19.4 C at 991 mb.
    EXPECT_EQ(freezing_level(kWinter.data(), count(kWinter)), -1.0f);
    // Above freezing throughout: no crossing.
    const std::vector<UPA_level> warm = {{1000, 0, 30, 20, M, M}, {800, 2000, 15, 5, M, M}};
    EXPECT_EQ(freezing_level(warm.data(), 2), M);
    // A lowest level above 500 mb.
    const std::vector<UPA_level> high = {{450, 6500, -20, -30, M, M}, {400, 7200, -25, -35, M, M}};
    EXPECT_EQ(freezing_level(high.data(), 2), M);
}

// Guards freezing_level and precip_water against levels without pressure taken as lying at -9999 mb.
TEST(LayerIndices, LevelsWithoutPressureArePassedOver) {
    // Severe without the 550 mb pressure, by hand: the crossing lies
    // between 600 and 500 mb, 600 + (0 - 3.2)(500 - 600)/(-8.7 - 3.2) =
    // 573.109 mb.
    std::vector<UPA_level> severe = kSevere;
    for (UPA_level &l : severe)
        if (l.p == 550) l.p = M;
    EXPECT_NEAR(freezing_level(severe.data(), count(severe)), 573.109, 1e-3);
    // Winter with no temperature at the ground and a warm level without
    // pressure above it: the lowest usable level (950 mb) is below 0.
    std::vector<UPA_level> winter = kWinter;
    winter[0].t = M;
    winter[1] = {M, 392, 5, -5, M, M};
    EXPECT_EQ(freezing_level(winter.data(), count(winter)), -1.0f);

    // Precipitable water is that of the levels with pressures: here the
    // first level with a dew point has none, and neither has one aloft.
    std::vector<UPA_level> wet = kTropical;
    wet[0].td = M;
    wet[1].p = M;
    wet[8].p = M;
    const std::vector<UPA_level> kept = ua_test::without(wet, [](const UPA_level &l) { return l.p == M; });
    const float pw = precip_water(wet.data(), count(wet));
    EXPECT_TRUE(std::isfinite(pw));
    EXPECT_FLOAT_EQ(pw, precip_water(kept.data(), count(kept)));
    EXPECT_GT(pw, 2.0f);
}

TEST(LayerIndices, PrecipitableWaterAgainstTheReference) {
    EXPECT_NEAR(precip_water(kSevere.data(), count(kSevere)), 1.1737, 1e-3);
    EXPECT_NEAR(precip_water(kTropical.data(), count(kTropical)), 2.3849, 1e-3);
    EXPECT_NEAR(precip_water(kWinter.data(), count(kWinter)), 0.1213, 1e-3);
    // Levels without a dew point count for nothing: the same as without them.
    const std::vector<UPA_level> gaps = ua_test::with_gaps();
    const std::vector<UPA_level> dropped = ua_test::without(gaps, [](const UPA_level &l) { return l.td == M; });
    EXPECT_FLOAT_EQ(precip_water(gaps.data(), count(gaps)), precip_water(dropped.data(), count(dropped)));
}

TEST(LayerIndices, WetBulbZeroAgainstTheReference) {
    EXPECT_NEAR(wet_bulb_zero(kSevere.data(), count(kSevere)), 649.741, 0.05);
    EXPECT_NEAR(wet_bulb_zero(kTropical.data(), count(kTropical)), 593.032, 0.05);
    EXPECT_EQ(wet_bulb_zero(kWinter.data(), count(kWinter)), -1.0f);
    EXPECT_EQ(wet_bulb_zero(kWinter.data(), 0), M);
    // A level whose wet bulb the formulas cannot give (above 1100 mb, no
    // condensation level) is passed over, not taken as far below freezing.
    std::vector<UPA_level> s = kSevere;
    s.insert(s.begin(), UPA_level{1150, 0, 35, 24, M, M});
    EXPECT_NEAR(wet_bulb_zero(s.data(), count(s)), 649.741, 0.05);
}

TEST(LayerIndices, EnergyIndexAgainstTheReference) {
    // Negative where 500 mb holds less moist static energy than 850 mb.
    EXPECT_NEAR(energy_index(kSevere.data(), count(kSevere)), -2.7749, 2e-3);
    EXPECT_NEAR(energy_index(kWinter.data(), count(kWinter)), 2.3437, 2e-3);
}

TEST(LayerIndices, DefaultLayerDepths) {
    const struct {
        float (*f)(int, float, float);
        int coord;
        float value, thick, expected;
    } cases[] = {
        {UPA_thick_top, 100, 850, M, 840},     {UPA_thick_bottom, 100, 850, M, 870},
        {UPA_thick_top, 1, 850, M, 840},       {UPA_thick_top, 103, 1500, M, 1550},
        {UPA_thick_bottom, 103, 1500, M, 1300}, {UPA_thick_top, 113, 300, M, 305},
        {UPA_thick_bottom, 114, 300, M, 298},  {UPA_thick_top, 100, 850, 100, 750},
        {UPA_thick_top, 105, 1500, 100, 1600}, {UPA_thick_top, 100, M, 100, M},
        {UPA_thick_bottom, 100, M, M, M},      {UPA_thick_top, 200, 850, M, M},
        {UPA_thick_top, 200, 850, 100, 950},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(c.f(c.coord, c.value, c.thick), c.expected) << "code " << c.coord << " at " << c.value;
}

// Levels whose potential temperature is theta at every pressure (a dry
// adiabatic layer), with heights rising 100 m a level.
std::vector<UPA_level> dry_adiabatic(float theta) {
    std::vector<UPA_level> s;
    for (int k = 0; k < 12; ++k) {
        const float p = 1000.0f - 20.0f * k;
        s.push_back({p, 100.0f * k, temp_on_dryad(theta, p) - 273.15f, M, M, M});
    }
    return s;
}

TEST(LayerIndices, PotentialTemperatureLapseRatesAndStaticStability) {
    const std::vector<UPA_level> dry = dry_adiabatic(300);
    EXPECT_NEAR(theta_lapse_rate(dry.data(), count(dry), 100, 980, 800), 0.0, 1e-5);
    EXPECT_NEAR(theta_pres_lapse_rate(dry.data(), count(dry), 100, 980, 800), 0.0, 1e-5);
    EXPECT_NEAR(static_stability(dry.data(), count(dry), 100, 900), 0.0, 1e-8);  // a stable layer: 1e-6
    // Potential temperature rising upward: positive.
    EXPECT_GT(theta_pres_lapse_rate(kWinter.data(), count(kWinter), 100, 850, 500), 0.0f);
    EXPECT_GT(theta_lapse_rate(kWinter.data(), count(kWinter), 100, 850, 500), 0.0f);

    // At 850 mb the layer is 870 to 840 mb. By hand (the formula with these
    // levels' temperatures, 10, 9 and 8.5 C): 1.49943e-06.
    const std::vector<UPA_level> s = {
        {900, 700, 12, M, M, M}, {870, 1000, 10, M, M, M}, {850, 1200, 9, M, M, M},
        {840, 1300, 8.5f, M, M, M}, {800, 1700, 6, M, M, M}};
    EXPECT_NEAR(static_stability(s.data(), 5, 100, 850), 1.49943e-06, 1e-10);
    EXPECT_EQ(static_stability(s.data(), 5, 100, M), M);
}

// Guards static_stability against a level without temperature entering the formula as -9999.
TEST(LayerIndices, StaticStabilityWithoutATemperatureAtTheLevel) {
    // In height, 0 and 250 m are the two levels themselves, but the level
    // at 200 m lies between levels 350 mb apart and has no values at all.
    const std::vector<UPA_level> s = {{1000, 0, 20, M, M, M}, {650, 250, 15, M, M, M}};
    UPA_level l;
    UPA_interp(s.data(), 2, UPA_COORD_HEIGHT, 200, &l);
    ASSERT_EQ(l.t, M);
    EXPECT_EQ(static_stability(s.data(), 2, UPA_COORD_HEIGHT, 200), M);
}

TEST(LayerIndices, MaximumTemperature) {
    // The 850 mb air (22 C) brought down to 965 mb, by hand:
    // 295.15 (1000/850)^0.286 (965/1000)^0.286 = 306.058 K.
    EXPECT_NEAR(max_temperature(kSevere.data(), count(kSevere), 100, 965, 115), 306.058, 1e-3);
    EXPECT_EQ(max_temperature(kSevere.data(), count(kSevere), 100, M, 115), M);
    // The top above the sounding has no temperature: missing, not 0 K.
    EXPECT_EQ(max_temperature(kSevere.data(), count(kSevere), 100, 965, 900), M);
}

// A saturated level at pressure p whose theta-e is theta_e (found by
// halving on the library's eq_pot_temp, to 0.001 K).
UPA_level with_thetae(float p, float theta_e) {
    double lo = -60, hi = 40;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        const float t = static_cast<float>(mid + 273.15);
        (eq_pot_temp(t, t, p) > theta_e ? hi : lo) = mid;
    }
    const float t = static_cast<float>((lo + hi) / 2);
    return {p, M, t, t, M, M};
}

std::vector<UPA_level> thetae_sounding(const std::vector<std::pair<float, float>> &levels) {
    std::vector<UPA_level> s;
    for (const auto &[p, te] : levels) s.push_back(with_thetae(p, te));
    return s;
}

TEST(ThetaeIndex, TheWorkedExample) {
    // 350 348 345 347 349 345 341 K at 1000 925 850 800 750 700 650 mb: two
    // falling layers, 5 K (925 to 800 mb) and 8 K from 700 mb, still falling
    // at the last level.
    const std::vector<UPA_level> s = thetae_sounding(
        {{1000, 350}, {925, 348}, {850, 345}, {800, 347}, {750, 349}, {700, 345}, {650, 341}});
    THETAE_params t;
    EXPECT_EQ(thetae_index(s.data(), count(s), &t), 0);
    EXPECT_NEAR(t.index, 8, 0.01);
    EXPECT_EQ(t.base, 700);
    EXPECT_EQ(t.top, 650) << "a layer still falling ends at the last level examined";
    EXPECT_NEAR(t.max, 350, 0.01);
    EXPECT_EQ(t.maxp, 1000);
    EXPECT_NEAR(t.min, 341, 0.01);
    EXPECT_EQ(t.minp, 650);
}

TEST(ThetaeIndex, WalksAndTheirEnds) {
    THETAE_params t;
    // Rising throughout: no fall.
    const std::vector<UPA_level> rising = thetae_sounding({{1000, 330}, {850, 335}, {700, 340}, {500, 345}});
    EXPECT_EQ(thetae_index(rising.data(), count(rising), &t), 0);
    EXPECT_EQ(t.index, 0);
    // Beginning above 700 mb.
    const std::vector<UPA_level> high = thetae_sounding({{650, 330}, {600, 328}});
    EXPECT_EQ(thetae_index(high.data(), count(high), &t), -1);
    EXPECT_EQ(t.index, M);
    EXPECT_EQ(t.base, M);
    // Rising through the low levels and falling only aloft: the walk began
    // low, so there is an index (0), not the -1 of a walk begun aloft.
    const std::vector<UPA_level> aloft =
        thetae_sounding({{1000, 330}, {850, 335}, {700, 340}, {500, 345}, {400, 340}});
    EXPECT_EQ(thetae_index(aloft.data(), count(aloft), &t), 0);
    EXPECT_EQ(t.index, 0);
    // Six falls in a row of layers: the walk stops after the fifth.
    const std::vector<UPA_level> saw = thetae_sounding({{1000, 350}, {990, 349}, {980, 351}, {970, 347}, {960, 352},
                                                        {950, 345}, {940, 353}, {930, 343}, {920, 354}, {910, 341},
                                                        {900, 355}, {890, 339}, {880, 356}});
    EXPECT_EQ(thetae_index(saw.data(), count(saw), &t), 0);
    EXPECT_NEAR(t.index, 13, 0.01);
    EXPECT_EQ(t.base, 910);
    EXPECT_NEAR(t.min, 341, 0.01) << "levels after the fifth layer are not examined";
    // Nothing usable, and no output.
    const std::vector<UPA_level> dry = {{1000, 100, 20, M, M, M}, {900, 1000, 14, M, M, M}};
    EXPECT_EQ(thetae_index(dry.data(), 2, &t), -1);
    EXPECT_EQ(thetae_index(dry.data(), 2, nullptr), -1);
}

}  // namespace
