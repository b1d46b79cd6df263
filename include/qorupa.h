/*
 * qorupa.h - upper-air data: the sounding level record, interpolation in a
 * sounding, and the stability, parcel, energy and wind indices built on it.
 *
 * A sounding is an array of UPA_level with a count, lowest level first:
 * pressure falls and height rises with the index. Units: pressure in mb,
 * height in m, temperature and dew point in degrees Celsius, direction in
 * degrees, speed in knots. Any field may be QOR_MISSING. Every operation
 * reads at most the levels it is given (a null array counts as none), and
 * at most UPA_MAX_LEVELS of them take part in an interpolation. A value
 * that cannot be computed is QOR_MISSING; no result is NaN or infinite.
 * Traces go to the debug message level (0x40000000) and cost nothing when
 * it is off. The operations allocate nothing and keep no state but the
 * current surface level.
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORUPA_H
#define QORUPA_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sounding level; missing values are QOR_MISSING. */
typedef struct {
    float p;   /* pressure */
    float h;   /* height */
    float t;   /* temperature */
    float td;  /* dew point */
    float dir; /* wind direction */
    float spd; /* wind speed */
} UPA_level;

/* ---------------------------------------------------------------------------
 * Sounding interpolation
 * ------------------------------------------------------------------------- */

#define UPA_MAX_LEVELS 300 /* levels that take part in an interpolation */

/* Vertical coordinate codes (the level types of GRIB). Codes 101, 102, 115
 * and 116, and any code not named here, are pressure like 100; 104 to 106
 * are height like 103; 114 is potential temperature like 113. */
enum {
    UPA_COORD_SURFACE = 1,    /* the current surface level */
    UPA_COORD_PRESSURE = 100, /* value in mb; tolerance 0.01 in -ln(p) */
    UPA_COORD_HEIGHT = 103,   /* value in m; tolerance 3 m */
    UPA_COORD_THETA = 113     /* potential temperature in K; tolerance 1 K */
};

/* Sets all six fields of *lev to QOR_MISSING. Returns 0, or -1 for null. */
int UPA_level_init(UPA_level *lev);

/* The current surface level, which coordinate code 1 stands for. The
 * sounding-handling code sets it from the sounding it reads; until then
 * every field is QOR_MISSING. Both return 0, or -1 for null. */
int UPA_set_surface(const UPA_level *level);
int UPA_get_surface(UPA_level *level);

/* The coordinate value of one level: -ln(p) for codes 1, 100 to 102, 115
 * and 116 (QOR_MISSING unless p > 0); h for 103 to 106; the potential
 * temperature of (t + 273.15 K, p) for 113 and 114 (QOR_MISSING without a
 * temperature); QOR_MISSING for any other code or a null level. */
float UPA_get_level(int coord, const UPA_level *level);

/* Fills missing temperatures in place, lowest level first: a level between
 * two levels with temperatures gets the value linear in pressure between
 * the nearest of them (values filled earlier count as present). A level
 * with no temperature below or above it, or whose pressure or whose
 * neighbours' pressures are missing or equal, stays missing. Returns 0. */
int UPA_calc_temp(UPA_level *levels, int num_level);

/* For each of the num_result coordinate values in values, result[k]
 * receives the sounding interpolated to that value in coordinate coord:
 * linear in -ln(p) for pressure, in height, or in potential temperature
 * (after filling missing temperatures as UPA_calc_temp does, in a private
 * copy: levels is not changed). Each field is interpolated between the
 * nearest levels below and above that have it; the requested pressure (or
 * height) is the result's own; a value up to the tolerance below the lowest
 * level gives a copy of it; a value below that, above the sounding, or
 * missing gives a missing level. Directions turn the short way round. With
 * height or potential temperature, levels more than 300 mb apart are not
 * interpolated between: within the tolerance of one of them the result
 * takes its pressure, else the whole level is missing. Code 1 copies the
 * current surface level into result[0] only.
 * Returns the index of the upper bracketing level of the last value (the
 * first level at or above it; num_level when it lies above the sounding; 0
 * when it lies below or is missing); for code 1 the index of the first
 * level whose pressure is the surface pressure, or 0. Returns -1 when
 * result, or values with num_result above 0, is null.
 * result: at least num_result levels (1 for code 1). */
int UPA_interp_levels(const UPA_level *levels, int num_level, int coord, const float *values,
                      UPA_level *result, int num_result);
/* The same for one value. */
int UPA_interp(const UPA_level *levels, int num_level, int coord, float value, UPA_level *result);

/* ---------------------------------------------------------------------------
 * Stability indices
 * ------------------------------------------------------------------------- */

/* The values at 850, 700 and 500 mb are interpolated in pressure; an index
 * whose values are not all there is QOR_MISSING. Temperatures in degrees
 * Celsius. */

/* T850 + Td850 - 2 T500. */
float total_totals(const UPA_level *lev, int num);
/* T850 - T500. */
float vertical_totals(const UPA_level *lev, int num);
/* Td850 - T500. */
float cross_totals(const UPA_level *lev, int num);
/* (T850 - T500) + Td850 - (T700 - Td700). */
float k_index(const UPA_level *lev, int num);
/* The SWEAT index from the 850 and 500 mb levels (speeds in knots):
 * 12 Td850 (when above 0) + 20 (TT - 49) (when TT is above 49) + 2 spd850
 * + spd500 + 125 (0.2 + sin(dir500 - dir850)) when the winds veer from
 * 135-250 at 850 mb to 210-310 at 500 mb, both at 15 knots or more.
 * QOR_MISSING without T500, T850, Td850, dir500 or dir850. */
float sweat_index(const UPA_level *lev, int num);
/* |h(top) - h(bottom)| in m, bottom and top in coordinate coord. */
float thickness(const UPA_level *lev, int num, int coord, float bottom, float top);
/* -(t(top) - t(bottom)) / (h(top) - h(bottom)), degrees Celsius per m;
 * QOR_MISSING when the heights are equal. */
float lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top);
/* Pressure (mb) of the lowest crossing of 0 degrees Celsius, linear in
 * temperature between the two levels that bracket it; -1 when the lowest
 * level with a temperature lies below 500 mb and is below 0 degrees;
 * QOR_MISSING with no crossing, no levels, or the lowest level above 500 mb. */
float freezing_level(const UPA_level *lev, int num);
/* Precipitable water (inches) of the levels with dew points, summed
 * layer by layer; QOR_MISSING with fewer than three levels, the lowest
 * above 500 mb, or no dew point among the three lowest. */
float precip_water(const UPA_level *lev, int num);

/* ---------------------------------------------------------------------------
 * Layer stability and energy indices
 * ------------------------------------------------------------------------- */

/* The coordinate value thick above bottom: bottom - thick for the pressure
 * codes (1, 100 to 102, 115, 116), bottom + thick for the others. thick
 * QOR_MISSING takes the code's default depth: 10 mb, 50 m or 5 K.
 * QOR_MISSING when bottom is missing, and when the default is asked for a
 * code outside those of the coordinates (it has none). */
float UPA_thick_top(int coord, float bottom, float thick);
/* The coordinate value thick below top: top + thick for the pressure codes,
 * top - thick for the others; default depths 20 mb, 200 m or 2 K; the same
 * missing cases. */
float UPA_thick_bottom(int coord, float top, float thick);

/* Potential temperature (theta) of the layer's top less that of its bottom,
 * per m of height (K/m) or per mb of pressure fallen (K/mb); QOR_MISSING
 * when a temperature, height (pressure) or theta is missing or the two
 * heights (pressures) are equal. */
float theta_lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top);
float theta_pres_lapse_rate(const UPA_level *lev, int num, int coord, float bottom, float top);
/* Static stability -(R T / (p theta)) d(theta)/dp at level, R = 287.05 and
 * pressures in Pa, over the layer from UPA_thick_bottom to UPA_thick_top of
 * level (default depths); QOR_MISSING when a temperature or height of the
 * layer's ends, or the temperature at level itself, is missing, or the
 * ends' pressures are equal. */
float static_stability(const UPA_level *lev, int num, int coord, float level);
/* Pressure (mb) where the wet-bulb temperature crosses 0 degrees Celsius
 * (lowest crossing, linear in wet-bulb temperature), over the levels with
 * temperature, dew point and pressure whose wet-bulb temperature can be
 * computed; -1 when the lowest of them is already below 0; QOR_MISSING
 * with no crossing or no levels. */
float wet_bulb_zero(const UPA_level *lev, int num);
/* Estimated maximum temperature (K): the air at UPA_thick_top(coord,
 * bottom, thick) brought down dry-adiabatically to the pressure at bottom;
 * QOR_MISSING when bottom, or the temperature or a pressure it needs, is
 * missing. */
float max_temperature(const UPA_level *lev, int num, int coord, float bottom, float thick);
/* E(500 mb) - E(850 mb) (cal/g), E = 0.24 T + g h / J + 0.6 w: the moist
 * static energy (T in K, w the mixing ratio in g/kg); QOR_MISSING without
 * temperature, dew point or height at either level. */
float energy_index(const UPA_level *lev, int num);

/* ---------------------------------------------------------------------------
 * Layer means and parcel indices
 * ------------------------------------------------------------------------- */

/* In these, bottom, top and thick are values of the coordinate coord; a
 * thick of 0 or less makes the parcel the single level at bottom, a larger
 * one the mean of the layer from bottom to UPA_thick_top(coord, bottom,
 * thick). A top in coordinate 1 is read as a pressure. */

/* The mean mixing ratio *Wbar (g/kg) and potential temperature *Obar (K) of
 * the layer from bottom to top: the trapezoidal mean in ln(p) over the
 * layer's ends and the levels between them that have a dew point
 * (temperature), divided by the depth of the segments that have values
 * (QOR_MISSING when none has). With one level, that level's values.
 * Returns 0, or -1 (both QOR_MISSING) with no levels or a null output. */
int layer_parcel_mean(const UPA_level *lev, int num, int coord, float bottom, float top,
                      float *Wbar, float *Obar);
/* Lifted index: the environment's temperature at top less that of the
 * parcel from bottom lifted there (dry-adiabatically to its condensation
 * level, then saturated), degrees Celsius; QOR_MISSING with no levels, the
 * lowest level above 500 mb, no temperature at bottom or top, or a parcel
 * whose condensation level cannot be found. */
float lifted_index(const UPA_level *lev, int num, int coord, float bottom, float thick, float top);
/* Cap strength: the largest excess of the environment's temperature over
 * the parcel's (degrees Celsius) at its condensation level and the levels
 * above it up to 500 mb; QOR_MISSING with no levels, bottom missing, or no
 * parcel or condensation level. */
float cap_strength(const UPA_level *lev, int num, int coord, float bottom, float thick);
/* Pressure (mb) of the convective condensation level: where the mixing-ratio
 * line of the parcel's mean mixing ratio *Wbar (g/kg, also returned) meets
 * the temperature curve, found by halving between the levels that bracket
 * it (at most 12 steps). -1 when they do not meet within the sounding; 0
 * with one level; QOR_MISSING (and *Wbar QOR_MISSING) with no levels, bottom
 * above 500 mb, or no mixing ratio. Wbar may be null. */
float pr_ccl(const UPA_level *lev, int num, int coord, float *Wbar, float bottom, float thick);

/* ---------------------------------------------------------------------------
 * Parcel ascent and buoyant energy
 * ------------------------------------------------------------------------- */

/* The result of a parcel ascent; pressures in mb, energies in J/kg. */
typedef struct {
    float Satad;  /* equivalent potential temperature of the saturated ascent (K) */
    float plcl;   /* lifting condensation level; QOR_MISSING at first */
    float tlcl;   /* temperature there (K) */
    float cap;    /* largest excess of environment over parcel below 500 mb (C); 0 at first */
    float lfc;    /* level of free convection; -1 (none) at first */
    float el;     /* equilibrium level; QOR_MISSING at first */
    float mpl;    /* maximum parcel level; QOR_MISSING at first */
    float Bel;    /* net energy up to the equilibrium level; QOR_MISSING at first */
    float Bmpl;   /* net energy up to the maximum parcel level; QOR_MISSING at first */
    float Bplus;  /* positive area (CAPE); 0 at first */
    float Bminus; /* negative area (inhibition), as a positive number; 0 at first */
    float wmax;   /* largest updraught speed sqrt(2 Bplus) (m/s); 0 at first */
} PARCEL_params;

/* Buoyant energy (J/kg) of one layer between two parcel levels and the
 * matching environment levels: (h(env2) - h(env1)) 9.8 (Tp - Te) / (Te +
 * 273.15) with Tp and Te the layers' mean temperatures (C). QOR_MISSING
 * when a temperature or an environment height is missing, or a level is
 * null. */
float energy_calc(const UPA_level *par1, const UPA_level *par2, const UPA_level *env1,
                  const UPA_level *env2);
/* Lifts a parcel from its base, dry-adiabatically to its condensation level
 * and then along the saturated adiabat in steps of 10 mb to the top of the
 * sounding (or the first pressure without temperature), and fills *params.
 * The base: *blev when blev is given with a pressure; otherwise the
 * sounding at bottom (coord), mixed over the layer thick above it when
 * thick is above 0, and copied into *blev when blev is given. Layers whose
 * energy cannot be computed (no height) count neither way.
 * Returns 1 after an ascent, 0 when none could be made (no levels, bottom
 * missing, or a base without temperature, dew point or pressure: Bplus,
 * Bminus, wmax, cap and lfc are then QOR_MISSING), -1 for a null params. */
int parcel_calc(const UPA_level *lev, int num, UPA_level *blev, int coord, float bottom,
                float thick, PARCEL_params *params);

/* ---------------------------------------------------------------------------
 * Layer winds, shear and helicity
 * ------------------------------------------------------------------------- */

/* A wind: direction (degrees, where it blows from) and speed. */
typedef struct {
    float dir;
    float spd;
} WIND;

/* Veering and backing shear of a layer, (m/s)/m. */
typedef struct {
    float pos_shr; /* veering */
    float neg_shr; /* backing */
} SHEAR_params;

/* Storm-relative helicity of a layer and its vorticity measures. */
typedef struct {
    float dir_shr;  /* turning of the storm-relative wind, bottom to top (degrees, -180 to 180) */
    float pos_hel;  /* positive helicity (m2/s2) */
    float neg_hel;  /* negative helicity (m2/s2) */
    float tot_hel;  /* their sum */
    float ave_hel;  /* tot_hel per m of depth */
    float rel_hel;  /* relative helicity: streamwise over total vorticity */
    float hor_vort; /* mean horizontal vorticity, per 100 m */
    float stm_vort; /* mean streamwise vorticity, per 100 m */
} HELICITY_params;

/* Wind speeds of the levels are in knots; vectors are formed in m/s
 * (x 0.5144). A storm motion is a WIND in degrees and knots. */

/* Mean wind of the layer from bottom to top: the direction of the mean
 * vector and the mean of the speeds (knots), weighted by ln(p) over the
 * layer's ends and the levels between them with a direction. top must be
 * QOR_MISSING or not below bottom (for pressure codes 1, 100 to 102, 115,
 * 116: top <= bottom; else top >= bottom). A top of QOR_MISSING or equal
 * to bottom gives the wind at bottom.
 * Returns 1 done; 0 done but incomplete (one level only, no wind at top,
 * or no segment with winds: wind QOR_MISSING); -1 refused (order, no
 * levels, null wind: wind QOR_MISSING where it can be written). */
int layer_wind_mean(const UPA_level *lev, int num, int coord, float bottom, float top, WIND *wind);
/* Veering and backing shear from bottom to 10 m above top, in steps of
 * 500 m. storm may be null (it is only traced). Returns 1 done; 0 with no
 * levels, the lowest above 5000 m, or no height at top in a height
 * coordinate (the layer then ends top - bottom above bottom's height); -1
 * refused (no height at bottom, or at top in another coordinate, or a null
 * shear). Both shears stay QOR_MISSING when no step had winds at both
 * ends. */
int shear_layer(const UPA_level *lev, int num, int coord, float bottom, float top,
                const WIND *storm, SHEAR_params *shear);
/* Storm-relative helicity from bottom to 10 m above top in steps of 100 m,
 * relative to the storm motion *storm. Returns 1 done; 0 with fewer than two
 * levels, the lowest above 5000 m, a storm motion that is null or lacks a
 * direction or speed, or no top (a top beyond the sounding's winds ends the
 * layer at the sounding's top level; in a height coordinate a top without
 * height ends it top - bottom above bottom's height); -1 refused (no height
 * at bottom or at top, or a null params). Fields that cannot be formed
 * stay QOR_MISSING. */
int helicity(const UPA_level *lev, int num, int coord, float bottom, float top, const WIND *storm,
             HELICITY_params *params);
/* Energy-helicity index: the positive helicity of the 2000 m above the
 * height at bottom times cape (J/kg) over 160000; QOR_MISSING with no
 * levels, bottom or cape missing, or no helicity. */
float energy_helicity(const UPA_level *lev, int num, int coord, float bottom, const WIND *storm,
                      float cape);
/* Bulk Richardson number *brn = cape / (0.5 |M6 - M05|^2) and *shear =
 * |M6 - M05| (m/s), M05 and M6 the mean winds of the 500 m and the 6000 m
 * above the height at bottom. *brn is QOR_MISSING when cape is negative or
 * missing or the shear 0. Returns 0, or -1 (both QOR_MISSING) with no
 * levels, no height at bottom, a missing mean wind or both means
 * incomplete, or a null output. */
int bulk_richardson(const UPA_level *lev, int num, int coord, float bottom, float cape,
                    float *brn, float *shear);

/* ---------------------------------------------------------------------------
 * Derived sounding variables and layer means
 * ------------------------------------------------------------------------- */

/* Variables by number (name): 1 temp (C), 2 dewp (C), 3 rhum (%), 4 theta
 * (K), 5 dewd (t - td, C), 6 mrat (g/kg), 7 shum (g/kg), 8 vpres (mb),
 * 9 wetblb (K), 10 thetaw (K), 11 thetae (K), 12 thetav (K), 13 (no name)
 * theta again, 14 vtemp (K), 15 hght or hag (m), 16 pres (mb). */

/* The value of variable type at one level; QOR_MISSING for another number,
 * a null level, or what the level's values do not give. */
float variable_calc(int type, const UPA_level *lev);
/* The variable named val (exact names above; any other name, or null, is
 * number 0 and gives QOR_MISSING) at bottom, or its mean over the layer
 * from bottom to top: the trapezoidal mean in ln(p) over the layer's ends
 * and the levels between them that have a temperature, over the segments
 * whose values are present. QOR_MISSING with no levels, the lowest level
 * above 500 mb, bottom missing, top given on a one-level sounding, or no
 * segment with values. */
float mean_value(const char *val, const UPA_level *lev, int num, int coord, float bottom, float top);

/* ---------------------------------------------------------------------------
 * Equivalent potential temperature index
 * ------------------------------------------------------------------------- */

/* The largest fall of equivalent potential temperature (theta-e) in the low
 * levels, with its layer and the extremes met; all QOR_MISSING at first. */
typedef struct {
    float index; /* largest fall of theta-e within one layer (K) */
    float base;  /* pressure of that layer's base (mb) */
    float top;   /* pressure of its top (mb); for a layer still falling
                    when the walk ends, the last pressure examined */
    float max;   /* largest theta-e met (K) and its pressure */
    float maxp;
    float min;   /* smallest theta-e met (K) and its pressure */
    float minp;
} THETAE_params;

/* Walks the levels with temperature, dew point and a theta-e, from the
 * lowest up while the current layer's base lies at or below 700 mb, and
 * finds up to five layers in which theta-e falls. Returns 0 when an index
 * was found (0 when theta-e never falls), -1 when the walk began above
 * 700 mb or no level has a theta-e (index, base and top stay missing) or
 * params is null. */
int thetae_index(const UPA_level *lev, int num, THETAE_params *params);

#ifdef __cplusplus
}
#endif

#endif /* QORUPA_H */
