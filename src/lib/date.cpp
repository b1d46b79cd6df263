// Date and time services: the Date record and its conversions to and from
// seconds since 1970, day numbers and days of the year, month names, the
// system clock, the label time zone, and date labels and sequences.
//
// Arithmetic is UTC and uses the four-year leap rule of the suite's date
// formulas (right for 1901 to 2099); seconds are 64-bit so that dates after
// 2038 come out right.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "qor.h"

namespace {

constexpr const char *kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char *kMonthsLower[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char *kMonthsLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Days before each month, the year's total last.
constexpr int kNumDay[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kNumDayLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr long kSecPerDay = 86400;
constexpr long kSecPerYear = 31536000;  // a common year

// Month abbreviations are read from a few letters.
struct FirstLetter {
    char letter;
    int month;
};
constexpr FirstLetter kByFirstLetter[] = {{'F', 2}, {'S', 9}, {'O', 10}, {'N', 11}, {'D', 12}};

struct FirstThird {
    char first, third;
    int month;
};
constexpr FirstThird kByFirstThird[] = {{'J', 'N', 6}, {'J', 'L', 7}, {'M', 'R', 3},
                                        {'M', 'Y', 5}, {'A', 'R', 4}, {'A', 'G', 8}};

struct DateState {
    char tz_str[8] = "Z";  // "Z", or a blank and a zone name of up to 4 characters
    int tz_off = 0;        // seconds added to UTC for label times
    int tz_pm = 0;         // 0: 24-hour labels; 1: AM/PM; -1: AM/PM with the UTC time
    Date to_struct{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING,
                   QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING};
};

// Constant-initialised: no start-up cost.
DateState g_state;

const char *month_name(const char *const (&names)[12], int month) {
    return (month >= 1 && month <= 12) ? names[month - 1] : "";
}

const int *days_before(bool leap) { return leap ? kNumDayLeap : kNumDay; }

int upper(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
int lower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Leap days between 1970 and the date, by the four-year rule.
long leap_days(int year, int month) {
    long days = (year - 1900L) / 4 - 17;
    if (month <= 2 && year % 4 == 0) --days;
    return days;
}

int month_index(int month) { return (month >= 1 && month <= 12) ? month - 1 : 0; }

// Two-digit years and missing or negative years.
int full_year(int year) {
    if (year < 0) year = 1980;
    if (year < 50) year += 2000;
    if (year < 200) year += 1900;
    return year;
}

// Brings the month, day and time of day into range (day 0 stays: the day
// before the first).
void clamp_fields(Date &d, bool with_sec) {
    if (d.month < 1 || d.month > 12) d.month = 1;
    if (d.day < 0 || d.day > 31) d.day = 1;
    if (d.hour < 0 || d.hour > 23) d.hour = 0;
    if (d.min < 0 || d.min > 59) d.min = 0;
    if (with_sec && (d.sec < 0 || d.sec > 59)) d.sec = 0;
}

long seconds_of(Date &d) {
    d.year = full_year(d.year);
    clamp_fields(d, true);
    return d.hour * 3600L + d.min * 60L + d.sec + (d.day - 1L) * kSecPerDay +
           kNumDay[d.month - 1] * kSecPerDay + leap_days(d.year, d.month) * kSecPerDay +
           (d.year - 1970L) * kSecPerYear;
}

void from_tm(const struct tm *tm, Date *date) {
    if (!tm) {
        DATE_init(date);
        return;
    }
    *date = Date{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_yday + 1,
                 tm->tm_wday,        tm->tm_hour,    tm->tm_min,  tm->tm_sec};
}

int two_digit_year(int year) { return (year < 0 ? 1980 : year) % 100; }

// The time of day of a label, in the style the time zone asks for.
void time_part(char *out, size_t size, const Date &d, const Date &utc) {
    const DateState &s = g_state;
    const bool has_min = d.min != QOR_MISSING;
    if (s.tz_pm == 0) {
        if (has_min)
            std::snprintf(out, size, "%2.2d%2.2d%s", d.hour, d.min, s.tz_str);
        else
            std::snprintf(out, size, "%2.2d%s", d.hour, s.tz_str);
        return;
    }
    const char *half = d.hour >= 12 ? "PM" : "AM";
    const int hour12 = (d.hour % 12 == 0) ? 12 : d.hour % 12;
    int n;
    if (has_min)
        n = std::snprintf(out, size, "%d:%2.2d %s%s", hour12, d.min, half, s.tz_str);
    else
        n = std::snprintf(out, size, "%d %s%s", hour12, half, s.tz_str);
    if (s.tz_pm > 0 || n < 0 || static_cast<size_t>(n) >= size) return;
    if (has_min)
        std::snprintf(out + n, size - n, " [%2.2d%2.2dZ]", utc.hour, utc.min);
    else
        std::snprintf(out + n, size - n, " [%2.2dZ]", utc.hour);
}

// The forms of UTC labels that are read back, each on the start or the tail
// of the text.
bool read_label_forms(const char *label, Date &d, char (&mon)[4]) {
    const size_t len = std::strlen(label);
    if (std::sscanf(label, "%2dZ %2d %3s %2d", &d.hour, &d.day, mon, &d.year) == 4) return true;
    if (len >= 15) {
        const char *tail = label + len - 15;
        if (std::sscanf(tail, "%2d%2dZ %2d %3s %2d", &d.hour, &d.min, &d.day, mon, &d.year) == 5) {
            if (tail[0] == ' ') std::sscanf(tail, "%1d%2d", &d.hour, &d.min);
            return true;
        }
    }
    if (len >= 19 && std::sscanf(label + len - 19, "%2d:%2d:%2dZ %2d %3s %2d", &d.hour, &d.min,
                                 &d.sec, &d.day, mon, &d.year) == 6)
        return true;
    if (len >= 13 && std::sscanf(label + len - 13, "%2dZ %2d %3s %2d", &d.hour, &d.day, mon, &d.year) == 4)
        return true;
    return false;
}

}  // namespace

extern "C" int DATE_init(Date *date) {
    if (date) *date = Date{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING,
                           QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING};
    return 0;
}

extern "C" const char *DATE_month(int month) { return month_name(kMonths, month); }
extern "C" const char *DATE_month_lower(int month) { return month_name(kMonthsLower, month); }
extern "C" const char *DATE_month_long(int month) { return month_name(kMonthsLong, month); }

extern "C" int DATE_is_leap(int year) {
    return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

extern "C" long DATE_num_sec(Date *date) { return date ? seconds_of(*date) : 0; }

extern "C" long DATE_num_sec_tm(const struct tm *tm) {
    if (!tm) return 0;
    // The broken-down year counts from 1900; taking the full year keeps
    // 1900 to 1949 and the years from 2100 on where they belong.
    Date d{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, QOR_MISSING,
           QOR_MISSING,        tm->tm_hour,    tm->tm_min,  tm->tm_sec};
    return seconds_of(d);
}

extern "C" int DATE_date_days(int year, int month, int day) {
    return static_cast<int>((year - 1970L) * 365 + day + kNumDay[month_index(month)] + leap_days(year, month));
}

extern "C" int DATE_days_date(int days, int *year, int *month, int *day) {
    int y = 1970;
    long rem = days;
    auto length = [](int yr) { return DATE_is_leap(yr) ? 366 : 365; };
    // Day numbers before 1970 step back through the years.
    while (rem < 1) rem += length(--y);
    while (rem > length(y)) rem -= length(y++);
    const int *before = days_before(y % 4 == 0);
    int m = 1;
    while (m < 12 && rem > before[m]) ++m;
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = static_cast<int>(rem - before[m - 1]);
    return 0;
}

extern "C" int DATE_time_date(int secs, int *hour, int *min, int *sec) {
    if (hour) *hour = secs / 3600;
    if (min) *min = (secs % 3600) / 60;
    if (sec) *sec = secs % 60;
    return 1;
}

extern "C" int DATE_julian_monday(int year, int jday, int *month, int *day) {
    const bool leap = DATE_is_leap(year);
    const int *before = days_before(leap);
    const int last = leap ? 366 : 365;
    if (jday < 1) jday = 1;
    if (jday > last) jday = last;
    int m = 1;
    while (m < 12 && before[m] < jday) ++m;
    if (month) *month = m;
    if (day) *day = jday - before[m - 1];
    return 0;
}

extern "C" int DATE_monday_julian(int year, int month, int day, int *jday) {
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    if (jday) *jday = day + days_before(DATE_is_leap(year))[month - 1];
    return 0;
}

extern "C" long DATE_get_time(long *secs) {
    long now = static_cast<long>(std::time(nullptr));
    if (secs) *secs = now;
    return now;
}

extern "C" struct tm *DATE_get_gmtime(long secs) {
    std::time_t t = static_cast<std::time_t>(secs);
    return std::gmtime(&t);
}

extern "C" struct tm *DATE_get_localtime(long secs) {
    std::time_t t = static_cast<std::time_t>(secs);
    return std::localtime(&t);
}

extern "C" int DATE_get_gmdate(const long *secs, Date *date) {
    if (!date) return 0;
    from_tm(DATE_get_gmtime(secs ? *secs : DATE_get_time(nullptr)), date);
    return 0;
}

extern "C" int DATE_get_localdate(const long *secs, Date *date) {
    if (!date) return 0;
    from_tm(DATE_get_localtime(secs ? *secs : DATE_get_time(nullptr)), date);
    return 0;
}

extern "C" int DATE_get_current_gmdate(Date *date) { return DATE_get_gmdate(nullptr, date); }

extern "C" Date *DATE_to_struct(int year, int month, int day, int hour, int min) {
    Date &d = g_state.to_struct;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.min = min;
    d.sec = 0;
    return &d;
}

extern "C" int DATE_print(M_type type, const Date *date) {
    if (!date) return 0;
    MESS_print(type, "%d/%d/%d %2.2d:%2.2d:%2.2d\n", date->year, date->month, date->day, date->hour,
               date->min, date->sec);
    return 0;
}

extern "C" int DATE_get_current_str(char *str) {
    if (!str) return 0;
    Date d;
    DATE_get_current_gmdate(&d);
    std::snprintf(str, 21, "%2.2d %s %2.2d  %2.2d:%2.2d:%2.2dZ", d.year % 100, DATE_month(d.month), d.day,
                  d.hour, d.min, d.sec);
    return 0;
}

extern "C" int DATE_print_current(M_type type) {
    char str[21];
    DATE_get_current_str(str);
    MESS_print(type, "%s", str);
    return 0;
}

extern "C" int DATE_get_simple_current_str(char *str) {
    if (!str) return 0;
    Date d;
    DATE_get_current_gmdate(&d);
    std::snprintf(str, 12, "%2.2d-%2.2d:%2.2dZ", d.day, d.hour, d.min);
    return 0;
}

extern "C" int DATE_set_TZ(const char *tz) {
    // An empty setting leaves labels in UTC.
    if (!tz || !*tz) return 0;
    DateState &s = g_state;
    if (*tz == '-' || *tz == '+') s.tz_pm = (*tz++ == '-') ? -1 : 1;
    char name[5] = "";
    float hours = 0.0f;
    const int got = std::sscanf(tz, "%4[^:]:%f", name, &hours);
    std::snprintf(s.tz_str, sizeof s.tz_str, " %s", name);
    // A zone given without hours is labelled with its name at UTC. Real
    // offsets lie within a day; anything beyond (or not a number) is held
    // to a day rather than overflowing the seconds.
    if (got != 2 || !std::isfinite(hours)) hours = 0.0f;
    hours = std::clamp(hours, -24.0f, 24.0f);
    s.tz_off = static_cast<int>(3600.0 * hours);
    return 0;
}

extern "C" int DATE_get_tz_off(void) { return g_state.tz_off; }

extern "C" const char *DATE_get_tz_str(void) { return g_state.tz_str; }

extern "C" int DATE_make_label(Date *date, char *label) {
    if (!label || !date) return -1;
    constexpr size_t kLabelSize = 40;
    Date d = *date, utc = *date;
    if (g_state.tz_off != 0) {
        long secs = DATE_num_sec(date);
        DATE_get_gmdate(&secs, &utc);
        secs += g_state.tz_off;
        DATE_get_gmdate(&secs, &d);
    }
    const int yy = two_digit_year(d.year);
    if (d.month == QOR_MISSING) {
        std::snprintf(label, kLabelSize, "%2.2d", yy);
    } else if (d.day == QOR_MISSING) {
        std::snprintf(label, kLabelSize, "%3s %2.2d", DATE_month(d.month), yy);
    } else if (d.hour == QOR_MISSING) {
        std::snprintf(label, kLabelSize, "%2d %3s %2.2d", d.day, DATE_month(d.month), yy);
    } else {
        const bool has_min = d.min != QOR_MISSING;
        clamp_fields(d, false);
        clamp_fields(utc, false);
        if (!has_min) d.min = QOR_MISSING;
        char time[96];
        time_part(time, sizeof time, d, utc);
        char full[192];
        std::snprintf(full, sizeof full, "%s %2d %3s %2.2d", time, d.day, DATE_month(d.month), yy);
        const size_t n = strnlen(full, kLabelSize - 1);
        std::memcpy(label, full, n);
        label[n] = '\0';
    }
    return 0;
}

extern "C" int DATE_decode_label(const char *label, Date *date) {
    if (!date) return 0;
    DATE_init(date);
    if (!label) return 0;
    Date d = *date;
    char mon[4] = "";
    // A text that fits none of the forms leaves every field missing.
    if (!read_label_forms(label, d, mon)) return 0;
    if (d.year < 50) d.year += 2000;
    if (d.year < 200) d.year += 1900;
    d.month = DATE_decode_month(mon);
    *date = d;
    return 0;
}

extern "C" int DATE_decode_month(const char *str) {
    if (!str || !str[0]) return 0;
    for (const FirstLetter &f : kByFirstLetter)
        if (upper(str[0]) == f.letter) return f.month;
    if ((str[0] == 'J' && str[1] == 'A') || (str[0] == 'j' && str[1] == 'a')) return 1;
    if (!str[1]) return 0;
    for (const FirstThird &f : kByFirstThird) {
        if ((str[0] == f.first && str[2] == f.third) || (str[0] == lower(f.first) && str[2] == lower(f.third)))
            return f.month;
    }
    return 0;
}

extern "C" int DATE_make_seq(Date *date, char *seq) {
    if (!seq || !date) return -1;
    if (date->year < 0) date->year = 1980;
    clamp_fields(*date, false);
    // The caller's text holds the twelve digits; a year beyond four digits
    // is cut.
    char full[64];
    std::snprintf(full, sizeof full, "%4.4d%2.2d%2.2d%2.2d%2.2d", date->year, date->month, date->day,
                  date->hour, date->min);
    std::memcpy(seq, full, 12);
    seq[12] = '\0';
    return 0;
}

extern "C" int DATE_decode_seq(const char *seq, Date *date) {
    if (!seq || !date) return -1;
    std::sscanf(seq, "%4d%2d%2d%2d%2d", &date->year, &date->month, &date->day, &date->hour, &date->min);
    return 0;
}
