// qorsound's golden cases: the shipped soundings in both layouts and as JSON,
// a listing on standard input, every kind of bad input (each named with its
// line on standard error, status 1), and the command line.
//
// The indices of the three shipped soundings agree with the independent
// transcription tests/reference/upa_reference.py (precipitable water, freezing
// and wet-bulb zero levels, energy index, lifted index, cap strength, the
// parcel's levels, CAPE and inhibition, the mean wind and helicity).
#include <cstdio>
#include <string>

#include "golden.h"

namespace {

// The help text that qorsound must print exactly. The "help" case expects it alone on standard
// output, and each usage-error case (status 2) expects it on standard error right after the
// one-line message. Because these cases compare text, any change to the program's help has to be
// copied here character for character. The raw string ends with a newline before its closing
// delimiter, so the message line plus kUsage yields whole lines. It also means the % signs and
// quotes need no escaping.
const std::string kUsage = R"OUT(usage: qorsound [-j | --diagram=KIND] [-s DIR/SPEED] [-o OUT] [FILE]
Reads a sounding from FILE (standard input without one or with -): a
fixed-column listing headed PRES HGHT TEMP DWPT ..., or a %TITLE% %RAW%
%END% file of LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD lines. Prints its
stability, parcel and energy, and wind and helicity indices.
  -j              the indices as JSON
  --diagram=KIND  the sounding drawn as an SVG picture; KIND is one of
                  skewt, stuve, ema, teph, hodo
  -o OUT          write to OUT instead of standard output
  -s DIR/SPEED    storm motion for helicity, degrees and knots
                  (default: the 0-6 km mean wind, 30 degrees right, 75 %)
  -h              this help
  --version       the version
)OUT";

const std::string kRawHead = "%TITLE%\n T\n\n   LEVEL       HGHT       TEMP       DWPT       WDIR       WSPD\n%RAW%\n";

// count lines of a format with one number, from first down.
std::string numbered_lines(const char *format, int first, int count) {
    std::string s;
    // Room for one formatted row; the format must print fewer than 64 characters, since snprintf
    // cuts anything longer without notice.
    char line[64];
    // A count of zero or less leaves the loop unentered and returns an empty string.
    for (int k = 0; k < count; ++k) {
        // format is expected to hold exactly one int conversion, which receives first - k, so the
        // numbers fall by one per line.
        std::snprintf(line, sizeof line, format, first - k);
        s += line;
    }
    return s;
}

// 301 levels, 3 mb and 30 m apart.
std::string many_levels() {
    // Builds 301 %RAW% rows for more_than_300_levels: one more than the 300-level limit that the
    // expected message states.
    std::string s;
    char line[64];
    for (int k = 0; k < 301; ++k) {
        // Every row is kept valid so the level count is the only complaint. Pressure falls from
        // 1000.0 to 100.0 mb (k = 300 gives 1000 - 900), staying inside the range above 0 to 1100.
        // Height rises from 100 to 9100 m, and temperature falls from 20.0 to -40.0 C, inside -150
        // to 70. The dew point is -9999, marking it missing. The wind is a steady 270 degrees at
        // 10 knots. Each row prints in about 35 characters, well within the 64-byte buffer.
        std::snprintf(line, sizeof line, "%.1f, %d, %.1f, -9999, 270, 10\n", 1000 - 3.0 * k, 100 + 30 * k, 20 - 0.2 * k);
        s += line;
    }
    return s;
}

} // namespace

// Returns the whole table of qorsound cases. Each entry names the command-line args, any standard
// input, any files to create first, and the expected standard output, standard error and status.
// Members an entry leaves out keep their GoldenCase defaults. Designated initializers must name
// members in their declaration order, so .name, .args, .input, .files, .out, .err and .status have
// to stay in that order in each entry.
const std::vector<GoldenCase> &golden_cases() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // initialization happen a single time even with concurrent callers. The strings made with
    // kUsage, kRawHead, numbered_lines and many_levels are therefore formed only once. Entries
    // appear in the vector in the order written here.
    static const std::vector<GoldenCase> cases = {
        // The shipped capped severe-weather sounding, a fixed-column listing: large CAPE behind a cap, a negative lifted index, the equilibrium level above the level of free convection, positive helicity of veering winds.
        {
            .name = "listing_capped_severe",
            .args = {"@SHARE@/soundings/capped_severe.txt"},
            .out = R"OUT(Example 1: capped severe-weather sounding, late afternoon, central plains (invented)
26 levels from 965.0 mb (350 m) to 100.0 mb (16560 m)

Stability
  Total totals index                        51.4
  Vertical totals index                     30.7
  Cross totals index                        20.7
  K index                                   21.3
  SWEAT index                               420.7
  Thickness 1000-500 mb                     missing
  Lapse rate 850-500 mb                     0.00700 °C/m
  Theta lapse rate 850-500 mb               0.00302 K/m
  The same per mb                           0.0378 K/mb
  Static stability at 700 mb                9.93e-07 m2/s2/Pa2
  Freezing level                            571.9 mb
  Wet-bulb zero level                       649.7 mb
  Precipitable water                        1.17 in
  Energy index (500 mb less 850 mb)         -2.77 cal/g
  Estimated maximum temperature             306.1 K
  Theta-e index (largest low-level fall)    33.7 K
    its layer's base                        950.0 mb
    its layer's top                         750.0 mb
  Largest theta-e met                       360.1 K
    at                                      965.0 mb
  Smallest theta-e met                      326.4 K
    at                                      800.0 mb

Parcel and energy
  Surface parcel: condensation level        847.5 mb
    temperature there                       293.1 K
    level of free convection                682.5 mb
    equilibrium level                       162.5 mb
    maximum parcel level                    missing
    CAPE (positive area)                    4242 J/kg
    inhibition (negative area)              161 J/kg
    net energy to the equilibrium level     4237 J/kg
    net energy to the maximum parcel level  missing
    largest updraught speed                 92.1 m/s
    cap (below 500 mb)                      4.6 °C
    theta-e of the saturated ascent         360.1 K
    lifted index (500 mb)                   -9.1 °C
    cap strength                            4.6 °C
  Lowest 100 mb mixed: mean mixing ratio    16.38 g/kg
    mean potential temperature              307.3 K
    lifted index (500 mb)                   -8.1 °C
    condensation level                      834.2 mb
    level of free convection                669.2 mb
    equilibrium level                       169.2 mb
    CAPE (positive area)                    3656 J/kg
    inhibition (negative area)              206 J/kg
  Convective condensation level             733.4 mb
  Convective temperature                    313.4 K
  Surface relative humidity                 59 %
  Surface mixing ratio                      17.50 g/kg
  Surface wet-bulb temperature              297.5 K
  Surface virtual temperature               307.4 K
  Mean relative humidity, lowest 100 mb     69 %
  Mean theta-e, lowest 100 mb               356.7 K

Winds and helicity
  Mean wind 0-6 km: direction               237 degrees
    speed                                   43 knots
  Storm motion: direction                   267 degrees
    speed                                   32 knots
  Shear 0-6 km: veering                     0.00507 1/s
    backing                                 0.00000 1/s
  Storm-relative helicity 0-3 km: turning   81 degrees
    positive                                421 m2/s2
    negative                                0 m2/s2
    total                                   421 m2/s2
    per metre of depth                      0.1404 m/s2
    relative helicity                       0.76
    mean horizontal vorticity               0.01031 1/s
    mean streamwise vorticity               0.00781 1/s
  Energy-helicity index (0-2 km)            10.14
  Bulk Richardson number                    25.2
    its shear (0-6 km less 0-500 m mean)    18.4 m/s
  (storm motion the 0-6 km mean wind, 30 degrees right, 75 %)
)OUT",
        },

        // The shipped stable winter sounding in the %RAW% layout: no CAPE, the surface below freezing (shown in words), no level of free convection.
        {
            .name = "raw_stable_winter",
            .args = {"@SHARE@/soundings/stable_winter.txt"},
            .out = R"OUT(Example 2: stable winter sounding, early morning, northern plains (invented)
21 levels from 991.0 mb (270 m) to 100.0 mb (15674 m)

Stability
  Total totals index                        43.2
  Vertical totals index                     25.6
  Cross totals index                        17.6
  K index                                   -7.3
  SWEAT index                               104.0
  Thickness 1000-500 mb                     5054 m
  Lapse rate 850-500 mb                     0.00661 °C/m
  Theta lapse rate 850-500 mb               0.00357 K/m
  The same per mb                           0.0395 K/mb
  Static stability at 700 mb                1.35e-06 m2/s2/Pa2
  Freezing level                            surface below freezing
  Wet-bulb zero level                       surface wet bulb below freezing
  Precipitable water                        0.12 in
  Energy index (500 mb less 850 mb)         2.34 cal/g
  Estimated maximum temperature             274.0 K
  Theta-e index (largest low-level fall)    0.0 K
    its layer's base                        991.0 mb
    its layer's top                         missing
  Largest theta-e met                       413.9 K
    at                                      100.0 mb
  Smallest theta-e met                      256.1 K
    at                                      991.0 mb

Parcel and energy
  Surface parcel: condensation level        940.1 mb
    temperature there                       250.0 K
    level of free convection                none
    equilibrium level                       missing
    maximum parcel level                    missing
    CAPE (positive area)                    0 J/kg
    inhibition (negative area)              27783 J/kg
    net energy to the equilibrium level     missing
    net energy to the maximum parcel level  missing
    largest updraught speed                 0.0 m/s
    cap (below 500 mb)                      26.7 °C
    theta-e of the saturated ascent         256.1 K
    lifted index (500 mb)                   26.6 °C
    cap strength                            25.3 °C
  Lowest 100 mb mixed: mean mixing ratio    1.19 g/kg
    mean potential temperature              267.2 K
    lifted index (500 mb)                   15.0 °C
    condensation level                      865.7 mb
    level of free convection                none
    equilibrium level                       missing
    CAPE (positive area)                    70 J/kg
    inhibition (negative area)              19991 J/kg
  Convective condensation level             723.6 mb
  Convective temperature                    278.2 K
  Surface relative humidity                 76 %
  Surface mixing ratio                      0.63 g/kg
  Surface wet-bulb temperature              253.3 K
  Surface virtual temperature               253.8 K
  Mean relative humidity, lowest 100 mb     65 %
  Mean theta-e, lowest 100 mb               270.5 K

Winds and helicity
  Mean wind 0-6 km: direction               272 degrees
    speed                                   39 knots
  Storm motion: direction                   302 degrees
    speed                                   29 knots
  Shear 0-6 km: veering                     0.00000 1/s
    backing                                 0.00541 1/s
  Storm-relative helicity 0-3 km: turning   104 degrees
    positive                                110 m2/s2
    negative                                0 m2/s2
    total                                   110 m2/s2
    per metre of depth                      0.0368 m/s2
    relative helicity                       0.74
    mean horizontal vorticity               0.00626 1/s
    mean streamwise vorticity               0.00464 1/s
  Energy-helicity index (0-2 km)            0.00
  Bulk Richardson number                    0.0
    its shear (0-6 km less 0-500 m mean)    14.6 m/s
  (storm motion the 0-6 km mean wind, 30 degrees right, 75 %)
)OUT",
        },

        // The shipped tropical sounding as JSON: missing values are null.
        {
            .name = "json_moist_tropical",
            .args = {"-j", "@SHARE@/soundings/moist_tropical.txt"},
            .out = R"OUT({
  "title": "Example 3: moist tropical sounding, afternoon, maritime tropics (invented)",
  "levels": 22,
  "surface": {"pressure": 1011.0, "height": 8, "temperature": 30.4, "dew_point": 24.2, "direction": 100, "speed": 10},
  "storm_motion_given": false,
  "stability": {
    "total_totals": 49.3,
    "vertical_totals": 25.5,
    "cross_totals": 23.8,
    "k_index": 40.0,
    "sweat_index": 247.8,
    "thickness_1000_500": 5778,
    "lapse_rate_850_500": 0.00586,
    "theta_lapse_rate_850_500": 0.00436,
    "theta_pres_lapse_rate_850_500": 0.0543,
    "static_stability_700": 2.01e-06,
    "freezing_level": 577.4,
    "wet_bulb_zero": 593.0,
    "precip_water": 2.38,
    "energy_index": -2.33,
    "max_temperature": 306.6,
    "thetae_index": 19.8,
    "thetae_index_base": 925.0,
    "thetae_index_top": 400.0,
    "thetae_max": 359.3,
    "thetae_max_pressure": 1011.0,
    "thetae_min": 336.7,
    "thetae_min_pressure": 450.0
  },
  "parcel": {
    "surface_lcl": 924.7,
    "surface_tlcl": 295.9,
    "surface_lfc": 899.7,
    "surface_el": 129.7,
    "surface_mpl": null,
    "surface_cape": 3321,
    "surface_cin": 6,
    "surface_energy_el": 3276,
    "surface_energy_mpl": null,
    "surface_wmax": 81.5,
    "surface_cap": 0.6,
    "surface_satad": 359.3,
    "lifted_index": -7.0,
    "cap_strength": 0.6,
    "mixed_mixing_ratio": 18.02,
    "mixed_theta": 302.8,
    "mixed_lifted_index": -6.1,
    "mixed_lcl": 909.8,
    "mixed_lfc": 864.8,
    "mixed_el": 144.8,
    "mixed_cape": 2655,
    "mixed_cin": 10,
    "ccl": 889.8,
    "convective_temperature": 305.3,
    "surface_rhum": 70,
    "surface_mrat": 19.13,
    "surface_wetblb": 299.0,
    "surface_vtemp": 307.1,
    "mean_rhum_100mb": 80,
    "mean_thetae_100mb": 356.2
  },
  "winds": {
    "mean_wind_dir": 101,
    "mean_wind_spd": 12,
    "storm_dir": 131,
    "storm_spd": 9,
    "veering_shear": 0.00051,
    "backing_shear": 0.00081,
    "helicity_turning": 21,
    "helicity_positive": 13,
    "helicity_negative": -8,
    "helicity_total": 6,
    "helicity_per_m": 0.0019,
    "relative_helicity": 0.20,
    "horizontal_vorticity": 0.00249,
    "streamwise_vorticity": 0.00049,
    "energy_helicity": 0.27,
    "bulk_richardson": 3320.9,
    "bulk_richardson_shear": 1.4
  }
}
)OUT",
        },

        // A listing on standard input, with a below-ground level (left out), blank fields (missing), a trailing block of text, and a storm motion given.
        {
            .name = "listing_from_stdin_with_gaps",
            .args = {"-s", "250/30", "-"},
            .input = R"OUT(Small test

-----------------------------------------------------------------------------
   PRES   HGHT   TEMP   DWPT   RELH   MIXR   DRCT   SKNT   THTA   THTE   THTV
    hPa     m      C      C      %    g/kg    deg   knot     K      K      K 
-----------------------------------------------------------------------------
 1000.0     99
  950.0    500   25.0   18.0                  180     10
  900.0    960   21.0
  850.0   1440   17.0   12.0                  230     25
  700.0   3050    6.0   -4.0                  250     35
  500.0   5700  -12.0  -25.0                  260     50
  300.0   9300  -40.0                         270     70

Station information and sounding indices
)OUT",
            .out = R"OUT(Small test
6 levels from 950.0 mb (500 m) to 300.0 mb (9300 m)

Stability
  Total totals index                        53.0
  Vertical totals index                     29.0
  Cross totals index                        24.0
  K index                                   31.0
  SWEAT index                               411.5
  Thickness 1000-500 mb                     missing
  Lapse rate 850-500 mb                     0.00681 °C/m
  Theta lapse rate 850-500 mb               0.00339 K/m
  The same per mb                           0.0413 K/mb
  Static stability at 700 mb                1.41e-06 m2/s2/Pa2
  Freezing level                            633.3 mb
  Wet-bulb zero level                       685.6 mb
  Precipitable water                        1.11 in
  Energy index (500 mb less 850 mb)         -2.67 cal/g
  Estimated maximum temperature             299.5 K
  Theta-e index (largest low-level fall)    21.5 K
    its layer's base                        850.0 mb
    its layer's top                         500.0 mb
  Largest theta-e met                       343.4 K
    at                                      950.0 mb
  Smallest theta-e met                      321.8 K
    at                                      700.0 mb

Parcel and energy
  Surface parcel: condensation level        857.6 mb
    temperature there                       289.6 K
    level of free convection                802.6 mb
    equilibrium level                       missing
    maximum parcel level                    missing
    CAPE (positive area)                    1581 J/kg
    inhibition (negative area)              26 J/kg
    net energy to the equilibrium level     missing
    net energy to the maximum parcel level  missing
    largest updraught speed                 56.2 m/s
    cap (below 500 mb)                      1.2 °C
    theta-e of the saturated ascent         343.4 K
    lifted index (500 mb)                   -6.6 °C
    cap strength                            1.2 °C
  Lowest 100 mb mixed: mean mixing ratio    12.11 g/kg
    mean potential temperature              303.2 K
    lifted index (500 mb)                   -4.9 °C
    condensation level                      824.9 mb
    level of free convection                759.9 mb
    equilibrium level                       missing
    CAPE (positive area)                    1137 J/kg
    inhibition (negative area)              31 J/kg
  Convective condensation level             795.5 mb
  Convective temperature                    301.3 K
  Surface relative humidity                 65 %
  Surface mixing ratio                      13.80 g/kg
  Surface wet-bulb temperature              293.3 K
  Surface virtual temperature               300.7 K
  Mean relative humidity, lowest 100 mb     missing
  Mean theta-e, lowest 100 mb               missing

Winds and helicity
  Mean wind 0-6 km: direction               251 degrees
    speed                                   37 knots
  Storm motion: direction                   250 degrees
    speed                                   30 knots
  Shear 0-6 km: veering                     0.00463 1/s
    backing                                 0.00000 1/s
  Storm-relative helicity 0-3 km: turning   169 degrees
    positive                                86 m2/s2
    negative                                0 m2/s2
    total                                   86 m2/s2
    per metre of depth                      0.0285 m/s2
    relative helicity                       0.61
    mean horizontal vorticity               0.00666 1/s
    mean streamwise vorticity               0.00408 1/s
  Energy-helicity index (0-2 km)            0.78
  Bulk Richardson number                    12.8
    its shear (0-6 km less 0-500 m mean)    15.7 m/s
  (storm motion given with -s)
)OUT",
        },

        // Levels out of order: named with the line they follow.
        {
            .name = "levels_out_of_order",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n950, 500, 17, 8, 190, 15\n%END%\n"}},
            .err = R"OUT(qorsound: s.txt:8: pressure 950.0 mb is not below the 900.0 mb of line 7: levels go from the ground up
qorsound: s.txt:8: height 500 m is not above the 1000 m of line 7
)OUT",
            .status = 1,
        },

        // A pressure twice.
        {
            .name = "duplicate_pressure",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n900, 1100, 13, 5, 200, 20\n800, 2000, 8, 0, 220, 30\n%END%\n"}},
            .err = "qorsound: s.txt:8: pressure 900.0 mb again (line 7): each level once\n",
            .status = 1,
        },

        // No level has a temperature.
        {
            .name = "no_temperature",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, -9999, 10, 180, 10\n900, 1000, -9999, 6, 200, 20\n%END%\n"}},
            .err = "qorsound: s.txt: no level has a temperature\n",
            .status = 1,
        },

        // One level, after the below-ground level is left out.
        {
            .name = "single_level",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, -9999, -9999, -9999, -9999\n950, 500, 20, 10, 180, 10\n%END%\n"}},
            .err = "qorsound: s.txt:7: only one level: a sounding needs two or more\n",
            .status = 1,
        },

        // A value that is not a number, and an empty one.
        {
            .name = "non_numeric_raw",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n800, 2000, abc, 0, 220, 30\n700, , 2, -5, 240, 35\n%END%\n"}},
            .err = R"OUT(qorsound: s.txt:8: TEMP value "abc" is not a number
qorsound: s.txt:9: no HGHT value (-9999 marks a missing one)
)OUT",
            .status = 1,
        },

        // A value that is not a number in the listing.
        {
            .name = "non_numeric_listing",
            .args = {"s.txt"},
            .files = {{"s.txt", R"OUT(Small test

-----------------------------------------------------------------------------
   PRES   HGHT   TEMP   DWPT   RELH   MIXR   DRCT   SKNT   THTA   THTE   THTV
    hPa     m      C      C      %    g/kg    deg   knot     K      K      K 
-----------------------------------------------------------------------------
 1000.0     99
  950.0    500   25.0   18.0                  180     10
  900.0    960   21.0
  850.0   1440   17.0   x2.0                  230     25
  700.0   3050    6.0   -4.0                  250     35
  500.0   5700  -12.0  -25.0                  260     50
  300.0   9300  -40.0                         270     70

Station information and sounding indices
)OUT"}},
            .err = "qorsound: s.txt:10: DWPT value \"x2.0\" is not a number\n",
            .status = 1,
        },

        // A %RAW% line cut short.
        {
            .name = "truncated_raw",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n800, 2000, 8, 0\n%END%\n"}},
            .err = R"OUT(qorsound: s.txt:8: 4 of the 6 values LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD: truncated?
)OUT",
            .status = 1,
        },

        // A listing line that ends inside a column.
        {
            .name = "truncated_listing",
            .args = {"s.txt"},
            .files = {{"s.txt", R"OUT(Small test

-----------------------------------------------------------------------------
   PRES   HGHT   TEMP   DWPT   RELH   MIXR   DRCT   SKNT   THTA   THTE   THTV
    hPa     m      C      C      %    g/kg    deg   knot     K      K      K 
-----------------------------------------------------------------------------
 1000.0     99
  950.0    500   25.0   18.0                  180     10
  900.0    960   21.0
  850.0   1440   17.0   1
  700.0   3050    6.0   -4.0                  250     35
  500.0   5700  -12.0  -25.0                  260     50
  300.0   9300  -40.0                         270     70

Station information and sounding indices
)OUT"}},
            .err = "qorsound: s.txt:10: the line ends inside the DWPT column: truncated?\n",
            .status = 1,
        },

        // Values that cross from one column into the next.
        {
            .name = "values_run_together",
            .args = {"s.txt"},
            .files = {{"s.txt", R"OUT(Small test

-----------------------------------------------------------------------------
   PRES   HGHT   TEMP   DWPT   RELH   MIXR   DRCT   SKNT   THTA   THTE   THTV
    hPa     m      C      C      %    g/kg    deg   knot     K      K      K 
-----------------------------------------------------------------------------
 1000.0     99
  950.0    500   25.0   18.0                  180     10
  900.0    960   21.0
  850.0   1440   17.0   12.0                  230     25
  700.0   3050    6.0   -4.0                250350000035
  500.0   5700  -12.0  -25.0                  260     50
  300.0   9300  -40.0                         270     70

Station information and sounding indices
)OUT"}},
            .err = R"OUT(qorsound: s.txt:11: the values of the DRCT and SKNT columns run together
)OUT",
            .status = 1,
        },

        // A %RAW% section without its %END%: the file was cut.
        {
            .name = "no_end",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n"}},
            .err = R"OUT(qorsound: s.txt:7: no %END% line after the %RAW% section: the input is truncated
)OUT",
            .status = 1,
        },

        // An empty file.
        {
            .name = "empty_file",
            .args = {"s.txt"},
            .files = {{"s.txt", ""}},
            .err = "qorsound: s.txt: the input is empty\n",
            .status = 1,
        },

        // Text that holds neither layout.
        {
            .name = "no_sounding",
            .args = {"s.txt"},
            .files = {{"s.txt", R"OUT(hello
world
)OUT"}},
            .err = R"OUT(qorsound: s.txt: no sounding found: neither a listing headed PRES HGHT TEMP DWPT nor a %RAW% section
)OUT",
            .status = 1,
        },

        // Values out of their ranges.
        {
            .name = "out_of_range",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n850, 1500, 12, 4, 400, 20\n800, 2000, 8, 0, 220, -5\n700, 3000, 95, 0, 220, 30\n0, 9000, -40, -50, 220, 30\n%END%\n"}},
            .err = R"OUT(qorsound: s.txt:8: WDIR 400 degrees is out of range (0 to 360)
qorsound: s.txt:9: WSPD -5 knots is out of range (0 to 300)
qorsound: s.txt:10: TEMP 95 C is out of range (-150 to 70)
qorsound: s.txt:11: LEVEL 0 mb is out of range (above 0 to 1100)
)OUT",
            .status = 1,
        },

        // 301 levels: named at the first one too many.
        {
            .name = "more_than_300_levels",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + many_levels() + "%END%\n"}},
            .err = "qorsound: s.txt:306: more than 300 levels: a sounding has at most 300\n",
            .status = 1,
        },

        // A line longer than 512 characters in the table.
        {
            .name = "long_line",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n800, 2000, 8, 0, 220, 30                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        \n%END%\n"}},
            .err = "qorsound: s.txt:8: longer than 512 characters\n",
            .status = 1,
        },

        // At most 20 problems are listed; the rest are counted.
        {
            .name = "many_problems",
            .args = {"s.txt"},
            .files = {{"s.txt", kRawHead + numbered_lines("%d, 100, x, 10, 180, 10\n", 1000, 25) + "%END%\n"}},
            .err = R"OUT(qorsound: s.txt:6: TEMP value "x" is not a number
qorsound: s.txt:7: TEMP value "x" is not a number
qorsound: s.txt:8: TEMP value "x" is not a number
qorsound: s.txt:9: TEMP value "x" is not a number
qorsound: s.txt:10: TEMP value "x" is not a number
qorsound: s.txt:11: TEMP value "x" is not a number
qorsound: s.txt:12: TEMP value "x" is not a number
qorsound: s.txt:13: TEMP value "x" is not a number
qorsound: s.txt:14: TEMP value "x" is not a number
qorsound: s.txt:15: TEMP value "x" is not a number
qorsound: s.txt:16: TEMP value "x" is not a number
qorsound: s.txt:17: TEMP value "x" is not a number
qorsound: s.txt:18: TEMP value "x" is not a number
qorsound: s.txt:19: TEMP value "x" is not a number
qorsound: s.txt:20: TEMP value "x" is not a number
qorsound: s.txt:21: TEMP value "x" is not a number
qorsound: s.txt:22: TEMP value "x" is not a number
qorsound: s.txt:23: TEMP value "x" is not a number
qorsound: s.txt:24: TEMP value "x" is not a number
qorsound: s.txt:25: TEMP value "x" is not a number
qorsound: s.txt: 5 more problems
)OUT",
            .status = 1,
        },

        // A file name beginning with | reads the output of a command (the user typed it).
        {
            .name = "command_pipe",
            .args = {"|cat s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, 180, 10\n900, 1000, 14, 6, 200, 20\n950, 500, 17, 8, 190, 15\n%END%\n"}},
            .err = R"OUT(qorsound: |cat s.txt:8: pressure 950.0 mb is not below the 900.0 mb of line 7: levels go from the ground up
qorsound: |cat s.txt:8: height 500 m is not above the 1000 m of line 7
)OUT",
            .status = 1,
        },

        // A command that fails: its output is not analysed.
        {
            .name = "command_fails",
            .args = {"|false"},
            .err = R"OUT(qorsound: |false: the input did not end cleanly (a command that failed?)
)OUT",
            .status = 1,
        },

        // A file that does not exist.
        {
            .name = "cannot_open",
            .args = {"nosuch.txt"},
            .err = "qorsound: cannot open nosuch.txt: No such file or directory\n",
            .status = 1,
        },

        // An unknown option.
        {
            .name = "unknown_option",
            .args = {"-x"},
            .err = "qorsound: unknown option -x\n" + kUsage,
            .status = 2,
        },

        // One sounding at a time.
        {
            .name = "two_files",
            .args = {"a", "b"},
            .err = "qorsound: one sounding only; also given: b\n" + kUsage,
            .status = 2,
        },

        // A storm motion out of range.
        {
            .name = "bad_storm_motion",
            .args = {"-s", "400/20", "s.txt"},
            .err = "qorsound: storm motion \"400/20\" is not DIR/SPEED (0 to 360 degrees, 0 to 300 knots)\n" + kUsage,
            .status = 2,
        },

        // -s without its value.
        {
            .name = "storm_motion_missing",
            .args = {"-s"},
            .err = "qorsound: -s needs a storm motion DIR/SPEED\n" + kUsage,
            .status = 2,
        },

        // An unknown kind of diagram: the accepted kinds are listed.
        {
            .name = "diagram_unknown_kind",
            .args = {"--diagram=pie", "@SHARE@/soundings/capped_severe.txt"},
            .err = "qorsound: unknown diagram \"pie\": the kinds are skewt, stuve, ema, teph, hodo\n" + kUsage,
            .status = 2,
        },

        // --diagram without its kind.
        {
            .name = "diagram_without_kind",
            .args = {"--diagram", "@SHARE@/soundings/capped_severe.txt"},
            .err = "qorsound: --diagram needs a kind, as --diagram=KIND: the kinds are skewt, stuve, ema, teph, hodo\n" +
                   kUsage,
            .status = 2,
        },

        // One output at a time.
        {
            .name = "diagram_and_json",
            .args = {"-j", "--diagram=skewt", "@SHARE@/soundings/capped_severe.txt"},
            .err = "qorsound: -j and --diagram: one output at a time\n" + kUsage,
            .status = 2,
        },

        // -o without its file.
        {
            .name = "output_missing",
            .args = {"--diagram=skewt", "-o"},
            .err = "qorsound: -o needs a file to write\n" + kUsage,
            .status = 2,
        },

        // A sounding that lies wholly above the chart's top: nothing to
        // draw, no picture written (the file is not made: see test_diagram).
        {
            .name = "diagram_no_usable_levels",
            .args = {"--diagram=skewt", "-o", "out.svg", "s.txt"},
            .files = {{"s.txt", kRawHead + "90, 17000, -60, -80, 270, 30\n50, 20500, -55, -85, 270, 20\n%END%\n"}},
            .err = "qorsound: s.txt: no levels to draw: a Skew T-log p diagram needs two levels with a temperature "
                   "between 1050 and 100 mb\n",
            .status = 1,
        },

        // An output that cannot be written is an error.
        {
            .name = "diagram_output_full",
            .args = {"--diagram=teph", "-o", "/dev/full", "@SHARE@/soundings/capped_severe.txt"},
            .err = "qorsound: cannot write /dev/full\n",
            .status = 1,
        },

        // A hodograph needs winds.
        {
            .name = "hodograph_without_winds",
            .args = {"--diagram=hodo", "s.txt"},
            .files = {{"s.txt", kRawHead + "1000, 100, 20, 10, -9999, -9999\n900, 1000, 14, 6, 200, -9999\n"
                                           "800, 2000, 8, 0, -9999, -9999\n%END%\n"}},
            .err = "qorsound: s.txt: no levels to draw: a hodograph needs two levels with a wind direction and speed\n",
            .status = 1,
        },

        // -h prints the usage.
        {
            .name = "help",
            .args = {"-h"},
            .out = kUsage,
        },

        // --version prints the suite version.
        {
            .name = "version",
            .args = {"--version"},
            .out = "qorsound 5.60.4-LINUX-X11\n",
        },

    };
    // Returns a reference to the static, which stays valid for the rest of the program, so callers
    // can keep it without copying the cases.
    return cases;
}
