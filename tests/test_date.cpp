// Date and time services: seconds and normalisation, day numbers, days of
// the year, the clock, time-zone labels and reading labels and sequences
// back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "qor.h"
#include "support.h"

namespace {

// Shorthand for the marker that flags a Date field as absent; every expected date below is built
// from it.
constexpr int M = QOR_MISSING;

// Date's fields run year, month, day, day of year, weekday, hour, minute, second. The day of year
// and weekday are always left missing, and so is any time field that isn't given, so make(2024, 3,
// 5) is a date with no hour.
Date make(int y, int mo, int d, int h = M, int mi = M, int s = M) { return Date{y, mo, d, M, M, h, mi, s}; }

// Renders all eight fields as one string, so a single EXPECT_EQ compares whole dates and prints
// every field when they differ. 96 bytes hold eight ints of up to 11 characters plus the
// separators.
std::string show(const Date &d) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d-%d-%d j%d w%d %d:%d:%d", d.year, d.month, d.day, d.jday, d.wday, d.hour,
                  d.min, d.sec);
    return buf;
}

// Seconds of a UTC date by the system's calendar.
long utc_seconds(int y, int mo, int d, int h, int mi, int s) {
    // The zeroed tm and timegm read the fields as UTC, whatever the process's time zone, so this
    // reference does not depend on TZ.
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<long>(timegm(&tm));
}

TEST(DateBasics, NamesAndLeapYears) {
    Date d{1, 2, 3, 4, 5, 6, 7, 8};
    // DATE_init must set all eight fields to missing, whatever they held before.
    DATE_init(&d);
    EXPECT_EQ(show(d), show(Date{M, M, M, M, M, M, M, M}));

    EXPECT_STREQ(DATE_month(1), "JAN");
    EXPECT_STREQ(DATE_month(12), "DEC");
    EXPECT_STREQ(DATE_month_lower(3), "mar");
    EXPECT_STREQ(DATE_month_long(9), "September");
    // Month numbers out of range give an empty text rather than a null pointer.
    for (int out : {0, 13, -9999}) {
        EXPECT_STREQ(DATE_month(out), "");
        EXPECT_STREQ(DATE_month_lower(out), "");
        EXPECT_STREQ(DATE_month_long(out), "");
    }

    struct Case {
        int year, leap;
    };
    // Century years are leap years only when divisible by 400: 1600 and 2000 are, 1900 and 2100
    // are not.
    const Case cases[] = {{2000, 1}, {2024, 1}, {1900, 0}, {2023, 0}, {2100, 0}, {1600, 1}};
    for (const auto &c : cases) EXPECT_EQ(DATE_is_leap(c.year), c.leap) << c.year;
}

TEST(DateSeconds, NormalisesAndCounts) {
    struct Case {
        const char *what;
        Date in;
        long secs;
        Date normalised;
    };
    // 11017 days: 1970 to 2000 is 30 × 365 + 7 leap days = 10957, plus 31 for January and 29 for
    // February. Two-digit and three-digit years are read as 1999, 2005 and 2024 (124 + 1900). Day
    // 0 gives the seconds of February 29, but the date keeps day 0.
    const Case cases[] = {
        {"the epoch", make(1970, 1, 1, 0, 0, 0), 0, make(1970, 1, 1, 0, 0, 0)},
        {"after a leap February", make(2000, 3, 1, 0, 0, 0), 11017L * 86400, make(2000, 3, 1, 0, 0, 0)},
        {"two-digit year 99", make(99, 6, 1, 0, 0, 0), utc_seconds(1999, 6, 1, 0, 0, 0), make(1999, 6, 1, 0, 0, 0)},
        {"year 5 is 2005", make(5, 1, 1, 0, 0, 0), utc_seconds(2005, 1, 1, 0, 0, 0), make(2005, 1, 1, 0, 0, 0)},
        {"year 124 is 2024", make(124, 2, 29, 12, 0, 0), utc_seconds(2024, 2, 29, 12, 0, 0),
         make(2024, 2, 29, 12, 0, 0)},
        {"all missing is 1980-01-01", make(M, M, M, M, M, M), utc_seconds(1980, 1, 1, 0, 0, 0),
         make(1980, 1, 1, 0, 0, 0)},
        {"out-of-range fields", make(2024, 13, 32, 24, 60, 60), utc_seconds(2024, 1, 1, 0, 0, 0),
         make(2024, 1, 1, 0, 0, 0)},
        {"day 0 is the day before the first", make(2024, 3, 0, 0, 0, 0), utc_seconds(2024, 2, 29, 0, 0, 0),
         make(2024, 3, 0, 0, 0, 0)},
        // 32-bit seconds overflow here.
        {"after 2038", make(2050, 7, 4, 12, 30, 15), utc_seconds(2050, 7, 4, 12, 30, 15),
         make(2050, 7, 4, 12, 30, 15)},
    };
    // DATE_num_sec writes the normalised date back into its argument, so both the seconds and the
    // altered date are checked.
    for (const auto &c : cases) {
        Date d = c.in;
        EXPECT_EQ(DATE_num_sec(&d), c.secs) << c.what;
        EXPECT_EQ(show(d), show(c.normalised)) << c.what;
    }

    // tm_mon counts from 0, so 2 is March, and tm_year 124 is 2024.
    struct tm tm {};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 18;
    tm.tm_min = 30;
    EXPECT_EQ(DATE_num_sec_tm(&tm), utc_seconds(2024, 3, 5, 18, 30, 0));
    // The broken-down year counts from 1900, also before 1950 and after 2099.
    tm.tm_year = 30;
    EXPECT_EQ(DATE_num_sec_tm(&tm), utc_seconds(1930, 3, 5, 18, 30, 0));
}

TEST(DateSeconds, AgreesWithTheSystemCalendarFrom1901To2099) {
    // Stepping by seven years lands on varied places in the leap cycle. Day 28 exists in every
    // month, so no date here is normalised away.
    for (int y = 1901; y <= 2099; y += 7) {
        for (int mo = 1; mo <= 12; ++mo) {
            Date d = make(y, mo, 28, 23, 59, 59);
            ASSERT_EQ(DATE_num_sec(&d), utc_seconds(y, mo, 28, 23, 59, 59)) << y << "-" << mo;
        }
    }
}

TEST(DateDays, DayNumbers) {
    struct Case {
        int days, y, m, d;
    };
    // Day 1 is 1970-01-01 and day 0 the day before. 790 = 365 + 365 + 31 + 29 lands on the leap
    // day 1972-02-29.
    const Case cases[] = {
        {1, 1970, 1, 1}, {365, 1970, 12, 31}, {366, 1971, 1, 1}, {790, 1972, 2, 29}, {0, 1969, 12, 31},
    };
    for (const auto &c : cases) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(DATE_days_date(c.days, &y, &m, &d), 0);
        EXPECT_EQ((std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d)),
                  (std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d)))
            << c.days;
        EXPECT_EQ(DATE_date_days(c.y, c.m, c.d), c.days);
    }
    // Every day from 1970 to 2099 comes back as itself.
    const int last = DATE_date_days(2099, 12, 31);
    // Round-trips roughly 47 000 consecutive day numbers. ASSERT stops at the first failure
    // instead of flooding the log.
    for (int n = 1; n <= last; ++n) {
        int y, m, d;
        DATE_days_date(n, &y, &m, &d);
        ASSERT_EQ(DATE_date_days(y, m, d), n) << y << "-" << m << "-" << d;
    }

    int h, mi, s;
    // 90061 = 25 × 3600 + 60 + 1, so the hour comes out as 25.
    EXPECT_EQ(DATE_time_date(90061, &h, &mi, &s), 1);  // hours are not wrapped
    EXPECT_EQ(h, 25);
    EXPECT_EQ(mi, 1);
    EXPECT_EQ(s, 1);
}

TEST(DateDays, DayOfYear) {
    struct Case {
        int year, jday, month, day;
    };
    // Day 60 is February 29 in a leap year and March 1 otherwise. A day past the year's end is
    // held to December 31, and day 0 gives January 1.
    const Case cases[] = {
        {2024, 60, 2, 29}, {2023, 60, 3, 1}, {2023, 59, 2, 28}, {2023, 400, 12, 31},  // clamped to 365
        {2024, 366, 12, 31}, {2024, 0, 1, 1}, {2023, 1, 1, 1},
    };
    for (const auto &c : cases) {
        int m = 0, d = 0;
        EXPECT_EQ(DATE_julian_monday(c.year, c.jday, &m, &d), 0);
        EXPECT_EQ(m, c.month) << c.year << " day " << c.jday;
        EXPECT_EQ(d, c.day) << c.year << " day " << c.jday;
    }

    struct Back {
        int year, month, day, jday;
    };
    // Month 0 counts as January (day 5 gives day 5). Month 13 is held to December, so day 31 gives
    // 365.
    const Back backs[] = {{2024, 3, 1, 61}, {2023, 3, 1, 60}, {2023, 0, 5, 5}, {2023, 13, 31, 365}};
    for (const auto &b : backs) {
        int j = 0;
        EXPECT_EQ(DATE_monday_julian(b.year, b.month, b.day, &j), 0);
        EXPECT_EQ(j, b.jday) << b.year << "-" << b.month << "-" << b.day;
    }
}

TEST(DateClock, BrokenDownDates) {
    // Day of year 65 = 31 + 29 + 5. The weekday counts from Sunday as 0, so Tuesday is 2.
    const long secs = 1709663415;  // 2024-03-05 18:30:15 UTC, a Tuesday
    Date d;
    EXPECT_EQ(DATE_get_gmdate(&secs, &d), 0);
    EXPECT_EQ(show(d), show(Date{2024, 3, 5, 65, 2, 18, 30, 15}));

    long now = 0;
    // Read before the call, so a clock tick in between cannot make the checks fail.
    const long before = static_cast<long>(std::time(nullptr));
    EXPECT_GE(DATE_get_time(&now), before);
    EXPECT_GE(now, before);
    DATE_get_current_gmdate(&d);
    EXPECT_GE(d.year, 2024);
    EXPECT_EQ(DATE_get_gmtime(secs)->tm_hour, 18);

    // Local dates follow the process's time zone.
    ChildResult r = run_in_child([secs] {
        setenv("TZ", "EST5", 1);
        tzset();
        Date local;
        DATE_get_localdate(&secs, &local);
        return local.hour;
    });
    EXPECT_EQ(r.status, 13);

    Date *a = DATE_to_struct(2024, 3, 5, 18, 30);
    EXPECT_EQ(a->sec, 0);
    Date *b = DATE_to_struct(2025, 1, 2, 3, 4);
    // Both calls return the same record, so the first pointer now shows the second call's date.
    EXPECT_EQ(a, b);  // one record, overwritten by each call
    EXPECT_EQ(a->year, 2025);
}

TEST(DateClock, CurrentTexts) {
    char str[32];
    // Filling with '#' first makes a missing terminator show up as a wrong length.
    std::memset(str, '#', sizeof str);
    DATE_get_current_str(str);
    ASSERT_EQ(std::strlen(str), 20u) << str;
    EXPECT_EQ(str[2], ' ');
    EXPECT_EQ(std::string(str + 9, 2), "  ");
    EXPECT_EQ(str[19], 'Z');
    EXPECT_NE(DATE_decode_month(str + 3), 0) << str;

    DATE_get_simple_current_str(str);
    ASSERT_EQ(std::strlen(str), 9u) << str;
    EXPECT_EQ(str[2], '-');
    EXPECT_EQ(str[8], 'Z');

    ChildResult r = run_in_child([] {
        Date d = make(2024, 3, 5, 8, 5, 9);
        return DATE_print(M_PRINT, &d);
    });
    EXPECT_EQ(r.out, "2024/3/5 08:05:09\n");
}

struct LabelCase {
    const char *what;
    const char *tz;  // null: none set
    Date date;
    const char *label;
};

// Labels depend on the process-wide time zone, so each case runs alone.
std::string label_in_child(const LabelCase &c) {
    // The child returns 1 without printing when DATE_make_label fails, so a failed label reads as
    // an empty text. The '#' fill exposes an unterminated label.
    ChildResult r = run_in_child([&c] {
        if (c.tz) DATE_set_TZ(c.tz);
        Date d = c.date;
        char label[40];
        std::memset(label, '#', sizeof label);
        if (DATE_make_label(&d, label) != 0) return 1;
        std::fputs(label, stdout);
        return 0;
    });
    return r.out;
}

TEST(DateLabels, TimeZoneStyles) {
    // In these cases a leading '-' gives 12-hour time with the UTC time in brackets, no sign gives
    // 24-hour time, and '+' gives 12-hour time without brackets. A negative year is labelled as
    // 1980. The lone month becomes 2024-03-01 00:00, which a −6 h offset moves to 18:00 on
    // February 29.
    const LabelCase cases[] = {
        {"UTC with minutes", nullptr, make(2024, 3, 5, 18, 30), "1830Z  5 MAR 24"},
        {"UTC without minutes", nullptr, make(2024, 3, 5, 18), "18Z  5 MAR 24"},
        {"no hour", nullptr, make(2024, 3, 5), " 5 MAR 24"},
        {"no day", nullptr, make(2024, 3, M), "MAR 24"},
        {"no month", nullptr, make(2024, M, M), "24"},
        {"negative year counts as 1980", nullptr, make(-5, M, M), "80"},
        {"out-of-range hour and minute", nullptr, make(2024, 3, 5, 25, 61), "0000Z  5 MAR 24"},
        {"12-hour with UTC in brackets", "-CST:-6", make(2024, 3, 5, 18, 30), "12:30 PM CST [1830Z]  5 MAR 24"},
        {"the zone moves the day", "-CST:-6", make(2024, 3, 5, 5, 0), "11:00 PM CST [0500Z]  4 MAR 24"},
        {"24-hour zone", "EST:-5", make(2024, 3, 5, 18, 30), "1330 EST  5 MAR 24"},
        {"fractional hours, midnight", "+IST:5.5", make(2024, 3, 5, 18, 30), "12:00 AM IST  6 MAR 24"},
        {"AM", "+IST:5.5", make(2024, 3, 5, 3, 15), "8:45 AM IST  5 MAR 24"},
        // With an offset the date is completed before it is labelled.
        {"a month alone becomes a full date", "-CST:-6", make(2024, 3, M),
         "6:00 PM CST [0000Z] 29 FEB 24"},
        // A zero offset keeps the date as given, in the chosen style.
        {"zero offset, hour only", "-UTC:0", make(2024, 3, 5, 18), "6 PM UTC [18Z]  5 MAR 24"},
        {"zero offset, noon", "+GMT:0", make(2024, 3, 5, 12, 5), "12:05 PM GMT  5 MAR 24"},
        {"zero offset, midnight", "+GMT:0", make(2024, 3, 5, 0), "12 AM GMT  5 MAR 24"},
    };
    for (const auto &c : cases) EXPECT_EQ(label_in_child(c), c.label) << c.what;
}

TEST(DateLabels, TimeZoneState) {
    ChildResult r = run_in_child([] {
        std::printf("[%s] %d|", DATE_get_tz_str(), DATE_get_tz_off());
        DATE_set_TZ("+IST:5.5");
        std::printf("[%s] %d|", DATE_get_tz_str(), DATE_get_tz_off());
        DATE_set_TZ("-CST:-6");
        std::printf("[%s] %d|", DATE_get_tz_str(), DATE_get_tz_off());
        // At most four letters of the name are kept.
        DATE_set_TZ("ABCDEF:1");
        std::printf("[%s] %d|", DATE_get_tz_str(), DATE_get_tz_off());
        // An offset beyond a day (it overflowed the seconds) is held to a
        // day; one that is not a number counts as none.
        DATE_set_TZ("X:4030830");
        std::printf("%d|", DATE_get_tz_off());
        DATE_set_TZ("X:-1e30");
        std::printf("%d|", DATE_get_tz_off());
        DATE_set_TZ("X:nan");
        std::printf("%d", DATE_get_tz_off());
        return 0;
    });
    // Offsets come back in seconds: 5.5 h is 19800 and −6 h is −21600. Names are kept with a
    // leading blank. Offsets beyond a day are held to ±86400, and nan gives 0.
    EXPECT_EQ(r.out, "[Z] 0|[ IST] 19800|[ CST] -21600|[ ABCD] 0|86400|-86400|0");

    Date d = make(2024, 3, 5);
    EXPECT_EQ(DATE_make_label(&d, nullptr), -1);
}

TEST(DateLabels, ReadBack) {
    struct Case {
        const char *label;
        Date date;
    };
    const Case cases[] = {
        {"1830Z  5 MAR 24", make(2024, 3, 5, 18, 30, M)},
        {"18Z  5 MAR 24", make(2024, 3, 5, 18, M, M)},
        {"18:30:15Z  5 MAR 24", make(2024, 3, 5, 18, 30, 15)},
        {" 830Z  5 MAR 24", make(2024, 3, 5, 8, 30, M)},  // a blank where the hour's tens go
        {"Valid 1830Z 12 DEC 99", make(1999, 12, 12, 18, 30, M)},  // read from the tail
        {"Valid 06Z  1 JAN 01", make(2001, 1, 1, 6, M, M)},
        {"1830Z  5 Mar 24", make(2024, 0, 5, 18, 30, M)},  // mixed case: no month
        // 12-hour labels and other texts are not read: all fields missing.
        {"6 PM CST  5 MAR 24", make(M, M, M, M, M, M)},
        {"garbage", make(M, M, M, M, M, M)},
        {"", make(M, M, M, M, M, M)},
    };
    for (const auto &c : cases) {
        // Starting every field at 1 shows which fields the decoder sets to missing and which it
        // leaves. A mixed-case month gives 0, not missing.
        Date d{1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(DATE_decode_label(c.label, &d), 0);
        EXPECT_EQ(show(d), show(c.date)) << "'" << c.label << "'";
    }

    struct Month {
        const char *text;
        int month;
    };
    // Prefixes that fit one month, such as "ja" and "s", decode. The one-letter prefixes "J" and
    // "M" give 0.
    const Month months[] = {
        {"JAN", 1}, {"ja", 1},  {"FEB", 2}, {"Feb", 2}, {"MAR", 3}, {"apr", 4},  {"MAY", 5},  {"JUN", 6},
        {"JUL", 7}, {"aug", 8}, {"s", 9},   {"OCT", 10}, {"Nov", 11}, {"DEC", 12}, {"dec", 12}, {"Jul", 0},
        {"Jan", 0}, {"May", 0}, {"XYZ", 0}, {"", 0},    {"J", 0},   {"M", 0},
    };
    for (const auto &m : months) EXPECT_EQ(DATE_decode_month(m.text), m.month) << m.text;
    EXPECT_EQ(DATE_decode_month(nullptr), 0);
}

TEST(DateSequences, MakeAndDecode) {
    // The sequence is year, month, day, hour and minute: 12 digits plus the terminator.
    char seq[13];
    Date d = make(2024, 3, 5, 18, 30);
    EXPECT_EQ(DATE_make_seq(&d, seq), 0);
    EXPECT_STREQ(seq, "202403051830");
    Date back;
    DATE_init(&back);
    EXPECT_EQ(DATE_decode_seq(seq, &back), 0);
    EXPECT_EQ(show(back), show(make(2024, 3, 5, 18, 30, M)));

    // Out-of-range fields are brought into range in the caller's date.
    Date odd = make(-1, 13, 40, 24, 75);
    DATE_make_seq(&odd, seq);
    EXPECT_STREQ(seq, "198001010000");
    EXPECT_EQ(show(odd), show(make(1980, 1, 1, 0, 0)));

    // A year of more than four digits must not overflow the 13 characters.
    char guarded[16];
    // Byte 13 lies past the sequence's 13 characters, so it still being '#' shows that nothing was
    // written beyond them.
    std::memset(guarded, '#', sizeof guarded);
    Date big = make(123456, 1, 1, 0, 0);
    DATE_make_seq(&big, guarded);
    EXPECT_EQ(std::strlen(guarded), 12u);
    EXPECT_EQ(guarded[13], '#');

    // Fields not present keep their values.
    Date partial = make(1999, 9, 9, 9, 9);
    // "202403" carries only a year and a month, so the day, hour and minute keep 9.
    EXPECT_EQ(DATE_decode_seq("202403", &partial), 0);
    EXPECT_EQ(show(partial), show(make(2024, 3, 9, 9, 9)));
    EXPECT_EQ(DATE_decode_seq(nullptr, &partial), -1);
    EXPECT_EQ(DATE_make_seq(&d, nullptr), -1);
}

}  // namespace
