// brenvik: the standard atmosphere for one level, given as a height or a
// pressure, reported in every unit the tool knows.
//
// The model has two layers: a troposphere with a constant lapse rate up to
// 11000 m and an isothermal layer above it up to 20000 m. Every quantity is
// kept in single precision and every formula is evaluated in double
// precision from the single-precision inputs; the report shows the rounding.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qor.h"
#include "qorresrc.h"

namespace {

// Exit statuses of the tool besides 0 (normal end, help, "exit").
constexpr int kStatusOutOfRange = 46;
constexpr int kStatusUnknownUnits = 2;
constexpr int kStatusNotWritten = 74;

constexpr float kNoValue = -9999.0f;

const res_type res_key[] = {RES_help,      RES_batch,     RES_message, RES_file_path,
                            RES_variable,  RES_parameter, RES_null};
const res_type res_pos[] = {RES_values, RES_null};

enum Units {
    kNoUnits = 0,
    kMeters = 1,
    kFeet = 2,
    kMillibars = 3,
    kPascals = 4,
    kMmHg = 5,
    kInHg = 6,
    kPsi = 7,
    kAtmospheres = 8,
};

// Every entry is offered in menu variant 0 only.
#define SHOWN {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}
const MENU_item var_menu[10] = {
    {"Exit program", "exit", kNoUnits, SHOWN},
    {"Height in meters", "Hm", kMeters, SHOWN},
    {"Height in feet", "Hft", kFeet, SHOWN},
    {"Pressure in millibars", "Pmb", kMillibars, SHOWN},
    {"Pressure in pascals", "Ppas", kPascals, SHOWN},
    {"Pressure in mm (Hg)", "PmmHg", kMmHg, SHOWN},
    {"Pressure in in (Hg)", "PinHg", kInHg, SHOWN},
    {"Pressure in lb/sq. in", "Ppsi", kPsi, SHOWN},
    {"Pressure in atmospheres", "Patm", kAtmospheres, SHOWN},
    {nullptr, nullptr, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};
#undef SHOWN

int var_menu_type = 0;

struct Level {
    float height;   // meters
    float pressure; // pascals
    float temp;     // kelvin
};

[[noreturn]] void out_of_range() {
    MESS_print(M_ERROR, "Value out of range\n");
    QOR_exit(kStatusOutOfRange);
}

// The user's text as it may be shown: control characters escaped.
std::string shown(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= ' ' && c != 0x7f) {
            out += *p;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

[[noreturn]] void unknown_units(const char *given) {
    char prog[80];
    RES_get_progname(prog);
    MESS_print(M_ERROR,
               "%s: unknown units \"%s\"; accepted abbreviations: "
               "Hm, Hft, Pmb, Ppas, PmmHg, PinHg, Ppsi, Patm\n",
               prog, shown(given).c_str());
    QOR_exit(kStatusUnknownUnits);
}

// The report must reach every destination it was sent to: standard output,
// a log file or a log command. When one failed, say which and why, and end
// with a status that tells a script so.
void check_report_written() {
    if (MESS_flush() == 0) return;
    char prog[80];
    RES_get_progname(prog);
    std::fprintf(stderr, "%s: the report could not be written: %s\n", prog, MESS_failure());
    QOR_exit(kStatusNotWritten);
}

// A height in meters; false when it lies above the model's top.
bool level_from_height(float height, Level &level) {
    if (height > 20000.0f) return false;
    level.height = height;
    if (height > 11000.0f) {
        level.temp = 216.65f;
        level.pressure =
            static_cast<float>(22632.0 * std::pow(2.71828, (11000.0 - height) / 6341.62));
    } else {
        level.temp = static_cast<float>(288.15 - height * 0.0065);
        level.pressure =
            static_cast<float>(101325.0 * std::pow(level.temp / 288.15, 5.25588));
    }
    return true;
}

// A pressure in pascals; false when it lies below the model's top.
bool level_from_pressure(float pressure, Level &level) {
    if (pressure < 5474.8) return false;
    level.pressure = pressure;
    if (pressure < 22632.0f) {
        level.temp = 216.65f;
        level.height = static_cast<float>(11000.0 + 6341.62 * std::log(22632.0 / pressure));
    } else {
        level.temp = static_cast<float>(288.15 * std::pow(pressure / 101325.0, 0.190263));
        level.height = static_cast<float>((288.15 - level.temp) / 0.0065);
    }
    return true;
}

// The conversion of each unit to pascals keeps the precision the tool has
// always used: single precision for millibars and atmospheres, double
// precision rounded to single for the others.
float to_pascals(int units, float value) {
    switch (units) {
    case kMillibars: return value * 100.0f;
    case kPascals: return value;
    case kMmHg: return static_cast<float>(value * 133.316);
    case kInHg: return static_cast<float>(value * 3386.36);
    case kPsi: return static_cast<float>(value * 6894.76);
    default: return value * 101325.0f;
    }
}

// Computes the level; false when the value is out of range. A value that is
// not a finite number, or one so large that a quantity overflows, is out of
// range as well.
bool compute(int units, float value, Level &level) {
    if (!std::isfinite(value)) return false;
    bool ok;
    if (units == kMeters || units == kFeet) {
        float height = units == kMeters ? value : static_cast<float>(0.3048 * value);
        ok = level_from_height(height, level);
    } else {
        ok = level_from_pressure(to_pascals(units, value), level);
    }
    return ok && std::isfinite(level.height) && std::isfinite(level.pressure) &&
           std::isfinite(level.temp);
}

void report(const Level &l) {
    double height = l.height, pressure = l.pressure, temp = l.temp;
    MESS_print(M_PRINT, "Standard Atmosphere Data\n\n");
    MESS_print(M_PRINT, "Height          :       %12.4f meters\n", height);
    MESS_print(M_PRINT, "                        %12.4f feet\n\n", height / 0.3048);
    MESS_print(M_PRINT, "Pressure        :       %12.4f mb\n", pressure / 100.0);
    MESS_print(M_PRINT, "                        %12.4f pascals\n", pressure);
    MESS_print(M_PRINT, "                        %12.4f mm (Hg)\n", pressure / 133.316);
    MESS_print(M_PRINT, "                        %12.4f in (Hg)\n", pressure / 3386.36);
    MESS_print(M_PRINT, "                        %12.4f PSI\n", pressure / 6894.76);
    MESS_print(M_PRINT, "                        %12.4f atmospheres\n\n",
               static_cast<double>(l.pressure / 101325.0f));
    MESS_print(M_PRINT, "Temperature     :       %12.4f Celsius\n", temp - 273.15);
    MESS_print(M_PRINT, "                        %12.4f Fahrenheit\n\n",
               (temp - 273.15) * 1.8 + 32.0);
}

// A double rounded to single precision; one beyond the range of float
// becomes an infinity (and so out of range) rather than undefined.
float to_single(double v) {
    if (v > FLT_MAX) return HUGE_VALF;
    if (v < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(v);
}

// The first item of the `value` resource, or kNoValue.
float value_from_resources() {
    int num = 0;
    char **params = nullptr;
    float value = kNoValue;
    RES_getvals("value", &num, &params);
    if (num >= 1) value = to_single(std::atof(params[0]));
    free_parsed_array(num, params);
    return value;
}

} // namespace

int main(int argc, char **argv) {
    char temp_str[80] = "";
    int units = kNoUnits;

    QOR_print_version(argc, argv, "brenvik");
    RES_init(argc, argv, res_key, res_pos);

    if (FLAG_help()) {
        RES_get_progname(temp_str);
        MESS_print(M_PRINT, "%s: This program calculates standard atmosphere variables\n",
                   temp_str);
        RES_help_print(temp_str, res_key, res_pos);
        QOR_exit(0);
    }

    float value = value_from_resources();
    const char *var_string = RES_get("variable");
    if (var_string) {
        units = MENU_search(var_string, var_menu);
        if (units == QOR_MISSING) unknown_units(var_string);
    }

    MESS_print_prog("STANDARD ATMOSPHERE CALCULATIONS");

    if (value == kNoValue) {
        value = QOR_promptf("Enter a height or a pressure: ");
        MESS_print(M_PRINT, "\n");
    }

    if (units == kNoUnits) {
        units = MENU_process("     Units menu\n", var_menu, var_menu_type,
                             "Select the appropriate units: ", temp_str, 1);
        if (units == kNoUnits || units == -1) QOR_exit(0);
        if (units < kMeters || units > kAtmospheres) unknown_units(temp_str);
        MESS_print(M_PRINT, "\n");
    }

    Level level{};
    if (!compute(units, value, level)) out_of_range();
    report(level);
    check_report_written();
    return 0;
}
