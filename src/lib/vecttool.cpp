// Vector and wind conversion: direction and magnitude to components and
// back, in the polar convention (the direction is where the vector points)
// and the wind convention (where the wind blows from), and the products of
// three-component vectors. Directions are degrees clockwise from north (+y),
// x points east. Trigonometry is in double precision, every stored result
// single precision.
#include <cmath>

#include "qor.h"

namespace {

constexpr float kMissing = QOR_MISSING;
constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;
// A shorter vector has no direction worth giving.
constexpr double kCalm = 0.01;

// Polar pointing direction and wind direction differ only in sign: a wind
// from the west blows towards the east.
constexpr double kPointing = 1.0;
constexpr double kBlowingFrom = -1.0;

// Both outputs missing when either input is, with the failure status.
bool missing_pair(float a, float b, float *out1, float *out2) {
    if (a != kMissing && b != kMissing) return false;
    *out1 = kMissing;
    *out2 = kMissing;
    return true;
}

int to_components(float dir, float spd, double sense, float *u, float *v) {
    if (!u || !v) return -1;
    if (missing_pair(dir, spd, u, v)) return -1;
    const double a = dir * kDegToRad;
    *u = static_cast<float>(sense * spd * std::sin(a));
    *v = static_cast<float>(sense * spd * std::cos(a));
    return 0;
}

// Speed from the single-precision sum of squares; direction in degrees from
// -180 to 180, or 0 for a calm.
int to_direction(float u, float v, double sense, float *dir, float *spd) {
    if (!dir || !spd) return -1;
    if (missing_pair(u, v, dir, spd)) return -1;
    const float squares = u * u + v * v;
    *spd = static_cast<float>(std::sqrt(static_cast<double>(squares)));
    *dir = static_cast<double>(*spd) < kCalm ? 0.0f
                                             : static_cast<float>(std::atan2(sense * u, sense * v) * kRadToDeg);
    // atan2 of a signed zero gives -0, which would print as "-0".
    if (*dir == 0.0f) *dir = 0.0f;
    return 0;
}

}  // namespace

extern "C" int polar2vect(float dir, float spd, float *u, float *v) {
    return to_components(dir, spd, kPointing, u, v);
}

extern "C" int wind2vect(float dir, float spd, float *u, float *v) {
    return to_components(dir, spd, kBlowingFrom, u, v);
}

extern "C" int vect2polar(float u, float v, float *dir, float *spd) {
    return to_direction(u, v, kPointing, dir, spd);
}

extern "C" int vect2wind(float u, float v, float *dir, float *spd) {
    const int status = to_direction(u, v, kBlowingFrom, dir, spd);
    if (status == 0 && *dir < 0.0f) {
        *dir += 360.0f;
        // A direction a hair west of north rounds up to 360 in single
        // precision; it is the same direction as 0.
        if (*dir >= 360.0f) *dir = 0.0f;
    }
    return status;
}

extern "C" float dot_product(VECT u, VECT v) {
    if (u.x == kMissing || v.x == kMissing) return kMissing;
    return static_cast<float>(static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y +
                              static_cast<double>(u.z) * v.z);
}

extern "C" int cross_product(VECT u, VECT v, VECT *w) {
    if (!w) return -1;
    if (u.x == kMissing || v.x == kMissing) {
        *w = VECT{kMissing, kMissing, kMissing};
        return -1;
    }
    const double ux = u.x, uy = u.y, uz = u.z, vx = v.x, vy = v.y, vz = v.z;
    *w = VECT{static_cast<float>(uy * vz - vy * uz), static_cast<float>(uz * vx - ux * vz),
              static_cast<float>(ux * vy - uy * vx)};
    return 0;
}
