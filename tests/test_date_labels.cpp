// Forecast-hour labels, pattern labels, valid-time labels in every
// time-zone style, and the model table.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qor.h"
#include "support.h"

namespace {

// Every missing field and missing code in these tests uses this marker; in the %f case below it is
// printed as -9999.
constexpr int M = QOR_MISSING;

// Builds a Date from year, month, day, hour and minute. The fourth, fifth and last fields are
// always set to the missing marker.
Date at(int y, int mo, int d, int h, int mi) { return Date{y, mo, d, M, M, h, mi, M}; }

// 5 March 2024 06:00 UTC.
constexpr long kBase = 1709618400L;

// Each row pairs a forecast hour and a flag with the label expected. With the flag set, 36 gives
// "1.5 day" and 12 gives "0.5 day". With it clear, the same hours give "36 hour" and "12 hour".
// Even with the flag clear, 72 gives "3 day" and 84 gives "3.5 day", but 90 stays in hours. 903
// gives "3 month" and 805 gives "5 day". Zero, with the flag set, and the missing marker both give
// an empty label.
TEST(ForecastHourLabel, EveryRule) {
    struct Case {
        int fhour, flag;
        const char *label;
    };
    const Case cases[] = {
        {36, 1, "1.5 day"}, {36, 0, "36 hour"},  {12, 1, "0.5 day"},   {12, 0, "12 hour"},
        {60, 1, "2.5 day"}, {60, 0, "60 hour"},  {72, 0, "3 day"},     {84, 0, "3.5 day"},
        {90, 0, "90 hour"}, {903, 0, "3 month"}, {805, 1, "5 day"},    {0, 1, ""},
        {M, 0, ""},         {-6, 0, "-6 hour"},  {INT_MIN, 0, "-2147483648 hour"},
    };
    for (const Case &c : cases) {
        char buf[DATE_FHOUR_LEN];
        // Filling the buffer with '#' first means a label left unterminated, or never written,
        // cannot match the expected text by chance.
        std::memset(buf, '#', sizeof buf);
        // On success the function hands back the buffer it was given, so it can be used inside an
        // expression.
        EXPECT_EQ(DATE_fhour_label(buf, c.fhour, c.flag), buf);
        EXPECT_STREQ(buf, c.label) << c.fhour << " flag " << c.flag;
    }
    // A null buffer is refused by returning null.
    EXPECT_EQ(DATE_fhour_label(nullptr, 12, 0), nullptr);
}

// Codes shown here: %x is the model name, %h and %n are hour and minute, %d is the day, %M is the
// month name, %y is the two-digit year, %m is the month number, %f is the raw code and %F is the
// forecast label. The code 2012036 splits as 2, 012, 036. The first part is below 6, so the last
// part, 36, is labelled: "36 hour", or "1.5 day" when the date has no hour. In 6024012 the first
// part is 6, so the middle part, 24, is used.
TEST(PatternLabel, Codes) {
    struct Case {
        const char *what;
        const char *pattern;
        int fhour;
        const char *model;
        Date date;
        const char *label;
    };
    // Hour and minute are missing here, so %h and %n write nothing and %F switches to day labels.
    const Date no_hour = at(2024, 3, 5, M, M);
    const Date evening = at(2024, 3, 5, 18, 30);
    const Case cases[] = {
        {"missing hour and minute leave nothing", "%x %h%nZ %d %M %y", 12, "MODEL", no_hour, "MODEL Z 05 MAR 24"},
        {"hour and minute", "%x %h%nZ %d %M %y", 12, "MODEL", evening, "MODEL 1830Z 05 MAR 24"},
        {"month number and code", "%y%m%d/%f", 2012036, nullptr, evening, "240305/2012036"},
        {"t3 labels when t1 is below 6", "%F", 2012036, nullptr, evening, "36 hour"},
        {"half days without an hour", "%F", 2012036, nullptr, no_hour, "1.5 day"},
        {"t2 labels from t1 of 6", "%F", 6024012, nullptr, evening, "24 hour"},
        {"800 and 900 count as 0", "[%F]", 900, nullptr, evening, "[]"},
        {"a missing code", "[%F] %f", M, nullptr, evening, "[] -9999"},
        {"no model", "[%x]", 0, nullptr, evening, "[]"},
        {"an unknown code keeps its letter", "%q%Z", 0, nullptr, evening, "qZ"},
        {"a doubled % reads the next code", "%%F", 12, nullptr, evening, "12 hour"},
        {"a % at the end is dropped", "ab%", 0, nullptr, evening, "ab"},
        {"a month outside the year", "[%M]", 0, nullptr, at(2024, 13, 5, 1, 1), "[]"},
    };
    for (const Case &c : cases) {
        char buf[DATE_FORMAT_LEN];
        // A return of 0 means the label was built; the null cases below return -1.
        EXPECT_EQ(DATE_format_label(buf, c.pattern, c.fhour, c.model, &c.date), 0) << c.what;
        EXPECT_STREQ(buf, c.label) << c.what;
    }
}

TEST(PatternLabel, BoundsAndNulls) {
    // The pattern ends exactly at its allocation: a "%" in the last place
    // must not make the formatter read past it.
    const char text[] = "x%";
    // The pattern is copied into a heap block of exactly its own size. Any read past the trailing
    // "%" then falls outside the allocation, where memory checkers can see it.
    std::unique_ptr<char[]> pattern(new char[sizeof text]);
    std::memcpy(pattern.get(), text, sizeof text);
    // The eight spare bytes past DATE_FORMAT_LEN stay '#' unless the formatter writes beyond its
    // documented room.
    char buf[DATE_FORMAT_LEN + 8];
    EXPECT_EQ(DATE_format_label(buf, pattern.get(), 0, nullptr, nullptr), 0);
    EXPECT_STREQ(buf, "x");

    // A long expansion is cut to the documented room.
    std::memset(buf, '#', sizeof buf);
    const std::string wide(50, 'y');
    const std::string many = "%x%x%x%x%x%x";
    // Six %x codes with a 50-character name expand to 300 characters. The result must stop at
    // DATE_FORMAT_LEN - 1 characters plus the terminator, leaving the next byte untouched.
    EXPECT_EQ(DATE_format_label(buf, many.c_str(), 0, wide.c_str(), nullptr), 0);
    EXPECT_EQ(std::strlen(buf), static_cast<size_t>(DATE_FORMAT_LEN - 1));
    EXPECT_EQ(buf[DATE_FORMAT_LEN], '#');

    // Without a buffer or without a pattern the call returns -1.
    EXPECT_EQ(DATE_format_label(nullptr, "%f", 0, nullptr, nullptr), -1);
    EXPECT_EQ(DATE_format_label(buf, nullptr, 0, nullptr, nullptr), -1);
}

// Known numbers give their table name and return 1. Zero and the missing marker give an empty name
// and return 0. Any other number is written as "model N" and also returns 0, including INT_MIN.
TEST(ModelTable, NamesAndNumbers) {
    struct Case {
        int model;
        const char *name;
        int known;
    };
    const Case cases[] = {{1, "GFS", 1},         {2, "NAM", 1},          {12, "WRF", 1},
                          {0, "", 0},            {M, "", 0},             {77, "model 77", 0},
                          {-3, "model -3", 0},   {INT_MIN, "model -2147483648", 0}};
    for (const Case &c : cases) {
        char buf[DATE_MODEL_LEN];
        EXPECT_EQ(DATE_model_name(c.model, buf), c.known) << c.model;
        EXPECT_STREQ(buf, c.name) << c.model;
        if (c.known) {
            // For known models the name must map back to the same number.
            EXPECT_EQ(DATE_model_number(c.name), c.model);
        }
    }
    // The lowercase name "hrrr" is accepted and maps to 4. The generated "model 77" text is not
    // parsed back, and gives -1.
    EXPECT_EQ(DATE_model_number("hrrr"), 4);
    EXPECT_EQ(DATE_model_number("model 77"), -1);
    EXPECT_EQ(DATE_model_number(nullptr), -1);
    // A null name buffer is refused with -1.
    EXPECT_EQ(DATE_model_name(1, nullptr), -1);
}

// Each case runs in a child: the time zone is set once per process.
enum class Maker { kFor, kForTime, kForTimeMod, kValidTime };

// Only the fields for the chosen Maker are read: model for kFor and kForTime, name for
// kForTimeMod, seconds for kFor, and date for the other three. result is the return value
// expected.
struct LabelCase {
    const char *what;
    const char *tz;  // null: UTC
    Maker maker;
    int code;
    int model;          // kFor, kForTime
    const char *name;   // kForTimeMod
    long seconds;       // kFor
    Date date;          // the others
    int result;
    const char *label;
};

std::string make(const LabelCase &c) {
    // The time zone can be set only once per process, so each case runs in a child. The child
    // prints "result|label" to its output, and that output is returned for comparison.
    ChildResult r = run_in_child([&c] {
        // The zone must be set before any label is made; a null zone leaves labels in UTC.
        if (c.tz) DATE_set_TZ(c.tz);
        char buf[DATE_LABEL_FOR_LEN];
        std::memset(buf, '#', sizeof buf);
        int result = 0;
        switch (c.maker) {
            case Maker::kFor: result = DATE_make_label_for(c.code, c.model, c.seconds, buf); break;
            // This call's return is not kept, so result stays 0 and the expected result for
            // kForTime rows is always 0.
            case Maker::kForTime: DATE_make_label_for_time(c.code, c.model, &c.date, buf); break;
            case Maker::kForTimeMod: result = DATE_make_label_for_time_mod(c.code, c.name, &c.date, buf); break;
            case Maker::kValidTime: result = DATE_make_label_valid_time(c.code, &c.date, buf); break;
        }
        std::printf("%d|%s", result, buf);
        return 0;
    });
    return r.out;
}

// kBase is 06:00 UTC, so a 12-hour forecast is valid at 18Z. With "-CST:-6" that reads "12 PM CST
// [18Z]", a 12-hour clock with UTC in brackets. "+CST:-6" drops the bracket, and "EST:-5" gives
// the 24-hour "13 EST". new_year is 18:00 on 31 December; 36 hours later is 06Z on 2 January 2024,
// which is "12 AM CST" and "1 EST". A base time of 0 returns -1 but still writes the model part of
// the label. 12024000 splits as 12, 024, 000: the middle part gives "24 hour … analysis valid".
TEST(ValidTimeLabel, EveryMakerAndZone) {
    const Date six = at(2024, 3, 5, 6, M);
    const Date new_year = at(2023, 12, 31, 18, 0);
    const LabelCase cases[] = {
        {"forecast", nullptr, Maker::kFor, 12, 1, nullptr, kBase, {}, 0, "12 hour GFS valid 18Z TUE  5 MAR 24"},
        {"analysis", nullptr, Maker::kFor, 0, 1, nullptr, kBase, {}, 0, "GFS analysis for 06Z  5 MAR 24"},
        {"analysis valid (t2 from 6, t3 0)", nullptr, Maker::kFor, 12024000, 1, nullptr, kBase, {}, 0,
         "24 hour GFS analysis valid 06Z  5 MAR 24"},
        {"a missing code labels the base time", nullptr, Maker::kFor, M, 1, nullptr, kBase, {}, 0,
         "GFS valid 06Z TUE  5 MAR 24"},
        {"no base time", nullptr, Maker::kFor, 0, 1, nullptr, 0, {}, -1, "GFS analysis"},
        {"no base time, a forecast", nullptr, Maker::kFor, 12, 1, nullptr, 0, {}, -1, "12 hour GFS"},
        {"an unknown model", nullptr, Maker::kFor, 12, 77, nullptr, kBase, {}, 0,
         "12 hour model 77 valid 18Z TUE  5 MAR 24"},
        {"12-hour with UTC", "-CST:-6", Maker::kFor, 12, 1, nullptr, kBase, {}, 0,
         "12 hour GFS valid 12 PM CST [18Z] TUE  5 MAR 24"},
        {"12-hour", "+CST:-6", Maker::kFor, 0, 1, nullptr, kBase, {}, 0, "GFS analysis for 12 AM CST  5 MAR 24"},
        {"24-hour zone", "EST:-5", Maker::kFor, 12, 1, nullptr, kBase, {}, 0, "12 hour GFS valid 13 EST TUE  5 MAR 24"},

        {"valid time", nullptr, Maker::kValidTime, 36, 0, nullptr, 0, new_year, 0, "6Z TUE  2 JAN 24"},
        {"valid time, 12-hour with UTC", "-CST:-6", Maker::kValidTime, 36, 0, nullptr, 0, new_year, 0,
         "12 AM CST [06Z] TUE  2 JAN 24"},
        {"valid time, 24-hour zone", "EST:-5", Maker::kValidTime, 36, 0, nullptr, 0, new_year, 0,
         "1 EST TUE  2 JAN 24"},
        {"valid time without hour", nullptr, Maker::kValidTime, 36, 0, nullptr, 0, at(2023, 12, 31, M, M), 0,
         "MON  1 JAN 24"},
        {"day 0 and month 13 are the first", nullptr, Maker::kValidTime, 0, 0, nullptr, 0, at(2024, 13, 0, 6, M),
         0, "6Z MON  1 JAN 24"},
        {"valid time of a missing code", nullptr, Maker::kValidTime, M, 0, nullptr, 0, six, 0, "6Z TUE  5 MAR 24"},

        {"forecast from a date", nullptr, Maker::kForTimeMod, 3, 0, "MODEL", 0, six, 0,
         "3 hour MODEL valid 9Z TUE  5 MAR 24"},
        {"analysis from a date", nullptr, Maker::kForTimeMod, 0, 0, "MODEL", 0, six, 0,
         "MODEL analysis for 06Z  5 MAR 24"},
        {"analysis without a model", nullptr, Maker::kForTimeMod, 0, 0, nullptr, 0, six, 0,
         "Analysis for 06Z  5 MAR 24"},
        {"analysis valid without a model", nullptr, Maker::kForTimeMod, 12024000, 0, "", 0, six, 0,
         "24 hour Analysis valid 6Z  5 MAR 24"},
        {"analysis valid with a model", nullptr, Maker::kForTimeMod, 12024000, 0, "MODEL", 0, six, 0,
         "24 hour MODEL analysis valid 6Z  5 MAR 24"},
        {"by days without hour", nullptr, Maker::kForTimeMod, 36, 0, "MODEL", 0, at(2024, 3, 5, M, M), 0,
         "1.5 day MODEL valid WED  6 MAR 24"},
        {"a short year has no leading zero without hour", nullptr, Maker::kForTimeMod, 24, 0, "M", 0,
         at(2005, 3, 5, M, M), 0, "1 day M valid SUN  6 MAR  5"},
        {"an hour beyond the day counts as 0", nullptr, Maker::kForTimeMod, 6, 0, "M", 0, at(2024, 3, 5, 30, M), 0,
         "6 hour M valid 6Z TUE  5 MAR 24"},
        {"12-hour with UTC from a date", "-CST:-6", Maker::kForTimeMod, 12, 0, "MODEL", 0, six, 0,
         "12 hour MODEL valid 12 PM CST [18Z] TUE  5 MAR 24"},
        {"a model number from the table", nullptr, Maker::kForTime, 12, 2, nullptr, 0, six, 0,
         "12 hour NAM valid 18Z TUE  5 MAR 24"},
    };
    for (const LabelCase &c : cases)
        EXPECT_EQ(make(c), std::to_string(c.result) + "|" + c.label) << c.what;
}

TEST(ValidTimeLabel, LongNamesAreCutAndNullsRefused) {
    const std::string name(300, 'n');
    const Date six = at(2024, 3, 5, 6, M);
    char buf[DATE_LABEL_FOR_LEN + 8];
    std::memset(buf, '#', sizeof buf);
    // A 300-character model name must be cut so the label is DATE_LABEL_FOR_LEN - 1 characters.
    // The byte just past the label's room must still be '#'.
    EXPECT_EQ(DATE_make_label_for_time_mod(12, name.c_str(), &six, buf), 0);
    EXPECT_EQ(std::strlen(buf), static_cast<size_t>(DATE_LABEL_FOR_LEN - 1));
    EXPECT_EQ(buf[DATE_LABEL_FOR_LEN], '#');

    // Base times far outside the calendar still give a bounded label.
    for (const long far : {LONG_MAX, LONG_MIN + 1}) {
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(DATE_make_label_for(999, 1, far, buf), 0);
        EXPECT_LT(std::strlen(buf), static_cast<size_t>(DATE_LABEL_FOR_LEN));
    }

    // A null buffer or a null date is refused with -1.
    EXPECT_EQ(DATE_make_label_for(12, 1, kBase, nullptr), -1);
    EXPECT_EQ(DATE_make_label_for_time_mod(12, "M", nullptr, buf), -1);
    EXPECT_EQ(DATE_make_label_valid_time(12, nullptr, buf), -1);
    // This call is given neither a date nor a buffer; the only check is that it returns without
    // crashing.
    DATE_make_label_for_time(12, 1, nullptr, nullptr);  // nothing to write into: no crash
}

}  // namespace
