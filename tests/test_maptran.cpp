// Map transforms: installing a domain and its extent, the limits each
// projection keeps, points that cannot be shown, the diagram layouts, grid
// coordinates, moving between domains, direction adjustment and plot
// thinning. (tests/maptran_proj.cpp checks the map projections against
// PROJ.)
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "qorgrd.h"
#include "support.h"

namespace {

constexpr float M = QOR_MISSING;

Domain make(int proj, float clat, float clon, std::vector<float> params = {}, int nx = 25,
            int ny = 17, float dx = 1.0f) {
    Domain d;
    DOM_init(&d);
    d.proj = proj;
    d.clat = clat;
    d.clon = clon;
    for (size_t i = 0; i < params.size(); ++i) d.param[i] = params[i];
    d.nx = nx;
    d.ny = ny;
    d.dx = d.dy = dx;
    return d;
}

void install(const Domain &d) { ASSERT_EQ(MAP_domain(&d), 0); }

Point tran(float lat, float lon, int expect = 1) {
    Point p{12345, 12345};
    EXPECT_EQ(MAP_tran(lat, lon, &p.x, &p.y), expect) << lat << "," << lon;
    return p;
}

EarthPoint untran(float x, float y, int expect = 1) {
    EarthPoint e{12345, 12345};
    EXPECT_EQ(MAP_untran(x, y, &e.lat, &e.lon), expect) << x << "," << y;
    return e;
}

// Before any domain the projection is missing: coordinates pass through
// forward, and the inverse writes nothing. (First in the file: the child
// starts from this process's state.)
TEST(MapDomain, StartsWithoutProjection) {
    ChildResult r = run_in_child([] {
        float x = 0, y = 0, lat = 7, lon = 8;
        if (MAP_get_proj() != M || MAP_tran(40, -100, &x, &y) != 1) return 1;
        if (x != 40 || y != -100) return 2;
        if (MAP_untran(1, 2, &lat, &lon) != 1 || lat != 7 || lon != 8) return 3;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
}

// Without MAP_plot_grid_init there is no grid and so no thinning. (First
// in the file: the child starts from this process's state.)
TEST(MapThinning, NoGridNoThinning) {
    ChildResult r = run_in_child([] {
        Domain d = make(1, 60, -105);
        MAP_domain(&d);
        MAP_set_plot_limit(2);
        float x, y;
        MAP_grid_tran(3, 3, &x, &y);
        return MAP_plot_grid(x, y) + MAP_plot_grid(x, y) == 2 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
}

TEST(MapDomain, NullDomainMakesProjectionMissing) {
    install(make(1, 60, -105));
    EXPECT_EQ(MAP_domain(nullptr), -1);
    EXPECT_EQ(MAP_get_proj(), M);
    Point p = tran(40, -100);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, -100);
}

// The copy takes the centre for a missing projection point; the caller's
// record keeps its missing values.
TEST(MapDomain, InstallsACopyWithCentreAsPole) {
    Domain d = make(1, 40, -100);
    install(d);
    EXPECT_EQ(d.plat, M);
    Domain got;
    MAP_get_domain(&got);
    EXPECT_EQ(got.plat, 40);
    EXPECT_EQ(got.plon, -100);
    EXPECT_EQ(MAP_get_clat(), 40);
    EXPECT_EQ(MAP_get_clon(), -100);
    // The module's own record is handed out, and a code changed through it
    // is the one the transforms use.
    Domain *own = MAP_get_domain(nullptr);
    own->proj = 2;
    EXPECT_FLOAT_EQ(tran(10, -90).x, 10);
}

// A map domain's extent is the centre plus half the grid each way, and
// grid indices count from its upper-left corner.
TEST(MapDomain, ExtentAndGridCorners) {
    install(make(1, 60, -105, {}, 25, 17, 2.0f));
    Point c = tran(60, -105);
    MAP_limits l;
    ASSERT_EQ(MAP_get_limits(&l), 0);
    EXPECT_FLOAT_EQ(l.x_min, c.x - 24);
    EXPECT_FLOAT_EQ(l.x_max, c.x + 24);
    EXPECT_FLOAT_EQ(l.y_min, c.y - 16);
    EXPECT_FLOAT_EQ(l.y_max, c.y + 16);
    float x, y, gx, gy;
    ASSERT_EQ(MAP_grid_tran(0, 0, &x, &y), 0);
    EXPECT_EQ(x, l.x_min);
    EXPECT_EQ(y, l.y_max);
    ASSERT_EQ(MAP_grid_tran(24, 16, &x, &y), 0);
    EXPECT_FLOAT_EQ(x, l.x_max);
    EXPECT_FLOAT_EQ(y, l.y_min);
    ASSERT_EQ(MAP_grid_untran(x, y, &gx, &gy), 0);
    EXPECT_FLOAT_EQ(gx, 24);
    EXPECT_FLOAT_EQ(gy, 16);
    MAP_get_up_left(&x, &y);
    EXPECT_EQ(x, l.x_min);
    EXPECT_EQ(y, l.y_max);
    // missing inputs
    EXPECT_EQ(MAP_grid_tran(M, 3, &x, &y), -1);
    EXPECT_EQ(x, M);
    EXPECT_EQ(MAP_grid_untran(M, 3, &gx, &gy), -1);
    EXPECT_EQ(gy, M);
}

// The limits and clamps the transforms keep, and where they give up.
TEST(MapTran, LimitsOfTheProjections) {
    // A north-polar map holds southern latitudes at -75.
    install(make(1, 40, -100));
    EXPECT_EQ(tran(-80, -60).x, tran(-75, -60).x);
    EXPECT_EQ(tran(-80, -60).y, tran(-75, -60).y);
    // The pole point is the pole, at the pole longitude.
    EarthPoint pole = untran(0, 0);
    EXPECT_FLOAT_EQ(pole.lat, 90);
    EXPECT_FLOAT_EQ(pole.lon, -100);

    // Mercator holds latitudes at 89.9.
    install(make(3, 0, 0));
    EXPECT_EQ(tran(90, 10).y, tran(89.9f, 10).y);

    // Latitude-longitude wraps the longitude difference.
    install(make(2, 0, 0));
    EXPECT_FLOAT_EQ(tran(10, 190).x, -170);
    EXPECT_FLOAT_EQ(tran(10, 190).y, 10);

    // Lambert conformal with equal standard latitudes is the tangent cone
    // with n = cos(45 degrees): a meridian 10 degrees east turns by 10 n.
    install(make(4, 45, 0, {45, 45}));
    Point p = tran(45, 10);
    EXPECT_NEAR(std::atan2(p.x, -p.y) * 180 / M_PI, 10 * std::cos(M_PI / 4), 1e-4);
}

// Points that a projection cannot show give -9999 and 0, both ways.
TEST(MapTran, PointsThatCannotBeShown) {
    struct Case {
        const char *what;
        Domain dom;
        float lat, lon; // forward: not visible
        float x, y;     // inverse: off the earth
    };
    const Case cases[] = {
        {"orthographic far side", make(5, 45, -100), -45, 80, 70, 0},
        {"satellite far side", make(9, 0, -75), 0, 105, 70, 0},
        {"satellite limb", make(9, 0, -75), 0, 7, 0, 70},
        {"azimuthal antipode", make(8, 0, 0), 0, 180, 130, 0},
        {"mollweide beyond the poles", make(7, 0, 0), M, M, 0, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        install(c.dom);
        if (c.lat != M) {
            Point p = tran(c.lat, c.lon, 0);
            EXPECT_EQ(p.x, M);
            EXPECT_EQ(p.y, M);
        }
        EarthPoint e = untran(c.x, c.y, 0);
        EXPECT_EQ(e.lat, M);
        EXPECT_EQ(e.lon, M);
    }
}

// The exact centre of a Lambert azimuthal map comes back as the centre,
// with 0.
TEST(MapTran, AzimuthalCentre) {
    install(make(8, 50, 10));
    EarthPoint e = untran(0, 0, 0);
    EXPECT_EQ(e.lat, 50);
    EXPECT_EQ(e.lon, 10);
}

// A longitude that is not a number, or is far out of range, neither hangs
// the wrap into [-180, 180] nor gives a point.
TEST(MapTran, LongitudesFarOutOfRange) {
    install(make(1, 60, -105));
    Point p = tran(40, INFINITY, 0);
    EXPECT_EQ(p.x, M);
    p = tran(NAN, 10, 0);
    EXPECT_EQ(p.y, M);
    Point far = tran(40, 1e30f);
    EXPECT_TRUE(std::isfinite(far.x));
    Point turned = tran(40, 10 + 360 * 1000);
    Point plain = tran(40, 10);
    EXPECT_NEAR(turned.x, plain.x, 1e-3);
    EXPECT_NEAR(turned.y, plain.y, 1e-3);
}

// Codes without a transform leave the outputs alone and give 1.
TEST(MapTran, CodesWithoutTransform) {
    for (int code : {6, 21, 50, 51, -1}) {
        SCOPED_TRACE(code);
        install(make(code, 40, -100));
        Point p = tran(40, -100);
        EXPECT_EQ(p.x, 12345);
        EarthPoint e = untran(1, 2);
        EXPECT_EQ(e.lat, 12345);
    }
}

// In scan-angle mode the satellite's plane holds the angles, not their
// tangents, times the satellite distance.
TEST(MapTran, SatelliteScanAngles) {
    install(make(9, 0, -75));
    Point tangents = tran(30, -50);
    install(make(9, 0, -75, {M, 1}));
    Point angles = tran(30, -50);
    const double s = 421.61;
    EXPECT_NEAR(angles.x, s * std::atan(tangents.x / s), 1e-4);
    EXPECT_NEAR(angles.y, s * std::atan(tangents.y / s), 1e-4);
    // A given distance replaces the default.
    install(make(9, 0, -75, {500}));
    EXPECT_NE(tran(30, -50).x, tangents.x);
}

// A satellite no farther out than the earth's surface (a distance of 0 or
// below, found by fuzzing) shows nothing: every point is hidden, never NaN.
TEST(MapTran, SatelliteInsideTheEarthShowsNothing) {
    for (float distance : {0.0f, -75.0f, 30.0f}) {
        for (float ellipse : {0.0f, 1.0f}) {
            Domain d = make(9, 0, -75, {distance});
            d.ellipse = static_cast<int>(ellipse);
            install(d);
            float x = 1, y = 1, lat = 1, lon = 1;
            EXPECT_EQ(MAP_tran(10, -70, &x, &y), 0) << distance;
            EXPECT_EQ(MAP_untran(0, 0, &lat, &lon), 0) << distance;
            EXPECT_EQ(x, -9999.0f);
            EXPECT_EQ(lat, -9999.0f);
        }
    }
}

// Parameters no map can have (found by fuzzing): standard latitudes with
// no cone toward the map's pole, a cone tangent at the equator or a pole,
// a true latitude at the opposite pole. Such a map shows nothing: every
// point is hidden both ways, never NaN.
TEST(MapTran, ParametersNoMapCanHaveShowNothing) {
    struct Case {
        const char *what;
        Domain dom;
    };
    const Case cases[] = {
        {"tangent cone at the equator", make(4, 25, -95, {0})},
        {"tangent cone at the south pole", make(4, 25, 0, {-90})},
        {"tangent cone beyond the pole", make(4, 25, -95, {257})},
        {"standard latitude far beyond a pole", make(4, 25, 0, {-10517})},
        {"standard latitudes at the poles", make(4, 40, 0, {90, 90})},
        {"cone of opposite hemispheres, flat", make(4, 40, 0, {30, -30})},
        {"cone of opposite hemispheres, inverted", make(4, 40, 0, {10, -60})},
        {"polar stereographic true at the other pole", make(1, 60, -105, {-90})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        install(c.dom);
        for (float lat : {90.0f, 40.0f, 0.0f, -90.0f}) {
            Point p = tran(lat, c.dom.clon, 0);
            EXPECT_EQ(p.x, M);
            EXPECT_EQ(p.y, M);
        }
        for (float xy : {0.0f, 5.0f}) {
            EarthPoint e = untran(xy, xy, 0);
            EXPECT_EQ(e.lat, M);
            EXPECT_EQ(e.lon, M);
        }
    }
    // A sane cone after them works again.
    install(make(4, 40, -100, {30, 60}));
    EXPECT_TRUE(std::isfinite(tran(40, -90).x));
}

// Points at the edge of the orthographic globe and of the azimuthal disc
// whose sine rounds a hair beyond 1 give the pole of that edge, not NaN.
TEST(MapTran, SinesRoundedBeyondOne) {
    install(make(5, 0.01f, 0));
    EarthPoint e = untran(0, 63.7121964f);
    EXPECT_NEAR(e.lat, 90, 0.02);
    install(make(8, -89.96f, 0));
    e = untran(0, 127.424393f);
    EXPECT_NEAR(e.lat, 90, 0.02);
    EXPECT_TRUE(std::isfinite(e.lon));
}

// The spherical satellite inverse undoes the forward transform all the
// way to the limb; the sub-satellite point stays where it is.
TEST(MapTran, SatelliteInverseUndoesForward) {
    for (float scan : {0.0f, 1.0f}) {
        install(make(9, 0, 140, {M, scan}));
        EarthPoint sub = untran(0, 0);
        EXPECT_NEAR(sub.lat, 0, 1e-6);
        EXPECT_NEAR(sub.lon, 140, 1e-5);
        for (float lat : {-75.0f, -40.0f, 0.0f, 35.0f, 70.0f}) {
            for (float dlon : {-75.0f, -30.0f, 10.0f, 60.0f, 78.0f}) {
                float x, y, la, lo;
                if (MAP_tran(lat, 140 + dlon, &x, &y) != 1) continue;
                ASSERT_EQ(MAP_untran(x, y, &la, &lo), 1);
                EXPECT_NEAR(la, lat, 2e-3) << lat << "," << dlon;
                EXPECT_NEAR(lo, 140 + dlon, 2e-3) << lat << "," << dlon;
            }
        }
    }
}

// Standard latitudes that give no cone, or a centre beyond the range of
// float (both found by fuzzing), show nothing: every point is hidden, never
// given coordinates that are NaN.
TEST(MapTran, DomainOutOfRangeShowsNothing) {
    for (int proj : {1, 2, 3, 4, 5, 7, 8, 9}) {  // every map projection
        install(make(proj, 25, HUGE_VALF));
        const Point p = tran(0, 0, 0);
        EXPECT_EQ(p.x, M);
        EXPECT_EQ(p.y, M);
        const EarthPoint e = untran(1, 1, 0);
        EXPECT_EQ(e.lat, M);
    }
    for (std::vector<float> lats : {std::vector<float>{25, 255}, {255, M}, {-200, 30}}) {
        install(make(4, 39, -97, lats));
        const Point p = tran(40, -100, 0);
        EXPECT_EQ(p.x, M);
        EXPECT_EQ(p.y, M);
        const EarthPoint e = untran(1, 1, 0);
        EXPECT_EQ(e.lat, M);
        EXPECT_EQ(e.lon, M);
    }
    // An ordinary cone still shows its points.
    install(make(4, 39, -97, {30, 60}));
    tran(40, -100);
    untran(1, 1);
}

// Grid counts at the ends of the range of int (found by fuzzing) give an
// extent without overflowing; the sanitizer build checks the arithmetic.
TEST(MapTran, GridCountsAtTheLimitsOfInt) {
    for (int n : {INT_MIN, INT_MAX}) {
        install(make(1, 40, -100, {}, n, n));
        MAP_limits lim{};
        EXPECT_EQ(MAP_get_limits(&lim), 0);
        EXPECT_FALSE(std::isnan(lim.x_min));
        // n - 1 points' worth of spacing, not wrapped round (a negative
        // count turns the extent over).
        EXPECT_NEAR(lim.x_max - lim.x_min, static_cast<double>(n) - 1.0, 1e3);
        MAP_set_plot_limit(1);
        MAP_plot_grid_init();
        MAP_plot_grid(0, 0);
        MAP_set_plot_limit(0);
    }
}

// A lone first standard latitude is the tangent cone at that latitude,
// given with the domain or through MAP_proj_coord.
TEST(MapTran, LambertFirstLatitudeOnly) {
    install(make(4, 45, -100, {40, 40}));
    Point tangent = tran(30, -80);
    install(make(4, 45, -100, {40}));
    Point lone = tran(30, -80);
    EXPECT_EQ(lone.x, tangent.x);
    EXPECT_EQ(lone.y, tangent.y);
    install(make(4, 45, -100));
    const float only[2] = {40, M};
    ASSERT_EQ(MAP_proj_coord(only), 0);
    EXPECT_EQ(tran(30, -80).x, tangent.x);
    EXPECT_EQ(MAP_get_domain(nullptr)->param[0], 40);
    // Another projection is not touched.
    install(make(1, 60, -105));
    Point before = tran(30, -80);
    MAP_proj_coord(only);
    EXPECT_EQ(tran(30, -80).x, before.x);
    EXPECT_EQ(MAP_proj_coord(nullptr), -1);
}

// MAP_proj and MAP_coord change one field and the constants follow.
TEST(MapTran, ChangingProjectionOrPole) {
    install(make(1, 60, -105));
    MAP_coord(60, 0);
    EXPECT_FLOAT_EQ(tran(50, 0).x, 0);
    MAP_coord(-60, 0); // now a south-polar map
    EXPECT_GT(tran(50, 0).y, 0);
    MAP_proj(2);
    EXPECT_FLOAT_EQ(tran(50, 30).x, 30);
}

// The diagram layouts: data values onto the plane and back.
TEST(MapTran, DiagramLayouts) {
    const MAP_limits view = {0, 800, 0, 600};
    MAP_set_view(&view);
    struct Case {
        int code;
        Domain dom;
        float a, b;       // a data pair
        float x, y;       // its plane point (M: not checked)
        float tolerance;  // of the way back, on b
    };
    const Case cases[] = {
        {20, make(20, 0, 0, {}, 10, 10, 100), 50, 20, 5, 2, 1e-4f},
        {24, make(24, 0, 0, {}, 10, 10, 100), 50, 20, 5, 2, 1e-4f},
        {25, make(25, 0, 0, {}, 10, 10, 100), 50, 20, 5, -2, 1e-4f},
        {22, make(22, -40, 1000), 10, 500, 10, static_cast<float>(-std::log(500.0)), 1e-3f},
        {42, make(42, -40, 1000), 10, 500, 10, static_cast<float>(-std::log(500.0)), 1e-3f},
        {23, make(23, 0, 0, {}, 25, 17, 50), 90, 10, 10, 0, 1e-4f},
        {41, make(41, -40, 1000), 10, 500, 10, static_cast<float>(-std::pow(500.0, 0.285714)), 0.05f},
        {99, make(99, 0, 0), 3, 4, 3, -4, 0},
        // the tephigrams invert pot_temp's exponent as 3.5
        {44, make(44, -40, 1050), 10, 500, 10, M, 1.0f},
        {40, make(40, -40, 1050), 10, 500, M, M, 1e-2f},
        {43, make(43, -40, 1050), 10, 500, M, M, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Domain d = c.dom;
        if (c.code >= 40) { // from -40 C over 80 degrees, from 1050 hPa up by 750
            d.dx = 80;
            d.dy = -750;
        }
        install(d);
        Point p = tran(c.a, c.b);
        if (c.x != M) {
            EXPECT_NEAR(p.x, c.x, 1e-4);
        }
        if (c.y != M) {
            EXPECT_NEAR(p.y, c.y, 1e-4);
        }
        EarthPoint e = untran(p.x, p.y);
        EXPECT_NEAR(e.lat, c.a, 1e-3);
        EXPECT_NEAR(e.lon, c.b, c.tolerance);
    }
}

// A data pair a diagram has no place for, and a diagram that cannot be
// drawn yet, give hidden points both ways, never NaN: a pressure below
// zero (or zero on a logarithmic axis), a plane point above the Stuve
// diagram's axis of pressure 0 or left of absolute zero, a linear layout
// over an empty range, skew T and tephigram before the plot area is set.
TEST(MapTran, DiagramsHideWhatTheyCannotDraw) {
    const MAP_limits no_view = {M, M, M, M}, view = {0, 800, 0, 600};
    auto diagram = [](int code) {
        Domain d = make(code, -40, 1050);
        d.dx = 80;
        d.dy = -750;
        return d;
    };
    struct Case {
        const char *what;
        int code;
        float a, b;       // forward: hidden (M: not tried)
        float x, y;       // inverse: hidden (M: not tried)
        bool view;
    };
    const Case cases[] = {
        {"log axis, negative pressure", 22, 10, -500, M, M, true},
        {"log axis, zero pressure", 42, 10, 0, M, M, true},
        {"log axis, missing pressure", 22, 10, M, M, M, true},
        {"Stuve, negative pressure; above pressure 0", 41, 10, -500, 0, 2, true},
        {"skew T, negative pressure", 40, 10, -500, M, M, true},
        {"skew T without a plot area", 40, 10, 500, 10, -6, false},
        {"tephigram without a plot area", 43, 10, 500, 10, 5, false},
        {"tephigram, negative pressure", 43, 10, -500, M, M, true},
        {"rotated tephigram, negative pressure; below absolute zero", 44, 10, -500, -300, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MAP_set_view(c.view ? &view : &no_view);
        install(diagram(c.code));
        if (c.a != M) {
            Point p = tran(c.a, c.b, 0);
            EXPECT_EQ(p.x, M);
            EXPECT_EQ(p.y, M);
        }
        if (c.x != M) {
            EarthPoint e = untran(c.x, c.y, 0);
            EXPECT_EQ(e.lat, M);
            EXPECT_EQ(e.lon, M);
        }
    }
    // Pressure 0 is the top of the Stuve diagram.
    install(diagram(41));
    EXPECT_EQ(tran(10, 0).y, 0);
    // Linear layouts over an empty range, or over no points.
    for (const Domain &d : {make(20, 0, 0, {}, 10, 10, 0), make(24, 0, 0, {}, 0, 10, 100)}) {
        install(d);
        EXPECT_EQ(tran(0, 0, 0).x, M);
        EXPECT_EQ(untran(0, 0, 0).lat, M);
    }
    MAP_set_view(&no_view);
}

// What a plot of the skew T and the tephigram relies on, measured on the
// plot area: the skew T's isotherms lean 45 degrees to the right; the
// tephigram's isotherms rise at 45 degrees to the right and its dry
// adiabats at 45 degrees to the left. A plot area set after the domain is
// taken up by the next transform; without one these two layouts place no
// point.
TEST(MapTran, DiagramAnglesOnThePlotArea) {
    // The angle, in degrees on the plot area, from (t1, p1) to (t2, p2).
    const auto angle = [](const MAP_limits &view, float t1, float p1, float t2, float p2) {
        MAP_limits l;
        MAP_get_limits(&l);
        const Point a = tran(t1, p1), b = tran(t2, p2);
        const double sx = (view.x_max - view.x_min) / (l.x_max - l.x_min);
        const double sy = (view.y_max - view.y_min) / (l.y_max - l.y_min);
        return std::atan2((b.y - a.y) * sy, (b.x - a.x) * sx) * 57.29577951308232;
    };
    const auto dry = [](float theta, float p) { return temp_on_dryad(theta, p) - 273.15f; };
    Domain skewt = make(40, -40, 1050, {}, 2, 2, 80);
    skewt.dy = -950;
    Domain teph = make(43, -40, 250, {}, 2, 2, 80);
    teph.dy = 100;
    const MAP_limits views[] = {{0, 800, 0, 600}, {50, 450, 20, 920}};

    MAP_set_view(&views[0]);
    install(skewt);
    for (const MAP_limits &v : views) {
        MAP_set_view(&v);
        EXPECT_NEAR(angle(v, 0, 1000, 0, 300), 45.0, 0.01);
    }
    MAP_set_view(&views[0]);
    install(teph);
    for (const MAP_limits &v : views) {
        MAP_set_view(&v);
        EXPECT_NEAR(angle(v, 0, 1000, 0, 500), 45.0, 0.01);
        EXPECT_NEAR(angle(v, dry(300, 1000), 1000, dry(300, 500), 500), 135.0, 0.01);
    }

    const MAP_limits none = {M, M, M, M};
    MAP_set_view(&none);
    for (const Domain &d : {skewt, teph}) {
        install(d);
        const Point p = tran(0, 500, 0);
        EXPECT_EQ(p.x, M);
        EXPECT_EQ(p.y, M);
        const EarthPoint e = untran(0, 0, 0);
        EXPECT_EQ(e.lat, M);
        EXPECT_EQ(e.lon, M);
    }
    MAP_set_view(&views[0]);
}

// The extent of the linear layouts runs over nx and ny from the origin.
TEST(MapTran, DiagramExtent) {
    install(make(20, 5, 10, {}, 10, 20, 100));
    MAP_limits l;
    MAP_get_limits(&l);
    EXPECT_EQ(l.x_min, 5);
    EXPECT_EQ(l.x_max, 15);
    EXPECT_EQ(l.y_min, 10);
    EXPECT_EQ(l.y_max, 30);
    install(make(25, 5, 10, {}, 10, 20, 100));
    MAP_get_limits(&l);
    EXPECT_EQ(l.y_min, -10);
    EXPECT_EQ(l.y_max, 10);
}

// ---------------------------------------------------------------------------
// Grid coordinates, domain tests and moving between domains

TEST(MapGrid, InsideTheDomain) {
    install(make(1, 60, -105, {}, 25, 17, 1.0f));
    MAP_limits l;
    MAP_get_limits(&l);
    EXPECT_EQ(MAP_in_domain(l.x_max, l.y_min), 1);
    EXPECT_EQ(MAP_in_domain(l.x_max + 1, l.y_min), 0);
    EXPECT_EQ(MAP_in_grid_domain(l.x_max + 1, l.y_min), 1);
    EXPECT_EQ(MAP_in_grid_domain(l.x_max + 3.5f, l.y_min), 0);
    MAP_domain(nullptr);
    EXPECT_EQ(MAP_in_domain(1e9f, 1e9f), 1);
    EXPECT_EQ(MAP_in_grid_domain(1e9f, 1e9f), 1);
}

// A point moves between domains through latitude and longitude, and the
// current domain is left exactly as it was, even one set up field by field.
TEST(MapGrid, BetweenDomains) {
    const Domain stereo = make(1, 60, -105), latlon = make(2, 0, 0);
    install(make(3, 0, 0));
    MAP_coord(0, 30); // not reinstalled: the extent is still for plon 0
    MAP_limits before, after;
    MAP_get_limits(&before);
    Point mercator = tran(40, 50);

    install(stereo);
    Point p = tran(45, -90);
    install(make(3, 0, 0));
    MAP_coord(0, 30);

    float x2, y2;
    ASSERT_EQ(MAP_domain_tran(&stereo, &latlon, p.x, p.y, &x2, &y2), 0);
    EXPECT_NEAR(x2, -90, 1e-3);
    EXPECT_NEAR(y2, 45, 1e-3);
    MAP_get_limits(&after);
    EXPECT_EQ(after.x_min, before.x_min);
    EXPECT_EQ(MAP_get_proj(), 3);
    EXPECT_EQ(tran(40, 50).x, mercator.x);

    // The same domain twice: the point is copied.
    ASSERT_EQ(MAP_domain_tran(&stereo, &stereo, 1.5f, 2.5f, &x2, &y2), 0);
    EXPECT_EQ(x2, 1.5f);
    EXPECT_EQ(y2, 2.5f);

    // A point off the first domain's earth has no place in the second.
    const Domain ortho = make(5, 0, 0);
    ASSERT_EQ(MAP_domain_tran(&ortho, &latlon, 100, 0, &x2, &y2), 0);
    EXPECT_EQ(x2, M);
    EXPECT_EQ(y2, M);
}

TEST(MapGrid, Offset) {
    install(make(2, 0, 0)); // plane = degrees
    float x, y;
    EXPECT_EQ(MAP_offset(0, 0, 0, 111.195f, &x, &y), 1);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5);
    EXPECT_EQ(MAP_offset(10, 60, 90, 111.195f, &x, &y), 1);
    EXPECT_NEAR(x, 12, 1e-4);
    EXPECT_NEAR(y, 60, 1e-5);
    // From a point off the earth there is nowhere to step to.
    install(make(5, 45, -100));
    EXPECT_EQ(MAP_offset(100, 100, 0, 10, &x, &y), 0);
    EXPECT_EQ(x, M);
}

TEST(MapGrid, ScaleFactor) {
    install(make(1, 60, -105));
    EXPECT_NEAR(MAP_factor(60, 0), 0.99999f, 1e-5);
    EXPECT_NEAR(MAP_factor(90, 0), 0.933f, 1e-4);
    // On a south-polar map the latitude counts from the south pole.
    install(make(1, -60, 140));
    EXPECT_NEAR(MAP_factor(-60, 0), 0.99999f, 1e-5);
    EXPECT_NEAR(MAP_factor(-90, 0), 0.933f, 1e-4);
    install(make(4, 40, -100, {30, 60, 0.95f}));
    EXPECT_EQ(MAP_factor(40, -100), 0.95f);
    install(make(3, 0, 0));
    EXPECT_EQ(MAP_factor(40, -100), 1.0f);
}

// ---------------------------------------------------------------------------
// Directions

// On a north-polar map with plon -105 a wind from 270 at the pole point
// becomes 375 for the plot, and turns back into 270.
TEST(MapDirection, AtThePolePoint) {
    install(make(1, 60, -105));
    EXPECT_FLOAT_EQ(MAP_dir_adj(270, 0, 0), 375);
    EXPECT_FLOAT_EQ(MAP_undir_adj(375, 0, 0), 270);
    EXPECT_FLOAT_EQ(MAP_uvdir_adj(3, 4, 0, 0), 105);
    install(make(1, -60, -105));
    EXPECT_FLOAT_EQ(MAP_dir_adj(270, 0, 0), 165);
}

// The direction on the plot is where a short step along the direction goes
// on the plot, on maps of both hemispheres; the way back gives the
// direction again, and so does the direction of the segment itself where
// the map turns it (polar stereographic).
TEST(MapDirection, FollowsTheMap) {
    struct Case {
        const char *what;
        Domain dom;
        bool segment; // MAP_dir gives true north
    };
    const Case cases[] = {
        {"stereo north", make(1, 60, -105), true},
        {"stereo south", make(1, -60, 140), true},
        {"lambert north", make(4, 40, -100), false},
        {"lambert south", make(4, -35, 135), false},
        {"lambert south given", make(4, -35, 135, {-30, -50}), false},
        {"satellite", make(9, 0, -75), false},
        {"mercator", make(3, 0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        install(c.dom);
        const float lat0 = c.dom.clat;
        for (float dlat : {-10.0f, 0.0f, 10.0f}) {
            for (float dlon : {-25.0f, 0.0f, 30.0f}) {
                const float lat = lat0 + dlat, lon = c.dom.clon + dlon;
                Point p = tran(lat, lon);
                for (float dir : {0.0f, 45.0f, 200.0f}) {
                    const double km = 5, r = dir * M_PI / 180;
                    Point q = tran(static_cast<float>(lat + std::cos(r) * km / 111.195),
                                   static_cast<float>(lon + std::sin(r) * km / (111.195 * std::cos(lat * M_PI / 180))));
                    const double plot = std::atan2(q.x - p.x, q.y - p.y) * 180 / M_PI;
                    const float adj = MAP_dir_adj(dir, p.x, p.y);
                    EXPECT_NEAR(std::remainder(adj - plot, 360.0), 0, 0.2) << lat << "," << lon << " " << dir;
                    if (c.dom.proj != 9) { // the satellite's way back is not turned
                        EXPECT_NEAR(MAP_undir_adj(adj, p.x, p.y), dir, 1e-3);
                    }
                    if (c.segment) {
                        EXPECT_NEAR(std::remainder(MAP_dir(p.x, p.y, q.x, q.y) - dir, 360.0), 0, 0.2);
                    }
                }
            }
        }
    }
}

TEST(MapDirection, SatelliteOffTheDisc) {
    install(make(9, 0, -75));
    EXPECT_EQ(MAP_dir_adj(90, 100, 0), M);
    EXPECT_EQ(MAP_uvdir_adj(1, 1, 10, 10), 0);
}

// ---------------------------------------------------------------------------
// Thinning

class Thinning : public ::testing::Test {
protected:
    void TearDown() override { MAP_set_plot_limit(0); }
    // The plane point at grid position (gx, gy).
    static Point at(float gx, float gy) {
        Point p;
        MAP_grid_tran(gx, gy, &p.x, &p.y);
        return p;
    }
    static int plot(float gx, float gy) {
        Point p = at(gx, gy);
        return MAP_plot_grid(p.x, p.y);
    }
};

// On a latitude-longitude map centred at 0, 0 the grid points are exact.
TEST_F(Thinning, OnePointPerCell) {
    install(make(2, 0, 0, {}, 25, 17, 1.0f));
    MAP_set_plot_limit(0);
    MAP_plot_grid_init();
    EXPECT_EQ(plot(3, 3), 1);
    EXPECT_EQ(plot(3, 3), 1); // off

    // Cells of half a grid step.
    MAP_set_plot_limit(2);
    MAP_plot_grid_init();
    EXPECT_EQ(plot(3.1f, 3.1f), 1);
    EXPECT_EQ(plot(3.4f, 3.2f), 0);
    EXPECT_EQ(plot(3.6f, 3.2f), 1);
    EXPECT_EQ(plot(-0.5f, 3), 0); // outside the grid
    EXPECT_EQ(plot(24, 16), 1);   // the far corner
    EXPECT_EQ(MAP_plot_grid(NAN, 0), 0);

    // Every point inside, none outside.
    MAP_set_plot_limit(-1);
    MAP_plot_grid_init();
    EXPECT_EQ(plot(5, 5), 1);
    EXPECT_EQ(plot(5, 5), 1);
    EXPECT_EQ(plot(25, 5), 0);

    // Cells of three grid steps.
    MAP_set_plot_limit(-3);
    MAP_plot_grid_init();
    EXPECT_EQ(plot(0.5f, 0.5f), 1);
    EXPECT_EQ(plot(2.9f, 2.9f), 0);
    EXPECT_EQ(plot(3.0f, 2.9f), 1);
    EXPECT_EQ(plot(24, 16), 1);
}

// A domain or limit that changes after the grid was made gets a grid of
// its own shape: the far corner of a larger domain, or of finer cells,
// lands inside it.
TEST_F(Thinning, FollowsDomainAndLimitChanges) {
    install(make(2, 0, 0, {}, 5, 4, 1.0f));
    MAP_set_plot_limit(-2);
    MAP_plot_grid_init();
    EXPECT_EQ(plot(1, 1), 1);
    MAP_set_plot_limit(4);
    EXPECT_EQ(plot(4, 3), 1);
    EXPECT_EQ(plot(4, 3), 0);
    install(make(2, 0, 0, {}, 60, 50, 1.0f));
    EXPECT_EQ(plot(59, 49), 1);
    EXPECT_EQ(plot(59, 49), 0);
    EXPECT_EQ(plot(0, 0), 1);
    // A grid too large to make leaves thinning off.
    install(make(2, 0, 0, {}, 100000, 100000, 1.0f));
    MAP_plot_grid_init();
    EXPECT_EQ(plot(1, 1), 1);
    EXPECT_EQ(plot(1, 1), 1);
}

} // namespace
