// Sounding levels and interpolation: the coordinate of a level, the filling
// of missing temperatures, the interpolation in pressure, height and
// potential temperature with its tolerances, gaps and wrapping directions,
// the current surface level, and the bounds of what is read.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qorupa.h"
#include "ua_soundings.h"

namespace {

using ua_test::count;
using ua_test::M;

// A small sounding whose halfway values are easy to work out by hand.
const std::vector<UPA_level> kSmall = {
    {1000, 100, 20, 10, 350, 10},
    {900, 1000, 14, 6, 10, 20},
    {700, 3000, 2, -10, 90, 30},
};

UPA_level at(const std::vector<UPA_level> &s, int coord, float value, int *index = nullptr) {
    UPA_level out;
    const int i = UPA_interp(s.data(), count(s), coord, value, &out);
    if (index) *index = i;
    return out;
}

// A direction compared the short way round (0 and 360 are the same).
::testing::AssertionResult same_direction(float expected, float actual) {
    if (expected == M || actual == M) {
        if (expected == actual) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "direction " << actual << ", expected " << expected;
    }
    const double d = std::fabs(std::remainder(static_cast<double>(actual) - expected, 360.0));
    if (d < 1e-3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "direction " << actual << ", expected " << expected;
}

void expect_level(const UPA_level &expected, const UPA_level &actual) {
    EXPECT_NEAR(actual.p, expected.p, 1e-3);
    EXPECT_NEAR(actual.h, expected.h, 1e-2);
    EXPECT_NEAR(actual.t, expected.t, 1e-4);
    EXPECT_NEAR(actual.td, expected.td, 1e-4);
    EXPECT_TRUE(same_direction(expected.dir, actual.dir));
    EXPECT_NEAR(actual.spd, expected.spd, 1e-4);
}

const UPA_level kNone = {M, M, M, M, M, M};

// Halfway between the two lowest levels in ln p is sqrt(1000 x 900); the
// fields there are the means of the two levels', and 350 and 10 degrees
// meet at north (not at 180).
struct InterpCase {
    const char *what;
    int coord;
    float value;
    UPA_level expected;
    int index;
};
const InterpCase kInterpCases[] = {
    {"1013 mb: more than 0.01 in -ln p below the lowest level", 100, 1013, kNone, 0},
    {"1005 mb: within the tolerance, a copy of the lowest level", 100, 1005, {1000, 100, 20, 10, 350, 10}, 0},
    {"at a reported pressure: that level", 100, 900, {900, 1000, 14, 6, 10, 20}, 1},
    {"halfway in ln p, directions across north", 100, 948.683298f, {948.683298f, 550, 17, 8, 0, 15}, 1},
    {"above the sounding: the pressure only", 100, 600, {600, M, M, M, M, M}, 3},
    {"a missing request", 100, M, kNone, 0},
    {"a pressure of 0", 100, 0, kNone, 0},
    {"halfway in height: pressure linear in height", 103, 550, {950, 550, 17, 8, 0, 15}, 1},
    {"2 m below the lowest height: a copy of it", 103, 98, {1000, 100, 20, 10, 350, 10}, 0},
    {"4 m below the lowest height: nothing", 104, 96, kNone, 0},
    {"a code outside the table counts as pressure", 200, 900, {900, 1000, 14, 6, 10, 20}, 1},
};

TEST(Interpolation, PressureHeightToleranceAndDirections) {
    for (const InterpCase &c : kInterpCases) {
        SCOPED_TRACE(c.what);
        int index = -5;
        expect_level(c.expected, at(kSmall, c.coord, c.value, &index));
        EXPECT_EQ(index, c.index);
    }
}

TEST(Interpolation, SeveralValuesAtOnceGiveTheIndexOfTheLast) {
    const float values[] = {1013, 900, 800};
    UPA_level out[3];
    EXPECT_EQ(UPA_interp_levels(kSmall.data(), count(kSmall), 100, values, out, 3), 2);
    EXPECT_EQ(out[0].t, M);
    EXPECT_FLOAT_EQ(out[1].t, 14);
    // 800 mb: ln(900/800) / ln(900/700) of the way from 14 to 2 degrees.
    EXPECT_NEAR(out[2].t, 14 - 12 * std::log(900.0 / 800) / std::log(900.0 / 700), 1e-4);
    EXPECT_EQ(UPA_interp_levels(kSmall.data(), 3, 100, nullptr, out, 1), -1);
    EXPECT_EQ(UPA_interp_levels(kSmall.data(), 3, 100, values, nullptr, 1), -1);
}

TEST(Interpolation, AMissingFieldWidensOnlyItsOwnBracket) {
    // No temperature at 750 mb: t comes from 800 and 700 mb, linear in ln p
    // (by hand: 15.4 - 6.4 x ln(800/750) / ln(800/700) = 12.3068); the
    // level's own dew point stays.
    const std::vector<UPA_level> gaps = ua_test::with_gaps();
    const UPA_level l = at(gaps, 100, 750);
    EXPECT_NEAR(l.t, 12.3068, 1e-3);
    EXPECT_FLOAT_EQ(l.td, 10.0f);
    EXPECT_FLOAT_EQ(l.h, 2597.0f);
    // No wind at 650 and 600 mb: the wind at 625 mb comes from 700 and 550.
    const UPA_level w = at(gaps, 100, 625);
    const double f = std::log(700.0 / 625) / std::log(700.0 / 550);
    EXPECT_NEAR(w.dir, 100 + (85 - 100) * f, 1e-3);
    EXPECT_NEAR(w.spd, 12 + (10 - 12) * f, 1e-4);
}

TEST(Interpolation, LevelsFarApartInPressureAreNotInterpolatedBetween) {
    // 400 mb between the two levels: in height, a value near one of them
    // takes its pressure; one between them has no level at all.
    const std::vector<UPA_level> s = {{1000, 0, 15, 5, 180, 10}, {600, 4000, -10, -20, 270, 30}};
    EXPECT_FLOAT_EQ(at(s, 103, 1).p, 1000);
    EXPECT_FLOAT_EQ(at(s, 103, 3998).p, 600);
    expect_level(kNone, at(s, 103, 2000));
    // In pressure there is no such rule.
    EXPECT_NEAR(at(s, 100, 800).t, 15 - 25 * std::log(1000.0 / 800) / std::log(1000.0 / 600), 1e-4);
}

TEST(Interpolation, PotentialTemperatureFillsTemperaturesWithoutChangingTheSounding) {
    std::vector<UPA_level> s = kSmall;
    s[1].t = M;
    const std::vector<UPA_level> before = s;
    // The filled 900 mb temperature is linear in pressure: 20 - 18 x 100/300
    // = 14 again, so the answer is as for the full sounding.
    const float theta = pot_temp(14.0f + 273.15f, 900.0f);
    const UPA_level l = at(s, 113, theta);
    EXPECT_NEAR(l.t, 14.0, 1e-3);
    EXPECT_NEAR(l.p, 900.0, 1e-2);
    for (std::size_t k = 0; k < s.size(); ++k) EXPECT_EQ(s[k].t, before[k].t) << "level " << k;
}

TEST(Interpolation, NothingToInterpolate) {
    UPA_level out;
    EXPECT_EQ(UPA_interp(nullptr, 5, 100, 900, &out), 0);
    expect_level(kNone, out);
    EXPECT_EQ(UPA_interp(kSmall.data(), 0, 100, 900, &out), 0);
    expect_level(kNone, out);
    EXPECT_EQ(UPA_interp(kSmall.data(), -3, 103, 900, &out), 0);
    expect_level(kNone, out);
}

TEST(Interpolation, AtMost300LevelsTakePart) {
    // 400 levels, 1000 mb down by 2 mb a level: level 300 lies at 400 mb.
    std::vector<UPA_level> s;
    for (int k = 0; k < 400; ++k) s.push_back({1000.0f - 2 * k, 100.0f + 20 * k, 20.0f - 0.1f * k, M, M, M});
    EXPECT_NEAR(at(s, 100, 500).t, -5.0, 1e-3);
    EXPECT_EQ(at(s, 100, 390).t, M);
    EXPECT_EQ(at(s, 103, 7000).t, M);
}

TEST(SurfaceLevel, CoordinateOneCopiesTheCurrentSurface) {
    UPA_level sfc;
    ASSERT_EQ(UPA_get_surface(&sfc), 0);
    const UPA_level mine = {900, 1000, 14, 6, 10, 20};
    ASSERT_EQ(UPA_set_surface(&mine), 0);
    UPA_level out[2] = {kNone, {1, 2, 3, 4, 5, 6}};
    const float values[] = {123, 456};
    EXPECT_EQ(UPA_interp_levels(kSmall.data(), count(kSmall), 1, values, out, 2), 1);
    expect_level(mine, out[0]);
    EXPECT_EQ(out[1].p, 1) << "only the first result is written";
    const UPA_level elsewhere = {850, 1500, 10, 0, 0, 0};
    UPA_set_surface(&elsewhere);
    EXPECT_EQ(UPA_interp(kSmall.data(), count(kSmall), 1, 0, out), 0);
    UPA_set_surface(&sfc);
    EXPECT_EQ(UPA_set_surface(nullptr), -1);
    EXPECT_EQ(UPA_get_surface(nullptr), -1);
}

TEST(Levels, CoordinateOfALevel) {
    const UPA_level l = {850, 1500, 10, 0, 270, 20};
    const float theta = pot_temp(283.15f, 850.0f);
    const struct {
        int coord;
        float expected;
    } cases[] = {{1, static_cast<float>(-std::log(850.0))}, {100, static_cast<float>(-std::log(850.0))},
                 {116, static_cast<float>(-std::log(850.0))}, {103, 1500}, {106, 1500}, {113, theta},
                 {114, theta}, {107, M}, {200, M}};
    for (const auto &c : cases) EXPECT_FLOAT_EQ(UPA_get_level(c.coord, &l), c.expected) << "code " << c.coord;
    UPA_level no_t = l;
    no_t.t = M;
    EXPECT_EQ(UPA_get_level(113, &no_t), M);
    UPA_level no_p = l;
    no_p.p = M;
    EXPECT_EQ(UPA_get_level(100, &no_p), M);
    EXPECT_EQ(UPA_get_level(100, nullptr), M);
    UPA_level cleared = l;
    EXPECT_EQ(UPA_level_init(&cleared), 0);
    expect_level(kNone, cleared);
}

TEST(Levels, MissingTemperaturesAreFilledLinearInPressure) {
    std::vector<UPA_level> s = {
        {1000, M, M, M, M, M},   // nothing below: stays missing
        {950, M, 10, M, M, M},
        {900, M, M, M, M, M},    // 10 + (4 - 10) x 50/150 = 8
        {850, M, M, M, M, M},    // from the filled 900 mb: 8 + (4 - 8) x 50/100 = 6
        {800, M, 4, M, M, M},
        {700, M, M, M, M, M},    // nothing above: stays missing
    };
    EXPECT_EQ(UPA_calc_temp(s.data(), count(s)), 0);
    const float expected[] = {M, 10, 8, 6, 4, M};
    for (std::size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k].t, expected[k], 1e-4) << "level " << k;

    // Neighbours at one pressure give no gradient: the level stays missing.
    std::vector<UPA_level> same = {{900, M, 10, M, M, M}, {900, M, M, M, M, M}, {900, M, 4, M, M, M}};
    UPA_calc_temp(same.data(), 3);
    EXPECT_EQ(same[1].t, M);
    EXPECT_EQ(UPA_calc_temp(nullptr, 4), 0);
}

}  // namespace
