/*
 * qor.h - the suite's runtime library: common types, the missing value,
 * messages, menus, flags and process services, the definition-file reader,
 * file and path services, string and line utilities, dates, the loop-window
 * channel and map domains.
 *
 * Every function has C linkage; the header compiles as C11 and as C++17.
 */
#ifndef QOR_H
#define QOR_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define QOR_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#define QOR_NORETURN __attribute__((noreturn))
#else
#define QOR_PRINTF(fmt, args)
#define QOR_NORETURN
#endif

/* ---------------------------------------------------------------------------
 * Common values and records
 * ------------------------------------------------------------------------- */

/* The missing value of every int and float field and result. */
#define QOR_MISSING (-9999)

/* Message type and level mask (nine groups of bits, lowest first). */
typedef uint32_t M_type;

#define M_PRINT 0x0000000FU /* ordinary output: results, prompts, menus */
#define M_ERROR 0x00000030U /* errors (standard error) */
#define M_WARN 0x000000C0U  /* warnings (standard error) */
#define M_MESS 0x00000F00U  /* informational messages, the banner */
#define M_OUT1 0x0000F000U
#define M_OUT2 0x000F0000U
#define M_OUT3 0x00F00000U
#define M_OUT4 0x0F000000U
#define M_DEBUG 0xF0000000U
/* Sub-levels a to d: one bit of every four-bit group. */
#define M_SUB_A 0x11111111U
#define M_SUB_B 0x22222222U
#define M_SUB_C 0x44444444U
#define M_SUB_D 0x88888888U

/* One menu entry. A name beginning with '-' is a separator line; a menu
 * ends at the first entry whose name is null. */
typedef struct {
    const char *name;
    const char *abbr;
    int index;
    int disp[10];
} MENU_item;

/* A calendar date; any field may hold QOR_MISSING. */
typedef struct {
    int year;
    int month;
    int day;
    int jday; /* day of the year, 1 to 366 */
    int wday; /* day of the week, 0 = Sunday */
    int hour;
    int min;
    int sec;
} Date;

/* A map or grid domain; every field's missing value is QOR_MISSING. */
typedef struct {
    int proj;       /* projection code; -1 invalid */
    float plat;     /* projection latitude */
    float plon;     /* projection longitude */
    float param[5]; /* projection parameters */
    float clat;     /* centre latitude, degrees north */
    float clon;     /* centre longitude, degrees east */
    float dx;       /* grid spacing along x */
    float dy;       /* grid spacing along y */
    int nx;         /* grid points along x */
    int ny;         /* grid points along y */
    int ellipse;    /* 1: ellipsoidal earth, 0: spherical */
} Domain;

/* Slot codes of the domain forms (DOM_set_params). */
enum {
    DOM_SLOT_END = 0,
    DOM_SLOT_PROJ = 1,
    DOM_SLOT_PLON = 3,
    DOM_SLOT_ID = 4,
    DOM_SLOT_CLAT = 5,
    DOM_SLOT_CLON = 6,
    DOM_SLOT_NX = 7,
    DOM_SLOT_NY = 8,
    DOM_SLOT_DX = 9,
    DOM_SLOT_DY = 10,
    DOM_SLOT_REGION = 11
};

/* A three-component vector. */
typedef struct {
    float x;
    float y;
    float z;
} VECT;

/* ---------------------------------------------------------------------------
 * Message output
 * ------------------------------------------------------------------------- */

int MESS_print(M_type type, const char *format, ...) QOR_PRINTF(2, 3);
int MESS_hold(M_type type, const char *mess);
int MESS_print_prog(const char *string);
int MESS_set(int oper, M_type level);
int MESS_set_str(const char *str);
M_type MESS_get(void);
int MESS_check(M_type level);
int MESS_check_set(void);
int MESS_get_max_lines(void);
int MESS_set_page(int val);
int MESS_set_out(int val);
/* Opens a copy file that receives every message shown. Returns 0, or -1
 * when it cannot be opened. */
int MESS_file(const char *filename, const char *access);
int MESS_file_close(void);
/* Flushes standard output and standard error. Returns 0 when every message
 * so far reached all of its destinations (terminal, log file, copy file),
 * -1 otherwise; MESS_failure then names the first destination that failed
 * and why, as "log file run.log: No such file or directory". The text
 * belongs to the library and lives until the process ends; null when
 * nothing failed. */
int MESS_flush(void);
const char *MESS_failure(void);

/* ---------------------------------------------------------------------------
 * Menus
 * ------------------------------------------------------------------------- */

int MENU_print(const char *title, const MENU_item *menu, int menu_num, int flag);
/* string: the caller's answer buffer, at least 20 characters. */
int MENU_process(const char *title, const MENU_item *menu, int menu_num,
                 const char *prompt, char *string, int flag);
int MENU_search(const char *item, const MENU_item *menu);
const char *MENU_get_abbr(int index, const MENU_item *menu);
int MENU_check(int index, const MENU_item *menu, int menu_num);

/* ---------------------------------------------------------------------------
 * Flags and process services
 * ------------------------------------------------------------------------- */

/* The flag slots in use (FLAG_get, FLAG_set). A slot counts as on when its
 * value is above 0; start-up sets every slot to QOR_MISSING, "not set". */
enum {
    FLAG_SLOT_DEVICE = 2,      /* output device code, from the device resource */
    FLAG_SLOT_GRID_INPUT = 4,  /* input file kind of grid programs */
    FLAG_SLOT_DOMAIN = 5,      /* domain state of the domain services */
    FLAG_SLOT_SELECT_TIME = 6, /* time selection of upper-air and variable modules */
    FLAG_SLOT_SELECT_LEVEL = 7,
    FLAG_SLOT_SELECT_EXTRA = 8,
    FLAG_SLOT_PLOT_TYPE = 11, /* plot type code, from the plot_type resource */
    FLAG_SLOT_UPA_INPUT = 14, /* input kind of upper-air programs */
    FLAG_SLOT_OVERWRITE = 15, /* 1 overwrite, 2 append, 3 use an existing output file */
    FLAG_SLOT_GRID_OUTPUT = 17,
    FLAG_SLOT_BATCH = 19, /* batch mode */
    FLAG_SLOT_HELP = 20,  /* help requested */
    FLAG_NUM_SLOTS = 30
};

int FLAG_get(int flag);
long FLAG_getl(int flag);
int FLAG_set(int flag, int value);
int FLAG_setl(int flag, long value);
int FLAG_reset(int value);
int FLAG_resetl(long value);
int FLAG_batch(void);
int FLAG_set_batch(int val);
int FLAG_help(void);
int FLAG_setplot(int type, int val);
int FLAG_getplot(int type);
int FLAG_resetplot(int val);

/* The suite's version text, "5.60.4-LINUX-X11" (a constant). */
const char *QOR_version(void);
/* When one of the arguments is exactly "--version", prints the program's
 * name and the suite version on one line ("brenvik 5.60.4-LINUX-X11") and
 * ends the process with status 0. Returns 0 otherwise. */
int QOR_print_version(int argc, char *const *argv, const char *program);
void QOR_exit(int status) QOR_NORETURN;
int QOR_get_pid(void);

int QOR_set_command(const char *string);
/* str: at least 20 characters, or null for a new 81-character buffer. */
char *QOR_promptl(const char *prompt, char *str);
/* str: at least length characters, or null for a new buffer. */
char *QOR_prompts(const char *prompt, char *str, int length);
float QOR_promptf(const char *prompt);
int QOR_promptd(const char *prompt);

int QOR_sleep(float secs);
int QOR_init_time(void);
float QOR_elapse_time(void);

int QOR_run(const char *filename, char *const argv[], char *const env[], int flag);
int QOR_run_func(int (*func)(int), int arg);
int QOR_back_proc(void);
int QOR_set_infile(const char *name);
int QOR_set_outfile(const char *name);
int QOR_add_proc(int pid, const char *name);
int QOR_numproc(void);
int QOR_proc(int pid);
int QOR_proc_id(int proc);
const char *QOR_proc_name(int proc);
int QOR_set_proc(int proc, int value);
int QOR_clr_proc(int proc);
int QOR_chk_proc(int proc);
int QOR_get_virt_mem(void);

/* ---------------------------------------------------------------------------
 * Definition-file reader
 * ------------------------------------------------------------------------- */

int DEF_open(const char *filename);
int DEF_close(void);
int DEF_prog(void);
int DEF_name(const char *name);
int DEF_title(const char *title);
int DEF_clr_tag(void);
int DEF_tag(const char *str);
/* resrc: at least 50 characters, value: at least 200; longer texts are cut. */
int DEF_get(char *resrc, char *value);
int DEF_cmp(const char *resrc, const char *string);
int DEF_valid(const char *string);
/* ostr: at least 50 characters; a longer name is cut. */
int DEF_parse_name(const char *str, char *ostr);
/* value: at least 200 characters; a longer value is cut. */
int DEF_env(const char *resrc, const char *env, char *value);

/* ---------------------------------------------------------------------------
 * File and path services
 * ------------------------------------------------------------------------- */

#define FILE_NAME_LEN 160 /* expanded names: 159 characters usable */

int FILE_is_stdio(const char *file);
int FILE_fullpath(const char *filename);
/* path: room for one more character. */
int FILE_add_path_delim(char *path);
/* filename: at least FILE_NAME_LEN characters; a longer result is cut. */
char *FILE_add_path(const char *path, const char *file, char *filename);
int FILE_add_user_path(const char *file, char *filename);
int FILE_exist(const char *file);
int FILE_is_dir(const char *file);
int FILE_is_file(const char *file);
int FILE_is_fifo(const char *file);
int FILE_is_device(const char *file);
long FILE_size(const char *file);
long FILE_modtime(const char *file);
int FILE_delete(const char *file);
FILE *FILE_open(const char *file, const char *access);
/* Closes a stream from FILE_open the right way: a command pipe with pclose,
 * a file with fclose; a standard stream is only flushed and stays open.
 * Returns 0, or -1 when closing failed (for a pipe: the command did not end
 * with status 0). */
int FILE_close(FILE *fp);
int FILE_make_dir(char *dir, int flag);
int FILE_overwrite(const char *filename, int flag);
int FILE_type(const char *filename);

int FILE_set_key(char key, const char *str);
/* str: at least 30 characters. */
int FILE_get_key(char key, char *str);
int FILE_set_time(const Date *date);
int FILE_get_time(Date *date);
int FILE_reset_time(void);
int FILE_set_name_conv(const char *str);
/* str: at least 340 characters. */
int FILE_get_name_conv(char *str);
int FILE_save_name_conv(void);
int FILE_restore_name_conv(void);
int FILE_set_late_off(int late_off);
int FILE_get_late_off(void);
int FILE_set_min_size(int size);
int FILE_get_min_size(void);
int FILE_set_filename(const char *name);
/* name: null, or at least FILE_NAME_LEN characters. */
const char *FILE_get_filename(char *name);
int FILE_set_type(int type);
int FILE_set_ext_info(const char *info);
const char *FILE_get_ext_info(void);
int FILE_set_name(const char *type);

/* ---------------------------------------------------------------------------
 * String and line utilities
 * ------------------------------------------------------------------------- */

int fill_string(char *str, char tar, char fill);
int strip_string(char *str, char tar);
int wsstrip_string(char *str);
int wstrim_string(char *str);
int trim_string(char *str);
int trim_cr_string(char *str);
int strip_spaces(char *str);
int strip_escape(char *str);
int shift_string(char *str, int n);
int up_string(char *str);
int low_string(char *str);
int clean_line(char *str);

int string_is_float(const char *str);
int string_is_alpha(const char *str);
int string_is_num(const char *str);
int string_is_num_len(const char *str, int len);
int string_is_blank(const char *str);

char *create_string(const char *str);
char *create_strcat(const char *oldstr, const char *delim, const char *string);

int parse_string(const char *str, char delim, int *argc, char ***argv);
int parse_command(const char *str, int *argc, char ***argv);
int parse_command_line(const char *command, const char *string, int *argc, char ***argv);
int free_parsed_array(int argc, char **argv);

int stricmp(const char *s1, const char *s2);
int strnicmp(const char *s1, const char *s2, int n);
int searchstr(char *const *array, int n, const char *str);
char *strlstr(const char *s1, const char *s2);

int strntcpy(char *str1, const char *str2, int n);
int strmcat(char *s1, const char *s2, int m);

/* The size set_num's str must have: the longest text it writes, the largest
 * float with 20 decimals and a sign, fits. */
#define QOR_SET_NUM_SIZE 64
/* Writes x into str (at least QOR_SET_NUM_SIZE characters) with the field
 * width, significant digits and least decimals of format "W.D.L"; numbers
 * of the format above 99 count as 99. Returns str. */
char *set_num(char *str, const char *format, float x);
int chk_arg(const char *arg, const char *const *items, int num_items);

/* out: at least 161 characters. */
int fgetline(FILE *fp, char *out);
int fskipline(FILE *fp);
/* out: at least len + 1 characters. */
int fgetnline(FILE *fp, char *out, int len);
int fgetstring(FILE *fp, char *out, int len);
int fget_rawstring(FILE *fp, char *out, int len);

/* ---------------------------------------------------------------------------
 * Date and time services
 * ------------------------------------------------------------------------- */

int DATE_init(Date *date);
const char *DATE_month(int month);
const char *DATE_month_lower(int month);
const char *DATE_month_long(int month);
int DATE_is_leap(int year);
long DATE_num_sec(Date *date);
long DATE_num_sec_tm(const struct tm *tm);
int DATE_date_days(int year, int month, int day);
int DATE_days_date(int days, int *year, int *month, int *day);
int DATE_time_date(int secs, int *hour, int *min, int *sec);
int DATE_julian_monday(int year, int jday, int *month, int *day);
int DATE_monday_julian(int year, int month, int day, int *jday);
long DATE_get_time(long *secs);
struct tm *DATE_get_gmtime(long secs);
struct tm *DATE_get_localtime(long secs);
/* secs: null for now. */
int DATE_get_gmdate(const long *secs, Date *date);
int DATE_get_localdate(const long *secs, Date *date);
int DATE_get_current_gmdate(Date *date);
Date *DATE_to_struct(int year, int month, int day, int hour, int min);
int DATE_print(M_type type, const Date *date);
/* str: at least 21 characters. */
int DATE_get_current_str(char *str);
int DATE_print_current(M_type type);
/* str: at least 12 characters. */
int DATE_get_simple_current_str(char *str);
int DATE_set_TZ(const char *tz);
int DATE_get_tz_off(void);
const char *DATE_get_tz_str(void);
/* label: at least 40 characters. */
int DATE_make_label(Date *date, char *label);
int DATE_decode_label(const char *label, Date *date);
int DATE_decode_month(const char *str);
/* seq: at least 13 characters. */
int DATE_make_seq(Date *date, char *seq);
int DATE_decode_seq(const char *seq, Date *date);

/* ---------------------------------------------------------------------------
 * Decoding time window and forecast labels
 * ------------------------------------------------------------------------- */

/* A decoder works for one decoding time and accepts the reports whose own
 * time lies in a window around it (by default 15 minutes before to 10
 * minutes after). Hour and minute codes: a negative value -(o*100 + s)
 * stands for the latest multiple of s plus o, so -306 against hour 14 is 15
 * and -15 against minute 47 is 45.
 *
 * DATE_set_datim sets the decoding time from the reference date `date`, the
 * naming date of the file services (FILE_set_time: its hour and minute, when
 * set, replace the reference date's) and the resource decode_hour, read in
 * the first of these forms that fits (PRE and POST are minutes before and
 * after, BACK hours; a "-" before PRE is literal):
 *   H:M[-PRE[+POST]]   hour H, minute M            e.g. 12:30-20+5
 *   H[-PRE[+POST]]     hour H, minute 0            e.g. 12-20+5, -306
 *   :-PRE+POST         only the window
 *   cu:cu[-PRE+POST]   the reference date's hour and minute
 *   cu-BACK-PRE+POST   the reference date BACK hours earlier
 *   cu-PRE+POST        the reference date's hour, minute 0
 *   cu-BACK            the reference date BACK hours earlier
 *   cu:M[-PRE+POST]    the reference date's hour, minute M
 *   cu                 the reference date's hour, minute 0
 * ("cu" in any case). It prints "Decoding for: HH:MMZ" and, when the window
 * changes, "Decoding range: PRE +POST mins" (M_MESS). A value of no form,
 * an hour above 23, a minute above 59 or a negative code whose step (last
 * two digits) is 0 is reported as an error naming the value, and the
 * decoding time and window are then set as if decode_hour were not set.
 * A missing minute becomes 0. Returns 0, or -1 for a null date. */
int DATE_set_datim(const Date *date);
/* Copies the decoding date out; 0, or -1 for a null date. */
int DATE_get_datim(Date *date);
/* Sets the window: pre and post minutes from the decoding time (pre is
 * negative for a start before it). Takes effect at the next DATE_set_datim;
 * 0. */
int DATE_set_range(int pre, int post);
/* 1 when the report time hhmm (hour * 100 + minute) lies in the window,
 * else 0; 0 for QOR_MISSING. A report hour more than 11 hours from the
 * decoding hour belongs to the day before or after (2350 against a decoding
 * time of 0005 is 15 minutes before it). Traces the check at debug level c. */
int DATE_chk_range(int hhmm);

/* Room for a DATE_format_label label: a longer one is cut to
 * DATE_FORMAT_LEN - 1 characters. */
#define DATE_FORMAT_LEN 200
/* Room for a forecast-hour label ("-2147483648 hour" at the most). */
#define DATE_FHOUR_LEN 20

/* A forecast code packs up to three numbers, t1 = code / 1000000,
 * t2 = (code % 1000000) / 1000 and t3 = code % 1000 (a t2 or t3 of 800 or
 * 900 counts as 0; QOR_MISSING is t3 missing). Labels show t3 when t1 < 6,
 * else t2; the valid time is t3 hours after the base time.
 *
 * DATE_format_label writes `pattern` into str with these codes replaced:
 * %F the forecast-hour label (half days when date->hour is missing), %f the
 * code as a number, %x the model name (nothing for null), %y %m %d the
 * two-digit year, month and day, %M the month's abbreviation, %h %n the
 * two-digit hour and minute (nothing when missing). A "%" before any other
 * character is dropped and the character read as pattern text; a "%" at the
 * very end is dropped. date may be null (every field missing).
 * str: at least DATE_FORMAT_LEN characters, or as many as the label needs.
 * Returns 0, or -1 when str or pattern is null or memory runs out. */
int DATE_format_label(char *str, const char *pattern, int fhour, const char *model, const Date *date);
/* Writes the forecast-hour label of fhour: fhour - 900 "month" above 900,
 * fhour - 800 "day" above 800; with flag set "0.5 day" to "2.5 day" for 12
 * to 60 hours in steps of 12; whole and half days ("3 day", "3.5 day")
 * above 60 hours; "N hour" otherwise; the empty text for 0 and
 * QOR_MISSING. str: at least DATE_FHOUR_LEN characters. Returns str (null
 * for a null str). */
char *DATE_fhour_label(char *str, int fhour, int flag);

/* ---------------------------------------------------------------------------
 * Valid-time labels
 * ------------------------------------------------------------------------- */

/* Labels of forecast products, such as "12 hour GFS valid 18Z TUE  5 MAR 24",
 * in the time zone and 12- or 24-hour style of DATE_set_TZ. Forecast codes
 * as for DATE_format_label.
 *
 * Model numbers name models through the library's model table:
 *   1 GFS    2 NAM    3 RAP    4 HRRR    5 ECMWF    6 UKMET
 *   7 GEM    8 ICON   9 GEFS  10 SREF   11 NBM     12 WRF
 * 0 and QOR_MISSING name no model (the empty name); any other number is
 * written as the placeholder "model N". */

/* Room for a model name (the longest placeholder included). */
#define DATE_MODEL_LEN 24
/* Room for a valid-time label: a longer one is cut to DATE_LABEL_FOR_LEN - 1
 * characters. */
#define DATE_LABEL_FOR_LEN 128

/* Writes the name of a model number. name: at least DATE_MODEL_LEN
 * characters. Returns 1 when the table knows the number, 0 when it does not
 * (no model, or the placeholder), -1 for a null name. */
int DATE_model_name(int model, char *name);
/* The number of a model name (case-blind), or -1 when the table does not
 * know it. */
int DATE_model_number(const char *name);

/* The label of a forecast from a base time in seconds since 1970, in this
 * style: "12 hour GFS valid 18Z TUE  5 MAR 24", "GFS analysis for 06Z  5 MAR
 * 24". str: at least DATE_LABEL_FOR_LEN characters. Returns 0; -1 when the
 * base time is 0 (str then holds the forecast hour and model, and
 * " analysis" for code 0), when str is null or memory runs out. */
int DATE_make_label_for(int code, int model, long seconds, char *str);
/* As DATE_make_label_for_time_mod with the name of a model number. */
void DATE_make_label_for_time(int code, int model, const Date *date, char *str);
/* The label of a forecast from a base date, with the model's name (null or
 * empty for none): "12 hour GFS valid 6Z TUE  5 MAR 24", or, for an
 * analysis, "GFS analysis for " (or "Analysis for ") and the date label of
 * DATE_make_label. A base date without hour is labelled by days. An hour
 * outside the day counts as 0, a day or month outside the calendar as the
 * first, a negative year as 1980. str: at least DATE_LABEL_FOR_LEN
 * characters. Returns 0, or -1 when str or date is null or memory runs
 * out. */
int DATE_make_label_for_time_mod(int code, const char *model, const Date *date, char *str);
/* The valid time alone: "6Z TUE  2 JAN 24" (without the hour when the base
 * date has none). str: at least DATE_LABEL_FOR_LEN characters. Returns 0,
 * or -1 when str or date is null or memory runs out. */
int DATE_make_label_valid_time(int code, const Date *date, char *str);

/* ---------------------------------------------------------------------------
 * Byte order
 * ------------------------------------------------------------------------- */

/* Values of binary files are reversed byte for byte when the file's byte
 * order differs from the machine's. "short", "long" and "double" here mean
 * 2, 4 and 8 bytes, whatever the C types are on the machine.
 *
 * swap_setup decides once, for every helper, whether they reverse: flag 1
 * the file is big-endian, 2 little-endian (reverse only when the machine
 * differs), -1 never reverse, any other value always reverse. Until it is
 * first called the helpers always reverse. Returns 0. */
int swap_setup(int flag);
/* Reverse the bytes of one 2-, 4- or 8-byte value in place: 0, or -1 without
 * change when swap_setup decided not to reverse. */
int swap_short(void *value);
int swap_long(void *value);
int swap_double(void *value);
/* Reverse each of num consecutive 2- or 4-byte values in place: 0, or -1
 * when swap_setup decided not to reverse. */
int swap_shorts(void *values, int num);
int swap_longs(void *values, int num);
/* Read one 2-, 4- or 8-byte value into buf and reverse it (as swap_setup
 * decided) when it was read whole: the number of values read, 1 or 0. */
int fread_short_swap(void *buf, FILE *fp);
int fread_long_swap(void *buf, FILE *fp);
int fread_double_swap(void *buf, FILE *fp);
/* Reverse the value in buf (as swap_setup decided), then write it: the
 * number of values written, 1 or 0. buf is left reversed. */
int fwrite_short_swap(void *buf, FILE *fp);
int fwrite_long_swap(void *buf, FILE *fp);
/* Exchanges two floats; 0. */
int fswap(float *a, float *b);

/* ---------------------------------------------------------------------------
 * Unit conversion
 * ------------------------------------------------------------------------- */

/* A unit text is at most UNIT_TEXT_MAX characters, '_' standing for a blank:
 * an optional prefix factor ("10^-3 kg", "100 Pa", "1e3m", "-m": factor -1)
 * and a bare unit name. Conversions between bare names come from the unit
 * file "units.lup" in the directory of the file_path resource (the current
 * directory without one); see the README for its format. */
#define UNIT_TEXT_MAX 14
#define UNIT_PART_LEN 50 /* UNIT_parse outputs: 49 characters usable */

/* value converted from iunit to ounit: (offset + scale x (input factor x
 * value)) / output factor, with scale and offset from the file entry for the
 * two bare names (scale 1 and offset 0 without one; the entry of the reverse
 * direction is not used). The last pair looked up in the file is
 * remembered, so a field converted between one pair reads the file once.
 * Returns QOR_MISSING for QOR_MISSING, value unchanged when the texts are
 * equal ignoring case or ounit is empty (or null), and QOR_MISSING when a
 * unit text is longer than UNIT_TEXT_MAX, a prefix is not a finite number,
 * the output factor is 0, or the unit file cannot be opened. Traces at the
 * debug level only. */
float UNIT_cvt(float value, const char *iunit, const char *ounit);

/* Converts values[0..n-1] in place from iunit to ounit through one lookup,
 * with the same results as UNIT_cvt value by value; QOR_MISSING values stay
 * missing. Returns 0, or -1 (values untouched) when values is null with n
 * above 0, n is below 0, or the conversion fails as UNIT_cvt's does (a unit
 * text too long or unusable, the unit file missing). */
int UNIT_cvt_array(float *values, long n, const char *iunit, const char *ounit);

#define UNIT_LABEL_LEN 64 /* UNIT_scale output: 63 characters usable */

/* Writes into out the label "%.0e %s%s": the prefix factor of the unit text
 * in times scale, its bare name and the suffix mstr (scale 1000 on "m" with
 * "/s" gives "1e+03 m/s"). out: at least UNIT_LABEL_LEN characters; a longer
 * label is cut. Returns 0, or -1 (out empty) when in is longer than
 * UNIT_TEXT_MAX or its prefix is unusable, or an argument is null. */
int UNIT_scale(const char *in, float scale, const char *mstr, char *out);

/* Splits the label "name (units)": var receives the text before the first
 * '(' without trailing blanks, units the text after it up to the next ')'.
 * A label without '(' is all name; one beginning with '(' gives two empty
 * texts. var and units: at least UNIT_PART_LEN characters each; longer parts
 * are cut. Returns 0, or -1 when an argument is null. */
int UNIT_parse(const char *str, char *var, char *units);

/* Rewrites the label str in place as "name (units)" with the new units; a
 * label without units gets them added. str: room for strlen(str) +
 * strlen(units) + 4 characters. Returns 0, or -1 when an argument is null. */
int UNIT_change(char *str, const char *units);

/* ---------------------------------------------------------------------------
 * Meteorological formulas
 * ------------------------------------------------------------------------- */

/* Single-precision arguments and results, double-precision arithmetic.
 * Temperatures in kelvin, pressures and vapour pressures in mb, mixing
 * ratios and specific humidities in g/kg, relative humidity in percent, wind
 * speed in m/s, heights in m. A humidity argument of 100 or less is taken as
 * a vapour pressure (mix_ratio, spec_hum, rel_hum) or a mixing ratio
 * (virt_temp), a larger one as a temperature. Invalid input gives
 * QOR_MISSING or 0 as each function says, and so does a result too large
 * for single precision: no function gives NaN or an infinity for pressures
 * above 0 and temperatures above 0 K. */

/* Saturation vapour pressure over water at t; QOR_MISSING for t below 0, 0
 * for t below 100. */
float vapor_pr(float t);
/* Temperature at which the saturation vapour pressure is e; 0 for e of 0 or
 * less. */
float temp_vapor_pr(float e);
/* Saturation mixing ratio at temp and pr (the mixing ratio of vapour
 * pressure temp when temp is 100 or less); QOR_MISSING when either is
 * QOR_MISSING or the vapour pressure (all but) equals pr, 0 when either is
 * 0 or less. */
float mix_ratio(float temp, float pr);
/* Specific humidity, with the arguments and guards of mix_ratio. */
float spec_hum(float temp, float pr);
/* Relative humidity from temperature and dew point (from two vapour
 * pressures when both are 100 or less); QOR_MISSING when either is 0 or
 * less, or t is below 100 K with td above 100. */
float rel_hum(float t, float td);
/* Dew point of air at temp with relative humidity rh (held within 2 and
 * 100); QOR_MISSING when rh is QOR_MISSING or temp is 0 or less. */
float dew_temp(float temp, float rh);
/* Potential temperature of air at temp and pr; QOR_MISSING when either is 0
 * or less. */
float pot_temp(float temp, float pr);
/* Temperature on the dry adiabat pot at pr; 0 when either is 0 or less. */
float temp_on_dryad(float pot, float pr);
/* Virtual temperature; dewp is a dew point, or a mixing ratio when 100 or
 * less; temp when dewp is 0. QOR_MISSING when temp is 0 or less or dewp or
 * pr below 0. */
float virt_temp(float temp, float dewp, float pr);
/* Virtual potential temperature; pot_temp when dewp is 0. QOR_MISSING on
 * virt_temp's guards and for pr of 0. */
float virt_pot_temp(float temp, float dewp, float pr);
/* Equivalent potential temperature of saturated air at temp and pr; 0 when
 * either is 0 or less. */
float thetae_on_satad(float temp, float pr);
/* Temperature at pr on the saturated adiabat of equivalent potential
 * temperature pot, found in at most 12 halving steps from 253.16 K (the
 * last estimate when they run out); QOR_MISSING when pot or pr is 0 or less
 * or pr is above 2000. */
float temp_on_satad(float pot, float pr);
/* Temperature on the mixing-ratio line w at pr; 0 when either is 0 or
 * less. */
float temp_on_mixrat(float w, float pr);
/* Pressure of the lifting condensation level of a parcel at ts, tds, ps,
 * after at most 8 corrections (the last estimate when they run out);
 * QOR_MISSING when ts or tds is 100 or less, or ps is 0 or less or above
 * 1100. */
float lcl_pres(float ts, float tds, float ps);
/* Temperature of the parcel at ts, ps lifted dry-adiabatically to pl. */
float lcl_temp(float ts, float ps, float pl);
/* Equivalent potential temperature; pot_temp when dewp is 0, QOR_MISSING on
 * virt_temp's guards. */
float eq_pot_temp(float temp, float dewp, float pr);
/* Wet-bulb temperature; 0 when dewp is 0, QOR_MISSING on virt_temp's
 * guards. */
float wet_bulb(float temp, float dewp, float pr);
/* Wet-bulb potential temperature; as wet_bulb. */
float wet_bulb_pot_temp(float temp, float dewp, float pr);
/* Convective temperature: at pr, on the dry adiabat through the point where
 * the mixing-ratio line wbar meets the pressure pc. */
float conv_temp(float wbar, float pc, float pr);
/* Wind chill equivalent temperature (older formula; winds above 26 m/s
 * count as 26); temp itself for ws below 2 or temp above 306.15, QOR_MISSING
 * for temp or ws below 0. */
float wind_chill_temp(float temp, float ws);
/* Wind chill equivalent temperature (newer formula), never above temp;
 * QOR_MISSING for temp or ws below 0. */
float wind_chill_temp2(float temp, float ws);
/* Wind chill index (heat loss), with wind_chill_temp's guards: for ws below
 * 2 or temp above 306.15 it gives temp. */
float wind_chill(float temp, float ws);
/* Heat index, in kelvin; QOR_MISSING for temp or dewp below 0, dewp above
 * temp, or temp below 100. */
float heat_index(float temp, float dewp);
/* Humiture, in degrees Fahrenheit: the temperature raised by the vapour
 * pressure of dewp above 21 mb; QOR_MISSING for temp or dewp below 0. */
float humiture(float temp, float dewp);
/* Temperature-humidity index 17.5 + 0.55 temp + 0.2 dewp, in the units of
 * the arguments; QOR_MISSING for either below 0. */
float temp_hum_index(float temp, float dewp);
/* Station pressure from the altimeter setting alt at elevation el (m);
 * QOR_MISSING when alt is 0 or less, el is QOR_MISSING or above 44330 m. */
float sfc_pr_alt(float alt, float el);
/* Pressure altitude (m) of pres in the standard atmosphere's two lowest
 * layers; QOR_MISSING for pres of 0 or less. */
float pres_alt(float pres);
/* Temperature at pr interpolated linearly in the logarithm of pressure
 * between (p1, t1) and (p2, t2); the other temperature when one is
 * QOR_MISSING; QOR_MISSING when both are, when p1 or p2 is 0 or less, and
 * (otherwise) when p1 equals p2 or pr is 0 or less. */
float interp_temp(float t1, float t2, float p1, float p2, float pr);
/* Great-circle distance (km) between two points (degrees) on a sphere of
 * radius 6371.3 km; 0 from a point to itself. */
float calc_earth_dist(float lat1, float lon1, float lat2, float lon2);

/* ---------------------------------------------------------------------------
 * Vectors and winds
 * ------------------------------------------------------------------------- */

/* Directions in degrees clockwise from north (+y), x east. The conversions
 * return 0, or -1 with both outputs QOR_MISSING when an input is
 * QOR_MISSING (or -1 writing nothing when an output pointer is null). A
 * speed below 0.01 is calm: direction 0. */

/* u = spd sin(dir), v = spd cos(dir): dir is where the vector points. */
int polar2vect(float dir, float spd, float *u, float *v);
/* The inverse of polar2vect; dir from -180 to 180. */
int vect2polar(float u, float v, float *dir, float *spd);
/* u = -spd sin(dir), v = -spd cos(dir): dir is where the wind blows from. */
int wind2vect(float dir, float spd, float *u, float *v);
/* The inverse of wind2vect; 0 <= dir < 360. */
int vect2wind(float u, float v, float *dir, float *spd);
/* u . v; QOR_MISSING when u.x or v.x is QOR_MISSING. */
float dot_product(VECT u, VECT v);
/* *w = u x v; returns 0, or -1 with every component of *w QOR_MISSING when
 * u.x or v.x is QOR_MISSING (or -1 writing nothing when w is null). */
int cross_product(VECT u, VECT v, VECT *w);

/* ---------------------------------------------------------------------------
 * Plot labels
 * ------------------------------------------------------------------------- */

/* Six labels around a plot, positions 0 upper left, 1 upper centre, 2 upper
 * right, 3 lower left, 4 lower centre, 5 lower right, each kept per overlay
 * (0 to 5). With a negative label type, overlays after the first append
 * their text to the overlay-0 label, at the place where the overlay began:
 * within one overlay a later text replaces an earlier one, the texts of
 * successive overlays follow each other. All return 0 unless said
 * otherwise. */

/* Room for one label: 69 characters and the terminator. */
#define PLT_LABEL_LEN 70
/* Room for a PLT_label_format expansion: a longer one is cut to
 * PLT_FORMAT_LEN - 1 characters. */
#define PLT_FORMAT_LEN 128

/* Empties all 36 labels and the append places; no overlay is in use. */
int PLT_init_labels(void);
/* Raises the number of overlays in use to ind; a negative ind sets it to
 * -ind. */
int PLT_set_num_overlay(int ind);
/* Makes ind (5 at the most) the current overlay, raising the number of
 * overlays in use to it. A negative overlay takes no labels. */
int PLT_set_overlay(int ind);
/* The same capping and raising for the base overlay, and reading it. */
int PLT_set_overlay_base(int ind);
int PLT_get_overlay_base(void);
/* Moves to the next overlay: the label type grows away from 0 by one, and
 * appending starts after the overlay-0 labels as they now stand. Returns
 * the new overlay, or -1 (nothing changed) at overlay 5. */
int PLT_next_overlay(void);
int PLT_get_num_over(void);
int PLT_get_label_type(void);
int PLT_set_label_type(int val);
/* Replaces the current overlay's label at position lab by str (null: the
 * empty text); a text longer than a label keeps its first 69 characters.
 * -1 for a position outside 0 to 5 or a current overlay outside 0 to 5. */
int PLT_label_strcpy(int lab, const char *str);
/* Writes a blank and str into the overlay-0 label at position lab, at the
 * place where the current overlay began. -1, and nothing written, for a
 * position outside 0 to 5, a null str, or when that place and str's length
 * reach 60. */
int PLT_label_strcat(int lab, const char *str);
/* The label at position lab of overlay over, owned by the module and valid
 * until it changes; null for a position or overlay outside 0 to 5. */
const char *PLT_get_label(int lab, int over);
/* Set the label of their position: appended in appending mode after the
 * first overlay, else replacing the current overlay's (nothing for a
 * negative overlay). Results as PLT_label_strcat and PLT_label_strcpy. */
int PLT_label_up_left(const char *str);
int PLT_label_up_center(const char *str);
int PLT_label_up_right(const char *str);
int PLT_label_low_left(const char *str);
int PLT_label_low_center(const char *str);
int PLT_label_low_right(const char *str);
/* Stores the plot's date (-1 for null) and forecast code. */
int PLT_label_date(const Date *datim);
int PLT_label_for_time(long val);
/* Expands a label pattern into str: an underscore becomes a blank, and
 * %D the date label (DATE_make_label), %V the valid-time label
 * (DATE_make_label_valid_time), %W the same after the stored date's hour
 * is set missing (it stays missing), %y %m %d %h %n the two-digit year,
 * month, day, hour and minute, %b the month's abbreviation, %f and %F the
 * forecast-hour label (DATE_fhour_label with flag 0 and 1), %% a "%"; any
 * other code, and a "%" at the very end, give nothing. str: at least
 * PLT_FORMAT_LEN characters, or as many as the expansion needs. -1 when
 * form or str is null or memory runs out. */
int PLT_label_format(const char *form, char *str);

/* ---------------------------------------------------------------------------
 * Loop-window message queue
 * ------------------------------------------------------------------------- */

#define MQ_TEXT_MAX 118 /* characters of text one message carries */

typedef void (*MQ_handler)(int);

int MQ_timeout(int val);
int MQ_timeout_func(MQ_handler func);
void MQ_intrp(int sig);
int MQ_enable_alarm(void);
int MQ_disable_alarm(void);
int MQ_offset(int ind);
int MQ_settype(int ind);
int MQ_put(int msgqid, int conn_id, const char *format, ...) QOR_PRINTF(3, 4);
int MQ_sput(int msgqid, int conn_id, int flag, const char *format, ...) QOR_PRINTF(4, 5);
/* item: at least 120 characters. */
int MQ_get(int msgqid, int conn_id, char *item);
int MQ_sget(int msgqid, int *conn_id, char *item);
int MQ_clear(int msgqid, int index);
int MQ_open(int num);
int MQ_create(int num);
int MQ_del(int msgqid);
int MQ_connect(int msgqid);
int MQ_find(int ind);
int MQ_params(void);

/* ---------------------------------------------------------------------------
 * Regions and domains
 * ------------------------------------------------------------------------- */

int DOM_init(Domain *domain);
int DOM_decode(const char *str, Domain *domain);
int DOM_set_params(int paramc, char *const *paramv, Domain *domain, int i1, int i2,
                   int i3, int i4, int i5, int i6, int i7, int i8);
int DOM_proj_str(const char *proj);
int DOM_print(M_type mess, const Domain *domain);
int DOM_comp(const Domain *dom1, const Domain *dom2);
int DOM_comp_proj(const Domain *dom1, const Domain *dom2);
float DOM_aspect(const Domain *domain);

int DOM_read_menu(const char *file);
/* domstr: at least 80 characters. */
int DOM_search_file(const char *file, const char *str, char *domstr);
int DOM_print_file(const char *file);
int DOM_get_def_region(const char *region, Domain *domain);
int DOM_get_region(Domain *domain, int flag);
int DOM_get_grid_domain(Domain *domain);
int DOM_prompt_region(Domain *domain, int flag);
int DOM_set_prompt_region(int val);
const char *DOM_get_region_name(int region);
int DOM_set_base_prior(float size);
int DOM_set_prior(int prior);
int DOM_get_prior(void);
int DOM_set_loc_prior(int prior);
int DOM_get_loc_prior(void);

#ifdef __cplusplus
}
#endif

#endif /* QOR_H */
