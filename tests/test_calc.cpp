// Meteorological formulas: values at realistic points, the guards, the
// humidity-argument convention, the iteration limits, and no NaN or
// infinity anywhere in the physical range.
//
// Expected values: computed separately in Python 3 (math module, double
// precision) from the published formulas, rounding to single precision
// where one function hands its float result to another. Where a known
// physical value exists it is given beside the case, as a check on the
// reference itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qor.h"

namespace {

constexpr float M = QOR_MISSING;

struct Point {
    const char *what;
    float got;
    double want;
};

// Relative 1e-5 is a hundred float steps: loose enough for a different
// order of rounding, tight enough to catch a wrong constant or branch.
void expect_close(const Point &p) {
    const double tolerance = 1e-5 * std::fabs(p.want) + 1e-5;
    EXPECT_NEAR(p.got, p.want, tolerance) << p.what;
}

// Each formula at two or three realistic points.
TEST(Formulas, ValuesAtRealisticPoints) {
    const Point points[] = {
        {"vapor_pr(0 C)", vapor_pr(273.15f), 6.103141784667969},  // about 6.11 mb
        {"vapor_pr(30 C)", vapor_pr(303.15f), 42.40446472167969},
        {"vapor_pr(100 C)", vapor_pr(373.15f), 1012.8482055664062},  // boils near 1013.25 mb
        {"vapor_pr(-40 C)", vapor_pr(233.15f), 0.18893712759017944},
        {"temp_vapor_pr(6.1121)", temp_vapor_pr(6.1121f), 273.1567687988281},
        {"temp_vapor_pr(42.46)", temp_vapor_pr(42.46f), 303.21734619140625},
        {"temp_vapor_pr(1013.25)", temp_vapor_pr(1013.25f), 372.47698974609375},
        {"mix_ratio(20 C, 1000)", mix_ratio(293.15f, 1000), 14.875911712646484},
        {"mix_ratio(0 C, 500)", mix_ratio(273.15f, 500), 7.686127662658691},
        {"spec_hum(20 C, 1000)", spec_hum(293.15f, 1000), 14.528446197509766},
        {"rel_hum(30 C, 20 C)", rel_hum(303.15f, 293.15f), 55.082950592041016},
        {"rel_hum(10 C, 10 C)", rel_hum(283.15f, 283.15f), 100.0},
        {"dew_temp(30 C, 50%)", dew_temp(303.15f, 50), 291.6162109375},
        {"dew_temp(20 C, 80%)", dew_temp(293.15f, 80), 289.61236572265625},
        {"pot_temp(300, 1000)", pot_temp(300, 1000), 300.0},
        {"pot_temp(0 C, 850)", pot_temp(273.15f, 850), 286.14581298828125},
        {"pot_temp(250, 500)", pot_temp(250, 500), 304.81378173828125},
        {"temp_on_dryad(300, 500)", temp_on_dryad(300, 500), 246.0518798828125},  // 300 x 0.5^0.286
        {"temp_on_dryad(310, 850)", temp_on_dryad(310, 850), 295.9208068847656},
        {"virt_temp(300, 290 K, 1000)", virt_temp(300, 290, 1000), 302.2211608886719},
        {"virt_pot_temp(300, 290 K, 900)", virt_pot_temp(300, 290, 900), 311.72650146484375},
        {"virt_pot_temp(280, 5 g/kg, 800)", virt_pot_temp(280, 5, 800), 299.36065673828125},
        {"thetae_on_satad(20 C, 1000)", thetae_on_satad(293.15f, 1000), 335.376953125},
        {"thetae_on_satad(0 C, 700)", thetae_on_satad(273.15f, 700), 318.9848327636719},
        {"temp_on_satad(330, 850)", temp_on_satad(330, 850), 285.4158630371094},
        {"temp_on_satad(300, 500)", temp_on_satad(300, 500), 244.19515991210938},
        {"temp_on_satad(350, 1000)", temp_on_satad(350, 1000), 296.6072692871094},
        {"temp_on_mixrat(10, 1000)", temp_on_mixrat(10, 1000), 287.0210266113281},
        {"temp_on_mixrat(2, 500)", temp_on_mixrat(2, 500), 256.0296325683594},
        // About 125 m of lift per kelvin of spread: 30/20 C lifts to 865 mb.
        {"lcl_pres(30 C, 20 C, 1000)", lcl_pres(303.15f, 293.15f, 1000), 865.2116088867188},
        {"lcl_pres(20 C, 10 C, 900)", lcl_pres(293.15f, 283.15f, 900), 775.74755859375},
        {"lcl_temp(30 C, 1000, 870)", lcl_temp(303.15f, 1000, 870), 291.3131408691406},
        {"eq_pot_temp(30 C, 20 C, 1000)", eq_pot_temp(303.15f, 293.15f, 1000), 347.2470397949219},
        {"eq_pot_temp(20 C, 10 C, 900)", eq_pot_temp(293.15f, 283.15f, 900), 327.6470642089844},
        // A psychrometric chart gives about 23 C for 30 C at 55%.
        {"wet_bulb(30 C, 20 C, 1000)", wet_bulb(303.15f, 293.15f, 1000), 296.0213317871094},
        {"wet_bulb(20 C, 10 C, 900)", wet_bulb(293.15f, 283.15f, 900), 286.9393005371094},
        {"wet_bulb_pot_temp(30 C, 20 C, 1000)", wet_bulb_pot_temp(303.15f, 293.15f, 1000), 296.0213317871094},
        {"wet_bulb_pot_temp(20 C, 10 C, 900)", wet_bulb_pot_temp(293.15f, 283.15f, 900), 291.0408630371094},
        {"conv_temp(12, 900, 1000)", conv_temp(12, 900, 1000), 296.979736328125},
        {"conv_temp(8, 850, 1000)", conv_temp(8, 850, 1000), 294.638427734375},
        {"wind_chill_temp(-10 C, 10)", wind_chill_temp(263.15f, 10), 243.55917358398438},
        {"wind_chill_temp(-10 C, 26)", wind_chill_temp(263.15f, 26), 236.98757934570312},
        {"wind_chill(-10 C, 10)", wind_chill(263.15f, 10), 1603.5137939453125},
        // The weather service's table: 0 F in 15 mph feels like -19 F.
        {"wind_chill_temp2(0 F, 15 mph)", wind_chill_temp2(255.3722222f, 6.7056f), 244.60264587402344},
        {"wind_chill_temp2(-10 C, 10)", wind_chill_temp2(263.15f, 10), 252.88145446777344},
        // The regression: 90 F at 61% reads about 100 F in the tables.
        {"heat_index(90 F, 297 K)", heat_index(305.372f, 297.0f), 310.7839050292969},
        {"heat_index(35 C, 25 C)", heat_index(308.15f, 298.15f), 316.17279052734375},
        {"heat_index(20 C, 10 C), simple", heat_index(293.15f, 283.15f), 291.88018798828125},
        {"humiture(30 C, 25 C)", humiture(303.15f, 298.15f), 96.65081787109375},
        {"temp_hum_index(300, 290)", temp_hum_index(300, 290), 240.5},
        {"sfc_pr_alt(1013.25, 1600)", sfc_pr_alt(1013.25f, 1600), 835.2377319335938},
        {"sfc_pr_alt(1020, 300)", sfc_pr_alt(1020, 300), 984.2396240234375},
        // Standard atmosphere: 850 mb at 1457 m, 500 mb at 5574 m.
        {"pres_alt(1013.25)", pres_alt(1013.25f), 0.0},
        {"pres_alt(850)", pres_alt(850), 1457.2987060546875},
        {"pres_alt(500)", pres_alt(500), 5574.43115234375},
        {"pres_alt(226.32)", pres_alt(226.32f), 11000.005859375},  // where the layers meet
        {"pres_alt(100)", pres_alt(100), 16179.70703125},
        {"interp_temp(290, 250 at 1000, 500; 700)", interp_temp(290, 250, 1000, 500, 700), 269.4170837402344},
        {"interp_temp(... ; 1000)", interp_temp(290, 250, 1000, 500, 1000), 290.0},
        {"interp_temp(... ; 500)", interp_temp(290, 250, 1000, 500, 500), 250.0},
        {"calc_earth_dist(0,0,0,90)", calc_earth_dist(0, 0, 0, 90), 10008.0146484375},  // a quarter round
        {"calc_earth_dist(KDEN, EGLL)", calc_earth_dist(39.85f, -104.66f, 51.48f, -0.45f), 7497.130859375},
    };
    for (const Point &p : points) expect_close(p);
}

// Invalid input gives the missing value or 0, each function by its own rule.
TEST(Formulas, Guards) {
    struct Guard {
        const char *what;
        float got;
        float want;
    };
    const Guard guards[] = {
        {"vapor_pr below 0", vapor_pr(-1), M},
        {"vapor_pr below 100", vapor_pr(50), 0},
        {"temp_vapor_pr of 0", temp_vapor_pr(0), 0},
        {"temp_on_mixrat w 0", temp_on_mixrat(0, 1000), 0},
        {"temp_on_mixrat pr 0", temp_on_mixrat(5, 0), 0},
        {"mix_ratio missing temp", mix_ratio(M, 1000), M},
        {"mix_ratio missing pr", mix_ratio(290, M), M},
        {"mix_ratio pr 0", mix_ratio(290, 0), 0},
        {"mix_ratio at the boiling point", mix_ratio(50, 50), M},  // no dry air: infinite
        {"spec_hum missing", spec_hum(M, 1000), M},
        {"spec_hum temp 0", spec_hum(0, 1000), 0},
        {"rel_hum td 0", rel_hum(290, 0), M},
        {"rel_hum t below 100 K", rel_hum(50, 150), M},  // no saturation pressure to divide by
        {"dew_temp missing rh", dew_temp(290, M), M},
        {"dew_temp temp 0", dew_temp(0, 50), M},
        {"pot_temp pr 0", pot_temp(300, 0), M},
        {"pot_temp temp 0", pot_temp(0, 1000), M},
        {"temp_on_dryad pot 0", temp_on_dryad(0, 500), 0},
        {"virt_temp temp 0", virt_temp(0, 280, 1000), M},
        {"virt_temp dewp below 0", virt_temp(300, -1, 1000), M},
        {"virt_temp pr below 0", virt_temp(300, 280, -1), M},
        {"virt_temp dry", virt_temp(300, 0, 1000), 300},
        {"virt_pot_temp pr 0", virt_pot_temp(300, 280, 0), M},
        {"virt_pot_temp dry", virt_pot_temp(300, 0, 500), pot_temp(300, 500)},
        {"thetae_on_satad pr 0", thetae_on_satad(290, 0), 0},
        {"temp_on_satad pr above 2000", temp_on_satad(300, 2500), M},
        {"temp_on_satad pot 0", temp_on_satad(0, 1000), M},
        {"lcl_pres ts 100", lcl_pres(100, 280, 1000), M},
        {"lcl_pres ps above 1100", lcl_pres(300, 280, 1101), M},
        {"eq_pot_temp dry", eq_pot_temp(300, 0, 800), pot_temp(300, 800)},
        {"eq_pot_temp dewp below 0", eq_pot_temp(300, -1, 800), M},
        {"wet_bulb dry", wet_bulb(300, 0, 800), 0},
        {"wet_bulb_pot_temp temp 0", wet_bulb_pot_temp(0, 280, 800), M},
        {"wind_chill_temp calm", wind_chill_temp(270, 1), 270},
        {"wind_chill_temp warm", wind_chill_temp(310, 10), 310},
        {"wind_chill_temp 40 m/s as 26", wind_chill_temp(263.15f, 40), wind_chill_temp(263.15f, 26)},
        {"wind_chill 40 m/s as 26", wind_chill(263.15f, 40), wind_chill(263.15f, 26)},
        {"wind_chill calm", wind_chill(270, 1), 270},
        {"wind_chill ws below 0", wind_chill(270, -1), M},
        {"wind_chill_temp2 warm", wind_chill_temp2(300, 5), 300},
        {"wind_chill_temp2 temp below 0", wind_chill_temp2(-1, 5), M},
        {"heat_index dewp above temp", heat_index(300, 301), M},
        {"heat_index below 100 K", heat_index(50, 40), M},
        {"humiture below 0", humiture(300, -1), M},
        {"temp_hum_index below 0", temp_hum_index(-1, 280), M},
        {"sfc_pr_alt alt 0", sfc_pr_alt(0, 100), M},
        {"sfc_pr_alt el missing", sfc_pr_alt(1013, M), M},
        {"sfc_pr_alt above 44 km", sfc_pr_alt(1013, 50000), M},
        {"pres_alt 0", pres_alt(0), M},
        {"pres_alt below 0", pres_alt(-5), M},
        {"interp_temp p1 0", interp_temp(290, 250, 0, 500, 700), M},
        {"interp_temp both missing", interp_temp(M, M, 1000, 500, 700), M},
        {"interp_temp t1 missing", interp_temp(M, 250, 1000, 500, 700), 250},
        {"interp_temp t2 missing", interp_temp(290, M, 1000, 500, 700), 290},
        {"interp_temp equal pressures", interp_temp(290, 250, 700, 700, 500), M},
        {"interp_temp pr 0", interp_temp(290, 250, 1000, 500, 0), M},
        {"calc_earth_dist to itself", calc_earth_dist(10, 20, 10, 20), 0},
    };
    for (const Guard &g : guards) EXPECT_EQ(g.got, g.want) << g.what;
}

// 100 or less is a vapour pressure (mb) or a mixing ratio (g/kg), above it a
// temperature: the two sides of the cut give very different answers.
TEST(Formulas, HumidityArgumentConvention) {
    const Point points[] = {
        {"mix_ratio(10 mb, 1000)", mix_ratio(10, 1000), 622.0 * 10 / 990},  // 6.28 g/kg
        {"mix_ratio(100 mb, 1000)", mix_ratio(100, 1000), 622.0 * 100 / 900},
        {"mix_ratio(100.5 K, 1000)", mix_ratio(100.5f, 1000), 0.0},  // no vapour at 100.5 K
        {"spec_hum(10 mb, 1000)", spec_hum(10, 1000), 6.22},
        {"spec_hum(100.5 K, 1000)", spec_hum(100.5f, 1000), 0.0},
        {"rel_hum(20 mb, 10 mb)", rel_hum(20, 10), 50.0},
        {"rel_hum(100 mb, 100 mb)", rel_hum(100, 100), 100.0},
        {"virt_temp(300, 10 g/kg, 1000)", virt_temp(300, 10, 1000), 300 * (1 + 0.609 * 10 / 1000.0)},
        {"virt_temp(300, 100 g/kg, 1000)", virt_temp(300, 100, 1000), 300 * (1 + 0.609 * 100 / 1000.0)},
        {"virt_temp(300, 100.5 K, 1000)", virt_temp(300, 100.5f, 1000), 300.0},
    };
    for (const Point &p : points) expect_close(p);
    // A dew point above 100 K goes through mix_ratio: 290 K is 12 g/kg.
    EXPECT_NEAR(virt_temp(300, 290, 1000), 300 * (1 + 0.609 * mix_ratio(290, 1000) / 1000.0), 1e-3);
}

// The searches stop at their limits and give the last estimate: twelve
// halving steps of temp_on_satad from 253.16 all downwards end at
// 253.16 - 120 (1 - 2^-12); lcl_pres far from saturation is still moving
// after eight corrections (35.71 after seven, 35.18 when left to converge).
TEST(Formulas, IterationLimits) {
    EXPECT_NEAR(temp_on_satad(1, 1000), 253.16 - 120 * (1 - std::pow(2.0, -12)), 1e-3);
    EXPECT_NEAR(lcl_pres(330, 150, 1000), 35.462860107421875, 1e-4);
}

// Dew point with the humidity held within 2 and 100: 150% is 100%, which
// is the temperature itself; 1% is 2%.
TEST(Formulas, DewPointHoldsHumidity) {
    EXPECT_EQ(dew_temp(293.15f, 150), dew_temp(293.15f, 100));
    EXPECT_NEAR(dew_temp(293.15f, 100), 293.15, 0.1);
    EXPECT_EQ(dew_temp(293.15f, 1), dew_temp(293.15f, 2));
    // The inverse of the vapour pressure returns the temperature.
    for (float t : {233.15f, 273.15f, 303.15f}) EXPECT_NEAR(temp_vapor_pr(vapor_pr(t)), t, 0.1) << t;
}

// Humiture stays in degrees Fahrenheit on both sides of 21 mb: dry air
// gives the temperature in Fahrenheit, not in kelvin.
TEST(Formulas, HumitureIsFahrenheitEitherSide) {
    EXPECT_FLOAT_EQ(humiture(293.15f, 273.15f), 68.0f);  // 6 mb: 20 C is 68 F
    EXPECT_NEAR(humiture(303.15f, 298.15f), 86.0 + (vapor_pr(298.15f) - 21.0), 1e-3);
}

// A point to itself: rounding carries the cosine of the central angle just
// past 1 at these points, where an unguarded arccosine gives NaN.
TEST(Formulas, DistanceFromAPointToItself) {
    const float points[][2] = {{0.4386f, -97.78f}, {1.0234f, -94.82f}, {3.4357f, -82.61f},
                               {6.579f, -66.7f},   {39.85f, -104.66f}, {90, 0}};
    for (const auto &p : points) EXPECT_EQ(calc_earth_dist(p[0], p[1], p[0], p[1]), 0.0f) << p[0] << " " << p[1];
    EXPECT_NEAR(calc_earth_dist(90, 0, -90, 0), 6371.3 * std::acos(-1.0), 0.01);  // antipodes
}

// Over temperatures from 0.5 to 1000 K (both sides of the 100 cut) and
// pressures from 0.01 to 3000 mb, every function gives a finite number:
// never NaN, never an infinity.
TEST(Formulas, FiniteEverywhereInThePhysicalRange) {
    const float temps[] = {0.5f, 50, 99.9f, 100, 100.5f, 150, 233.15f, 273.15f, 303.15f, 373.15f, 400, 1000};
    const float pressures[] = {0.01f, 1, 10, 100, 226.32f, 500, 1000, 1012.85f, 1013.25f, 1100, 2000, 3000};
    auto finite = [](float x, const std::string &what) { EXPECT_TRUE(std::isfinite(x)) << what << " = " << x; };
    for (float t : temps) {
        const std::string ts = std::to_string(t);
        finite(vapor_pr(t), "vapor_pr " + ts);
        finite(temp_vapor_pr(t), "temp_vapor_pr " + ts);
        finite(pres_alt(t), "pres_alt " + ts);
        for (float p : pressures) {
            const std::string tp = ts + " " + std::to_string(p);
            const float two[] = {mix_ratio(t, p),       spec_hum(t, p),      rel_hum(t, p),
                                 dew_temp(t, p / 30),   pot_temp(t, p),      temp_on_dryad(t, p),
                                 thetae_on_satad(t, p), temp_on_satad(t, p), temp_on_mixrat(t / 10, p),
                                 wind_chill_temp(t, p / 100), wind_chill_temp2(t, p / 100),
                                 wind_chill(t, p / 100),      heat_index(t, t * p / 3000),
                                 humiture(t, t * p / 3000),   sfc_pr_alt(p, t * 40)};
            for (float x : two) finite(x, tp);
            for (float td : temps) {
                const std::string all = tp + " " + std::to_string(td);
                const float three[] = {virt_temp(t, td, p),   virt_pot_temp(t, td, p), lcl_pres(t, td, p),
                                       lcl_temp(t, p, td),    eq_pot_temp(t, td, p),   wet_bulb(t, td, p),
                                       wet_bulb_pot_temp(t, td, p), conv_temp(td / 10, p, t),
                                       interp_temp(t, td, p, td, t)};
                for (float x : three) finite(x, all);
            }
        }
    }
}

}  // namespace
