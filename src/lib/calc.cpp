// Meteorological formulas: thermodynamic, comfort, pressure-altitude and
// distance functions of air. The interface is single precision; every
// formula is evaluated in double precision from the single-precision inputs
// and rounded once to float when returned. A formula that calls another
// public function gets that function's float result, as its callers do.
//
// Units: kelvin, millibars, g/kg, percent, m/s, metres, kilometres, degrees.
#include <cmath>

#include "qor.h"

namespace {

constexpr float kMissing = QOR_MISSING;

constexpr double kEpsilon = 622.0;          // Mw/Md x 1000: mixing ratios in g/kg
constexpr double kKappa = 0.286;            // R/cp
constexpr double kRefPressure = 1000.0;     // mb, of potential temperatures
constexpr double kLatentFactor = -2.6518986;  // saturated-adiabat exponent factor
constexpr double kVirtualFactor = 0.609;
constexpr double kEarthRadius = 6371.3;     // km
constexpr double kDegToRad = 0.017453292519943334;

// Wind chill.
constexpr double kSkinTemp = 306.15;  // K: no wind chill above it
constexpr double kCalmWind = 2.0;     // m/s: no wind chill below it
constexpr double kWindCap = 26.0;     // m/s: stronger winds chill no more

// The two lowest layers of the standard atmosphere.
constexpr double kSeaLevelTemp = 288.15;        // K
constexpr double kLapseRate = 0.0065;           // K/m
constexpr double kSeaLevelPressure = 1013.25;   // mb
constexpr double kTropopausePressure = 226.32;  // mb, at 11000 m
constexpr double kTropopauseHeight = 11000.0;   // m
constexpr double kStratosphereScale = 6341.62;  // m: R T / g at 216.65 K

// Iteration limits of the two searches.
constexpr int kSatadSteps = 12;
constexpr int kLclCorrections = 8;

// Below this a vapour-pressure argument is taken as a vapour pressure (mb)
// or a mixing ratio (g/kg), above it as a temperature (K).
constexpr double kHumidityCut = 100.0;

// A result rounded to single precision; one too large for it (the formula
// ran off its range, such as a mixing ratio where the vapour pressure
// reaches the pressure) is a value the calculation cannot give.
float to_float(double x) {
    const float f = static_cast<float>(x);
    return std::isfinite(f) ? f : kMissing;
}

bool missing(float x) { return x == kMissing; }

double to_fahrenheit(double kelvin) { return 32.0 + 9.0 * (kelvin - 273.15) / 5.0; }
double from_fahrenheit(double f) { return 5.0 * (f - 32.0) / 9.0 + 273.15; }

// Powers of ten and of e through exp and log: the parcel searches take
// them thousands of times per sounding, and std::pow costs three times as
// much for the same double-precision result (the difference is below the
// rounding of the single-precision results).
constexpr double kLn10 = 2.302585092994045684;
double pow10(double x) { return std::exp(x * kLn10); }
double log10_of(double x) { return std::log(x) / kLn10; }

// Temperature of saturation over water at vapour pressure e (> 0).
double saturation_temp(double e) {
    const double ln_e = std::log(e);
    const double a = std::exp(0.0915 * ln_e) - 1.2035;
    return pow10(0.0498646455 * (ln_e / kLn10) + 2.4082965) - 7.08475 + 38.9114 * a * a;
}

// (1000 / pr)^kappa: the factor from temperature to potential temperature.
double exner_inverse(double pr) { return std::pow(kRefPressure / pr, kKappa); }

// The thermodynamic temperature of saturated air of equivalent potential
// temperature pot differs from guess by this much (0 on the adiabat).
// `exner` is exner_inverse(pr), the same at every guess: taken once per
// search, it gives pot_temp(guess, pr) exactly (every guess is above 0).
double satad_error(double pot, float guess, float pr, double exner) {
    const double w = mix_ratio(guess, pr);
    return pot * std::exp(kLatentFactor * w / guess) - to_float(static_cast<double>(guess) * exner);
}

// The guard of the functions of temperature, dew point and pressure: a
// temperature of 0 or less, or a dew point or pressure below 0.
bool bad_moist_input(float temp, float dewp, float pr) {
    return temp <= 0.0f || dewp < 0.0f || pr < 0.0f;
}

// One term of the heat-index regression: coefficient x T^t x R^r.
struct HeatTerm {
    int t_power;
    int r_power;
    double coefficient;
};

// Summed in this order, so that the rounding is the same on every build.
constexpr HeatTerm kHeatIndexTerms[] = {
    {0, 0, 16.0},          {1, 0, 0.185212},     {0, 1, 5.37941},       {1, 1, -0.100254},
    {2, 0, 0.00941695},    {0, 2, 0.00728898},   {2, 1, 0.000345372},   {1, 2, -0.000814971},
    {2, 2, 1.02102e-05},   {3, 0, -3.8646e-05},  {0, 3, 2.91583e-05},   {3, 1, 1.42721e-06},
    {1, 3, 1.97483e-07},   {3, 2, -2.18429e-08}, {2, 3, 8.43296e-10},   {3, 3, -4.81975e-11},
};

double heat_index_regression(double t, double r) {
    const double tp[] = {1.0, t, t * t, t * t * t};
    const double rp[] = {1.0, r, r * r, r * r * r};
    double sum = 0.0;
    for (const HeatTerm &term : kHeatIndexTerms) sum += term.coefficient * tp[term.t_power] * rp[term.r_power];
    return sum;
}

// Wind chill of the older formulas applies (speed at least 2 m/s, air no
// warmer than the skin); gives the speed held to 26 m/s.
bool chill_applies(float temp, float ws, double &capped) {
    if (ws < kCalmWind || temp > kSkinTemp) return false;
    capped = ws > kWindCap ? kWindCap : static_cast<double>(ws);
    return true;
}

// Equivalent potential temperature through the lifting condensation level,
// shared by eq_pot_temp and the two wet-bulb functions.
float thetae_via_lcl(float temp, float dewp, float pr) {
    const float pl = lcl_pres(temp, dewp, pr);
    const float tl = lcl_temp(temp, pr, pl);
    return thetae_on_satad(tl, pl);
}

}  // namespace

// --- Vapour pressure and humidity -------------------------------------------

extern "C" float vapor_pr(float t) {
    if (t < 0.0f) return kMissing;
    if (t < 100.0f) return 0.0f;
    const double k = t;
    const double exponent = 23.832241 - 5.02808 * log10_of(k) -
                            1.3816e-7 * pow10(11.344 - 0.0303998 * k) +
                            0.008132801 * pow10(3.49149 - 1302.8844 / k) - 2949.076 / k;
    return to_float(pow10(exponent));
}

extern "C" float temp_vapor_pr(float e) {
    if (e <= 0.0f) return 0.0f;
    return to_float(saturation_temp(e));
}

extern "C" float temp_on_mixrat(float w, float pr) {
    if (w <= 0.0f || pr <= 0.0f) return 0.0f;
    return to_float(saturation_temp(static_cast<double>(w) * pr / (kEpsilon + w)));
}

extern "C" float mix_ratio(float temp, float pr) {
    if (missing(temp) || missing(pr)) return kMissing;
    if (temp <= 0.0f || pr <= 0.0f) return 0.0f;
    const double e = temp <= kHumidityCut ? static_cast<double>(temp) : static_cast<double>(vapor_pr(temp));
    return to_float(kEpsilon * e / (pr - e));
}

extern "C" float spec_hum(float temp, float pr) {
    if (missing(temp) || missing(pr)) return kMissing;
    if (temp <= 0.0f || pr <= 0.0f) return 0.0f;
    const double e = temp <= kHumidityCut ? static_cast<double>(temp) : static_cast<double>(vapor_pr(temp));
    return to_float(kEpsilon * e / pr);
}

extern "C" float rel_hum(float t, float td) {
    if (t <= 0.0f || td <= 0.0f) return kMissing;
    if (t <= kHumidityCut && td <= kHumidityCut) return to_float(100.0 * td / t);
    const double e = vapor_pr(td);
    const double es = vapor_pr(t);
    // Below 100 K there is no saturation vapour pressure to divide by.
    if (es <= 0.0) return kMissing;
    return to_float(100.0 * e / es);
}

extern "C" float dew_temp(float temp, float rh) {
    if (missing(rh) || temp <= 0.0f) return kMissing;
    double held = rh;
    if (held <= 2.0) held = 2.0;
    if (held >= 100.0) held = 100.0;
    return temp_vapor_pr(to_float(static_cast<double>(vapor_pr(temp)) * held / 100.0));
}

// --- Potential and virtual temperatures --------------------------------------

extern "C" float pot_temp(float temp, float pr) {
    if (pr <= 0.0f || temp <= 0.0f) return kMissing;
    return to_float(static_cast<double>(temp) * exner_inverse(pr));
}

extern "C" float temp_on_dryad(float pot, float pr) {
    if (pot <= 0.0f || pr <= 0.0f) return 0.0f;
    return to_float(static_cast<double>(pot) * std::pow(pr / kRefPressure, kKappa));
}

extern "C" float virt_temp(float temp, float dewp, float pr) {
    if (bad_moist_input(temp, dewp, pr)) return kMissing;
    if (dewp == 0.0f) return temp;
    const double w = dewp <= kHumidityCut ? static_cast<double>(dewp) : static_cast<double>(mix_ratio(dewp, pr));
    if (w == kMissing) return kMissing;
    return to_float((1.0 + kVirtualFactor * w / 1000.0) * temp);
}

extern "C" float virt_pot_temp(float temp, float dewp, float pr) {
    if (bad_moist_input(temp, dewp, pr)) return kMissing;
    if (dewp == 0.0f) return pot_temp(temp, pr);
    // No potential temperature at zero pressure (1000 / 0).
    if (pr == 0.0f) return kMissing;
    const float tv = virt_temp(temp, dewp, pr);
    if (missing(tv)) return kMissing;
    return to_float(static_cast<double>(tv) * exner_inverse(pr));
}

// --- Saturated adiabats and the condensation level ---------------------------

extern "C" float thetae_on_satad(float temp, float pr) {
    if (temp <= 0.0f || pr <= 0.0f) return 0.0f;
    const double w = mix_ratio(temp, pr);
    return to_float(static_cast<double>(temp) * exner_inverse(pr) / std::exp(kLatentFactor * w / temp));
}

extern "C" float temp_on_satad(float pot, float pr) {
    if (pot <= 0.0f || pr <= 0.0f || pr > 2000.0f) return kMissing;
    float guess = 253.16f;
    double step = 120.0;
    const double exner = exner_inverse(pr);
    for (int i = 0; i < kSatadSteps; ++i) {
        const double error = satad_error(pot, guess, pr, exner);
        if (error * error < 2e-5) break;
        step /= 2.0;
        guess = to_float(error > 0.0 ? guess + step : guess - step);
    }
    return guess;
}

extern "C" float lcl_pres(float ts, float tds, float ps) {
    if (ts <= 100.0f || tds <= 100.0f || ps <= 0.0f || ps > 1100.0f) return kMissing;
    const float w = mix_ratio(tds, ps);
    const float theta = pot_temp(ts, ps);
    float p = ps;
    auto difference = [&] {
        return static_cast<double>(temp_on_mixrat(w, p)) - temp_on_dryad(theta, p);
    };
    double d = difference();
    for (int i = 0; i < kLclCorrections && d * d > 0.0001; ++i) {
        p = to_float(p * std::pow(2.0, 0.02 * d));
        d = difference();
    }
    return p;
}

extern "C" float lcl_temp(float ts, float ps, float pl) { return temp_on_dryad(pot_temp(ts, ps), pl); }

extern "C" float eq_pot_temp(float temp, float dewp, float pr) {
    if (bad_moist_input(temp, dewp, pr)) return kMissing;
    if (dewp == 0.0f) return pot_temp(temp, pr);
    return thetae_via_lcl(temp, dewp, pr);
}

extern "C" float wet_bulb(float temp, float dewp, float pr) {
    if (bad_moist_input(temp, dewp, pr)) return kMissing;
    if (dewp == 0.0f) return 0.0f;
    return temp_on_satad(thetae_via_lcl(temp, dewp, pr), pr);
}

extern "C" float wet_bulb_pot_temp(float temp, float dewp, float pr) {
    if (bad_moist_input(temp, dewp, pr)) return kMissing;
    if (dewp == 0.0f) return 0.0f;
    return temp_on_satad(thetae_via_lcl(temp, dewp, pr), to_float(kRefPressure));
}

extern "C" float conv_temp(float wbar, float pc, float pr) {
    return temp_on_dryad(pot_temp(temp_on_mixrat(wbar, pc), pc), pr);
}

// --- Comfort indices ---------------------------------------------------------

extern "C" float wind_chill_temp(float temp, float ws) {
    if (ws < 0.0f || temp < 0.0f) return kMissing;
    double v = 0.0;
    if (!chill_applies(temp, ws, v)) return temp;
    return to_float(kSkinTemp - (0.474266 + 0.453843 * std::sqrt(v) - 0.0453843 * v) * (kSkinTemp - temp));
}

extern "C" float wind_chill(float temp, float ws) {
    if (ws < 0.0f || temp < 0.0f) return kMissing;
    double v = 0.0;
    if (!chill_applies(temp, ws, v)) return temp;
    return to_float((10.45 + 10.0 * std::sqrt(v) - v) * 1.1627 * (kSkinTemp - temp));
}

extern "C" float wind_chill_temp2(float temp, float ws) {
    if (ws < 0.0f || temp < 0.0f) return kMissing;
    const double t = temp;
    const double c = 0.6215 * t + 116.514 + std::pow(static_cast<double>(ws), 0.16) * (0.4863 * t - 146.774);
    return c < t ? to_float(c) : temp;
}

extern "C" float heat_index(float temp, float dewp) {
    if (temp < 0.0f || dewp < 0.0f || dewp > temp) return kMissing;
    const double es = vapor_pr(temp);
    // Below 100 K there is no saturation vapour pressure, so no humidity.
    if (es <= 0.0) return kMissing;
    const double t = to_fahrenheit(temp);
    const double r = 100.0 * vapor_pr(dewp) / es;
    const double simple = (t - 68.0) * 1.2 + 60.8 + 0.0936 * r;
    if (simple < 77.0) return to_float(from_fahrenheit(simple));
    return to_float(from_fahrenheit(heat_index_regression(t, r)));
}

extern "C" float humiture(float temp, float dewp) {
    if (temp < 0.0f || dewp < 0.0f) return kMissing;
    // Humiture is the temperature in degrees Fahrenheit raised by the vapour
    // pressure above 21 mb; drier air adds nothing, and the result stays in
    // degrees Fahrenheit either way.
    const double h = static_cast<double>(vapor_pr(dewp)) - 21.0;
    return to_float(to_fahrenheit(temp) + (h > 0.0 ? h : 0.0));
}

extern "C" float temp_hum_index(float temp, float dewp) {
    if (temp < 0.0f || dewp < 0.0f) return kMissing;
    return to_float(17.5 + 0.55 * temp + 0.2 * dewp);
}

// --- Pressure and altitude ---------------------------------------------------

extern "C" float sfc_pr_alt(float alt, float el) {
    if (alt <= 0.0f || missing(el)) return kMissing;
    const double ratio = (kSeaLevelTemp - kLapseRate * el) / kSeaLevelTemp;
    // Above about 44 km the standard temperature would fall below 0 K.
    if (ratio <= 0.0) return kMissing;
    return to_float(alt * std::pow(ratio, 5.2558));
}

extern "C" float pres_alt(float pres) {
    if (pres <= 0.0f) return kMissing;
    if (pres < kTropopausePressure)
        return to_float(kTropopauseHeight + kStratosphereScale * std::log(kTropopausePressure / pres));
    const double t = kSeaLevelTemp * std::pow(pres / kSeaLevelPressure, 0.190263);
    return to_float((kSeaLevelTemp - t) / kLapseRate);
}

extern "C" float interp_temp(float t1, float t2, float p1, float p2, float pr) {
    if (p1 <= 0.0f || p2 <= 0.0f) return kMissing;
    if (missing(t1) && missing(t2)) return kMissing;
    if (missing(t1)) return t2;
    if (missing(t2)) return t1;
    // Equal pressures give no gradient, and a pressure of 0 or less no
    // logarithm.
    if (p1 == p2 || pr <= 0.0f) return kMissing;
    const double a = t1;
    return to_float(a - (t2 - a) * std::log(static_cast<double>(pr) / p1) / std::log(static_cast<double>(p1) / p2));
}

extern "C" float calc_earth_dist(float lat1, float lon1, float lat2, float lon2) {
    const double a1 = lat1 * kDegToRad;
    const double a2 = lat2 * kDegToRad;
    double c = std::sin(a1) * std::sin(a2) + std::cos(a1) * std::cos(a2) * std::cos((static_cast<double>(lon2) - lon1) * kDegToRad);
    // Rounding can carry the cosine of a tiny angle just past 1, where the
    // arccosine has no value.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return to_float(kEarthRadius * std::acos(c));
}
