// date: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int DATE_init(Date *date) { return 0; }
extern "C" const char * DATE_month(int month) { return nullptr; }
extern "C" const char * DATE_month_lower(int month) { return nullptr; }
extern "C" const char * DATE_month_long(int month) { return nullptr; }
extern "C" int DATE_is_leap(int year) { return 0; }
extern "C" long DATE_num_sec(Date *date) { return 0; }
extern "C" long DATE_num_sec_tm(const struct tm *tm) { return 0; }
extern "C" int DATE_date_days(int year, int month, int day) { return 0; }
extern "C" int DATE_days_date(int days, int *year, int *month, int *day) { return 0; }
extern "C" int DATE_time_date(int secs, int *hour, int *min, int *sec) { return 0; }
extern "C" int DATE_julian_monday(int year, int jday, int *month, int *day) { return 0; }
extern "C" int DATE_monday_julian(int year, int month, int day, int *jday) { return 0; }
extern "C" long DATE_get_time(long *secs) { return 0; }
extern "C" struct tm * DATE_get_gmtime(long secs) { return nullptr; }
extern "C" struct tm * DATE_get_localtime(long secs) { return nullptr; }
extern "C" int DATE_get_gmdate(const long *secs, Date *date) { return 0; }
extern "C" int DATE_get_localdate(const long *secs, Date *date) { return 0; }
extern "C" int DATE_get_current_gmdate(Date *date) { return 0; }
extern "C" Date * DATE_to_struct(int year, int month, int day, int hour, int min) { return nullptr; }
extern "C" int DATE_print(M_type type, const Date *date) { return 0; }
extern "C" int DATE_get_current_str(char *str) { return 0; }
extern "C" int DATE_print_current(M_type type) { return 0; }
extern "C" int DATE_get_simple_current_str(char *str) { return 0; }
extern "C" int DATE_set_TZ(const char *tz) { return 0; }
extern "C" int DATE_get_tz_off(void) { return 0; }
extern "C" const char * DATE_get_tz_str(void) { return nullptr; }
extern "C" int DATE_make_label(Date *date, char *label) { return 0; }
extern "C" int DATE_decode_label(const char *label, Date *date) { return 0; }
extern "C" int DATE_decode_month(const char *str) { return 0; }
extern "C" int DATE_make_seq(Date *date, char *seq) { return 0; }
extern "C" int DATE_decode_seq(const char *seq, Date *date) { return 0; }
