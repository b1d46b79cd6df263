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
 *
 * Every text for a person goes through MESS_print. A message shows when
 * its type shares a bit with the process-wide level (initially M_PRINT to
 * M_OUT2, 0x000FFFFF); errors and warnings go to standard error, the rest
 * to standard output, and a log file and a copy file may receive a copy.
 * The level and the destinations come from the message resource (-me) at
 * start-up. The module keeps no text of the caller's.
 * ------------------------------------------------------------------------- */

/* Formats the message once, printf-style, and sends it to every
 * destination: the copy file, the log file, then the terminal (unless the
 * log is the only destination). With automatic paging, a screenful ends
 * with a pause (MESS_hold). Returns 1 when the message went to the
 * terminal, 0 when the level suppressed it, it went to files only, or
 * format is null. A destination that cannot be written is remembered for
 * MESS_flush and MESS_failure. */
int MESS_print(M_type type, const char *format, ...) QOR_PRINTF(2, 3);
/* Pauses: writes mess as it stands (standard error when type has both an
 * error and a warning bit, else standard output) and reads one character
 * of standard input. Does nothing when type is not shown, the terminal is
 * not a destination, in batch mode, or with paging off. Returns 0. */
int MESS_hold(M_type type, const char *mess);
/* The banner, "      STRING (Ver 5.60.4-LINUX-X11)" and a blank line, at
 * M_MESS (so not in batch mode). Returns 0. */
int MESS_print_prog(const char *string);
/* Changes the level by an operation code: 0, 10, 20 set it to level with
 * every bit below level's highest bit added; 1, 11, 21 add level's bits;
 * -1, 9, 19 remove them; other codes change nothing. Codes up to 4 count as
 * an explicit setting (MESS_check_set); codes from 16 act only while there
 * is none. Returns 0. */
int MESS_set(int oper, M_type level);
/* Applies a message setting, comma-separated items as the -me option
 * takes them: level words ("none", "print", "error", "warn", "mess",
 * "out1" to "out4", "debug", each with the groups below it; "+word" adds,
 * "-word" removes, a last letter a to d keeps one sub-level), "page",
 * "nopage", "line=N", and the log items "fi:NAME" (log only), "+fi:NAME"
 * and "@fi:NAME" (appending; @: with the time), "-fi:NAME" (emptied first)
 * and "dfi:NAME" (opened for each message). A log name goes through
 * FILE_open, so "|command" runs the command (this is the program's own
 * call). A log that cannot be opened is warned about (M_WARN) and the
 * terminal stays a destination. Counts as one explicit setting. Returns 0,
 * -1 when memory runs out. */
int MESS_set_str(const char *str);
/* The current level. */
M_type MESS_get(void);
/* 1 when level shares a bit with the current level, else 0. */
int MESS_check(M_type level);
/* The number of explicit settings so far (0: the user chose no level). */
int MESS_check_set(void);
/* The screenful of automatic paging (22 unless "line=N" set it). */
int MESS_get_max_lines(void);
/* Paging: 0 never pause, 1 pause only at MESS_hold (the start), 2 also
 * every screenful. Returns 0. */
int MESS_set_page(int val);
/* Terminal and log: 1 both (the start), 0 the log only, -1 both with the
 * time before each log line, 2 the "dfi" file opened per message. Returns
 * 0. */
int MESS_set_out(int val);
/* Opens a copy file that receives every message shown, through FILE_open
 * with access ("w", "a"), closing the one before. Returns 0, or -1 when it
 * cannot be opened. */
int MESS_file(const char *filename, const char *access);
/* Closes the copy file, if any. Returns 0. */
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
 *
 * A menu is an array of MENU_item ended by an entry whose name is null.
 * Entry 0 is the way back (its name is shown on the "0:" line); the others
 * are offered in variant menu_num (0 to 9) when their disp[menu_num] is 1,
 * numbered from 1 in array order, at most 79 of them. The flag of
 * MENU_print and MENU_process adds lines: 1 "0: Exit program", 2 "0:" and
 * entry 0's name, both together entry 0 as 0 and "-1: Exit program", 4
 * " 99: Help". The menu stays the caller's; nothing keeps a pointer to it.
 * ------------------------------------------------------------------------- */

/* Prints title as it stands, a blank line, the offered entries (one
 * column up to 12, else two) and the flag's lines. Returns 1 (0 when
 * memory runs out). */
int MENU_print(const char *title, const MENU_item *menu, int menu_num, int flag);
/* Prints the menu and reads one answer with QOR_promptl: "set" works
 * there, and an answer beginning "exit", or the end of input, ends the
 * program (status 0 or 1); "?" lists the abbreviations and asks again.
 * Returns the chosen entry's index: by its number, or by its abbreviation
 * or name (any case, entry 0 included); a number 0 or -1 that the flag
 * offers gives 0 or -1 itself, and with flag 2 "main" gives 0. QOR_MISSING
 * when the answer names nothing. string: null, or the caller's buffer of
 * at least 20 characters, which receives the answer and then the chosen
 * entry's abbreviation (cut to 19 characters). */
int MENU_process(const char *title, const MENU_item *menu, int menu_num,
                 const char *prompt, char *string, int flag);
/* The index of the first entry, from entry 0, whose abbreviation or name
 * equals item ignoring case; QOR_MISSING when none does or an argument is
 * null. */
int MENU_search(const char *item, const MENU_item *menu);
/* The abbreviation of the first entry with this index: the menu's own text,
 * valid as long as the menu; null when no entry has the index. */
const char *MENU_get_abbr(int index, const MENU_item *menu);
/* 1 when the entry with this index is offered in variant menu_num, else 0
 * (also for no such entry or a variant outside 0 to 9). */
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

/* The value of a slot (0 to FLAG_NUM_SLOTS - 1); 0 for a slot outside. */
int FLAG_get(int flag);
long FLAG_getl(int flag);
/* Sets a slot: 0, or -1 for a slot outside the range. */
int FLAG_set(int flag, int value);
int FLAG_setl(int flag, long value);
/* Sets every slot to value. Returns 0. */
int FLAG_reset(int value);
int FLAG_resetl(long value);
/* 1 when the batch slot is above 0, else 0. */
int FLAG_batch(void);
/* Sets the batch slot: 0. */
int FLAG_set_batch(int val);
/* 1 when the help slot is above 0, else 0. */
int FLAG_help(void);
/* The 13 drawing switches: 1 to 6 the text corners (upper left, centre,
 * right, lower left, centre, right), 7 data, 8 map, 9 grid, 10 summary, 11
 * border; 0 counts the corners that are on and 12 every switch that is on.
 * All start at 1. Setting 12 sets every switch, setting 0 the six corners;
 * the counts follow. Returns 0, or -1 for a switch outside 0 to 12. */
int FLAG_setplot(int type, int val);
/* A switch's value; 0 outside 0 to 12. */
int FLAG_getplot(int type);
/* Sets all 13 switches, the counts included, to val. Returns 0. */
int FLAG_resetplot(int val);

/* The suite's version text, "5.60.4-LINUX-X11" (a constant). */
const char *QOR_version(void);
/* When one of the arguments is exactly "--version", prints the program's
 * name and the suite version on one line ("brenvik 5.60.4-LINUX-X11") and
 * ends the process with status 0. Returns 0 otherwise. */
int QOR_print_version(int argc, char *const *argv, const char *program);
/* Ends the process with status, through exit(3): the streams are flushed
 * and the atexit handlers run. */
void QOR_exit(int status) QOR_NORETURN;
/* The process id. */
int QOR_get_pid(void);

/* The prompts' in-line commands: an answer beginning "set" (any case) sets
 * a resource ("set name=value", RES_put) or, alone, lists them all, and
 * gives 1; one beginning "exit" ends the process with status 0; anything
 * else (and null) gives 0. */
int QOR_set_command(const char *string);
/* The prompts print their prompt as it stands (M_PRINT), read one line of
 * at most 79 characters (the rest stays for the next read) and handle the
 * in-line commands, asking again after "set". At the end of standard input
 * they print "End of input" and end the process with status 1. */
/* Reads a word: the answer's first word, cut to 19 characters, goes into
 * str; an empty answer leaves str as it was. Returns str. str: at least 20
 * characters, or null for a new 81-character buffer that the caller frees
 * (null when memory runs out). */
char *QOR_promptl(const char *prompt, char *str);
/* The same, with the word cut to length - 1 characters. str: at least
 * length characters, or null for a new buffer of length + 1 that the
 * caller frees (null when memory runs out). */
char *QOR_prompts(const char *prompt, char *str, int length);
/* Reads a number: an answer that does not begin with one is asked again,
 * an empty answer gives 0. QOR_promptd reads an int (held to the range of
 * int). */
float QOR_promptf(const char *prompt);
int QOR_promptd(const char *prompt);

/* Sleeps secs seconds (whole microseconds) and adds them to the total that
 * QOR_elapse_time may report. Returns 0, or -1 for secs not above 0. */
int QOR_sleep(float secs);
/* Starts the clock of QOR_elapse_time and empties the slept total. 0. */
int QOR_init_time(void);
/* Seconds since QOR_init_time; a reading that falls exactly on a whole
 * second gives the total slept through QOR_sleep instead. */
float QOR_elapse_time(void);

/* Child processes. A list of 10 entries holds the programs started in the
 * background, by pid and name (14 characters kept).
 *
 * QOR_run starts the program filename (searched along PATH) with argv
 * (null: the name alone) and env (null: this environment). flag bit 1: the
 * child first changes to the directory filename (and stays where it is when
 * it cannot); bit 2: in the background, in a process group of its own,
 * standard input from /dev/null unless QOR_set_infile named a file. In the
 * foreground it waits and returns the child's exit status (1 when a
 * redirection failed, 2 when the program could not be started, with
 * "Running NAME: REASON" on standard error), -1 when it was killed by a
 * signal or could not be started at all. In the background it returns the
 * child's list entry, or 0 without starting it when the list is full. */
int QOR_run(const char *filename, char *const argv[], char *const env[], int flag);
/* Runs func(arg) in a child process and waits: its result as the exit
 * status (0 to 255), or -1 when the child could not be started or was
 * killed. */
int QOR_run_func(int (*func)(int), int arg);
/* Puts the program in the background: the calling process ends with
 * status 0, the child goes on with its standard streams on /dev/null in a
 * process group of its own, and gets 1. 0 when no child could be made (the
 * program goes on in the foreground). */
int QOR_back_proc(void);
/* The files the children of QOR_run read and write as standard input and
 * output (69 characters kept; empty: inherited). Return 1. */
int QOR_set_infile(const char *name);
int QOR_set_outfile(const char *name);
/* Enters pid in the first free list entry: the entry, or -1 when the list
 * is full. */
int QOR_add_proc(int pid, const char *name);
/* The number of list entries used so far. */
int QOR_numproc(void);
/* The entry of pid, or -1. */
int QOR_proc(int pid);
/* The pid of an entry (-1 or 0 for a free one), -1 for an entry outside 0
 * to 9. */
int QOR_proc_id(int proc);
/* The name of an entry: the list's own text, valid until the entry
 * changes; null for an entry outside 0 to 9. */
const char *QOR_proc_name(int proc);
/* Set an entry's pid, or free the entry: 0, or -1 for an entry outside. */
int QOR_set_proc(int proc, int value);
int QOR_clr_proc(int proc);
/* 1 when the entry's process still exists; otherwise the entry is freed
 * and the result is 0. */
int QOR_chk_proc(int proc);
/* The virtual memory size of the process in bytes (held to the range of
 * int); 0 when it cannot be read. */
int QOR_get_virt_mem(void);

/* ---------------------------------------------------------------------------
 * Definition-file reader
 *
 * Defaults files hold "name value" lines; a value in double quotes may
 * hold blanks, a line whose first character is '#' is a comment. Entry
 * names are patterns qualified by the program ("brenvik.variable",
 * "*variable"; a name without '.' or '*' applies to no program). The
 * directives IF tag, ELIF tag, ELSE, END select sections by tag, DEF tag
 * and UNDEF tag define and remove one (and are read as entries too). The reader holds one open file, the
 * tags (at most 10) and the state of the open IF blocks, which outlive the
 * file; the program's name and title. It is what RES_init uses.
 * ------------------------------------------------------------------------- */

/* Opens a defaults file, closing the one before: the empty name or null
 * means ".qordef", a directory the first of "qor.cfg", ".qordef" and
 * "Qor.res" in it; the standard-input names read standard input and
 * "|command" reads a command's output (this is the program's own call). A
 * file on disk must be a regular file of the user or root that neither
 * group nor others may write; another is skipped with a warning. Returns 0,
 * or -1 when nothing could be opened (also for a name of 80 characters or
 * more, which is not cut). */
int DEF_open(const char *filename);
/* Closes the open file (standard input stays open). Returns 0. */
int DEF_close(void);
/* Takes the program's base name (RES_get_progname, 29 characters kept) as
 * the name entries are matched under. Returns 0. */
int DEF_prog(void);
/* Entries are matched under name instead of the program's name (29
 * characters kept); a name beginning with '+' is added after the program's
 * name ("brenvik.NAME"). DEF_title is the same. Return 0. */
int DEF_name(const char *name);
int DEF_title(const char *title);
/* Removes every tag. Returns 0. */
int DEF_clr_tag(void);
/* Defines the tag str: 0, or -1 for a null str or an eleventh tag. */
int DEF_tag(const char *str);
/* Reads the open file to its next entry in a selected section, applying
 * the directives on the way: the entry's name in lower case, without one
 * trailing ':', goes into resrc, its value into value. A line longer than
 * 249 characters is skipped whole with a warning. Returns 1 for an entry,
 * -1 at the end of the file or when no file is open. resrc: at least 50
 * characters, value: at least 200; longer texts are cut. */
int DEF_get(char *resrc, char *value);
/* 1 when the entry name string, read as a pattern, matches resource resrc
 * of this program ("NAME.resrc"), else 0. */
int DEF_cmp(const char *resrc, const char *string);
/* 1 when the entry name string is qualified ('.' or '*') and matches this
 * program with its last part, else 0. */
int DEF_valid(const char *string);
/* Copies the part of str after its last '.' or '*' (all of it when there
 * is none) into ostr. Returns 1, 0 for a null ostr. ostr: at least 50
 * characters; a longer name is cut. */
int DEF_parse_name(const char *str, char *ostr);
/* Looks resource resrc up in the environment: "qor" + NAME + "." + resrc
 * (NAME as for DEF_cmp), then env (the key's own name; null or empty:
 * skipped), then "qor" + resrc; the first that is set is copied into
 * value. Returns 1 when one was found, else 0. value: at least 200
 * characters; a longer value is cut. */
int DEF_env(const char *resrc, const char *env, char *value);

/* ---------------------------------------------------------------------------
 * File and path services
 *
 * File names follow the suite's conventions: "", "-", "std" and "stdn"
 * (any case) are the standard streams, a name beginning with '|' is a
 * command, and "~user/" or "~/" begins with a user's home directory.
 * Expanded names are at most FILE_NAME_LEN - 1 characters; a longer one is
 * refused, never cut into the name of another file.
 * ------------------------------------------------------------------------- */

#define FILE_NAME_LEN 160 /* expanded names: 159 characters usable */

/* 1 when file is a standard-stream name, else 0. */
int FILE_is_stdio(const char *file);
/* 1 when filename begins with '/', '.' or '~', else 0. */
int FILE_fullpath(const char *filename);
/* Adds a '/' to a path that is not empty and does not end in one.
 * path: room for one more character. Returns 0. */
int FILE_add_path_delim(char *path);
/* Joins the directory path (null or empty: none) and file into filename;
 * a file that is a standard-stream name or a full path (FILE_fullpath) is
 * taken as it is. Returns filename, or null (filename emptied) when the
 * result would be longer than FILE_NAME_LEN - 1 characters or filename is
 * null. filename: at least FILE_NAME_LEN characters. */
char *FILE_add_path(const char *path, const char *file, char *filename);
/* Writes file with a leading "~user" or "~" replaced by the home directory
 * into filename (an unknown user leaves it as it is). Returns 0. filename:
 * at least FILE_NAME_LEN characters; a longer result is cut. */
int FILE_add_user_path(const char *file, char *filename);
/* 1 when the file exists (a standard-stream name always does), else 0. */
int FILE_exist(const char *file);
/* 1 when the file is a directory, a regular file, a FIFO, a character or
 * block device; else 0. */
int FILE_is_dir(const char *file);
int FILE_is_file(const char *file);
int FILE_is_fifo(const char *file);
int FILE_is_device(const char *file);
/* The size in bytes and the time of the last change (seconds since 1970);
 * -1 when the file cannot be looked at. */
long FILE_size(const char *file);
long FILE_modtime(const char *file);
/* Removes the file: 0, or -1. */
int FILE_delete(const char *file);
/* Opens a file with the access of fopen ("r", "w", "a", with "+" and "b"):
 * a standard-stream name gives stdin (access "r") or stdout, "|command"
 * a pipe from or to the command (this is the program's own call, so it
 * runs), any other name a file, after "~" expansion; for writing, missing
 * directories are made. Files are opened close-on-exec and never on
 * descriptors 0 to 2. Returns the stream, or null (errno set). Close it with
 * FILE_close. */
FILE *FILE_open(const char *file, const char *access);
/* Closes a stream from FILE_open the right way: a command pipe with pclose,
 * a file with fclose; a standard stream is only flushed and stays open.
 * Returns 0, or -1 when closing failed (for a pipe: the command did not end
 * with status 0). */
int FILE_close(FILE *fp);
/* Makes the directories of the path dir, all but its last flag parts
 * (flag 1: dir names a file, whose directories are made), each with mode
 * 0755; a directory path longer than 99 characters is not made.
 * Backslashes in dir become '/'. Returns 1 when the parent of the last
 * part exists already (nothing is made), else 0. */
int FILE_make_dir(char *dir, int flag);
/* Whether to write the existing file filename: 1 write over it, 2 append,
 * 3 keep it (use it as it is). A missing file or a standard stream gives 1;
 * then the overwrite flag slot when set, 3 in batch mode; otherwise flag 1
 * asks "NAME: exists overwrite (Y,N,Use,Over): " (Y or O: 1, anything
 * else 3), flag 2 also offers App (A: 2), and flag 0 gives 0 without
 * asking. */
int FILE_overwrite(const char *filename, int flag);
/* The kind of a suite data file, by its magic word: "QORSFC" 11, "QORUPA"
 * 12, "QORRAW" 5, "QORGRID" 6, "QORMETA" 8, "QORIMG" 9; -1 for another
 * file or one that cannot be read. A name "FILE-SUFFIX" that does not open
 * tries FILE. The file is read directly: no command runs. */
int FILE_type(const char *filename);

/* The file-naming state: key texts, the file time, the naming convention
 * and the file name the naming machinery works with. */

/* Stores the key text of key (29 characters kept, blanks as '_'). 0. */
int FILE_set_key(char key, const char *str);
/* Copies the key text of key into str. Returns 0. str: at least 30
 * characters. */
int FILE_get_key(char key, char *str);
/* Set, copy out, or make missing (year to minute) the file time. 0. */
int FILE_set_time(const Date *date);
int FILE_get_time(Date *date);
int FILE_reset_time(void);
/* Sets the convention from "OFFSET CONV [HCONV]" (the late offset in
 * seconds and the conventions); a text whose offset is no int changes
 * nothing. Returns 0. */
int FILE_set_name_conv(const char *str);
/* Writes "OFFSET CONV HCONV" into str. Returns 0. str: at least 340
 * characters. */
int FILE_get_name_conv(char *str);
/* Keep the convention aside and put it back. Return 0. */
int FILE_save_name_conv(void);
int FILE_restore_name_conv(void);
/* Set and read the late offset (seconds; 3600 at the start). */
int FILE_set_late_off(int late_off);
int FILE_get_late_off(void);
/* Set the smallest file size; the read gives it, or when it is 0 the one
 * of the last convention entry read. */
int FILE_set_min_size(int size);
int FILE_get_min_size(void);
/* Sets the file name (FILE_NAME_LEN - 1 characters kept). Returns 0. */
int FILE_set_filename(const char *name);
/* The file name: the module's text, valid until the next FILE_set_filename
 * or FILE_set_name; also copied into name when it is not null. name: null,
 * or at least FILE_NAME_LEN characters. */
const char *FILE_get_filename(char *name);
/* Stores the file type number. Returns 0. */
int FILE_set_type(int type);
/* Sets (39 characters kept) and reads the extension text; the text read is
 * the module's, valid until the next FILE_set_ext_info. */
int FILE_set_ext_info(const char *info);
const char *FILE_get_ext_info(void);
/* Chooses the naming convention of a data type: "none" no convention,
 * "@CONV" CONV itself, anything else is looked up in the naming-convention
 * file (the name_conv resource, else "name_conv", in the file_path
 * directory), after ":k=text" suffixes are stored as key texts. Empties the
 * file name. Returns 1 when "@CONV" or an entry of the file gave the
 * convention, 0 otherwise (the type name then stands as the convention; a
 * missing file is warned about). */
int FILE_set_name(const char *type);

/* ---------------------------------------------------------------------------
 * String and line utilities
 *
 * The editing functions change the caller's text in place (a null text
 * is left alone) and never make it longer. Case rules cover the ASCII
 * letters only.
 * ------------------------------------------------------------------------- */

/* Replaces every tar by fill. Returns 0. */
int fill_string(char *str, char tar, char fill);
/* Removes every tar. Returns 0. */
int strip_string(char *str, char tar);
/* Removes every '\n' and '\r'. Returns 1. */
int wsstrip_string(char *str);
/* The same, then the trailing blanks. Returns 1. */
int wstrim_string(char *str);
/* Removes the trailing blanks. Returns 0. */
int trim_string(char *str);
/* Removes the trailing '\r' characters. Returns 0. */
int trim_cr_string(char *str);
/* Removes the trailing blanks and makes every run of blanks one blank.
 * Returns 0. */
int strip_spaces(char *str);
/* Removes each backslash and keeps the character after it. Returns 0. */
int strip_escape(char *str);
/* n below 0 removes the first -n characters, n above 0 the last n; a
 * count beyond the length empties the text. Returns 0. */
int shift_string(char *str, int n);
/* To upper or lower case: 1, or 0 for a null or empty text. */
int up_string(char *str);
int low_string(char *str);
/* Removes the trailing control characters and makes every other control
 * character or byte outside ASCII a blank: 1, or 0 for a null or empty
 * text. */
int clean_line(char *str);

/* Tests; each gives 0 for a null or empty text unless said otherwise.
 * string_is_float: 1 when the text holds '.' or 'E'. string_is_alpha: 1
 * when every character is a letter. string_is_num: 1 for digits after an
 * optional '-' (a lone "-" counts). string_is_num_len: 1 when the first
 * len characters are digits. string_is_blank: 1 when the text (or a null
 * one) holds only blanks, control characters and bytes outside ASCII. */
int string_is_float(const char *str);
int string_is_alpha(const char *str);
int string_is_num(const char *str);
int string_is_num_len(const char *str, int len);
int string_is_blank(const char *str);

/* A new copy of str, which the caller frees with free; null for a null str
 * or when memory runs out. */
char *create_string(const char *str);
/* A new text oldstr + delim + string (a null oldstr or delim counts as
 * empty), which the caller frees with free; null for a null string or when
 * memory runs out. oldstr is not freed. */
char *create_strcat(const char *oldstr, const char *delim, const char *string);

/* Parsed arrays: *argc items and *argv a list of them ended by a null
 * entry, all in one allocation of the caller's, freed with
 * free_parsed_array(argc, argv). On failure *argc is 0 and *argv null.
 *
 * parse_string splits str at delim: trailing delimiters are dropped, empty
 * items between delimiters kept, a text of delimiters only is one empty
 * item. Returns 0, or -1 for a null or empty str, null outputs, or when
 * memory runs out. */
int parse_string(const char *str, char delim, int *argc, char ***argv);
/* Splits a command line into words: leading blanks are skipped, runs of
 * blanks separate words, and a word that opens with '"' runs to the next
 * '"', blanks included. Returns 0, or -1 for a text without a word, null
 * arguments, or when memory runs out. */
int parse_command(const char *str, int *argc, char ***argv);
/* The same for command (taken whole as the first word up to its first
 * blank) followed by the words of string. -1 when both are empty. */
int parse_command_line(const char *command, const char *string, int *argc, char ***argv);
/* Frees a parsed array (nothing for a count of 0 or a null list). 0. */
int free_parsed_array(int argc, char **argv);

/* Compare ignoring the case of ASCII letters, as strcmp and strncmp do
 * (below 0, 0, above 0); 1 when either text is null; strnicmp with n of 0
 * or less gives 0. */
int stricmp(const char *s1, const char *s2);
int strnicmp(const char *s1, const char *s2, int n);
/* 1 when one of the n texts of array equals str ignoring case, else 0. */
int searchstr(char *const *array, int n, const char *str);
/* The last occurrence of s2 in s1, a pointer into s1 (an empty s2: the
 * last character); null when there is none or a text is null. */
char *strlstr(const char *s1, const char *s2);

/* Copies at most n characters of str2 (null: none) into str1 and ends it.
 * Returns 1. str1: at least n + 1 characters. */
int strntcpy(char *str1, const char *str2, int n);
/* Appends s2 to s1 so that s1 holds at most m characters. Returns 1, or 0
 * when s1 already holds m or more or a text is null. s1: at least m + 1
 * characters. */
int strmcat(char *s1, const char *s2, int m);

/* The size set_num's str must have: the longest text it writes, the largest
 * float with 20 decimals and a sign, fits. */
#define QOR_SET_NUM_SIZE 64
/* Writes x into str (at least QOR_SET_NUM_SIZE characters) with the field
 * width, significant digits and least decimals of format "W.D.L"; numbers
 * of the format above 99 count as 99. Returns str. */
char *set_num(char *str, const char *format, float x);
/* The index of the first of the num_items items that equals arg ignoring
 * case; else arg read as a number from 1 to num_items; else QOR_MISSING. */
int chk_arg(const char *arg, const char *const *items, int num_items);

/* Line readers. A line ends at '\n'; a longer line than the buffer holds
 * gives its first part, and the rest comes with the next read. */

/* Reads a line of at most 160 characters: its length, 0 for an empty line,
 * -1 at the end of the stream (or for a null argument). out: at least 161
 * characters. */
int fgetline(FILE *fp, char *out);
/* Skips the rest of the line, its '\n' included: 0, or -1 at the end. */
int fskipline(FILE *fp);
/* As fgetline, with at most len characters. out: at least len + 1
 * characters. */
int fgetnline(FILE *fp, char *out, int len);
/* As fgetnline, but 1 for a line with text. */
int fgetstring(FILE *fp, char *out, int len);
/* As fgetstring; the line is cut at its first '\r', and other control
 * characters and bytes outside ASCII become blanks. */
int fget_rawstring(FILE *fp, char *out, int len);

/* ---------------------------------------------------------------------------
 * Date and time services
 *
 * Dates are UTC. Seconds count from 1970 and are 64-bit on this platform;
 * the arithmetic uses the four-year leap rule (right from 1901 to 2099).
 * Month names are constants that live as long as the process. The time
 * zone of DATE_set_TZ changes how labels show a date, nothing else.
 * ------------------------------------------------------------------------- */

/* Sets every field to QOR_MISSING. Returns 0. */
int DATE_init(Date *date);
/* The name of month 1 to 12: "JAN", "jan" or "January"; "" for any other
 * number. */
const char *DATE_month(int month);
const char *DATE_month_lower(int month);
const char *DATE_month_long(int month);
/* 1 for a leap year of the Gregorian calendar, else 0. */
int DATE_is_leap(int year);
/* Seconds since 1970 of date (0 for null). The date is put right on the
 * way, in place: a year below 50 becomes 20YY, below 200 19YY, a missing
 * or negative one 1980; a month, day, hour, minute or second out of range
 * becomes 1, 1, 0, 0 or 0 (day 0 stays: the day before the first). */
long DATE_num_sec(Date *date);
/* The same for a broken-down time (0 for null). */
long DATE_num_sec_tm(const struct tm *tm);
/* The day number of a date, 1 for 1 January 1970. */
int DATE_date_days(int year, int month, int day);
/* The date of a day number (the inverse), each output when not null. 0. */
int DATE_days_date(int days, int *year, int *month, int *day);
/* Hours (not wrapped at 24), minutes and seconds of secs, each output when
 * not null. Returns 1. */
int DATE_time_date(int secs, int *hour, int *min, int *sec);
/* Month and day of day jday of year (held to 1 to 365 or 366), and day
 * of the year of a date (month held to 1 to 12); outputs when not null.
 * Return 0. */
int DATE_julian_monday(int year, int jday, int *month, int *day);
int DATE_monday_julian(int year, int month, int day, int *jday);
/* The time now in seconds since 1970, also written to secs when it is not
 * null. */
long DATE_get_time(long *secs);
/* gmtime and localtime of secs: the C library's own record, which the next
 * call of either (or of gmtime or localtime) overwrites; null when the time
 * cannot be represented. */
struct tm *DATE_get_gmtime(long secs);
struct tm *DATE_get_localtime(long secs);
/* The UTC or local date of *secs (secs null: now) into date, every field
 * set (all QOR_MISSING when the time cannot be represented). 0. */
int DATE_get_gmdate(const long *secs, Date *date);
int DATE_get_localdate(const long *secs, Date *date);
int DATE_get_current_gmdate(Date *date);
/* The module's own record set to the date at 0 seconds (day of the year and
 * of the week left as they were): valid until the next call. */
Date *DATE_to_struct(int year, int month, int day, int hour, int min);
/* Prints "YEAR/MONTH/DAY HH:MM:SS" and a line end at message type type.
 * Returns 0. */
int DATE_print(M_type type, const Date *date);
/* Writes the time now as "YY MON DD  HH:MM:SSZ" (UTC). Returns 0. str: at
 * least 21 characters. */
int DATE_get_current_str(char *str);
/* Prints that text, without a line end, at type. Returns 0. */
int DATE_print_current(M_type type);
/* Writes the time now as "DD-HH:MMZ". Returns 0. str: at least 12
 * characters. */
int DATE_get_simple_current_str(char *str);
/* Sets the time zone of labels from "[+|-]NAME[:HOURS]", as the qortz
 * variable gives it (start-up does this): NAME (4 characters kept) is
 * written after label times, HOURS (held within 24, 0 when missing) is
 * added to UTC; "+" makes labels 12-hour ("1 PM EST"), "-" 12-hour
 * followed by the UTC time ("1 PM EST [18Z]"), no sign keeps the style
 * there was (24-hour at the start). Null or empty changes nothing. 0. */
int DATE_set_TZ(const char *tz);
/* The seconds the time zone adds to UTC. */
int DATE_get_tz_off(void);
/* "Z", or a blank and the zone's name: the module's text, changed by the
 * next DATE_set_TZ. */
const char *DATE_get_tz_str(void);
/* Writes the date label of date in the time zone: "1830Z  5 MAR 24"
 * ("18Z  5 MAR 24" without a minute, " 5 MAR 24" without an hour, "MAR 24"
 * without a day, "24" without a month; "1:30 PM EST [1830Z]  5 MAR 24" in
 * a 12-hour zone). With a time zone set, date is put right in place as
 * DATE_num_sec does. Returns 0, or -1 for a null argument. label: at least
 * 40 characters; a longer label is cut. */
int DATE_make_label(Date *date, char *label);
/* Reads a UTC label back ("HHZ DD MON YY", "HHMMZ DD MON YY",
 * "HH:MM:SSZ DD MON YY", at the start or at the end of a longer text);
 * fields it does not hold stay QOR_MISSING, and a text of no such form
 * leaves them all missing. Returns 0. */
int DATE_decode_label(const char *label, Date *date);
/* The month number of an abbreviation, from its first letters: F, S, O, N
 * and D alone in either case, "JA" or "ja", else the first and third letters
 * both upper or both lower case ("MAR", "mar"; "Mar" gives 0). 0 when none
 * fits. */
int DATE_decode_month(const char *str);
/* Writes the date as "YYYYMMDDHHMM"; date is put right in place first (a
 * negative year becomes 1980, fields out of range as in DATE_num_sec).
 * Returns 0, or -1 for a null argument. seq: at least 13 characters. */
int DATE_make_seq(Date *date, char *seq);
/* Reads "YYYYMMDDHHMM" (or its first fields) into date; the fields it
 * does not hold keep their values. Returns 0, or -1 for a null argument. */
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
/* The number of overlays in use. */
int PLT_get_num_over(void);
/* Read and set the label type (0 at the start; negative: appending mode).
 * The setter returns 0. */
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
 *
 * The channel between a program (the client) and a running loop window
 * (the server): System V message queues keyed by channel number (the
 * start) or TCP stream sockets on the loopback address, port = channel
 * number, after MQ_settype(1). Each message carries a status code and a
 * text of at most MQ_TEXT_MAX characters; longer texts are cut.
 *
 * Every wait of a client is guarded by SIGALRM: when a window gives no
 * answer within the time-out (20 seconds unless MQ_timeout says
 * otherwise), the guard's handler runs; the default one prints "Queue not
 * responding!!" and ends the process with status 7. After each wait the
 * caller's own SIGALRM handler and its pending alarm are put back. A
 * client uses only a message queue that its own user made.
 * ------------------------------------------------------------------------- */

#define MQ_TEXT_MAX 118 /* characters of text one message carries */

typedef void (*MQ_handler)(int);

/* The seconds a guarded wait may take; 0: no limit. Returns 0. */
int MQ_timeout(int val);
/* The handler run when a guarded wait expires (null: the default). A
 * handler that returns ends the wait, which then fails. Returns 0. */
int MQ_timeout_func(MQ_handler func);
/* The default handler: writes "Queue not responding!!" on standard error
 * and ends the process with status 7; safe in a signal handler. */
void MQ_intrp(int sig);
/* Arm and lift the guard around a wait of the caller's own. They nest;
 * the outermost keeps the caller's handler and alarm and puts them back.
 * Return 0. */
int MQ_enable_alarm(void);
int MQ_disable_alarm(void);
/* A number added to every channel number (queue keys and ports). 0. */
int MQ_offset(int ind);
/* The transport: 0 message queues, 1 sockets. Returns 0. */
int MQ_settype(int ind);
/* Client: sends the formatted text (cut to MQ_TEXT_MAX characters) on its
 * connection conn_id (-1 asks for a connection), waiting under the guard
 * while the queue is full. Returns 0 (sockets: the bytes sent), or -1. */
int MQ_put(int msgqid, int conn_id, const char *format, ...) QOR_PRINTF(3, 4);
/* Server: sends the formatted text to the client of connection conn_id
 * with status flag: 0 one line of an answer with more to come, any other
 * value ends the answer; a negative flag is the connection's last message
 * and frees it. Returns 0 (sockets: the bytes sent), or -1, also for a
 * connection that is not open. */
int MQ_sput(int msgqid, int conn_id, int flag, const char *format, ...) QOR_PRINTF(4, 5);
/* Client: waits under the guard for the next message of connection
 * conn_id and copies its text into item. Returns its status: 0 a line with
 * more to come, 2 the answer to a connection request, -3 the window is not
 * running, any other value the end of an answer; -1 (item empty) when
 * nothing could be received. item: at least 120 characters. */
int MQ_get(int msgqid, int conn_id, char *item);
/* Server: takes the next client message without waiting. A connection
 * request is answered with a free connection number (3 to 21) and gives 2
 * (*conn_id: that connection); a client's message gives 1, *conn_id its
 * connection and item its text; -1 when nothing is waiting or on failure.
 * item: at least 120 characters. */
int MQ_sget(int msgqid, int *conn_id, char *item);
/* Discards the waiting messages of type index (queues only). Returns -1
 * once none is left (0 for sockets). */
int MQ_clear(int msgqid, int index);
/* Client: opens channel num. Returns the queue id (sockets: 1 when
 * connected); -1 with errno ENOENT when no window serves the channel, or
 * EACCES (with a warning) when the queue belongs to another user; 0 when
 * the queue exists but cannot be opened otherwise. */
int MQ_open(int num);
/* Server: creates channel num (readable and writable by the user only).
 * Returns the queue id (sockets: 1), -1 when it cannot be made (taken), -2
 * for num -1. */
int MQ_create(int num);
/* Server: removes the queue (sockets: closes them). Returns 0. */
int MQ_del(int msgqid);
/* Client: asks the window for a connection, under the guard. Returns the
 * connection number (3 to 21), or -1 when the answer gave none. */
int MQ_connect(int msgqid);
/* The first channel number from ind on (50 tried) that no window serves,
 * or -1. */
int MQ_find(int ind);
/* Reads the items of the parameter resource that concern the channel:
 * "to=SECONDS" (the time-out), "qtype=sock" and "qtype=mqueue". 0. */
int MQ_params(void);

/* ---------------------------------------------------------------------------
 * Regions and domains
 *
 * A domain text is a region name or comma-separated fields,
 * [proj[:...],]clat,clon[,nx,ny][,dx[,dy]], or "id:STATION" (the standard
 * domain centred on a station of the location file, "id:FILE:STATION" in
 * another file); a missing part takes its default (polar stereographic,
 * 25 by 17 points, spacing 1.2). Region names are looked up in the region
 * file "qor.reg" of the file_path directory, then among the nine built-in
 * regions. Files that a domain text names are read as data: a command
 * pipe named there is refused.
 * ------------------------------------------------------------------------- */

/* Sets every field to QOR_MISSING and ellipse to 0. Returns 0. */
int DOM_init(Domain *domain);
/* Decodes a domain text into domain. Returns 1 for a domain of fields or a
 * station, 2 for a word taken as a region name (domain->proj is -1 when no
 * region has that name), QOR_MISSING for an empty text or "miss", -1 for a
 * text that is no domain (with the warning "DOM_decode: Invalid plot
 * domain"). Also sets the domain flag slot to the result, the key text 'r'
 * to the text and the station priority from the domain's size. */
int DOM_decode(const char *str, Domain *domain);
/* Fills domain from the paramc words of paramv, one per slot code i1, i2,
 * ... (DOM_SLOT_*), the codes ended by DOM_SLOT_END; an empty word leaves
 * its field missing, an "id:" word in a centre-latitude slot gives the
 * centre. A first word "miss" or "none" leaves the whole domain missing.
 * Returns 0 when every word fits its slot, -1 when the counts differ or an
 * argument is null, else the slot code of the first word that does not
 * fit. */
int DOM_set_params(int paramc, char *const *paramv, Domain *domain, int i1, int i2,
                   int i3, int i4, int i5, int i6, int i7, int i8);
/* The projection code of a word, compared by its first letters ignoring
 * case: "ps"/"polar" 1, "ll"/"lat" 2, "me" 3, "lamb"/"lc" 4, "or" 5, "gn"
 * 6, "mo" 7, "la" 8, "sat" 9, "xy" 20, "hodo" 23, "xlogp"/"vert" 22,
 * "cat" 24, "xp" 25, "skewt"/"therm" 40, "stuve" 41, "ema" 42, "teph" 43,
 * "rteph" 44, "zoom" 50, "size" 51, "pix" 99, "miss" QOR_MISSING; -1 for
 * any other word or null. */
int DOM_proj_str(const char *proj);
/* Prints the domain as "proj[:e]:plat:plon:p0:p1:p2,clat,clon,nx,ny,dx,dy"
 * (missing parameters empty) at message type mess. Returns 0. */
int DOM_print(M_type mess, const Domain *domain);
/* 1 when the two domains are the same (DOM_comp) or have the same
 * projection (DOM_comp_proj); a missing projection latitude or longitude
 * counts as the centre's. 0 otherwise or for a null argument. */
int DOM_comp(const Domain *dom1, const Domain *dom2);
int DOM_comp_proj(const Domain *dom1, const Domain *dom2);
/* (nx - 1) / (ny - 1); 1 when either count is 1 or less, or for null. */
float DOM_aspect(const Domain *domain);

/* Loads the region menu from a region file (in the file_path directory):
 * the built-in regions leave it, and up to 19 regions whose menu flag is
 * not 0 take their place. Returns 1, 0 when the file cannot be opened (the
 * menu is then empty). */
int DOM_read_menu(const char *file);
/* Copies the domain text of region str (its abbreviation, any case; null:
 * the first region) of a region file into domstr; a file of one word is a
 * domain text itself. Lines with a field over 79 characters are skipped
 * with a warning. Returns 1 when found, else 0. domstr: null, or at least
 * 80 characters. */
int DOM_search_file(const char *file, const char *str, char *domstr);
/* Lists the regions of a region file, abbreviation and name. Returns 0. */
int DOM_print_file(const char *file);
/* A built-in region by abbreviation ("us", "ne", "at", "se", "mw", "sp",
 * "nw", "sw", or "var", which asks for the centre): polar stereographic,
 * 25 by 17 points, the region's centre and spacing. Returns 1, 0 for
 * another name (domain then holds the standard grid without a centre). */
int DOM_get_def_region(const char *region, Domain *domain);
/* The domain of the resources: with flag 1, 3 or 4 plot_domain first, then
 * region; with flag 4 the first region of the menu when neither is set.
 * Returns DOM_decode's result, 0 when there is nothing to decode. */
int DOM_get_region(Domain *domain, int flag);
/* The same from grid_domain, region or plot_domain, the first that is
 * set. */
int DOM_get_grid_domain(Domain *domain);
/* The domain a program works in, asked for once: from plot_domain (flag 1)
 * or region; else in batch mode the first region of the menu; else from
 * the region menu ("list" lists the region file; up to 5 tries). An
 * invalid domain from a resource or in batch mode ends the process with
 * "Invalid domain" and status 43; "exit" at the menu with status 0.
 * Returns DOM_decode's result, 0 when the menu's way back was chosen or the
 * question was asked before, -1 after five invalid answers. */
int DOM_prompt_region(Domain *domain, int flag);
/* Whether DOM_prompt_region asks (1, the start) or gives 0 (0). 0. */
int DOM_set_prompt_region(int val);
/* The name of region menu entry region (0 is the way back): the module's
 * text, valid until the next DOM_read_menu; null beyond the menu. */
const char *DOM_get_region_name(int region);
/* Sets the station priority level from a domain's size in plane units:
 * above 50 1, above 25 2, above 12.5 3, above 6.25 4, above 3 5, else 6;
 * the stat_prior resource then shifts it ("+2", "-1") or replaces it ("4").
 * Returns 0. */
int DOM_set_base_prior(float size);
/* Set and read the station priority (3 at the start) and the location
 * priority (4 at the start). The setters return 0. */
int DOM_set_prior(int prior);
int DOM_get_prior(void);
int DOM_set_loc_prior(int prior);
int DOM_get_loc_prior(void);

#ifdef __cplusplus
}
#endif

#endif /* QOR_H */
