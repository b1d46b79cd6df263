// Vector and wind conversion: the two direction conventions in all four
// quadrants, the calm, the missing values and the products.
#include <gtest/gtest.h>

#include <cmath>

#include "qor.h"

namespace {

constexpr float M = QOR_MISSING;

// One vector in each quadrant and on each axis, with the direction it
// points to (polar, -180 to 180) and the direction a wind of those
// components blows from (0 to 360). Worked out by hand from the compass:
// a wind blowing towards the east (u > 0) comes from the west, 270.
struct Case {
    float u, v;
    float pointing;
    float from;
    float spd;
};
const Case kCases[] = {
    {10, 0, 90, 270, 10},      // towards the east: a west wind
    {0, 10, 0, 180, 10},       // towards the north: a south wind
    {-10, 0, -90, 90, 10},     // towards the west: an east wind (no wrap to 270)
    {0, -10, 180, 0, 10},      // towards the south: a north wind
    {3, 4, 36.869898f, 216.869898f, 5},
    {-3, 4, -36.869898f, 143.130102f, 5},
    {-3, -4, -143.130102f, 36.869898f, 5},
    {3, -4, 143.130102f, 323.130102f, 5},
};

TEST(Vectors, ComponentsToDirectionInEveryQuadrant) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.u << "," << c.v);
        float dir = -1, spd = -1;
        EXPECT_EQ(vect2polar(c.u, c.v, &dir, &spd), 0);
        EXPECT_NEAR(dir, c.pointing, 1e-4);
        EXPECT_FLOAT_EQ(spd, c.spd);
        EXPECT_EQ(vect2wind(c.u, c.v, &dir, &spd), 0);
        EXPECT_NEAR(dir, c.from, 1e-4);
        EXPECT_GE(dir, 0.0f);
        EXPECT_LT(dir, 360.0f);
        EXPECT_FLOAT_EQ(spd, c.spd);
    }
}

TEST(Vectors, DirectionToComponentsInEveryQuadrant) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.u << "," << c.v);
        float u = 0, v = 0;
        EXPECT_EQ(polar2vect(c.pointing, c.spd, &u, &v), 0);
        EXPECT_NEAR(u, c.u, 1e-5);
        EXPECT_NEAR(v, c.v, 1e-5);
        EXPECT_EQ(wind2vect(c.from, c.spd, &u, &v), 0);
        EXPECT_NEAR(u, c.u, 1e-5);
        EXPECT_NEAR(v, c.v, 1e-5);
    }
}

// Shorter than 0.01 is calm: the length is kept, the direction is 0 (and a
// plain 0, not -0). A direction a hair west of north that rounds to 360 in
// single precision is given as 0.
TEST(Vectors, CalmAndNorth) {
    float dir = -1, spd = -1;
    EXPECT_EQ(vect2wind(0.003f, -0.004f, &dir, &spd), 0);
    EXPECT_FLOAT_EQ(spd, 0.005f);
    EXPECT_EQ(dir, 0.0f);
    EXPECT_EQ(vect2polar(-0.012f, 0.016f, &dir, &spd), 0);  // 0.02 is not calm
    EXPECT_FLOAT_EQ(spd, 0.02f);
    EXPECT_NEAR(dir, -36.869898f, 1e-4);
    EXPECT_EQ(vect2wind(0, -10, &dir, &spd), 0);
    EXPECT_FALSE(std::signbit(dir));
    EXPECT_EQ(vect2wind(1e-6f, -10, &dir, &spd), 0);
    EXPECT_EQ(dir, 0.0f);
}

// Any missing input gives two missing outputs and -1.
TEST(Vectors, MissingInputs) {
    using Convert = int (*)(float, float, float *, float *);
    const Convert converts[] = {polar2vect, vect2polar, wind2vect, vect2wind};
    for (Convert f : converts) {
        for (const auto &in : {std::pair<float, float>{M, 5}, {5, M}, {M, M}}) {
            float a = 1, b = 1;
            EXPECT_EQ(f(in.first, in.second, &a, &b), -1);
            EXPECT_EQ(a, M);
            EXPECT_EQ(b, M);
        }
        float a = 1;
        EXPECT_EQ(f(1, 1, &a, nullptr), -1);  // nowhere to write
    }
}

// Only the x components are tested for missing; y and z multiply like any
// other number.
TEST(Vectors, Products) {
    const VECT a{1, 2, 3}, b{4, 5, 6};
    EXPECT_FLOAT_EQ(dot_product(a, b), 32);
    VECT w{};
    EXPECT_EQ(cross_product(a, b, &w), 0);
    EXPECT_FLOAT_EQ(w.x, -3);
    EXPECT_FLOAT_EQ(w.y, 6);
    EXPECT_FLOAT_EQ(w.z, -3);
    EXPECT_EQ(cross_product(VECT{1, 0, 0}, VECT{0, 1, 0}, &w), 0);  // x cross y is z
    EXPECT_FLOAT_EQ(w.z, 1);

    EXPECT_EQ(dot_product(VECT{M, 1, 1}, b), M);
    EXPECT_EQ(dot_product(a, VECT{M, 1, 1}), M);
    EXPECT_FLOAT_EQ(dot_product(VECT{1, M, 0}, VECT{1, 1, 0}), 1 + M);
    EXPECT_EQ(cross_product(a, VECT{M, 0, 0}, &w), -1);
    EXPECT_EQ(w.x, M);
    EXPECT_EQ(w.y, M);
    EXPECT_EQ(w.z, M);
    EXPECT_EQ(cross_product(a, b, nullptr), -1);
}

}  // namespace
