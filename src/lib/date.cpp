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

// The decoding time and its report window.
struct DecodeState {
    Date file_date{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING};
    long base = 0;   // the decoding time in seconds since 1970
    long begin = -15 * 60;
    long end = 10 * 60;
    int min_pre = -15;  // window start, minutes from the decoding time
    int min_post = 10;  // window end
};


struct DateState {
    DecodeState decode;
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

// ===========================================================================
// Decoding time window, forecast-hour labels, valid-time labels and the
// model table.
//
// A decoder works for one nominal time (the decoding time) and accepts the
// reports whose own time falls inside a window around it. The decoding time
// comes from the caller's reference date, the naming date of the file
// services and the decode_hour resource; the window from the same resource
// or DATE_set_range. The label makers below build the titles of forecast
// products from a packed forecast code, a model and a base date.
// ===========================================================================

#include <cstdarg>
#include <exception>
#include <string>
#include <string_view>

#include "internal.h"
#include "qorresrc.h"

namespace {

constexpr int kMissing = QOR_MISSING;

constexpr const char *kDayNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

const char *day_name(int wday) { return (wday >= 0 && wday <= 6) ? kDayNames[wday] : ""; }


// --- Hour and minute codes ---------------------------------------------------
// A negative code -(o*100 + s) means "the latest multiple of s, plus o": -306
// against hour 14 is 15, -12 against hour 14 is 12.

bool is_step_free_code(int code) { return code < 0 && (-code) % 100 == 0; }

// Resolves a code against the hour or minute it refers to; a missing one
// counts as 0, the value the seconds of the date would take. A code without
// a step names no multiple: the field keeps its own value.
int resolve_code(int code, int against) {
    if (code >= 0) return code;
    if (against == kMissing) against = 0;
    const int step = (-code) % 100;
    const int offset = (-code) / 100;
    if (step == 0) return against;
    return (against / step) * step + offset;
}

// --- The decode_hour resource --------------------------------------------------

// Where the decoding hour and minute of a decode_hour form come from.
enum class TimeFrom {
    kNone,            // the naming date's (":-PRE+POST")
    kGiven,           // the form's own hour and minute
    kCurrent,         // the hour and minute of the reference date ("cu:cu")
    kCurrentHour,     // the hour of the reference date, minute 0 ("cu")
    kCurrentGivenMin, // the hour of the reference date, the form's minute ("cu:M")
    kBack,            // the reference date moved back BACK hours ("cu-BACK")
};

// One form of decode_hour. The pattern reads: H and M a signed hour or
// minute (a negative one is a code), B a number of hours back, P and Q the
// minutes before and after, brackets an optional part, anything else itself
// (letters case-blind). The first form that reads the whole value wins.
struct DecodeForm {
    const char *pattern;
    TimeFrom time;
    bool shows_range;  // the window is announced even without a window part
};

constexpr DecodeForm kDecodeForms[] = {
    {"H:M[-P[+Q]]", TimeFrom::kGiven, false},
    {"H[-P[+Q]]", TimeFrom::kGiven, false},
    {":-P+Q", TimeFrom::kNone, false},
    {"cu:cu[-P+Q]", TimeFrom::kCurrent, false},
    {"cu-B-P+Q", TimeFrom::kBack, false},
    {"cu-P+Q", TimeFrom::kCurrentHour, false},
    {"cu-B", TimeFrom::kBack, false},
    {"cu:M[-P+Q]", TimeFrom::kCurrentGivenMin, true},
    {"cu", TimeFrom::kCurrentHour, false},
};

struct DecodeHour {
    const DecodeForm *form = nullptr;
    int hour = kMissing, min = 0, back = 0;
    int pre = kMissing, post = kMissing;  // minutes as written, when given
};

// Largest number a decode_hour field may hold: codes carry an offset and a
// two-digit step, windows and steps back stay far below it.
constexpr long kMaxField = 99999;

class PatternReader {
public:
    PatternReader(std::string_view text, DecodeHour &out) : text_(text), out_(out) {}

    // Reads the whole text by the pattern.
    bool read(std::string_view pattern) {
        std::size_t p = 0, t = 0;
        return match(pattern, p, t) && p == pattern.size() && t == text_.size();
    }

private:
    // Matches pattern from p on against the text from t on, up to the end of
    // the pattern or a closing bracket. Both positions advance on success.
    bool match(std::string_view pattern, std::size_t &p, std::size_t &t) {
        while (p < pattern.size() && pattern[p] != ']') {
            const char c = pattern[p];
            if (c == '[') {
                const std::size_t group_end = closing_bracket(pattern, p);
                std::size_t gp = p + 1, gt = t;
                DecodeHour saved = out_;
                if (match(pattern, gp, gt) && gp == group_end) {
                    t = gt;
                } else {
                    out_ = saved;  // the optional part is not there
                }
                p = group_end + 1;
                continue;
            }
            if (!field(c, t) && !literal(c, t)) return false;
            ++p;
        }
        return true;
    }

    static std::size_t closing_bracket(std::string_view pattern, std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < pattern.size(); ++i) {
            if (pattern[i] == '[') ++depth;
            if (pattern[i] == ']' && --depth == 0) return i;
        }
        return pattern.size();
    }

    bool literal(char c, std::size_t &t) {
        if (t >= text_.size() || !qor::iequals(std::string_view(&c, 1), text_.substr(t, 1))) return false;
        ++t;
        return true;
    }

    // A number field of the pattern; false when c names no field or the
    // text holds no number there.
    bool field(char c, std::size_t &t) {
        int *slot = nullptr;
        bool is_signed = false;
        switch (c) {
            case 'H': slot = &out_.hour, is_signed = true; break;
            case 'M': slot = &out_.min, is_signed = true; break;
            case 'B': slot = &out_.back; break;
            case 'P': slot = &out_.pre; break;
            case 'Q': slot = &out_.post; break;
            default: return false;
        }
        std::size_t end = t;
        if (is_signed && end < text_.size() && text_[end] == '-') ++end;
        const std::size_t digits = end;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
        long value = 0;
        if (end == digits || !qor::parse_long(text_.substr(t, end - t), -kMaxField, kMaxField, value))
            return false;
        *slot = static_cast<int>(value);
        t = end;
        return true;
    }

    std::string_view text_;
    DecodeHour &out_;
};

// Reads decode_hour; on failure `why` says what is wrong.
bool read_decode_hour(std::string_view text, DecodeHour &dh, const char *&why) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    for (const DecodeForm &form : kDecodeForms) {
        DecodeHour candidate;
        if (PatternReader(text, candidate).read(form.pattern)) {
            candidate.form = &form;
            dh = candidate;
            break;
        }
    }
    if (!dh.form) {
        why = "not one of the forms H:M-PRE+POST, H-PRE+POST, :-PRE+POST, cu:cu-PRE+POST, "
              "cu-BACK-PRE+POST, cu-PRE+POST, cu-BACK, cu:M-PRE+POST, cu";
        return false;
    }
    const bool own_time = dh.form->time == TimeFrom::kGiven;
    const bool own_min = own_time || dh.form->time == TimeFrom::kCurrentGivenMin;
    if ((own_time && is_step_free_code(dh.hour)) || (own_min && is_step_free_code(dh.min))) {
        why = "a negative hour or minute code needs a step (its last two digits) of 1 or more";
        return false;
    }
    if ((own_time && dh.hour > 23) || (own_min && dh.min > 59)) {
        why = "hour outside 0 to 23 or minute outside 0 to 59";
        return false;
    }
    return true;
}

Date moved_back(Date date, int hours) {
    long secs = DATE_num_sec(&date) - hours * 3600L;
    DATE_get_gmdate(&secs, &date);
    return date;
}

// Applies a decode_hour form: the decoding hour and minute go into the
// naming date `w`, the window into the module state.
void apply_decode_hour(const DecodeHour &dh, DecodeState &s, Date &w) {
    int hour = dh.hour, min = dh.min;
    Date &fd = s.file_date;
    switch (dh.form->time) {
        case TimeFrom::kNone: break;
        case TimeFrom::kGiven: break;
        case TimeFrom::kCurrent: hour = fd.hour, min = fd.min; break;
        case TimeFrom::kCurrentHour: hour = fd.hour, min = 0; break;
        case TimeFrom::kCurrentGivenMin: hour = fd.hour; break;
        case TimeFrom::kBack:
            fd = moved_back(fd, dh.back);
            hour = fd.hour, min = fd.min;
            break;
    }
    if (dh.form->time != TimeFrom::kNone) {
        if (hour < 0 && fd.hour != kMissing) hour = resolve_code(hour, fd.hour);
        if (min < 0 && fd.min != kMissing) min = resolve_code(min, fd.min);
        w.hour = hour;
        w.min = min;
        MESS_print(qor::kMess, "Decoding for: %2.2d:%2.2dZ\n", hour, min);
    }
    const bool has_window = dh.pre != kMissing || dh.post != kMissing;
    if (has_window || dh.form->shows_range) {
        DATE_set_range(dh.pre != kMissing ? -dh.pre : s.min_pre, dh.post != kMissing ? dh.post : s.min_post);
        MESS_print(qor::kMess, "Decoding range: %d +%d mins\n", s.min_pre, s.min_post);
    }
}

// --- Forecast codes -------------------------------------------------------------

// A packed forecast code: up to three numbers, and the one a label shows.
struct ForecastCode {
    int t1 = 0, t2 = 0, t3 = kMissing;
    int label_hour() const { return t1 < 6 ? t3 : t2; }
    int valid_hours() const { return t3 == kMissing ? 0 : t3; }
};

ForecastCode unpack(int code) {
    ForecastCode f;
    if (code == kMissing) return f;
    auto plain = [](int t) { return (t == 800 || t == 900) ? 0 : t; };
    f.t1 = code / 1000000;
    f.t2 = plain((code % 1000000) / 1000);
    f.t3 = plain(code % 1000);
    return f;
}

bool shows_hours(int hour) { return hour != 0 && hour != kMissing; }

std::string fhour_text(int fhour, bool half_days) {
    char buf[DATE_FHOUR_LEN];
    DATE_fhour_label(buf, fhour, half_days ? 1 : 0);
    return buf;
}

// --- Pattern labels ----------------------------------------------------------------

struct PatternContext {
    int fhour;
    ForecastCode code;
    const char *model;
    Date date;
};

std::string two_digits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2.2d", value);
    return buf;
}

std::string two_digits_unless_missing(int value) { return value == kMissing ? std::string() : two_digits(value); }

struct PatternCode {
    char code;
    std::string (*text)(const PatternContext &);
};

constexpr PatternCode kPatternCodes[] = {
    {'F', [](const PatternContext &c) {
         return fhour_text(c.code.t1 < 6 ? c.code.t3 : c.code.t2, c.date.hour == kMissing);
     }},
    {'f', [](const PatternContext &c) { return std::to_string(c.fhour); }},
    {'x', [](const PatternContext &c) { return qor::cut(c.model, DATE_FORMAT_LEN); }},
    {'y', [](const PatternContext &c) { return two_digits(c.date.year % 100); }},
    {'m', [](const PatternContext &c) { return two_digits(c.date.month); }},
    {'d', [](const PatternContext &c) { return two_digits(c.date.day); }},
    {'M', [](const PatternContext &c) { return std::string(DATE_month(c.date.month)); }},
    {'h', [](const PatternContext &c) { return two_digits_unless_missing(c.date.hour); }},
    {'n', [](const PatternContext &c) { return two_digits_unless_missing(c.date.min); }},
};

const PatternCode *pattern_code(char c) {
    for (const PatternCode &p : kPatternCodes)
        if (p.code == c) return &p;
    return nullptr;
}

// --- Valid-time labels --------------------------------------------------------------

// A base date brought into range for labelling: an hour outside the day
// counts as midnight, a day or month outside the calendar as the first, a
// negative year as 1980.
Date cleaned(const Date &date) {
    Date d = date;
    if (d.hour != kMissing && (d.hour < 0 || d.hour > 23)) d.hour = 0;
    if (d.day < 1 || d.day > 31) d.day = 1;
    if (d.month < 1 || d.month > 12) d.month = 1;
    if (d.year < 0) d.year = 1980;
    return d;
}

// The valid time of a forecast: in UTC and in the label's time zone.
struct ValidTime {
    Date utc;
    Date local;
};

// Base times are held within some thirty thousand years of 1970, so that
// the sums below cannot overflow.
constexpr long kMaxBaseSeconds = 1L << 40;

ValidTime valid_time(long base_secs, const ForecastCode &code) {
    ValidTime v;
    base_secs = std::clamp(base_secs, -kMaxBaseSeconds, kMaxBaseSeconds);
    long secs = base_secs + code.valid_hours() * 3600L;
    DATE_get_gmdate(&secs, &v.utc);
    secs += g_state.tz_off;
    DATE_get_gmdate(&secs, &v.local);
    return v;
}

ValidTime valid_time(Date d, const ForecastCode &code) {
    if (d.hour == kMissing) d.hour = 0;
    if (d.min == kMissing) d.min = 0;
    return valid_time(DATE_num_sec(&d), code);
}

// The hour of a valid-time label. `padded`: two digits in 24-hour labels.
std::string hour_text(const ValidTime &v, bool padded) {
    char buf[64];
    Date local = v.local;
    local.min = kMissing;
    if (g_state.tz_pm == 0 && !padded)
        std::snprintf(buf, sizeof buf, "%d%s", local.hour, g_state.tz_str);
    else
        time_part(buf, sizeof buf, local, v.utc);
    return buf;
}

std::string printed(const char *format, ...) QOR_PRINTF(1, 2);
std::string printed(const char *format, ...) {
    char buf[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// How the date of a valid-time label is written: " TUE  5 MAR 24" and its
// forms.
struct DateStyle {
    bool day_name;     // the day's name before the day
    bool hour;         // the hour first
    bool padded_hour;  // two digits in 24-hour labels
    bool padded_year;  // a leading zero in the year
};

std::string date_text(const ValidTime &v, const DateStyle &style) {
    const Date &l = v.local;
    std::string text;
    if (style.hour) text += " " + hour_text(v, style.padded_hour);
    if (style.day_name) text += printed(" %3s", day_name(l.wday));
    return text + printed(style.padded_year ? " %2d %3s %2.2d" : " %2d %3s %2d", l.day, DATE_month(l.month),
                          l.year % 100);
}

// --- Model table ----------------------------------------------------------------------

struct Model {
    int number;
    const char *name;
};

// The models a forecast code's model number names. Numbers are the suite's
// own; 0 and QOR_MISSING name no model.
constexpr Model kModels[] = {
    {1, "GFS"},  {2, "NAM"},  {3, "RAP"},   {4, "HRRR"}, {5, "ECMWF"}, {6, "UKMET"},
    {7, "GEM"},  {8, "ICON"}, {9, "GEFS"},  {10, "SREF"}, {11, "NBM"},  {12, "WRF"},
};

const Model *find_model(int number) {
    for (const Model &m : kModels)
        if (m.number == number) return &m;
    return nullptr;
}

// The name of a model number: empty for no model, a placeholder that shows
// the number for one the table does not know.
std::string model_name(int model) {
    if (model == 0 || model == kMissing) return {};
    if (const Model *m = find_model(model)) return m->name;
    return "model " + std::to_string(model);
}

int write_label(char *str, std::size_t size, const std::string &text) {
    qor::copy_text(str, size, text);
    return 0;
}

}  // namespace

// --- Decoding time window -----------------------------------------------------------------

namespace {

void report_bad_decode_hour(const char *setting, const char *why) {
    try {
        MESS_print(qor::kError, "DATE_set_datim: Invalid decode_hour %s: %s\n",
                   qor::escaped(qor::cut(setting, 80)).c_str(), why);
    } catch (const std::exception &) {
        MESS_print(qor::kError, "DATE_set_datim: Invalid decode_hour: %s\n", why);
    }
}

}  // namespace

extern "C" int DATE_set_datim(const Date *date) {
    if (!date) return -1;
    DecodeState &s = g_state.decode;
    s.file_date = *date;
    Date w;
    FILE_get_time(&w);
    const char *setting = RES_get("decode_hour");
    if (setting && *setting) {
        DecodeHour dh;
        const char *why = "";
        if (read_decode_hour(setting, dh, why))
            apply_decode_hour(dh, s, w);
        else
            report_bad_decode_hour(setting, why);
    }
    Date &fd = s.file_date;
    if (w.hour != kMissing) fd.hour = resolve_code(w.hour, fd.hour);
    if (w.min != kMissing) fd.min = resolve_code(w.min, fd.min);
    if (fd.min == kMissing) fd.min = 0;
    s.base = DATE_num_sec(&fd);
    s.begin = s.base + 60L * s.min_pre;
    s.end = s.base + 60L * s.min_post;
    return 0;
}

extern "C" int DATE_get_datim(Date *date) {
    if (!date) return -1;
    *date = g_state.decode.file_date;
    return 0;
}

extern "C" int DATE_set_range(int pre, int post) {
    g_state.decode.min_pre = pre;
    g_state.decode.min_post = post;
    return 0;
}

extern "C" int DATE_chk_range(int hhmm) {
    if (hhmm == kMissing) return 0;
    const DecodeState &s = g_state.decode;
    const long a = hhmm / 100, m = hhmm % 100;
    const long h = s.file_date.hour, n = s.file_date.min;
    long hours;  // the report's hour relative to the decoding hour
    if (a == h)
        hours = 0;
    else if (a == h - 1 || (a == 23 && h == 0))
        hours = -1;
    else if (a - h < -11)
        hours = a - h + 24;  // early in the next day
    else if (a - h >= 12)
        hours = a - h - 24;  // late in the day before
    else
        hours = a - h;
    const long t = s.base + 3600 * hours + 60 * (m - n);
    const int result = (s.begin <= t && t <= s.end) ? 1 : 0;
    MESS_print(qor::kDebugC, "%d %ld %ld-%ld = %d\n", hhmm, t - s.base, s.begin - s.base, s.end - s.base, result);
    return result;
}

// --- Forecast labels ------------------------------------------------------------------------

extern "C" int DATE_format_label(char *str, const char *pattern, int fhour, const char *model, const Date *date) {
    if (!str || !pattern) return -1;
    try {
        PatternContext ctx{fhour, unpack(fhour), model, {}};
        if (date)
            ctx.date = *date;
        else
            DATE_init(&ctx.date);
        std::string out;
        for (std::size_t i = 0; pattern[i] && out.size() < DATE_FORMAT_LEN;) {
            if (pattern[i] != '%') {
                out += pattern[i++];
                continue;
            }
            if (!pattern[i + 1]) break;  // a lone "%" ends the pattern
            const PatternCode *code = pattern_code(pattern[i + 1]);
            if (!code) {
                ++i;  // the "%" goes, the character after it is read as text
                continue;
            }
            out += code->text(ctx);
            i += 2;
        }
        return write_label(str, DATE_FORMAT_LEN, out);
    } catch (const std::exception &) {
        str[0] = '\0';
        return -1;
    }
}

extern "C" char *DATE_fhour_label(char *str, int fhour, int flag) {
    if (!str) return nullptr;
    struct HalfDay {
        int hours;
        const char *text;
    };
    static constexpr HalfDay kHalfDays[] = {
        {12, "0.5 day"}, {24, "1 day"}, {36, "1.5 day"}, {48, "2 day"}, {60, "2.5 day"}};
    constexpr std::size_t size = DATE_FHOUR_LEN;
    str[0] = '\0';
    if (fhour > 900) {
        std::snprintf(str, size, "%d month", fhour - 900);
        return str;
    }
    if (fhour > 800) {
        std::snprintf(str, size, "%d day", fhour - 800);
        return str;
    }
    if (flag) {
        for (const HalfDay &h : kHalfDays) {
            if (h.hours == fhour) {
                std::snprintf(str, size, "%s", h.text);
                return str;
            }
        }
    }
    if (fhour > 60 && fhour % 24 == 0)
        std::snprintf(str, size, "%d day", fhour / 24);
    else if (fhour > 60 && fhour % 24 == 12)
        std::snprintf(str, size, "%d.5 day", fhour / 24);
    else if (shows_hours(fhour))
        std::snprintf(str, size, "%d hour", fhour);
    return str;
}

// --- Valid-time labels -----------------------------------------------------------------------

extern "C" int DATE_model_name(int model, char *name) {
    if (!name) return -1;
    try {
        write_label(name, DATE_MODEL_LEN, model_name(model));
        return find_model(model) ? 1 : 0;
    } catch (const std::exception &) {
        name[0] = '\0';
        return -1;
    }
}

extern "C" int DATE_model_number(const char *name) {
    if (!name) return -1;
    for (const Model &m : kModels)
        if (qor::iequals(m.name, name)) return m.number;
    return -1;
}

extern "C" int DATE_make_label_for(int code, int model, long seconds, char *str) {
    if (!str) return -1;
    try {
        const ForecastCode f = unpack(code);
        const int hour = f.label_hour();
        std::string out = fhour_text(hour, false);
        if (shows_hours(hour)) out += ' ';
        out += model_name(model);
        if (seconds == 0) {
            if (hour == 0) out += " analysis";
            write_label(str, DATE_LABEL_FOR_LEN, out);
            return -1;
        }
        const ValidTime v = valid_time(seconds, f);
        bool long_form = false;
        if (f.t2 < 6 || f.t3 != 0) {
            long_form = hour != 0;
            out += long_form ? " valid" : " analysis for";
        } else {
            out += " analysis valid";
        }
        out += date_text(v, {long_form, true, true, true});
        return write_label(str, DATE_LABEL_FOR_LEN, out);
    } catch (const std::exception &) {
        str[0] = '\0';
        return -1;
    }
}

extern "C" int DATE_make_label_for_time_mod(int code, const char *model, const Date *date, char *str) {
    if (!str || !date) return -1;
    try {
        const ForecastCode f = unpack(code);
        const int hour = f.label_hour();
        const bool no_hour = date->hour == kMissing;
        const std::string name = qor::cut(model, DATE_LABEL_FOR_LEN);
        std::string out = fhour_text(hour, no_hour);
        if (shows_hours(hour)) out += ' ';
        out += name;
        Date d = cleaned(*date);
        if (f.t1 != 0 || shows_hours(hour)) {
            const bool long_form = f.t2 <= 0 || f.t3 != 0;
            if (long_form)
                out += " valid";
            else
                out += name.empty() ? "Analysis valid" : " analysis valid";
            out += date_text(valid_time(d, f), {long_form, !no_hour, false, !no_hour});
        } else {
            out += name.empty() ? "Analysis for " : " analysis for ";
            char label[40];  // what DATE_make_label writes
            DATE_make_label(&d, label);
            out += label;
        }
        return write_label(str, DATE_LABEL_FOR_LEN, out);
    } catch (const std::exception &) {
        str[0] = '\0';
        return -1;
    }
}

extern "C" void DATE_make_label_for_time(int code, int model, const Date *date, char *str) {
    try {
        const std::string name = model_name(model);
        DATE_make_label_for_time_mod(code, name.c_str(), date, str);
    } catch (const std::exception &) {
        if (str) str[0] = '\0';
    }
}

extern "C" int DATE_make_label_valid_time(int code, const Date *date, char *str) {
    if (!str || !date) return -1;
    try {
        const ValidTime v = valid_time(cleaned(*date), unpack(code));
        std::string out = date_text(v, {true, date->hour != kMissing, false, true});
        return write_label(str, DATE_LABEL_FOR_LEN, out.substr(1));  // no leading blank
    } catch (const std::exception &) {
        str[0] = '\0';
        return -1;
    }
}
