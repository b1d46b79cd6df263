// Value conversion: every kind, the order in which missing text and missing
// targets are refused, and the process state the conversions set.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// Each case starts the target at -1 so an unchanged value shows. Every text is accepted with 1,
// including unknown words and the null text of an option given alone. Only the written value tells
// a switch word from a refused one.
TEST(ResConv, BoolWords) {
    struct Case {
        const char *text;
        int expect; // -1: unchanged
    } cases[] = {
        {nullptr, 1}, // option given alone
        {"YES", 1},   {"on", 1},     {"True", 1},
        {"no", 0},    {"OFF", 0},    {"false", 0},
        {"1", -1}, // numbers are not switch words
        {"yess", -1},
    };
    for (const Case &c : cases) {
        int v = -1;
        EXPECT_EQ(RES_conv_data(c.text, &v, CV_bool), 1);
        EXPECT_EQ(v, c.expect) << (c.text ? c.text : "(null)");
    }
    // Without a target a switch needs nothing and does nothing.
    EXPECT_EQ(RES_conv_data(nullptr, nullptr, CV_bool), 0);
    EXPECT_EQ(RES_conv_data("yes", nullptr, CV_bool), 0);
}

// Every target starts at 77 so a refusal shows as 77. CV_int takes a sign or a 0x/0X prefix and
// stops at the first non-digit, so "12abc" gives 12. A leading blank is refused. CV_short refuses
// a minus sign and holds 70000 at 32767. CV_long refuses a minus sign but keeps values wider than
// 32 bits. CV_color takes a negative and turns a non-number into 0.
TEST(ResConv, Integers) {
    struct Case {
        const char *text;
        DEF_convert cvt;
        long long expect; // 77: unchanged
    } cases[] = {
        {"0x1F", CV_int, 31},   {"0X1f", CV_int, 31}, {"-12", CV_int, -12},
        {"+7", CV_int, 7},      {"12abc", CV_int, 12}, {"abc", CV_int, 77},
        {" 5", CV_int, 77}, // must begin with a digit or sign
        {"-12", CV_short, 77},  {"12", CV_short, 12},  {"70000", CV_short, 32767},
        {"-5", CV_long, 77},    {"5000000000", CV_long, 5000000000LL},
        {"-3", CV_color, -3},   {"x", CV_color, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The branch picks a target of the width each kind writes: int for CV_int, int16_t for
        // CV_short, and int64_t for CV_long and CV_color.
        if (c.cvt == CV_int) {
            int v = 77;
            EXPECT_EQ(RES_conv_data(c.text, &v, c.cvt), 1);
            EXPECT_EQ(v, c.expect);
        } else if (c.cvt == CV_short) {
            int16_t v = 77;
            EXPECT_EQ(RES_conv_data(c.text, &v, c.cvt), 1);
            EXPECT_EQ(v, c.expect);
        } else {
            int64_t v = 77;
            EXPECT_EQ(RES_conv_data(c.text, &v, c.cvt), 1);
            EXPECT_EQ(v, c.expect);
        }
    }
    // CV_float reads the leading number and drops the trailing text, so "2.5e1x" gives 25. A text
    // with no number writes 0 rather than leaving the earlier 1.
    float f = 1;
    EXPECT_EQ(RES_conv_data("2.5e1x", &f, CV_float), 1);
    EXPECT_EQ(f, 25.0f);
    EXPECT_EQ(RES_conv_data("abc", &f, CV_float), 1);
    EXPECT_EQ(f, 0.0f);
}

TEST(ResConv, TextsAndPaths) {
    const char *stored = "out.ps";
    const char *p = nullptr;
    EXPECT_EQ(RES_conv_data(stored, &p, CV_string), 1);
    EXPECT_EQ(p, stored); // the store's own text, not a copy

    char buf[16] = "";
    // CV_strcpy copies into the caller's buffer; "name" fits the 16 bytes here.
    EXPECT_EQ(RES_conv_data("name", buf, CV_strcpy), 1);
    EXPECT_STREQ(buf, "name");

    // CV_path adds a slash only when the text lacks one, so both spellings give "/data/raw/".
    // "NONE" and the empty text both give an empty path. The result is freed with std::free after
    // each case.
    struct Case {
        const char *text;
        const char *path;
    } cases[] = {
        {"/data/raw", "/data/raw/"},
        {"/data/raw/", "/data/raw/"},
        {"NONE", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        char *path = nullptr;
        EXPECT_EQ(RES_conv_data(c.text, &path, CV_path), 1);
        // ASSERT stops the test before the free and the compare when no path was written.
        ASSERT_NE(path, nullptr) << c.text;
        EXPECT_STREQ(path, c.path);
        std::free(path);
    }
}

TEST(ResConv, MissingTextOrTargetIsRefusedInOrder) {
    // Kinds that need text refuse a null text even with a target.
    int v = 9;
    for (DEF_convert cvt : {CV_int, CV_mess, CV_hour, CV_file_param, CV_draw, CV_string}) {
        EXPECT_EQ(RES_conv_data(nullptr, &v, cvt), 0) << cvt;
    }
    // v still holds 9, so none of the refused calls wrote through the target.
    EXPECT_EQ(v, 9);
    // Kinds that write a target refuse a missing one.
    for (DEF_convert cvt : {CV_int, CV_short, CV_long, CV_float, CV_string, CV_strcpy,
                            CV_path, CV_region, CV_domain, CV_device, CV_color, CV_none,
                            CV_strings, CV_current}) {
        EXPECT_EQ(RES_conv_data("1", nullptr, cvt), 0) << cvt;
    }
    // Kinds without a conversion accept and change nothing.
    for (DEF_convert cvt : {CV_none, CV_current, CV_name, CV_ingestor, CV_strings}) {
        v = 9;
        EXPECT_EQ(RES_conv_data("12", &v, cvt), 1) << cvt;
        EXPECT_EQ(v, 9);
    }
}

// Each arrangement runs in its own child because the message mask and the batch flag are process
// state. Batch alone gives the mask 0xFF, sets the batch flag and leaves MESS_check_set nonzero.
// With "debug", either order ends with all 32 bits on. The text given with CV_batch, "x" here,
// plays no part.
TEST(ResConv, BatchLimitsLevelOnlyWithoutExplicitChoice) {
    // Batch alone: prints, errors and warnings.
    ChildResult alone = run_in_child([] {
        RES_conv_data(nullptr, nullptr, CV_batch);
        return MESS_get() == 0xFF && FLAG_batch() == 1 && MESS_check_set() != 0 ? 0 : 1;
    });
    EXPECT_EQ(alone.status, 0);
    // Either order with "debug" leaves every bit on.
    ChildResult batch_first = run_in_child([] {
        RES_conv_data(nullptr, nullptr, CV_batch);
        RES_conv_data("debug", nullptr, CV_mess);
        return MESS_get() == 0xFFFFFFFFU ? 0 : 1;
    });
    EXPECT_EQ(batch_first.status, 0);
    ChildResult mess_first = run_in_child([] {
        RES_conv_data("debug", nullptr, CV_mess);
        RES_conv_data("x", nullptr, CV_batch);
        return MESS_get() == 0xFFFFFFFFU && FLAG_batch() == 1 ? 0 : 1;
    });
    EXPECT_EQ(mess_first.status, 0);
}

// FLAG_reset starts from known flags. Slot 15 holds the file-parameter code and slot 11 the plot
// type. Word matching is case-blind ("REUSE", "SkewT"), and "append" is not a word, so slot 15
// keeps the 1 that "calc" left.
TEST(ResConv, HelpFileParamAndPlotTypeFlags) {
    ChildResult r = run_in_child([] {
        FLAG_reset(QOR_MISSING);
        if (RES_conv_data(nullptr, nullptr, CV_help) != 1 || FLAG_help() != 1) return 1;
        struct Case {
            const char *text;
            DEF_convert cvt;
            int slot;
            int expect;
        } cases[] = {
            {"app", CV_file_param, 15, 2},     {"REUSE", CV_file_param, 15, 3},
            {"use", CV_file_param, 15, 3},     {"calc", CV_file_param, 15, 1},
            {"append", CV_file_param, 15, 1},  // not a word: unchanged
            {"SkewT", CV_plot_type, 11, 62},   {"contour", CV_plot_type, 11, 62},
            {"gvalue", CV_plot_type, 11, 17},  {"stream", CV_plot_type, 11, 23},
            {"raw", CV_plot_type, 11, 0},      {"none", CV_plot_type, 11, 99},
            {"hodo", CV_plot_type, 11, 69},    {"stuve", CV_plot_type, 11, 61},
        };
        int n = 0;
        for (const Case &c : cases) {
            ++n;
            if (RES_conv_data(c.text, nullptr, c.cvt) != 1) return 10 + n;
            if (FLAG_get(c.slot) != c.expect) return 10 + n;
        }
        return 0;
    });
    EXPECT_EQ(r.status, 0) << "case " << r.status - 10 << " failed";
}

// Slot 2 takes the device code, and the target is pointed into the same text just past the first
// comma. A text with one item, or none, leaves the target as it was.
TEST(ResConv, DeviceSetsCodeAndPointsAtParameters) {
    ChildResult r = run_in_child([] {
        FLAG_reset(QOR_MISSING);
        const char *text = "ps,out.ps";
        const char *params = nullptr;
        RES_conv_data(text, &params, CV_device);
        // "ps," is three characters, so params must point at "out.ps" inside text itself.
        if (FLAG_get(2) != 4 || params != text + 3) return 1;
        params = nullptr;
        RES_conv_data("window", &params, CV_device); // one item: target untouched
        if (FLAG_get(2) != 6 || params != nullptr) return 2;
        RES_conv_data("", &params, CV_device); // no item
        if (FLAG_get(2) != 1 || params != nullptr) return 3;
        RES_conv_data("m,a,b", &params, CV_device);
        if (FLAG_get(2) != 3 || std::string(params) != "a,b") return 4;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
}

// After FLAG_resetplot(1), "map,data" leaves exactly switches 7 and 8 on among 1 to 11. Switch 0
// reads 0 and switch 12 reads 2.
TEST(ResConv, DrawSwitches) {
    ChildResult r = run_in_child([] {
        FLAG_resetplot(1);
        RES_conv_data("map,data", nullptr, CV_draw); // exactly these
        for (int i = 1; i <= 11; ++i)
            if (FLAG_getplot(i) != (i == 7 || i == 8)) return 1;
        if (FLAG_getplot(0) != 0 || FLAG_getplot(12) != 2) return 2;

        // With switch 12 set to 1 first, "-text" must clear switches 1 to 6 and 11 and leave 7 and
        // 10 on.
        FLAG_setplot(12, 1);
        RES_conv_data("-text", nullptr, CV_draw); // corners and border off
        for (int i = 1; i <= 6; ++i)
            if (FLAG_getplot(i) != 0) return 3;
        if (FLAG_getplot(11) != 0 || FLAG_getplot(7) != 1 || FLAG_getplot(10) != 1) return 4;

        RES_conv_data("-all", nullptr, CV_draw); // the sign does not matter
        if (FLAG_getplot(12) != 17) return 5;
        // Words match case-blind and the unknown "bogus" is passed over. The result has switch 9
        // on and switch 12 at 1.
        RES_conv_data("+none,+GRID,bogus", nullptr, CV_draw);
        if (FLAG_getplot(9) != 1 || FLAG_getplot(12) != 1) return 6;
        return 0;
    });
    EXPECT_EQ(r.status, 0);
}

// Each text is parsed in its own child because the time is process state read back with
// FILE_get_time. With "#", the digits are read in pairs after a four-digit year, and reading stops
// at the text's end or at a non-digit. Without "#", pairs are counted from the right: "011512"
// gives month 1, day 15, hour 12, and "512" gives day 5. A "d" ends the day and a ":" starts the
// minutes. A leading minus goes to the hour when one is given, else to the minutes. Fields the
// text lacks stay QOR_MISSING.
TEST(ResConv, HourTexts) {
    constexpr int M = QOR_MISSING;
    struct Case {
        const char *text;
        int year, month, day, hour, min;
    } cases[] = {
        {"#2024011512", 2024, 1, 15, 12, M},
        {"#202401151230", 2024, 1, 15, 12, 30},
        {"#20", 20, M, M, M, M}, // never reads past the end
        {"#2024x1", 2024, M, M, M, M},
        {"011512", M, 1, 15, 12, M},
        {"1512", M, M, 15, 12, M},
        {"512", M, M, 5, 12, M},
        {"2d06:30", M, M, 2, 6, 30},
        {":45", M, M, M, M, 45},
        {"-:45", M, M, M, M, -45},
        {"-0:30", M, M, M, M, -30},
        {"-2:30", M, M, M, -2, 30},
        {"12", M, M, M, 12, M},
        {"x", M, M, M, M, M},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child([&] {
            if (RES_conv_data(c.text, nullptr, CV_hour) != 1) return 1;
            Date d{};
            FILE_get_time(&d);
            std::printf("%d %d %d %d %d", d.year, d.month, d.day, d.hour, d.min);
            return 0;
        });
        char expect[80];
        std::snprintf(expect, sizeof expect, "%d %d %d %d %d", c.year, c.month, c.day, c.hour,
                      c.min);
        EXPECT_EQ(r.out, expect) << c.text;
        EXPECT_EQ(r.status, 0);
    }
}

// Both kinds parse the same text into the Domain record. Though "39,-97" gives only the centre,
// the record comes out 25 by 17.
TEST(ResConv, DomainParsesIntoRecord) {
    for (DEF_convert cvt : {CV_domain, CV_region}) {
        Domain d;
        DOM_init(&d);
        EXPECT_EQ(RES_conv_data("39,-97", &d, cvt), 1);
        EXPECT_FLOAT_EQ(d.clat, 39);
        EXPECT_FLOAT_EQ(d.clon, -97);
        EXPECT_EQ(d.nx, 25);
        EXPECT_EQ(d.ny, 17);
    }
}

} // namespace
