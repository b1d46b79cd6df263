// The decoding time and window: every decode_hour form, hour and minute
// codes, the naming date, errors that leave the window alone, and report
// times tested against the window across midnight.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// Report times and date fields mark a missing value with this.
constexpr int M = QOR_MISSING;

// A report time as HHMM, and the DATE_chk_range result expected for it (1 inside the window, 0
// outside).
struct Check {
    int hhmm;
    int in_window;
};

// One decode setup: the decode_hour resource, the reference date, the naming date, and the
// decoding date and checks the child must print. out is the exact message text; err is a fragment
// that must appear in the error output.
struct DecodeCase {
    const char *what;
    const char *decode_hour;  // null: not set
    Date ref;
    Date naming;              // the naming date of the file services
    const char *decoding;     // the decoding date, "YYYY-MM-DD HH:MM"
    std::vector<Check> checks;
    const char *out;  // messages printed
    const char *err;  // error text expected (a part of it), or ""
};

Date at(int y, int mo, int d, int h, int mi) { return Date{y, mo, d, M, M, h, mi, 0}; }
// Every field is missing, so the naming date supplies no time and the reference time stands.
const Date kNoNaming{M, M, M, M, M, M, M, 0};
// With no decode_hour set, this 13:10 reference gives a window from 12:55 to 13:20.
const Date kRef = at(2024, 3, 5, 13, 10);

// Runs one case in a child, so that the window, the resources and the
// naming date start fresh; the child prints the messages, then the
// decoding date and the checks.
ChildResult run_case(const DecodeCase &c) {
    // The resource and naming date are put in place before DATE_set_datim, because that call reads
    // both. decode_hour messages appear in out, and a naming hour replaces the reference hour. The
    // child then prints the resulting date and each check in the form expected_out builds.
    return run_in_child([&c] {
        if (c.decode_hour) RES_put("decode_hour", c.decode_hour);
        FILE_set_time(&c.naming);
        DATE_set_datim(&c.ref);
        Date d;
        DATE_get_datim(&d);
        std::printf("%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, d.hour, d.min);
        for (const Check &k : c.checks) std::printf(" %04d:%d", k.hhmm, DATE_chk_range(k.hhmm));
        return 0;
    });
}

std::string expected_out(const DecodeCase &c) {
    // Expected output is the messages first, then the decoding date, then each check.
    std::string out = std::string(c.out) + c.decoding;
    char buf[16];
    for (const Check &k : c.checks) {
        std::snprintf(buf, sizeof buf, " %04d:%d", k.hhmm, k.in_window);
        out += buf;
    }
    return out;
}

TEST(DecodeWindow, FormsOfDecodeHour) {
    // The default window is 15 minutes before to 10 after. "-306" takes the latest multiple of 6
    // at or before 13 (that is, 12) and adds 3, giving 15:00. "-12:-15" from 14:47 gives hour 12
    // and minute 45. "cu-2" from 01:00 on 1 March 2024 steps back to 23:00 on 29 February.
    // "12:30-20" changes only the start, so the message shows "+10".
    const DecodeCase cases[] = {
        {"no setting: the reference date, 15 minutes before to 10 after", nullptr, kRef, kNoNaming,
         "2024-03-05 13:10", {{1255, 1}, {1254, 0}, {1320, 1}, {1321, 0}}, "", ""},
        {"H:M-PRE+POST", "12:30-20+5", kRef, kNoNaming, "2024-03-05 12:30",
         {{1225, 1}, {1236, 0}, {1210, 1}, {1209, 0}, {1235, 1}},
         "Decoding for: 12:30Z\nDecoding range: -20 +5 mins\n", ""},
        {"H:M-PRE keeps the end of the window", "12:30-20", kRef, kNoNaming, "2024-03-05 12:30",
         {{1210, 1}, {1209, 0}, {1240, 1}, {1241, 0}}, "Decoding for: 12:30Z\nDecoding range: -20 +10 mins\n", ""},
        {"H alone: minute 0", "12", kRef, kNoNaming, "2024-03-05 12:00", {{1145, 1}, {1144, 0}},
         "Decoding for: 12:00Z\n", ""},
        {"H-PRE+POST", "12-30+0", kRef, kNoNaming, "2024-03-05 12:00", {{1130, 1}, {1201, 0}},
         "Decoding for: 12:00Z\nDecoding range: -30 +0 mins\n", ""},
        {"hour code -306: the latest multiple of 6, plus 3", "-306", kRef, kNoNaming, "2024-03-05 15:00", {},
         "Decoding for: 15:00Z\n", ""},
        {"hour code -12 and minute code -15", "-12:-15", at(2024, 3, 5, 14, 47), kNoNaming, "2024-03-05 12:45", {},
         "Decoding for: 12:45Z\n", ""},
        {":-PRE+POST: only the window", ":-20+5", kRef, kNoNaming, "2024-03-05 13:10", {{1250, 1}, {1249, 0}},
         "Decoding range: -20 +5 mins\n", ""},
        {"cu:cu", "cu:cu", kRef, kNoNaming, "2024-03-05 13:10", {}, "Decoding for: 13:10Z\n", ""},
        {"cu:cu-PRE+POST", "CU:Cu-20+5", kRef, kNoNaming, "2024-03-05 13:10", {{1315, 1}, {1316, 0}},
         "Decoding for: 13:10Z\nDecoding range: -20 +5 mins\n", ""},
        {"cu-BACK-PRE+POST", "cu-2-20+5", kRef, kNoNaming, "2024-03-05 11:10", {{1050, 1}, {1049, 0}},
         "Decoding for: 11:10Z\nDecoding range: -20 +5 mins\n", ""},
        {"cu-PRE+POST: minute 0", "cu-20+5", kRef, kNoNaming, "2024-03-05 13:00", {{1240, 1}},
         "Decoding for: 13:00Z\nDecoding range: -20 +5 mins\n", ""},
        {"cu-BACK over midnight and a leap day", "cu-2", at(2024, 3, 1, 1, 0), kNoNaming, "2024-02-29 23:00", {},
         "Decoding for: 23:00Z\n", ""},
        {"cu:M announces the window", "cu:30", kRef, kNoNaming, "2024-03-05 13:30", {},
         "Decoding for: 13:30Z\nDecoding range: -15 +10 mins\n", ""},
        {"cu:M-PRE+POST", "cu:30-5+5", kRef, kNoNaming, "2024-03-05 13:30", {{1325, 1}, {1324, 0}},
         "Decoding for: 13:30Z\nDecoding range: -5 +5 mins\n", ""},
        {"cu alone: minute 0", "cu", kRef, kNoNaming, "2024-03-05 13:00", {}, "Decoding for: 13:00Z\n", ""},
        {"the naming date's time", nullptr, kRef, at(2020, 1, 1, 6, 0), "2024-03-05 06:00", {}, "", ""},
        {"a naming hour without minute keeps the reference minute", nullptr, kRef, at(2020, 1, 1, 6, M),
         "2024-03-05 06:10", {}, "", ""},
        {"a missing minute becomes 0", nullptr, at(2024, 3, 5, 13, M), kNoNaming, "2024-03-05 13:00", {}, "", ""},
    };
    for (const DecodeCase &c : cases) {
        ChildResult r = run_case(c);
        EXPECT_EQ(r.out, expected_out(c)) << c.what;
        // Every valid form must leave the error output empty.
        EXPECT_EQ(r.err, "") << c.what;
    }
}

// Values outside the forms are errors that name the value; the decoding time
// is then the naming date's (or the reference date's) and the window stays.
TEST(DecodeWindow, BadSettingsLeaveTimeAndWindow) {
    // These checks are the default 13:10 window; bad settings must leave it exactly as it was.
    const std::vector<Check> untouched = {{1255, 1}, {1254, 0}, {1320, 1}, {1321, 0}};
    const DecodeCase cases[] = {
        {"a negative code whose step is 0", "-600", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour -600: a negative hour or minute code needs a step"},
        {"a minute code whose step is 0", "12:-100", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour 12:-100"},
        {":-PRE without +POST", ":-20", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour :-20: not one of the forms"},
        {"cu:cu-PRE without +POST", "cu:cu-20", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour cu:cu-20"},
        {"cu:M-PRE without +POST", "cu:30-20", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour cu:30-20"},
        {"cu-BACK-PRE without +POST", "cu-2-20", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "Invalid decode_hour cu-2-20"},
        {"an hour beyond the day", "25", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "hour outside 0 to 23"},
        {"a minute beyond the hour", "12:75", kRef, kNoNaming, "2024-03-05 13:10", untouched, "", "minute outside"},
        {"trailing text", "12:30x", kRef, kNoNaming, "2024-03-05 13:10", untouched, "", "not one of the forms"},
        {"a number too large to hold", "99999999999", kRef, kNoNaming, "2024-03-05 13:10", untouched, "",
         "not one of the forms"},
        {"the naming date's time stays", "-600", kRef, at(2020, 1, 1, 6, 0), "2024-03-05 06:00", {}, "",
         "Invalid decode_hour -600"},
        {"control bytes are shown escaped", "1\n2", kRef, kNoNaming, "2024-03-05 13:10", {}, "",
         "Invalid decode_hour 1\\n2"},
    };
    for (const DecodeCase &c : cases) {
        ChildResult r = run_case(c);
        EXPECT_EQ(r.out, expected_out(c)) << c.what;
        // Only a fragment of the error is matched. The fragment must include the offending value,
        // with control bytes escaped as in "1\n2".
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
}

// Report hours more than 11 hours from the decoding hour belong to the day
// before or after.
TEST(DecodeWindow, ReportTimesAcrossMidnight) {
    // From 00:05, 23:50 is taken as the day before, 15 minutes early, so it is in. From 00:06 it
    // is 16 minutes early and out. With -720 +720 around noon, 00:00 is 12 hours away, so it
    // counts as the next midnight (+720) and is in. 00:01 becomes +721 and is out. 23:59 is only
    // 11 hours away, stays the same day at +719 and is in.
    const DecodeCase cases[] = {
        {"2350 is the day before 0005", nullptr, at(2024, 3, 5, 0, 5), kNoNaming, "2024-03-05 00:05",
         {{2350, 1}, {2349, 0}, {15, 1}}, "", ""},
        {"2350 is too early for 0006", nullptr, at(2024, 3, 5, 0, 6), kNoNaming, "2024-03-05 00:06", {{2350, 0}},
         "", ""},
        {"0005 is the day after 2355", nullptr, at(2024, 3, 5, 23, 55), kNoNaming, "2024-03-05 23:55",
         {{5, 1}, {6, 0}, {2340, 1}}, "", ""},
        {"twelve hours before noon is the next midnight", ":-720+720", at(2024, 3, 5, 12, 0), kNoNaming,
         "2024-03-05 12:00", {{0, 1}, {1, 0}, {2359, 1}}, "Decoding range: -720 +720 mins\n", ""},
        {"a missing report time is never in the window", nullptr, kRef, kNoNaming, "2024-03-05 13:10",
         {{M, 0}}, "", ""},
    };
    for (const DecodeCase &c : cases) {
        ChildResult r = run_case(c);
        EXPECT_EQ(r.out, expected_out(c)) << c.what;
    }
}

TEST(DecodeWindow, SetRangeAndTrace) {
    ChildResult r = run_in_child([] {
        // The range is set directly, without decode_hour. From 12:30, 12:25 is inside and 12:24 is
        // outside.
        DATE_set_range(-5, 5);
        Date ref = at(2024, 3, 5, 12, 30);
        DATE_set_datim(&ref);
        // Debug messages are turned on after the date is set. Each DATE_chk_range call then prints
        // a trace line, which the test matches exactly ahead of the "1 0" results.
        MESS_set(1, M_DEBUG);
        const int inside = DATE_chk_range(1225);
        const int outside = DATE_chk_range(1224);
        std::printf("%d %d\n", inside, outside);
        // The child exits with 0 only when both the set and the get refuse a null date with -1.
        return DATE_set_datim(nullptr) == -1 && DATE_get_datim(nullptr) == -1 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1225 -300 -300-300 = 1\n1224 -360 -300-300 = 0\n1 0\n");
}

}  // namespace
