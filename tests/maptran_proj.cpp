// The map transforms against PROJ on the same sphere (or ellipsoid) and the
// same points, forward and inverse. The plane of the library is in units of
// 100 km; PROJ's is in meters, and some projections put their own scale on
// it (the satellite's scan angles, Mollweide's radius), converted below.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "qorgrd.h"

namespace {

constexpr float M = QOR_MISSING;
const double kR = 63.7122f * 1e5;     // the library's sphere, meters
const double kMaj = 63.781368f * 1e5; // its ellipsoid
const double kMin = 63.56752f * 1e5;

// How PROJ's plane (meters) becomes the library's.
enum class Plane {
    kMeters,   // 100 km units
    kDegrees,  // PROJ's meters on a sphere of radius 180 / pi are degrees
    kTangents, // PROJ's scan angles times h: the library's tangents times S
    kAngles,   // PROJ's scan angles times h: the library's angles times S
};

struct Case {
    const char *name;
    Domain dom;
    std::string proj; // PROJ's definition of the same map
    Plane plane;
    std::vector<float> lats, lons;
    double sat = 0; // satellite distance in 100 km (kTangents, kAngles)
};

// Test listings show a case by its name.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

Domain domain(int proj, float plat, float plon, std::vector<float> params = {}, int ellipse = 0) {
    Domain d;
    DOM_init(&d);
    d.proj = proj;
    d.plat = plat;
    d.plon = plon;
    for (size_t i = 0; i < params.size(); ++i) d.param[i] = params[i];
    d.clat = plat == M ? 40.0f : plat;
    d.clon = plon;
    d.nx = 25;
    d.ny = 17;
    d.dx = d.dy = 1.0f;
    d.ellipse = ellipse;
    return d;
}

std::string sphere() { return " +R=" + std::to_string(kR); }

std::vector<float> range(float from, float to, float step) {
    std::vector<float> v;
    for (float a = from; a <= to + 1e-3f; a += step) v.push_back(a);
    return v;
}

const std::vector<float> kLons = {-179.5f, -150, -105, -60, -20, 0, 35, 90, 140, 179};

// PROJ's plane coordinates of a point in the library's units. PROJ's
// satellite height counts from the equator's surface.
void to_library(const Case &c, double px, double py, double &x, double &y) {
    const double h = c.sat * 1e5 - (c.dom.ellipse ? kMaj : kR);
    switch (c.plane) {
    case Plane::kMeters: x = px / 1e5, y = py / 1e5; break;
    case Plane::kDegrees: x = px, y = py; break;
    case Plane::kTangents: x = c.sat * std::tan(px / h), y = c.sat * std::tan(py / h); break;
    case Plane::kAngles: x = c.sat * px / h, y = c.sat * py / h; break;
    }
}

class ProjCheck : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ctx_ = proj_context_create();
        pj_ = proj_create(ctx_, GetParam().proj.c_str());
        ASSERT_NE(pj_, nullptr) << GetParam().proj;
    }
    void TearDown() override {
        if (pj_) proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    PJ_CONTEXT *ctx_ = nullptr;
    PJ *pj_ = nullptr;
};

// PROJ's forward transform of a point in the library's units; false when
// PROJ cannot show it.
bool proj_forward(const Case &c, PJ *pj, double lat, double lon, double &x, double &y) {
    proj_errno_reset(pj);
    PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
    if (proj_errno(pj) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return false;
    to_library(c, out.xy.x, out.xy.y, x, y);
    return true;
}

// Both directions at every point of the spread that PROJ can show: the
// plane points agree to 1e-4 units (10 m), and the library's inverse of
// PROJ's plane point is a point that PROJ puts back within 1e-4 units.
// (Measured on the plane, the inverse is not judged by how steep the map
// is near a limb or an antipode.)
TEST_P(ProjCheck, SameMapBothWays) {
    const Case &c = GetParam();
    ASSERT_EQ(MAP_domain(&c.dom), 0);
    int compared = 0;
    for (float lat : c.lats) {
        for (float lon : c.lons) {
            double ex = 0, ey = 0;
            if (!proj_forward(c, pj_, lat, lon, ex, ey)) continue;
            float x = 0, y = 0;
            ASSERT_EQ(MAP_tran(lat, lon, &x, &y), 1) << c.name << " at " << lat << "," << lon;
            EXPECT_NEAR(x, ex, 1e-4) << c.name << " x at " << lat << "," << lon;
            EXPECT_NEAR(y, ey, 1e-4) << c.name << " y at " << lat << "," << lon;

            const float px = static_cast<float>(ex), py = static_cast<float>(ey);
            float back_lat = M, back_lon = M;
            ASSERT_EQ(MAP_untran(px, py, &back_lat, &back_lon), 1)
                << c.name << " inverse at " << lat << "," << lon;
            double bx = 0, by = 0;
            ASSERT_TRUE(proj_forward(c, pj_, back_lat, back_lon, bx, by))
                << c.name << " inverse at " << lat << "," << lon << " gave " << back_lat << ","
                << back_lon;
            EXPECT_NEAR(bx, px, 1e-4) << c.name << " inverse x at " << lat << "," << lon;
            EXPECT_NEAR(by, py, 1e-4) << c.name << " inverse y at " << lat << "," << lon;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10) << c.name << ": too few points to compare";
}

std::vector<Case> cases() {
    const std::vector<float> north = range(-30, 90, 7.5f), south = range(-90, 30, 7.5f);
    const std::vector<float> world = range(-80, 80, 10), most = range(-85, 85, 8.5f);
    return {
        // Polar stereographic, true at 60 (or at a given latitude), both poles.
        {"stereo_north", domain(1, 60, -105), "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105" + sphere(),
         Plane::kMeters, north, kLons},
        {"stereo_north_true_45", domain(1, 60, 10, {45}),
         "+proj=stere +lat_0=90 +lat_ts=45 +lon_0=10" + sphere(), Plane::kMeters, north, kLons},
        {"stereo_south", domain(1, -60, 140), "+proj=stere +lat_0=-90 +lat_ts=-60 +lon_0=140" + sphere(),
         Plane::kMeters, south, kLons},
        // Lambert conformal with the pole at the origin: secant, tangent, and
        // in the southern hemisphere with the latitudes given either way.
        {"lambert_north", domain(4, 40, -100),
         "+proj=lcc +lat_1=30 +lat_2=60 +lat_0=90 +lon_0=-100" + sphere(), Plane::kMeters, north, kLons},
        {"lambert_north_given", domain(4, 40, -100, {25, 45}),
         "+proj=lcc +lat_1=25 +lat_2=45 +lat_0=90 +lon_0=-100" + sphere(), Plane::kMeters, north, kLons},
        {"lambert_tangent", domain(4, 45, 20, {45, 45}),
         "+proj=lcc +lat_1=45 +lat_0=90 +lon_0=20" + sphere(), Plane::kMeters, north, kLons},
        {"lambert_first_only", domain(4, 45, 20, {50}),
         "+proj=lcc +lat_1=50 +lat_0=90 +lon_0=20" + sphere(), Plane::kMeters, north, kLons},
        {"lambert_south_default", domain(4, -35, 135),
         "+proj=lcc +lat_1=-30 +lat_2=-60 +lat_0=-90 +lon_0=135" + sphere(), Plane::kMeters, south, kLons},
        {"lambert_south_negative", domain(4, -35, 135, {-30, -60}),
         "+proj=lcc +lat_1=-30 +lat_2=-60 +lat_0=-90 +lon_0=135" + sphere(), Plane::kMeters, south, kLons},
        {"lambert_south_tangent", domain(4, -35, -60, {-40, -40}),
         "+proj=lcc +lat_1=-40 +lat_0=-90 +lon_0=-60" + sphere(), Plane::kMeters, south, kLons},
        {"lambert_south_tangent_positive", domain(4, -35, -60, {40, 40}),
         "+proj=lcc +lat_1=-40 +lat_0=-90 +lon_0=-60" + sphere(), Plane::kMeters, south, kLons},
        // Mercator true at the equator, within its 89.9 limit.
        {"mercator", domain(3, 0, -30), "+proj=merc +lon_0=-30" + sphere(), Plane::kMeters, most, kLons},
        // Orthographic and Lambert azimuthal at an oblique centre.
        {"ortho", domain(5, 45, -100), "+proj=ortho +lat_0=45 +lon_0=-100" + sphere(), Plane::kMeters,
         world, kLons},
        // (Far from the antipode, where single precision is good to 10 m.)
        {"azimuthal", domain(8, 50, 10), "+proj=laea +lat_0=50 +lon_0=10" + sphere(), Plane::kMeters,
         range(-20, 80, 10), kLons},
        {"azimuthal_north_pole", domain(8, 90, -80), "+proj=laea +lat_0=90 +lon_0=-80" + sphere(),
         Plane::kMeters, range(-60, 85, 5), kLons},
        // Mollweide's plane is that of a sphere of radius R / sqrt(2).
        {"mollweide", domain(7, 0, 0), "+proj=moll +lon_0=0 +R=" + std::to_string(kR / std::sqrt(2.0)),
         Plane::kMeters, world, kLons},
        // Latitude-longitude: degrees on the plane.
        {"latlon", domain(2, 0, 60), "+proj=eqc +lon_0=60 +R=" + std::to_string(180.0 / M_PI),
         Plane::kDegrees, world, kLons},
        // The satellite view, on the sphere and on the ellipsoid, in
        // tangents and in scan angles, on the visible disc (PROJ draws the
        // far side of the sphere onto it as well).
        {"satellite", domain(9, 0, -75), "+proj=geos +sweep=y +lon_0=-75 +h=" +
         std::to_string(421.61f * 1e5 - kR) + sphere(), Plane::kTangents, range(-60, 60, 10), {-135, -100, -80, -75, -60, -30, -15}, 421.61f},
        {"satellite_scan", domain(9, 0, 140, {M, 1}), "+proj=geos +sweep=y +lon_0=140 +h=" +
         std::to_string(421.61f * 1e5 - kR) + sphere(), Plane::kAngles, range(-60, 60, 10), {80, 100, 125, 140, 150, 175, -160}, 421.61f},
        {"satellite_ellipsoid", domain(9, 0, 0, {M, 0}, 1), "+proj=geos +sweep=y +lon_0=0 +h=" +
         std::to_string(421.61f * 1e5 - kMaj) + " +a=" + std::to_string(kMaj) + " +b=" + std::to_string(kMin),
         Plane::kTangents, range(-60, 60, 10), {-60, -30, -5, 0, 20, 45, 60}, 421.61f},
    };
}

INSTANTIATE_TEST_SUITE_P(Maps, ProjCheck, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
