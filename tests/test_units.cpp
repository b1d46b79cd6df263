// Unit conversion: prefix forms, the unit file and its bad entries, the
// remembered pair, the whole-field conversion, unit labels, and the
// shipped units.lup.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

constexpr float M = QOR_MISSING;

// Comments where an entry begins (one "#" alone on its line), a reverse
// direction left out (degF to degC), malformed conversions each followed by
// a good entry for the same pair, and words too long for their place.
const char *const kUnitFile =
    "# test conversions\n"
    "K degC -273.15   # K degF *99 (a comment, not an entry)\n"
    "#\n"
    "degC degF *1.8+32\n"
    "Pa hPa *0.01\n"
    "m ft *3.280839895\n"
    "km m *1e+3\n"
    "bad1 x *abc\n"
    "bad1 x *3\n"
    "bad2 x +\n"
    "bad2 x *3\n"
    "bad3 x *1234567890123456789012345678901234567890\n"
    "bad3 x *3\n"
    "bad4 x 1.8\n"
    "averyverylongunit x *7\n"
    "bad5 x *3-2e\n"
    "bad5 x *3\n"
    "only_bad x *abc\n";

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("units.lup", kUnitFile);
        RES_put("file_path", dir_.path().c_str());
    }
    void remove_file() { std::remove((dir_ / "units.lup").c_str()); }
    TempDir dir_;
};

struct Conversion {
    float value;
    const char *in;
    const char *out;
    float want;
};

void expect_conversions(const std::vector<Conversion> &cases) {
    for (const Conversion &c : cases) EXPECT_FLOAT_EQ(UNIT_cvt(c.value, c.in, c.out), c.want) << c.in << " -> " << c.out;
}

// Prefixes on the same bare name never need the file: these hold with no
// unit file at all (whose absence would give the missing value).
TEST_F(UnitTest, PrefixFormsWithoutTheFile) {
    remove_file();
    expect_conversions({
        {5, "10_m", "m", 50},
        {5, "10 m", "m", 50},
        {5, "-m", "m", -5},
        {5, "10^3_m", "m", 5000},
        {5, "10^-3_kg", "kg", 0.005f},
        {5, "1e3m", "m", 5000},
        {5, "2m", "m", 10},
        {5, "m", "10_m", 0.5f},
        {5, "100_Pa", "10^2_pa", 5},  // case is ignored in the bare name too
        {7, "m", "", 7},
        {7, "K", "k", 7},
        {7, "", "", 7},
        {M, "K", "degF", M},
        {M, "10_m", "m", M},
    });
}

// Scale and offset from the file, the offset added after the input prefix
// and the scale, before the output prefix.
TEST_F(UnitTest, FileEntries) {
    expect_conversions({
        {300, "K", "degC", 26.85f},
        {2, "10_degC", "degF", 68},  // 1.8 x 20 + 32
        {100, "degC", "10_degF", 21.2f},
        {1000, "Pa", "hPa", 10},
        {1, "km", "m", 1000},
        {2, "m", "ft", 6.56167979f},
    });
}

// The debug traces of the prefixes, the conversion's parts and the entry,
// in order; none at the default level.
TEST_F(UnitTest, DebugTraces) {
    ChildResult r = run_in_child([] {
        MESS_set(1, M_DEBUG);
        return UNIT_cvt(2, "10_degC", "10^1_degF") == 6.8f ? 0 : 1;  // (1.8 x 20 + 32) / 10
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err,
              "ISC: 10.000000 degC\n"
              "OSC^: 10.000000^1.000000 10.000000 degF 5 4 10^1 degF\n"
              "SC: 1.800000 *1.8+32\n"
              "OF: 32.000000 *1.8+32\n"
              "degC degF *1.8+32 1.800000 32.000000\n");
    r = run_in_child([] { return UNIT_cvt(300, "-K", "degC") == -573.15f ? 0 : 1; });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

// The entry for the other direction is not used: degF to degC has no entry
// of its own and converts with scale 1 and offset 0.
TEST_F(UnitTest, ReverseEntryIsNotUsed) {
    EXPECT_FLOAT_EQ(UNIT_cvt(50, "degF", "degC"), 50);
    EXPECT_FLOAT_EQ(UNIT_cvt(10, "hPa", "Pa"), 10);
}

// A malformed conversion or a word too long for its place is skipped, the
// search goes on to the next entry, and entries after it stay aligned.
TEST_F(UnitTest, MalformedEntriesAreSkipped) {
    expect_conversions({
        {2, "bad1", "x", 6},   // "*abc"
        {2, "bad2", "x", 6},   // "+"
        {2, "bad3", "x", 6},   // a 40-character conversion
        {2, "bad4", "x", 2},   // "1.8": neither a scale nor an offset
        {2, "bad5", "x", 6},   // "*3-2e": an offset without its number
        {2, "only_bad", "x", 2},  // nothing usable: scale 1, offset 0
    });
    ChildResult r = run_in_child([] {
        MESS_set(1, M_DEBUG);
        // bad1 is found early; only_bad is looked for to the end.
        return UNIT_cvt(1, "bad1", "x") == 3 && UNIT_cvt(1, "only_bad", "x") == 1 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    const std::string shown = r.out + r.err;
    EXPECT_NE(shown.find("units file: entry bad1 x *abc skipped: conversion not understood\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("a word is too long"), std::string::npos) << shown;
}

// The second call with the same pair does not open the file: it is gone by
// then. Calls between that need no lookup (same bare names) or fail to
// open the file leave the remembered pair as it was, and the pair is
// recognised ignoring case and blanks written as '_'.
TEST_F(UnitTest, RemembersTheLastPair) {
    EXPECT_FLOAT_EQ(UNIT_cvt(300, "K", "degC"), 26.85f);
    remove_file();
    EXPECT_FLOAT_EQ(UNIT_cvt(300, "K", "degC"), 26.85f);
    EXPECT_FLOAT_EQ(UNIT_cvt(5, "10_m", "m"), 50);
    EXPECT_FLOAT_EQ(UNIT_cvt(1, "m", "ft"), M);  // no file now
    EXPECT_FLOAT_EQ(UNIT_cvt(300, "k", "DEGC"), 26.85f);

    float field[] = {300, M, 273.15f};
    EXPECT_EQ(UNIT_cvt_array(field, 3, "K", "degC"), 0);
    EXPECT_FLOAT_EQ(field[0], 26.85f);
    EXPECT_EQ(field[1], M);
    EXPECT_FLOAT_EQ(field[2], 0);

    // With prefixes the remembered texts are the whole unit texts.
    dir_.write("units.lup", kUnitFile);
    EXPECT_FLOAT_EQ(UNIT_cvt(2, "10_degC", "degF"), 68);
    remove_file();
    EXPECT_FLOAT_EQ(UNIT_cvt(2, "10 DEGC", "degf"), 68);
}

// Without the unit file nothing converts: the missing value (never a
// made-up 0), and a field is left as it was.
TEST_F(UnitTest, MissingFile) {
    remove_file();
    EXPECT_EQ(UNIT_cvt(300, "Pa", "hPa"), M);
    float field[] = {100, 200};
    EXPECT_EQ(UNIT_cvt_array(field, 2, "Pa", "hPa"), -1);
    EXPECT_EQ(field[0], 100);
    EXPECT_EQ(field[1], 200);

    ChildResult r = run_in_child([] {
        MESS_set(1, M_DEBUG);
        return UNIT_cvt(1, "Pa", "hPa") == M ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE((r.out + r.err).find("Unable to open units file: " + (dir_ / "units.lup")), std::string::npos)
        << r.out << r.err;
    // And nothing at the default message level.
    r = run_in_child([] { return UNIT_cvt(1, "Pa", "hPa") == M ? 0 : 1; });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

// Unit texts over 14 characters and unusable prefixes are refused, not cut
// or read past; a factor of 0 on the output side is not divided by.
TEST_F(UnitTest, UnusableUnitTexts) {
    expect_conversions({
        {5, "10^3_abcdefghi", "abcdefghi", 5000},  // 14 characters
        {5, "10^3_abcdefghij", "abcdefghij", M},   // 15 characters
        {5, "m", "abcdefghijklmnopqrstuvwxyz", M},
        {5, "1e39_m", "m", M},    // not a finite single-precision number
        {5, "10^40_m", "m", M},
        {5, "m", "0_m", M},       // output factor 0
        {5, "0_m", "m", 0},       // input factor 0 is fine
    });
    float field[] = {1, 2};
    EXPECT_EQ(UNIT_cvt_array(field, 2, "m", "10^3_abcdefghij"), -1);
    EXPECT_EQ(field[0], 1);
    EXPECT_EQ(UNIT_cvt_array(nullptr, 2, "m", "ft"), -1);
    EXPECT_EQ(UNIT_cvt_array(field, -1, "m", "ft"), -1);
    EXPECT_EQ(UNIT_cvt_array(nullptr, 0, "m", "ft"), 0);
}

// A whole field gives exactly what UNIT_cvt gives value by value.
TEST_F(UnitTest, ArrayMatchesValueByValue) {
    const std::vector<std::pair<const char *, const char *>> pairs = {
        {"K", "degC"}, {"10_degC", "degF"}, {"10_m", "m"}, {"-m", "10^-2_m"}, {"K", "K"}, {"Pa", "hPa"}};
    std::vector<float> input;
    for (int i = 0; i < 37; ++i) input.push_back(i % 5 == 0 ? M : -50.0f + 13.37f * i);
    for (const auto &[in, out] : pairs) {
        std::vector<float> field = input;
        ASSERT_EQ(UNIT_cvt_array(field.data(), static_cast<long>(field.size()), in, out), 0);
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_EQ(field[i], UNIT_cvt(input[i], in, out)) << in << " -> " << out << " at " << i;
    }
}

TEST(UnitLabels, Scale) {
    struct Case {
        const char *in;
        float scale;
        const char *suffix;
        int result;
        const char *label;
    };
    const Case cases[] = {
        {"m", 1000, "/s", 0, "1e+03 m/s"},
        {"10^-3_kg", 1, "", 0, "1e-03 kg"},
        {"100 Pa", 10, "", 0, "1e+03 Pa"},
        {"-m", 2, "", 0, "-2e+00 m"},
        {"inf", 1, "", 0, "1e+00 inf"},  // only plain decimal numbers are prefixes
        {"abcdefghijklmnop", 1, "", -1, ""},  // too long
    };
    for (const Case &c : cases) {
        char out[UNIT_LABEL_LEN] = "junk";
        EXPECT_EQ(UNIT_scale(c.in, c.scale, c.suffix, out), c.result) << c.in;
        EXPECT_STREQ(out, c.label) << c.in;
    }
    // A long suffix is cut at the buffer's end.
    char out[UNIT_LABEL_LEN];
    const std::string suffix(200, 's');
    EXPECT_EQ(UNIT_scale("m", 1, suffix.c_str(), out), 0);
    EXPECT_EQ(std::string(out).size(), static_cast<std::size_t>(UNIT_LABEL_LEN - 1));
}

TEST(UnitLabels, ParseAndChange) {
    struct Case {
        const char *label;
        const char *var;
        const char *units;
        const char *changed;  // with units "degF"
    };
    const Case cases[] = {
        {"Temperature (degC)", "Temperature", "degC", "Temperature (degF)"},
        {"Height", "Height", "", "Height (degF)"},
        {"Wind  (m/s) at 10 m", "Wind", "m/s", "Wind (degF)"},
        {"Open (units", "Open", "units", "Open (degF)"},
        {"(degC)", "", "", " (degF)"},
        {"", "", "", " (degF)"},
    };
    for (const Case &c : cases) {
        char var[UNIT_PART_LEN] = "junk", units[UNIT_PART_LEN] = "junk";
        EXPECT_EQ(UNIT_parse(c.label, var, units), 0);
        EXPECT_STREQ(var, c.var) << c.label;
        EXPECT_STREQ(units, c.units) << c.label;
        char label[100];
        std::snprintf(label, sizeof label, "%s", c.label);
        EXPECT_EQ(UNIT_change(label, "degF"), 0);
        EXPECT_STREQ(label, c.changed);
    }
    // Parts longer than the outputs are cut; UNIT_change keeps them whole.
    const std::string name(80, 'n');
    char var[UNIT_PART_LEN], units[UNIT_PART_LEN];
    EXPECT_EQ(UNIT_parse((name + " (" + std::string(80, 'u') + ")").c_str(), var, units), 0);
    EXPECT_EQ(std::string(var), name.substr(0, UNIT_PART_LEN - 1));
    EXPECT_EQ(std::string(units), std::string(UNIT_PART_LEN - 1, 'u'));
    std::vector<char> label(200);
    std::snprintf(label.data(), label.size(), "%s (K)", name.c_str());
    EXPECT_EQ(UNIT_change(label.data(), "degC"), 0);
    EXPECT_EQ(std::string(label.data()), name + " (degC)");
    EXPECT_EQ(UNIT_parse(nullptr, var, units), -1);
    EXPECT_EQ(UNIT_change(nullptr, "m"), -1);
}

// --- The shipped unit file -------------------------------------------------

struct Entry {
    std::string in, out, conversion;
};

std::vector<Entry> shipped_entries(const std::string &path) {
    std::ifstream file(path);
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        Entry e;
        if (!(words >> e.in) || e.in[0] == '#') continue;
        words >> e.out >> e.conversion;
        entries.push_back(e);
    }
    return entries;
}

// An offset is a sign that does not belong to an exponent.
bool has_offset(const Entry &e) {
    for (std::size_t i = 1; i < e.conversion.size(); ++i)
        if ((e.conversion[i] == '+' || e.conversion[i] == '-') && e.conversion[i - 1] != 'e') return true;
    return e.conversion[0] == '+' || e.conversion[0] == '-';
}

// Every entry has its reverse, and a value converted there and back comes
// home to within single-precision rounding of the numbers involved (a
// wrong digit in either factor or offset shows as a miss of 1e-6 or more).
TEST(ShippedUnits, EveryEntryRoundTripsThroughItsReverse) {
    const char *share = std::getenv("QOR_SHARE");
    if (!share) GTEST_SKIP() << "QOR_SHARE not set";
    RES_put("file_path", share);
    const std::vector<Entry> entries = shipped_entries(std::string(share) + "/units.lup");
    ASSERT_GE(entries.size(), 80u);
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.in + " -> " + e.out + " " + e.conversion);
        bool has_reverse = false;
        for (const Entry &r : entries) has_reverse |= r.in == e.out && r.out == e.in;
        EXPECT_TRUE(has_reverse);
        for (float x : {0.37f, 300.0f, 1013.25f, 123456.0f}) {
            const float y = UNIT_cvt(x, e.in.c_str(), e.out.c_str());
            const float back = UNIT_cvt(y, e.out.c_str(), e.in.c_str());
            // The larger of the values and of the offsets (up to 459.67)
            // sets the size of one rounding.
            const double size = std::fmax(std::fmax(std::fabs(x), std::fabs(y)), has_offset(e) ? 460.0 : 0.0);
            EXPECT_NEAR(back, x, 16 * FLT_EPSILON * size) << x;
            if (e.conversion != "*1") {
                EXPECT_NE(y, x);  // the entry was read and used
            }
        }
    }
}

}  // namespace
