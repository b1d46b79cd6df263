// Map transforms: the current map domain, forward and inverse projection
// transforms and the diagram layouts, grid coordinates, direction
// adjustment and plot thinning.
//
// Every projection code has one row in the registry below: its forward and
// inverse transform and how its extent is found. MAP_tran and MAP_untran
// look the row up once per change of code and call through it, so adding a
// projection means adding a row and two functions.
//
// Stored values, intermediate angles included, are single precision; the
// trigonometry runs in double precision. Constants that depend on the
// domain are computed on the first transform after a change and kept until
// the next change (xfactor, or sat_ratio for the satellite view, is -9999
// until then).
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "internal.h"
#include "qorgrd.h"

namespace {

constexpr float kMissing = QOR_MISSING;
constexpr double kRad = 0.017453292519943334; // degrees to radians
constexpr double kDeg = 57.295779513082195;   // radians to degrees
constexpr double kPi = 3.1415926535898;
constexpr double kKmPerDegree = 111.195; // one degree of latitude

// Projection codes that the code below names.
enum : int {
    kNoProjection = QOR_MISSING,
    kStereo = 1,
    kLambert = 4,
    kSatellite = 9,
};

// The trigonometry of this module runs in double precision whatever the
// arguments' type (std::sin of a float would be a float).
double dsin(double a) { return std::sin(a); }
double dcos(double a) { return std::cos(a); }
double dtan(double a) { return std::tan(a); }
double dasin(double a) { return std::asin(a); }
double datan(double a) { return std::atan(a); }
double datan2(double a, double b) { return std::atan2(a, b); }
double dlog(double a) { return std::log(a); }
double dexp(double a) { return std::exp(a); }
double dsqrt(double a) { return std::sqrt(a); }
double dpow(double a, double b) { return std::pow(a, b); }
// a^b for a at or above 0 (0 gives 0 for b above 0) through exp and log,
// which together take about half the time of pow: the per-point paths of
// the conic use it. The difference from pow lies far below the rounding
// of the single-precision results.
double dpow_nonnegative(double a, double b) { return std::exp(b * std::log(a)); }
double dhypot(double a, double b) { return std::hypot(a, b); }

// asin of a sine that rounding may have carried a hair beyond 1.
double dasin_bounded(double a) { return std::asin(a > 1.0 ? 1.0 : a < -1.0 ? -1.0 : a); }

struct Transform;
using Forward = int (*)(Transform &, float lat, float lon, float *x, float *y);
using Inverse = int (*)(Transform &, float x, float y, float *lat, float *lon);

// How MAP_set_limits finds a domain's extent.
enum class Extent {
    kCentred,    // map projections: the centre plus half the grid each way
    kUnskewed,   // skew T and tephigrams: the corners with the skew off
    kAsGiven,    // polar diagram: the corners as data values
    kRanges,     // x from clat over nx, y from clon over ny
    kRangesDown, // the same with y counted downward from -clon
    kCorners,    // the forward transforms of the two corners
};

struct Projection {
    int code;
    Forward forward;   // null: nothing is written, result 1
    Inverse inverse;   // null: nothing is written, result 1
    bool earth;        // a map projection: longitudes are wrapped first
    Extent extent;
};

// The module's state. Everything a transform depends on is here, so that
// MAP_domain_tran can put it back exactly as it found it.
struct Transform {
    Domain domain = {QOR_MISSING,
                     kMissing,
                     kMissing,
                     {kMissing, 0.0f, 0.0f, 0.0f, 0.0f},
                     kMissing,
                     kMissing,
                     kMissing,
                     kMissing,
                     QOR_MISSING,
                     QOR_MISSING,
                     0};
    MAP_limits limits = {kMissing, kMissing, kMissing, kMissing};
    MAP_limits view = {kMissing, kMissing, kMissing, kMissing};
    float earth_rad = 63.7122f;
    float earth_maj = 63.781368f;
    float earth_min = 63.56752f;
    float earth_ratio2 = kMissing; // (earth_min / earth_maj) squared
    float sat_rad = 421.64f;       // satellite distance from the earth's centre
    float sat2_earth2 = 421.64f * 421.64f - 63.781368f * 63.781368f;
    float sat_ratio = kMissing; // sat_rad / earth_rad
    float earth_ratio = kMissing; // earth_rad / sat_rad
    float tlat1 = 30.0f;          // true or first standard latitude
    float tlat2 = 60.0f;          // second standard latitude
    float xfactor = kMissing;     // per-projection constants
    float yfactor = kMissing;
    float scale = 0.0f;
    float mult = 0.0f;
    const Projection *proj = nullptr; // registry row of domain.proj
    int proj_code = 0;                // the code that row was looked up for
};

Transform g_map;

// The thinning grid and what it was made for.
struct Thinning {
    int limit = 0;
    std::vector<int> cells;
    bool made = false;
    int nx = 0, ny = 0, made_limit = 0;
};

Thinning g_thin;

bool north(const Transform &t) { return t.domain.plat >= 0.0f; }

void forget_constants(Transform &t) {
    t.xfactor = kMissing;
    t.sat_ratio = kMissing;
}

void hide(float *a, float *b) { *a = *b = kMissing; }

// Brings a longitude into [-180, 180] as repeated steps of 360 would; far
// out of range it takes the remainder first, so that no value loops for
// long. False for a value that is not a finite number.
bool wrap_longitude(float &lon) {
    if (!std::isfinite(lon)) return false;
    if (lon > 3600.0f || lon < -3600.0f) lon = static_cast<float>(std::fmod(lon, 360.0));
    while (lon > 180.0f) lon -= 360.0f;
    while (lon < -180.0f) lon += 360.0f;
    return true;
}

// One step of 360 into [-180, 180], for differences of two wrapped values.
float wrap_once(float a) {
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

// The logarithm of pot_temp of a temperature in Celsius. False where air
// has no potential temperature (a pressure not above zero, a temperature
// not above absolute zero, a missing temperature): the point has no place
// on the diagram.
bool log_theta(float temp_c, float pres, double &out) {
    const float kelvin = temp_c == kMissing ? kMissing : static_cast<float>(temp_c + 273.15);
    const float theta = pot_temp(kelvin, pres);
    if (theta == kMissing) return false;
    out = dlog(theta);
    return true;
}

// The pressure at which air of temp_c has potential temperature theta.
// False where there is none: a temperature below absolute zero or a
// potential temperature that gives no ratio.
bool pres_of_theta(float temp_c, double theta, float &pres) {
    const double kelvin = temp_c == kMissing ? kMissing : temp_c + 273.15;
    const double ratio = kelvin / theta;
    if (!(ratio >= 0.0)) return false;
    pres = static_cast<float>(dpow(ratio, 3.5) * 1000.0);
    return true;
}

// True where a scale derived from the domain (and, for some diagrams, the
// plot area) can divide: not computed from a degenerate extent or an unset
// view.
bool usable_divisor(double factor) { return std::isfinite(factor) && factor != 0.0; }

// ---------------------------------------------------------------------------
// Polar stereographic (1). s (scale) is -1 on a north-polar map and +1 on a
// south-polar one; F (xfactor) the radius factor of the true latitude. A
// true latitude at the opposite pole gives F = 0: the whole earth falls on
// the pole point, and such a map shows nothing.

void stereo_constants(Transform &t) {
    t.scale = north(t) ? -1.0f : 1.0f;
    t.xfactor = static_cast<float>((1.0 - t.scale * dsin(t.tlat1 * kRad)) * t.earth_rad);
}

// Computes the constants on first use; false when the map shows nothing.
bool stereo_ready(Transform &t) {
    if (t.xfactor == kMissing) stereo_constants(t);
    return t.xfactor > 0.0f;
}

int stereo_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (!stereo_ready(t)) {
        hide(x, y);
        return 0;
    }
    const float s = t.scale;
    // Beyond 75 degrees into the other hemisphere the plane runs off to
    // infinity; such latitudes are held at 75.
    if (s * lat > 75.0f) lat = 75.0f * s;
    const float rho = static_cast<float>(t.xfactor * dtan((s * lat + 90.0f) / 2.0f * kRad));
    const float a = static_cast<float>((lon - t.domain.plon) * kRad);
    *x = static_cast<float>(rho * dsin(a));
    *y = static_cast<float>(s * rho * dcos(a));
    return 1;
}

int stereo_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (!stereo_ready(t)) {
        hide(lat, lon);
        return 0;
    }
    const float s = t.scale;
    const float rho = static_cast<float>(dsqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    const float theta = (x == 0.0f && y == 0.0f) ? 0.0f : static_cast<float>(datan2(x, s * y) * kDeg);
    *lat = static_cast<float>((2.0 * datan(rho / t.xfactor) * kDeg - 90.0) * s);
    *lon = t.domain.plon + theta;
    return 1;
}

// ---------------------------------------------------------------------------
// Latitude-longitude (2): degrees on the plane.

int latlon_forward(Transform &t, float lat, float lon, float *x, float *y) {
    *x = wrap_once(lon - t.domain.plon);
    *y = lat;
    return 1;
}

int latlon_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    *lon = wrap_once(t.domain.plon + x);
    *lat = y;
    return 1;
}

// ---------------------------------------------------------------------------
// Mercator (3), true at the equator. Latitudes are held within 89.9.

int mercator_forward(Transform &t, float lat, float lon, float *x, float *y) {
    const double r = t.earth_rad;
    const float half = static_cast<float>(r * 180.0 * kRad);
    float xx = static_cast<float>(r * (lon - t.domain.plon) * kRad);
    if (xx > half)
        xx = static_cast<float>(xx - r * 360.0 * kRad);
    else if (xx < -half)
        xx = static_cast<float>(xx + r * 360.0 * kRad);
    if (lat > 89.9f) lat = 89.9f;
    if (lat < -89.9f) lat = -89.9f;
    *x = xx;
    *y = static_cast<float>(-r * dlog(dtan((45.0f - lat / 2.0f) * kRad)));
    return 1;
}

int mercator_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    const double r = t.earth_rad;
    *lon = wrap_once(static_cast<float>(t.domain.plon + x / (r * kRad)));
    *lat = static_cast<float>(90.0 - datan(1.0 / dexp(y / r)) * 114.59155902616439);
    return 1;
}

// ---------------------------------------------------------------------------
// Lambert conformal (4), the pole at the origin. s (scale) is +1 on a
// northern map and -1 on a southern one; n (xfactor) is the cone constant
// and F (mult) the radius factor.
//
// The constants are those of the cone in the map's own hemisphere. On a
// southern map the standard latitudes may be given as southern latitudes
// (-30, -60) or, as the defaults are, as distances from the equator
// (30, 60): standard latitudes that lie south on the whole are mirrored
// before the constants are taken, so both give the same conformal cone.
// Without a second standard latitude the cone is the tangent cone at the
// first.
//
// Standard latitudes that no cone has (at or beyond a pole, the tangent at
// the equator, latitudes of the two hemispheres that give no cone opening
// toward the map's pole) leave n or F unusable: such a map shows nothing.

void lambert_constants(Transform &t) {
    t.scale = north(t) ? 1.0f : -1.0f;
    float t1 = t.tlat1;
    float t2 = t.tlat2 == kMissing ? t.tlat1 : t.tlat2;
    if (t.scale < 0.0f && t1 + t2 < 0.0f) {
        t1 = -t1;
        t2 = -t2;
    }
    float n;
    if (t1 == t2)
        n = static_cast<float>(dcos((90.0f - t1) * kRad));
    else
        n = static_cast<float>((dlog(dcos(t1 * kRad)) - dlog(dcos(t2 * kRad))) /
                               (dlog(dtan((45.0f - t1 / 2.0f) * kRad)) -
                                dlog(dtan((45.0f - t2 / 2.0f) * kRad))));
    t.xfactor = n;
    t.mult = static_cast<float>(dcos(t1 * kRad) /
                                (n * dpow(dtan((45.0f - t1 / 2.0f) * kRad), n)));
}

// Computes the constants on first use; false when the map shows nothing.
bool lambert_ready(Transform &t) {
    if (t.xfactor == kMissing) lambert_constants(t);
    return std::isfinite(t.xfactor) && t.xfactor > 0.0f && t.mult > 0.0f &&
           std::isfinite(t.mult * t.earth_rad);
}

int lambert_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (!lambert_ready(t)) {
        hide(x, y);
        return 0;
    }
    const float s = t.scale, n = t.xfactor;
    if (s > 0.0f && lat < -89.0f) lat = -89.0f;
    if (s < 0.0f && lat > 89.0f) lat = 89.0f;
    const float rho = static_cast<float>(t.mult * t.earth_rad *
                                         dpow_nonnegative(dtan((45.0f - s * lat / 2.0f) * kRad), n));
    // A nearly flat cone may take far points beyond the range of a float.
    if (!std::isfinite(rho)) {
        hide(x, y);
        return 0;
    }
    const float a = static_cast<float>(n * wrap_once(lon - t.domain.plon) * kRad);
    *x = static_cast<float>(rho * dsin(a));
    *y = static_cast<float>(-s * rho * dcos(a));
    return 1;
}

int lambert_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (!lambert_ready(t)) {
        hide(lat, lon);
        return 0;
    }
    const float s = t.scale, n = t.xfactor;
    const float rho = static_cast<float>(dsqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    const float theta = (x == 0.0f && y == 0.0f) ? 0.0f : static_cast<float>(datan2(x, -s * y) * kDeg);
    *lat = static_cast<float>(
        s * 90.0 - 2.0 * s * datan(dpow_nonnegative(rho / (t.mult * t.earth_rad), 1.0 / n)) * kDeg);
    *lon = t.domain.plon + theta / n;
    return 1;
}

// The angle from the plot's vertical to true north at plane point (x, y)
// of a Lambert conformal map, negated: what MAP_dir_adj subtracts.
double lambert_turn(Transform &t, float x, float y) {
    if (t.xfactor == kMissing) lambert_constants(t);
    if (t.scale > 0.0f) return datan2(x, -t.scale * y) * kDeg;
    // South of the equator north points away from the pole.
    return -datan2(x, y) * kDeg;
}

// ---------------------------------------------------------------------------
// Orthographic (5): the globe seen from infinitely far above (plat, plon).
// xfactor and yfactor are the cosine and sine of plat.

void ortho_constants(Transform &t) {
    if (t.domain.plat == kMissing) t.domain.plat = 0.0f;
    t.xfactor = static_cast<float>(dcos(t.domain.plat * kRad));
    t.yfactor = static_cast<float>(dsin(t.domain.plat * kRad));
}

int ortho_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (t.xfactor == kMissing) ortho_constants(t);
    const double sl = dsin(lat * kRad), cl = dcos(lat * kRad);
    const float a = static_cast<float>((lon - t.domain.plon) * kRad);
    const double ca = dcos(a);
    if (sl * t.yfactor + ca * cl * t.xfactor < 0.0) {
        hide(x, y);
        return 0;
    }
    *x = static_cast<float>(t.earth_rad * cl * dsin(a));
    *y = static_cast<float>(t.earth_rad * (sl * t.xfactor - ca * cl * t.yfactor));
    return 1;
}

int ortho_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (t.xfactor == kMissing) ortho_constants(t);
    const double r = t.earth_rad;
    const double h = r * r - static_cast<double>(x) * x - static_cast<double>(y) * y;
    if (h < 0.0) {
        hide(lat, lon);
        return 0;
    }
    const double z = dsqrt(h);
    *lat = static_cast<float>(dasin_bounded((t.xfactor * y + t.yfactor * z) / r) * kDeg);
    *lon = static_cast<float>(t.domain.plon + datan2(x, t.xfactor * z - t.yfactor * y) * kDeg);
    return 1;
}

// ---------------------------------------------------------------------------
// Mollweide (7), equal-area, on the plane y within [-R, R].

int mollweide_forward(Transform &t, float lat, float lon, float *x, float *y) {
    const double target = kPi * dsin(lat * kRad);
    float theta = static_cast<float>(lat * kRad);
    for (int step = 0; step < 15; ++step) {
        const double delta = -(theta + dsin(theta) - target) / (1.0 + dcos(theta));
        theta = static_cast<float>(theta + delta);
        if (std::fabs(delta) < 1e-10) break;
    }
    const float dlon = wrap_once(lon - t.domain.plon);
    const double r = t.earth_rad;
    const bool pole = lat > 89.99f || lat < -89.99f;
    *x = pole ? 0.0f : static_cast<float>(dcos(theta / 2.0) * dlon * r / 90.0);
    *y = static_cast<float>(r * dsin(theta / 2.0));
    return 1;
}

int mollweide_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    const double r = t.earth_rad;
    const float v = static_cast<float>(y / r);
    if (v < -1.0f || v > 1.0f) {
        hide(lat, lon);
        return 0;
    }
    const float a = static_cast<float>(dasin(v));
    const float lambda = static_cast<float>(t.domain.plon + 90.0 * x / (dcos(a) * r));
    const float s = static_cast<float>((dsin(2.0 * a) + 2.0 * a) / kPi);
    if (s < -1.0f || s > 1.0f) {
        hide(lat, lon);
        return 0;
    }
    *lon = lambda;
    *lat = static_cast<float>(dasin(s) * kDeg);
    return 1;
}

// ---------------------------------------------------------------------------
// Lambert azimuthal equal-area (8), centred on (plat, plon).

int azimuthal_forward(Transform &t, float lat, float lon, float *x, float *y) {
    const double p = t.domain.plat * kRad;
    const double sp = dsin(p), cp = dcos(p);
    const double sl = dsin(lat * kRad), cl = dcos(lat * kRad);
    const float a = static_cast<float>((lon - t.domain.plon) * kRad);
    const double ca = dcos(a);
    const float c = static_cast<float>(ca * cl * cp + sl * sp);
    if (c <= -1.0f) { // the antipode (or rounding past it): a circle, not a point
        hide(x, y);
        return 0;
    }
    const float k = static_cast<float>(t.earth_rad * dsqrt(2.0 / (1.0 + c)));
    *x = static_cast<float>(k * cl * dsin(a));
    *y = static_cast<float>(k * (sl * cp - ca * cl * sp));
    return 1;
}

int azimuthal_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    const double r = t.earth_rad;
    const float plat = t.domain.plat;
    const float rho = static_cast<float>(dsqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    const float m = static_cast<float>(rho / (2.0 * r));
    if (m > 1.0f) {
        hide(lat, lon);
        return 0;
    }
    const float c = static_cast<float>(2.0 * dasin(m));
    *lon = t.domain.plon;
    if (std::fabs(rho) < 1e-10) {
        *lat = plat;
        return 0;
    }
    const double sp = dsin(plat * kRad), cp = dcos(plat * kRad);
    const double sc = dsin(c), cc = dcos(c);
    const float phi = static_cast<float>(dasin_bounded(y * cp * sc / rho + cc * sp) * kDeg);
    *lat = phi;
    if (std::fabs(std::fabs(plat) - 90.0f) <= 1e-10) { // polar aspect
        *lon = plat >= 0.0f ? static_cast<float>(t.domain.plon + datan2(x, -y) * kDeg)
                            : static_cast<float>(t.domain.plon - datan2(-x, y) * kDeg);
        return 1;
    }
    const double e = cc - dsin(phi * kRad) * sp;
    if (e != 0.0) *lon = static_cast<float>(t.domain.plon + datan2(cp * sc * x, e * rho) * kDeg);
    return 1;
}

// ---------------------------------------------------------------------------
// Satellite view (9): the earth seen from a satellite above the equator at
// longitude plon and distance sat_rad. The plane holds the tangents of the
// scan angles (param[1] = 1: the scan angles themselves) times sat_rad:
// x across, y up from the satellite's horizontal plane.

void satellite_constants(Transform &t) {
    t.sat_ratio = t.sat_rad / t.earth_rad;
    t.earth_ratio = t.earth_rad / t.sat_rad;
}

bool scan_angles(const Transform &t) { return t.domain.param[1] == 1.0f; }

// A satellite sees the earth only from outside it: at a distance not
// beyond the earth's surface (0, negative, not a number) nothing shows.
bool satellite_outside(const Transform &t) {
    return std::isfinite(t.sat_rad) && t.sat_rad > t.earth_maj;
}

int satellite_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (!satellite_outside(t)) {
        hide(x, y);
        return 0;
    }
    if (t.sat_ratio == kMissing) satellite_constants(t);
    float cl, sl, r;
    if (t.domain.ellipse == 1) {
        // geocentric latitude and radius of the ellipsoid
        const float psi = static_cast<float>(datan(t.earth_ratio2 * dtan(lat * kRad)));
        cl = static_cast<float>(dcos(psi));
        sl = static_cast<float>(dsin(psi));
        r = static_cast<float>(t.earth_min / dsqrt(1.0 - (1.0 - t.earth_ratio2) * cl * cl));
    } else {
        cl = static_cast<float>(dcos(lat * kRad));
        sl = static_cast<float>(dsin(lat * kRad));
        r = t.earth_rad;
    }
    const float a = static_cast<float>((lon - t.domain.plon) * kRad);
    const double ca = dcos(a), sa = dsin(a);
    if (cl * ca < t.earth_ratio) {
        hide(x, y);
        return 0;
    }
    const float d = static_cast<float>(t.sat_rad - r * cl * ca);
    const float q = static_cast<float>(dsqrt(static_cast<double>(r) * r * sa * sa * cl * cl +
                                                 static_cast<double>(d) * d));
    float xx = static_cast<float>(r * sa * cl / d);
    float yy = static_cast<float>(r * sl / q);
    if (scan_angles(t)) {
        xx = static_cast<float>(datan(xx));
        yy = static_cast<float>(datan(yy));
    }
    *x = xx * t.sat_rad;
    *y = yy * t.sat_rad;
    return 1;
}

// The exact inverse of the spherical forward transform: the ray from the
// satellite through the plane point, (-1, X, Y sqrt(1 + X^2)) with X and Y
// the tangents of the scan angles, meets the sphere where
// k^2 (1 + X^2)(1 + Y^2) - 2 S k + S^2 - R^2 = 0.
int satellite_inverse_sphere(Transform &t, float x, float y, float *lat, float *lon) {
    const double sat = t.sat_rad, r = t.earth_rad;
    double tx = x / sat, ty = y / sat;
    if (scan_angles(t)) {
        tx = dtan(tx);
        ty = dtan(ty);
    }
    const double a = (1.0 + tx * tx) * (1.0 + ty * ty);
    const double d = sat * sat - a * (sat * sat - r * r);
    if (d < 0.0) {
        hide(lat, lon);
        return 0;
    }
    const double k = (sat - dsqrt(d)) / a;
    const double px = sat - k, py = k * tx, pz = k * ty * dsqrt(1.0 + tx * tx);
    *lat = static_cast<float>(datan2(pz, dhypot(px, py)) * kDeg);
    *lon = static_cast<float>(t.domain.plon + datan2(py, px) * kDeg);
    return 1;
}

// The ray along the scan angles meets the ellipsoid
// (x^2 + y^2) + z^2 / earth_ratio2 = earth_maj^2.
int satellite_inverse_ellipsoid(Transform &t, float x, float y, float *lat, float *lon) {
    const float sat = t.sat_rad;
    float ax, ay;
    if (scan_angles(t)) {
        ax = x / sat;
        ay = y / sat;
    } else {
        ax = static_cast<float>(datan(x / sat));
        ay = static_cast<float>(datan(y / sat));
    }
    const double cx = dcos(ax), sx = dsin(ax), cy = dcos(ay), sy = dsin(ay);
    const double a = sat * cx * cy;
    const double e2 = t.earth_ratio2;
    const double d = a * a - t.sat2_earth2 * (cy * cy + sy * sy / e2);
    if (d < 0.0) {
        hide(lat, lon);
        return 0;
    }
    const double k = (a - dsqrt(d)) / (sy * sy / e2 + cy * cy);
    const double u = sat - k * cx * cy;
    const double v = k * sx * cy;
    *lat = static_cast<float>(datan(k * sy / (e2 * dsqrt(v * v + u * u))) * kDeg);
    *lon = static_cast<float>(t.domain.plon + datan(v / u) * kDeg);
    return 1;
}

int satellite_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (!satellite_outside(t)) {
        hide(lat, lon);
        return 0;
    }
    if (t.sat_ratio == kMissing) satellite_constants(t);
    return t.domain.ellipse == 1 ? satellite_inverse_ellipsoid(t, x, y, lat, lon)
                                 : satellite_inverse_sphere(t, x, y, lat, lon);
}

// ---------------------------------------------------------------------------
// Diagram layouts. lat and lon are the two data values (a temperature and a
// pressure, a direction and a length, or any pair); the domain's fields are
// the data ranges.

int none_forward(Transform &, float lat, float lon, float *x, float *y) {
    *x = lat;
    *y = lon;
    return 1;
}

// 20, 24 and 25: linear scales; 25 counts y downward.
void scale_constants(Transform &t) {
    t.xfactor = static_cast<float>(t.domain.nx) / t.domain.dx;
    t.yfactor = static_cast<float>(t.domain.ny) / t.domain.dy;
}

// Computes the constants on first use; false for an empty data range or
// no grid points, which give no scale: such a layout shows nothing.
bool scale_ready(Transform &t) {
    if (t.xfactor == kMissing) scale_constants(t);
    return usable_divisor(t.xfactor) && usable_divisor(t.yfactor);
}

// up is -1 for the layout that counts y downward.
int scale_forward(Transform &t, float lat, float lon, float *x, float *y, float up) {
    if (!scale_ready(t)) {
        hide(x, y);
        return 0;
    }
    *x = t.limits.x_min + (lat - t.limits.x_min) * t.xfactor;
    *y = t.limits.y_min + up * (lon - t.limits.y_min) * t.yfactor;
    return 1;
}

int scale_inverse(Transform &t, float x, float y, float *lat, float *lon, float up) {
    if (!scale_ready(t)) {
        hide(lat, lon);
        return 0;
    }
    *lat = t.limits.x_min + (x - t.limits.x_min) / t.xfactor;
    *lon = t.limits.y_min + up * (y - t.limits.y_min) / t.yfactor;
    return 1;
}

int linear_forward(Transform &t, float lat, float lon, float *x, float *y) {
    return scale_forward(t, lat, lon, x, y, 1.0f);
}
int linear_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    return scale_inverse(t, x, y, lat, lon, 1.0f);
}
int downward_forward(Transform &t, float lat, float lon, float *x, float *y) {
    return scale_forward(t, lat, lon, x, y, -1.0f);
}
int downward_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    return scale_inverse(t, x, y, lat, lon, -1.0f);
}

// The pressure axes take pressures above zero (a logarithm) or not below
// zero (a power); any other pressure, the missing value included, has no
// place on the diagram.
bool positive(float pres) { return pres > 0.0f; }

// 22 and 42: pressure on a logarithmic axis, upward.
int logp_forward(Transform &, float lat, float lon, float *x, float *y) {
    if (!positive(lon)) {
        hide(x, y);
        return 0;
    }
    *x = lat;
    *y = static_cast<float>(-dlog(lon));
    return 1;
}

int logp_inverse(Transform &, float x, float y, float *lat, float *lon) {
    *lat = x;
    *lon = static_cast<float>(dexp(-y));
    return 1;
}

// 23: a direction in degrees and a length, as on a hodograph.
int polar_forward(Transform &, float lat, float lon, float *x, float *y) {
    *x = static_cast<float>(dsin(lat * kRad) * lon);
    *y = static_cast<float>(dcos(lat * kRad) * lon);
    return 1;
}

int polar_inverse(Transform &, float x, float y, float *lat, float *lon) {
    float dir = (x == 0.0f && y == 0.0f) ? 0.0f : static_cast<float>(datan2(x, y) * kDeg);
    if (dir < 0.0f) dir += 360.0f;
    *lat = dir;
    *lon = static_cast<float>(dsqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    return 1;
}

// The skew T and the tephigram scale by the plot area (view). Without one
// (not set, or without width or height) they cannot place a point.
bool has_view(const Transform &t) {
    const MAP_limits &v = t.view;
    return v.x_min != kMissing && v.x_max != kMissing && v.y_min != kMissing && v.y_max != kMissing &&
           v.x_max != v.x_min && v.y_max != v.y_min;
}

// Their constants, computed on first use when there is a plot area; false
// when there is none.
bool view_constants(Transform &t, void (*compute)(Transform &)) {
    if (t.xfactor != kMissing) return true;
    if (!has_view(t)) return false;
    compute(t);
    return true;
}

// 40: skew T. The skew makes isotherms run at 45 degrees on the plot area.
void skewt_constants(Transform &t) {
    const MAP_limits &l = t.limits, &v = t.view;
    t.scale = l.y_min;
    t.xfactor = (l.x_max - l.x_min) * ((v.y_max - v.y_min) / (v.x_max - v.x_min)) / (l.y_max - l.y_min);
}

// Computes the skew on first use; false without a plot area, or for an
// extent with no height, when there is no skew to draw with.
bool skewt_ready(Transform &t) {
    return view_constants(t, skewt_constants) && std::isfinite(t.xfactor) &&
           std::isfinite(t.scale);
}

int skewt_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (!positive(lon) || !skewt_ready(t)) {
        hide(x, y);
        return 0;
    }
    const float yy = static_cast<float>(-dlog(lon));
    *y = yy;
    *x = lat + t.xfactor * (yy - t.scale);
    return 1;
}

int skewt_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (!skewt_ready(t)) {
        hide(lat, lon);
        return 0;
    }
    *lat = x - t.xfactor * (y - t.scale);
    *lon = static_cast<float>(dexp(-y));
    return 1;
}

// 41: Stuve, pressure to the power R/cp.
int stuve_forward(Transform &, float lat, float lon, float *x, float *y) {
    if (lon < 0.0f) {
        hide(x, y);
        return 0;
    }
    *x = lat;
    *y = static_cast<float>(-dpow(lon, 0.285714));
    return 1;
}

int stuve_inverse(Transform &, float x, float y, float *lat, float *lon) {
    if (y > 0.0f) { // above the axis of pressure 0
        hide(lat, lon);
        return 0;
    }
    *lat = x;
    *lon = static_cast<float>(dpow(-y, 3.5));
    return 1;
}

// 43: tephigram, temperature against log potential temperature turned by
// 45 degrees on the plot area. xfactor and yfactor scale the plane to the
// plot area; xfactor 0 (while the extent is found) turns the layout off.
// The steps through the plot area run in double precision: with a large
// scale a float would overflow on the way to a point that exists.
void tephigram_constants(Transform &t) {
    const MAP_limits &l = t.limits, &v = t.view;
    t.xfactor = (v.x_max - v.x_min) / (l.x_max - l.x_min);
    t.yfactor = (v.y_max - v.y_min) / (l.y_max - l.y_min);
}

// Computes the scales on first use; false without a plot area, or for an
// extent with no width or height, when there is nothing to turn.
bool tephigram_ready(Transform &t) {
    return view_constants(t, tephigram_constants) && usable_divisor(t.xfactor) &&
           usable_divisor(t.yfactor);
}

int tephigram_forward(Transform &t, float lat, float lon, float *x, float *y) {
    if (t.xfactor == 0.0f) {
        if (!positive(lon)) {
            hide(x, y);
            return 0;
        }
        *x = lat;
        *y = static_cast<float>(dlog(lon));
        return 0;
    }
    double big_y = 0.0;
    if (!tephigram_ready(t) || !log_theta(lat, lon, big_y)) {
        hide(x, y);
        return 0;
    }
    const MAP_limits &l = t.limits, &v = t.view;
    const double x1 = static_cast<double>(t.xfactor) * (lat - l.x_min) + v.x_min;
    const double y1 = t.yfactor * (big_y - l.y_min) + v.y_min;
    const double x2 = (x1 + v.x_min) * 0.5 + (y1 - v.y_min) * 0.5;
    const double y2 = y1 - (x2 - v.x_min);
    *x = static_cast<float>(l.x_min + (x2 - v.x_min) / t.xfactor);
    *y = static_cast<float>(l.y_min + (y2 - v.y_min) / t.yfactor);
    return 1;
}

int tephigram_inverse(Transform &t, float x, float y, float *lat, float *lon) {
    if (!tephigram_ready(t)) {
        hide(lat, lon);
        return 0;
    }
    const MAP_limits &l = t.limits, &v = t.view;
    const double x1 = static_cast<double>(t.xfactor) * (static_cast<double>(x) - l.x_min) + v.x_min;
    const double y1 = (x1 - v.x_min) + static_cast<double>(t.yfactor) * (static_cast<double>(y) - l.y_min) + v.y_min;
    const float temp =
        static_cast<float>(l.x_min + ((2.0 * x1 - (y1 - v.y_min)) - 2.0 * v.x_min) / t.xfactor);
    const float theta = static_cast<float>(dexp(l.y_min + (y1 - v.y_min) / t.yfactor));
    float pres = kMissing;
    if (!pres_of_theta(temp, theta, pres)) {
        hide(lat, lon);
        return 0;
    }
    *lat = temp;
    *lon = pres;
    return 1;
}

// 44: rotated tephigram, log potential temperature up, unscaled.
int rtephigram_forward(Transform &, float lat, float lon, float *x, float *y) {
    double big_y = 0.0;
    if (!log_theta(lat, lon, big_y)) {
        hide(x, y);
        return 0;
    }
    *x = lat;
    *y = static_cast<float>(big_y);
    return 1;
}

int rtephigram_inverse(Transform &, float x, float y, float *lat, float *lon) {
    float pres = kMissing;
    if (!pres_of_theta(x, static_cast<float>(dexp(y)), pres)) {
        hide(lat, lon);
        return 0;
    }
    *lat = x;
    *lon = pres;
    return 1;
}

// 99: pixels, y counted downward.
int pixel_forward(Transform &, float lat, float lon, float *x, float *y) {
    *x = lat;
    *y = -lon;
    return 1;
}

int pixel_inverse(Transform &, float x, float y, float *lat, float *lon) {
    *lat = x;
    *lon = -y;
    return 1;
}

// ---------------------------------------------------------------------------
// The registry: one row per projection code.

constexpr Projection kProjections[] = {
    // code           forward             inverse             earth  extent
    {kNoProjection, none_forward, nullptr, false, Extent::kCorners},
    {1, stereo_forward, stereo_inverse, true, Extent::kCentred},
    {2, latlon_forward, latlon_inverse, true, Extent::kCentred},
    {3, mercator_forward, mercator_inverse, true, Extent::kCentred},
    {4, lambert_forward, lambert_inverse, true, Extent::kCentred},
    {5, ortho_forward, ortho_inverse, true, Extent::kCentred},
    {6, nullptr, nullptr, true, Extent::kCentred}, // gnomonic: no transform
    {7, mollweide_forward, mollweide_inverse, true, Extent::kCentred},
    {8, azimuthal_forward, azimuthal_inverse, true, Extent::kCentred},
    {9, satellite_forward, satellite_inverse, true, Extent::kCentred},
    {20, linear_forward, linear_inverse, false, Extent::kRanges},
    {22, logp_forward, logp_inverse, false, Extent::kCorners},
    {23, polar_forward, polar_inverse, false, Extent::kAsGiven},
    {24, linear_forward, linear_inverse, false, Extent::kRanges},
    {25, downward_forward, downward_inverse, false, Extent::kRangesDown},
    {40, skewt_forward, skewt_inverse, false, Extent::kUnskewed},
    {41, stuve_forward, stuve_inverse, false, Extent::kCorners},
    {42, logp_forward, logp_inverse, false, Extent::kCorners},
    {43, tephigram_forward, tephigram_inverse, false, Extent::kUnskewed},
    {44, rtephigram_forward, rtephigram_inverse, false, Extent::kUnskewed},
    {99, pixel_forward, pixel_inverse, false, Extent::kCorners},
};

// Codes without a row (21, 50, 51, -1, anything else): no transform.
constexpr Projection kNoTransform = {0, nullptr, nullptr, false, Extent::kCorners};

// The row of the current code. The code may change behind the module's
// back through the record MAP_get_domain(NULL) hands out, so it is checked
// on every call; the table is searched only when it changed.
const Projection &current(Transform &t) {
    if (t.proj && t.proj_code == t.domain.proj) return *t.proj;
    t.proj = &kNoTransform;
    for (const Projection &p : kProjections)
        if (p.code == t.domain.proj) t.proj = &p;
    t.proj_code = t.domain.proj;
    return *t.proj;
}

// Coordinates that come out as no finite number belong to no point that
// can be shown. The projections refuse the parameters no map can have
// themselves; this is the last guard, for a domain given field by field
// (a centre beyond the range of float) and whatever they miss: such a
// point is hidden instead of given as NaN.
int finite_or_hidden(int result, float *a, float *b) {
    if (std::isfinite(*a) && std::isfinite(*b)) return result;
    hide(a, b);
    return 0;
}

// The last grid index of n points, n - 1, in floating point: no count, not
// even the lowest int (found by fuzzing), overflows.
float last_index(int n) { return static_cast<float>(n) - 1.0f; }

int forward(Transform &t, float lat, float lon, float *x, float *y) {
    const Projection &p = current(t);
    if (!p.forward) return 1;
    if (p.earth && !(std::isfinite(lat) && wrap_longitude(lon))) {
        hide(x, y);
        return 0;
    }
    return finite_or_hidden(p.forward(t, lat, lon, x, y), x, y);
}

int inverse(Transform &t, float x, float y, float *lat, float *lon) {
    const Projection &p = current(t);
    return p.inverse ? finite_or_hidden(p.inverse(t, x, y, lat, lon), lat, lon) : 1;
}

// ---------------------------------------------------------------------------
// Installing a domain and its extent

void set_satellite_distance(Transform &t, float distance) {
    t.sat_rad = distance;
    t.sat2_earth2 = distance * distance - t.earth_maj * t.earth_maj;
}

// Two corners into an extent, the smaller value of each axis first.
void order_into(MAP_limits &l, float x1, float y1, float x2, float y2) {
    l.x_min = x1 < x2 ? x1 : x2;
    l.x_max = x1 < x2 ? x2 : x1;
    l.y_min = y1 < y2 ? y1 : y2;
    l.y_max = y1 < y2 ? y2 : y1;
}

void set_limits(Transform &t) {
    const Domain &d = t.domain;
    MAP_limits &l = t.limits;
    float x1 = kMissing, y1 = kMissing, x2 = kMissing, y2 = kMissing;
    switch (current(t).extent) {
    case Extent::kCentred: {
        forward(t, d.clat, d.clon, &x1, &y1);
        const float half_w = d.dx * last_index(d.nx) / 2.0f;
        const float half_h = d.dy * last_index(d.ny) / 2.0f;
        l = {x1 - half_w, x1 + half_w, y1 - half_h, y1 + half_h};
        return;
    }
    case Extent::kUnskewed: {
        float unused = kMissing;
        t.xfactor = t.yfactor = 0.0f;
        forward(t, d.clat, d.clon, &x1, &y1);
        forward(t, d.clat + d.dx, d.clon, &x2, &unused);
        forward(t, d.clat, d.clon + d.dy, &unused, &y2);
        t.xfactor = kMissing;
        break;
    }
    case Extent::kAsGiven:
        x1 = d.clat, y1 = d.clon, x2 = d.clat + d.dx, y2 = d.clon + d.dy;
        break;
    case Extent::kRanges:
    case Extent::kRangesDown: {
        const float y0 = current(t).extent == Extent::kRanges ? d.clon : -d.clon;
        x1 = d.clat, x2 = d.clat + static_cast<float>(d.nx);
        y1 = y0, y2 = y0 + static_cast<float>(d.ny);
        scale_constants(t);
        break;
    }
    case Extent::kCorners:
        forward(t, d.clat, d.clon, &x1, &y1);
        forward(t, d.clat + d.dx, d.clon + d.dy, &x2, &y2);
        break;
    }
    order_into(l, x1, y1, x2, y2);
}

// ---------------------------------------------------------------------------
// Directions

// The angle from the plot's vertical to true north at (x, y) of a polar
// stereographic map, negated. At the pole point itself the vertical is the
// pole longitude.
double stereo_turn(const Transform &t, float x, float y) {
    const float plon = t.domain.plon;
    if (north(t)) {
        if (x == 0.0f && y == 0.0f) return plon;
        return datan2(x, -y) * kDeg;
    }
    if (x == 0.0f && y == 0.0f) return -plon;
    return -datan2(x, y) * kDeg;
}

// A satellite view has no closed form: step 1 km along the direction and
// see where the step goes on the plane.
float satellite_dir(Transform &t, float dir, float x, float y) {
    float lat = kMissing, lon = kMissing;
    inverse(t, x, y, &lat, &lon);
    if (lat == kMissing || lon == kMissing) return kMissing;
    const float lon2 = static_cast<float>(lon + dsin(dir * kRad) / (dcos(lat * kRad) * kKmPerDegree));
    const float lat2 = static_cast<float>(lat + dcos(dir * kRad) / kKmPerDegree);
    float x2 = kMissing, y2 = kMissing;
    forward(t, lat2, lon2, &x2, &y2);
    if (x2 == kMissing || y2 == kMissing) return kMissing;
    return static_cast<float>(datan2(x2 - x, y2 - y) * kDeg);
}

// ---------------------------------------------------------------------------
// Thinning

constexpr std::int64_t kMaxPlotCells = std::int64_t{1} << 26;

void make_thinning_grid(Thinning &th, const Domain &d) {
    th.cells.clear();
    th.cells.shrink_to_fit();
    th.made = true;
    th.nx = d.nx;
    th.ny = d.ny;
    th.made_limit = th.limit;
    std::int64_t len = std::int64_t{d.nx} * d.ny;
    if (th.limit > 1) len *= std::int64_t{th.limit} * th.limit;
    if (d.nx <= 0 || d.ny <= 0 || len <= 0 || len > kMaxPlotCells) return;
    try {
        th.cells.assign(static_cast<std::size_t>(len), 0);
    } catch (const std::bad_alloc &) {
        th.cells.clear();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The current domain

extern "C" int MAP_domain(const Domain *dom) {
    Transform &t = g_map;
    if (!dom) {
        t.domain.proj = kNoProjection;
        return -1;
    }
    Domain &d = t.domain;
    d = *dom;
    if (d.plat == kMissing) d.plat = d.clat;
    if (d.plon == kMissing) d.plon = d.clon;
    switch (d.proj) {
    case kStereo:
        t.tlat1 = d.plat < 0.0f ? -60.0f : 60.0f;
        if (d.param[0] != kMissing) t.tlat1 = d.param[0];
        break;
    case kLambert:
        t.tlat1 = 30.0f;
        t.tlat2 = 60.0f;
        if (d.param[0] != kMissing) {
            t.tlat1 = d.param[0];
            t.tlat2 = d.param[1];
        }
        break;
    case kSatellite:
        set_satellite_distance(t, d.param[0] != kMissing ? d.param[0] : 421.61f);
        break;
    default: break;
    }
    forget_constants(t);
    t.earth_ratio2 = (t.earth_min * t.earth_min) / (t.earth_maj * t.earth_maj);
    set_limits(t);
    return 0;
}

extern "C" Domain *MAP_get_domain(Domain *dom) {
    if (!dom) return &g_map.domain;
    *dom = g_map.domain;
    return dom;
}

extern "C" int MAP_print_domain(void) {
    DOM_print(qor::kPrint, &g_map.domain);
    return 0;
}

extern "C" int MAP_proj_str(const char *proj) { return DOM_proj_str(proj); }

extern "C" int MAP_proj(int proj) {
    g_map.domain.proj = proj;
    forget_constants(g_map);
    return 0;
}

extern "C" int MAP_coord(float rlat, float rlon) {
    g_map.domain.plat = rlat;
    g_map.domain.plon = rlon;
    forget_constants(g_map);
    return 0;
}

extern "C" int MAP_proj_coord(const float *value) {
    if (!value) return -1;
    Transform &t = g_map;
    if (t.domain.proj != kLambert) return 0;
    t.domain.param[0] = t.tlat1 = value[0];
    t.domain.param[1] = t.tlat2 = value[1];
    forget_constants(t);
    return 0;
}

extern "C" int MAP_get_proj(void) { return g_map.domain.proj; }
extern "C" float MAP_get_clat(void) { return g_map.domain.clat; }
extern "C" float MAP_get_clon(void) { return g_map.domain.clon; }

extern "C" int MAP_set_limits(void) {
    set_limits(g_map);
    return 0;
}

extern "C" int MAP_get_limits(MAP_limits *lim) {
    if (!lim) return -1;
    *lim = g_map.limits;
    return 0;
}

extern "C" int MAP_set_view(const MAP_limits *vp) {
    if (!vp) return -1;
    g_map.view = *vp;
    // The skew T and the tephigram take their scale from the plot area:
    // the next transform computes it again.
    forget_constants(g_map);
    return 0;
}

// ---------------------------------------------------------------------------
// Transforms

extern "C" int MAP_tran(float lat, float lon, float *x, float *y) {
    if (!x || !y) return 0;
    return forward(g_map, lat, lon, x, y);
}

extern "C" int MAP_untran(float x, float y, float *lat, float *lon) {
    if (!lat || !lon) return 0;
    return inverse(g_map, x, y, lat, lon);
}

extern "C" int MAP_tran_center(float *x, float *y) {
    return MAP_tran(g_map.domain.clat, g_map.domain.clon, x, y);
}

extern "C" int MAP_tran_ep(EarthPoint ept, Point *pt) {
    if (!pt) return 0;
    return MAP_tran(ept.lat, ept.lon, &pt->x, &pt->y);
}

extern "C" int MAP_tran_pe(Point pt, EarthPoint *ept) {
    if (!ept) return 0;
    return MAP_untran(pt.x, pt.y, &ept->lat, &ept->lon);
}

// ---------------------------------------------------------------------------
// Grid coordinates and domain tests

extern "C" int MAP_grid_tran(float gx, float gy, float *x, float *y) {
    if (!x || !y) return -1;
    if (gx == kMissing) {
        hide(x, y);
        return -1;
    }
    const Transform &t = g_map;
    *x = t.limits.x_min + t.domain.dx * gx;
    *y = t.limits.y_max - t.domain.dy * gy;
    return 0;
}

extern "C" int MAP_grid_untran(float x, float y, float *gx, float *gy) {
    if (!gx || !gy) return -1;
    if (x == kMissing) {
        hide(gx, gy);
        return -1;
    }
    const Transform &t = g_map;
    *gx = (x - t.limits.x_min) / t.domain.dx;
    *gy = (t.limits.y_max - y) / t.domain.dy;
    return 0;
}

extern "C" int MAP_get_up_left(float *x, float *y) {
    if (!x || !y) return -1;
    *x = g_map.limits.x_min;
    *y = g_map.limits.y_max;
    return 0;
}

namespace {

int within(float x, float y, float margin_x, float margin_y) {
    const Transform &t = g_map;
    if (t.domain.proj == kNoProjection) return 1;
    const MAP_limits &l = t.limits;
    return x >= l.x_min - margin_x && x <= l.x_max + margin_x && y >= l.y_min - margin_y &&
           y <= l.y_max + margin_y;
}

} // namespace

extern "C" int MAP_in_domain(float x, float y) { return within(x, y, 0.0f, 0.0f); }

extern "C" int MAP_in_grid_domain(float x, float y) {
    return within(x, y, 3.0f * g_map.domain.dx, 3.0f * g_map.domain.dy);
}

extern "C" int MAP_domain_tran(const Domain *domain1, const Domain *domain2, float x1, float y1,
                               float *x2, float *y2) {
    if (!domain1 || !domain2 || !x2 || !y2) return -1;
    if (DOM_comp(domain1, domain2)) {
        *x2 = x1;
        *y2 = y1;
        return 0;
    }
    const Transform saved = g_map;
    float lat = x1, lon = y1;
    MAP_domain(domain1);
    inverse(g_map, x1, y1, &lat, &lon);
    MAP_domain(domain2);
    if (lat == kMissing || lon == kMissing)
        hide(x2, y2);
    else
        forward(g_map, lat, lon, x2, y2);
    g_map = saved;
    return 0;
}

extern "C" int MAP_offset(float xi, float yi, float dir, float rad, float *xf, float *yf) {
    if (!xf || !yf) return 0;
    float lat = xi, lon = yi;
    inverse(g_map, xi, yi, &lat, &lon);
    if (lat == kMissing || lon == kMissing) {
        hide(xf, yf);
        return 0;
    }
    lon = static_cast<float>(lon + dsin(dir * kRad) * rad / (dcos(lat * kRad) * kKmPerDegree));
    lat = static_cast<float>(lat + dcos(dir * kRad) * rad / kKmPerDegree);
    return forward(g_map, lat, lon, xf, yf);
}

extern "C" float MAP_factor(float lat, float lon) {
    (void)lon;
    const Transform &t = g_map;
    switch (t.domain.proj) {
    case kStereo: {
        // 1 + sin 60: the factor of a map true at 60 degrees, whatever the
        // domain's true latitude; the latitude counts from the map's pole.
        const double from_pole = north(t) ? lat : -lat;
        return static_cast<float>(1.866 / (1.0 + dsin(from_pole * kRad)));
    }
    case kLambert: return t.domain.param[2];
    default: return 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Directions

extern "C" float MAP_dir_adj(float dir, float x, float y) {
    Transform &t = g_map;
    switch (t.domain.proj) {
    case kStereo: return static_cast<float>(dir - stereo_turn(t, x, y));
    case kLambert: return static_cast<float>(dir - lambert_turn(t, x, y));
    case kSatellite: return satellite_dir(t, dir, x, y);
    default: return dir;
    }
}

extern "C" float MAP_undir_adj(float dir, float x, float y) {
    Transform &t = g_map;
    switch (t.domain.proj) {
    case kStereo: return static_cast<float>(dir + stereo_turn(t, x, y));
    case kLambert: return static_cast<float>(dir + lambert_turn(t, x, y));
    default: return dir;
    }
}

extern "C" float MAP_uvdir_adj(float u, float v, float x, float y) {
    (void)u;
    (void)v;
    if (g_map.domain.proj != kStereo) return 0.0f;
    return static_cast<float>(-stereo_turn(g_map, x, y));
}

extern "C" float MAP_dir(float x1, float y1, float x2, float y2) {
    const Transform &t = g_map;
    const float d = static_cast<float>(datan2(x2 - x1, y2 - y1) * kDeg);
    if (t.domain.proj != kStereo) return d;
    if (north(t)) return static_cast<float>(d + datan2(x1, -y1) * kDeg);
    return static_cast<float>(d - datan2(x1, y1) * kDeg);
}

// ---------------------------------------------------------------------------
// Thinning

extern "C" int MAP_set_plot_limit(int val) {
    g_thin.limit = val;
    return 0;
}

extern "C" int MAP_plot_grid_init(void) {
    make_thinning_grid(g_thin, g_map.domain);
    return 0;
}

extern "C" int MAP_plot_grid(float x, float y) {
    Thinning &th = g_thin;
    const Domain &d = g_map.domain;
    if (th.limit == 0 || !th.made) return 1;
    // The grid follows the domain and the limit it was made for; after a
    // change it is made anew rather than read with the wrong shape.
    if (th.nx != d.nx || th.ny != d.ny || th.made_limit != th.limit) make_thinning_grid(th, d);
    if (th.cells.empty()) return 1;
    float gx = kMissing, gy = kMissing;
    MAP_grid_untran(x, y, &gx, &gy);
    // Written so that a coordinate that is not a number is outside too.
    const bool inside = gx >= 0.0f && gx <= last_index(d.nx) && gy >= 0.0f &&
                        gy <= last_index(d.ny);
    if (!inside) return 0;
    std::int64_t cell;
    if (th.limit > 0) {
        const std::int64_t limit = th.limit;
        cell = static_cast<std::int64_t>(static_cast<double>(gx) * limit) +
               static_cast<std::int64_t>(static_cast<double>(gy) * limit) * d.nx * limit;
    } else if (th.limit == -1) {
        return 1;
    } else {
        const std::int64_t coarse = -std::int64_t{th.limit};
        cell = static_cast<std::int64_t>(static_cast<double>(gx) / coarse) +
               static_cast<std::int64_t>(static_cast<double>(gy) / coarse) * d.nx;
    }
    if (cell < 0 || cell >= static_cast<std::int64_t>(th.cells.size())) return 0;
    int &count = th.cells[static_cast<std::size_t>(cell)];
    if (count > 0) return 0;
    ++count;
    return 1;
}
