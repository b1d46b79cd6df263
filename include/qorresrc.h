/*
 * qorresrc.h - resources: the keys every program of the suite can list, the
 * key definitions, the resource store, start-up decoding, typed conversion
 * of values and help output.
 *
 * Every function has C linkage; the header compiles as C11 and as C++17.
 */
#ifndef QORRESRC_H
#define QORRESRC_H

#include <stdint.h>

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Resource keys; RES_null ends a key list. */
typedef enum res_type {
    RES_null = 0,
    RES_age = 1,
    RES_background = 2,
    RES_batch = 3,
    RES_bin_path = 4,
    RES_bull_file = 5,
    RES_city_file = 6,
    RES_color_cgrid = 7,
    RES_color_clabel = 8,
    RES_color_cloud = 9,
    RES_color_cmap = 10,
    RES_color_cont = 11,
    RES_color_conts = 12,
    RES_color_data = 13,
    RES_color_echo = 14,
    RES_color_fill = 15,
    RES_color_front = 16,
    RES_color_grid = 17,
    RES_color_hodo = 18,
    RES_color_hodtxt = 19,
    RES_color_label = 20,
    RES_color_labels = 21,
    RES_color_line = 22,
    RES_color_map = 23,
    RES_color_pop = 24,
    RES_color_rep = 25,
    RES_color_sound = 26,
    RES_color_table = 27,
    RES_color_text = 28,
    RES_color_therm = 29,
    RES_color_thrmtxt = 30,
    RES_color_wind = 31,
    RES_color_wx = 32,
    RES_command = 33,
    RES_commands = 34,
    RES_con_base = 35,
    RES_con_bases = 36,
    RES_con_interval = 37,
    RES_con_intervals = 38,
    RES_con_path = 39,
    RES_current = 40,
    RES_data_path = 41,
    RES_data_src = 42,
    RES_default = 43,
    RES_draw = 44,
    RES_decode_hour = 45,
    RES_device = 46,
    RES_file_param = 47,
    RES_file_path = 48,
    RES_filename = 49,
    RES_filenames = 50,
    RES_font_list = 51,
    RES_forecast = 52,
    RES_geometry = 53,
    RES_grid_num = 54,
    RES_grid_path = 55,
    RES_grid_type = 56,
    RES_help = 57,
    RES_hour = 58,
    RES_icon = 59,
    RES_identifier = 60,
    RES_identifiers = 61,
    RES_identifierp = 62,
    RES_image_path = 63,
    RES_in_file = 64,
    RES_in_files = 65,
    RES_ingest_port = 66,
    RES_ingestor = 67,
    RES_input = 68,
    RES_label = 69,
    RES_labels = 70,
    RES_level = 71,
    RES_map_file = 72,
    RES_message = 73,
    RES_model = 74,
    RES_name = 75,
    RES_name_conv = 76,
    RES_num_grid = 77,
    RES_num_hour = 78,
    RES_object_param = 79,
    RES_out_file = 80,
    RES_out_files = 81,
    RES_output = 82,
    RES_parameter = 83,
    RES_plot_domain = 84,
    RES_plot_format = 85,
    RES_plot_param = 86,
    RES_plot_range = 87,
    RES_plot_scale = 88,
    RES_plot_type = 89,
    RES_plot_types = 90,
    RES_position = 91,
    RES_product = 92,
    RES_program = 93,
    RES_raw_path = 94,
    RES_read_conf = 95,
    RES_region = 96,
    RES_save_param = 97,
    RES_stat_prior = 98,
    RES_state = 99,
    RES_table = 100,
    RES_time = 101,
    RES_title = 102,
    RES_unit = 103,
    RES_values = 104,
    RES_variable = 105,
    RES_watch_path = 106,
    RES_window_num = 107,
    RES_color_watch = 108,
    RES_log_file = 109,
    RES_grid_domain = 110,
    RES_inputg = 111,
    RES_text_path = 112,
    RES_model_path = 113,
    RES_sat_path = 114,
    RES_num_keys = 115 /* number of key values */
} res_type;

typedef enum DEF_convert {
    CV_none = 0,
    CV_bool = 1,
    CV_int = 2,
    CV_short = 3,
    CV_long = 4,
    CV_float = 5,
    CV_string = 6,
    CV_strcpy = 7,
    CV_path = 8,
    CV_mess = 9,
    CV_draw = 10,
    CV_current = 11,
    CV_hour = 12,
    CV_region = 13,
    CV_name = 14,
    CV_ingestor = 15,
    CV_file_param = 16,
    CV_device = 17,
    CV_plot_type = 18,
    CV_color = 19,
    CV_domain = 20,
    CV_strings = 21,
    CV_batch = 22,
    CV_help = 23
} DEF_convert;

/* One stored resource. The store is private to the library; the record
 * describes what it holds for each name. */
typedef struct resource {
    int index;        /* position of the key in the definition array, or QOR_MISSING */
    char *name;       /* resource name, unique in the store */
    char *data;       /* value, or null for a resource present without one */
    DEF_convert cvt;  /* how the value is converted */
    struct resource *next;
} res_obj;

/* One key definition. `cmd` is the option abbreviation for a keyed option,
 * or, for a positional key, a small number (1 or 10) in place of the text:
 * see RES_POSITION and RES_cmd_position. A null `def` ends a definition
 * array; an empty `def` marks an entry that start-up skips. */
typedef struct {
    const char *def;
    const char *env;
    const char *cmd;
    DEF_convert cvt;
    void *out;
    int *num;
} RES_defobj;

/* The `cmd` field of a positional key taking positional argument n. */
#define RES_POSITION(n) ((const char *)(uintptr_t)(n))
/* The positional number held in a `cmd` field, or 0 for an abbreviation. */
#define RES_cmd_position(cmd) ((uintptr_t)(cmd) <= 10 ? (int)(uintptr_t)(cmd) : 0)

/* Start-up's definition array holds this many entries, terminator included. */
#define RES_MAX_DEFS 75

/* The size of the buffer a CV_strcpy conversion writes: at most
 * RES_STRCPY_SIZE - 1 characters of the value and the end; a longer value
 * is cut. */
#define RES_STRCPY_SIZE 200

/* ---------------------------------------------------------------------------
 * Resource store
 *
 * The store owns every name and value. A text it hands out (RES_get, and the
 * pointers the CV_string and CV_device conversions set) stays valid and
 * unchanged for the rest of the process, even when the resource later takes
 * another value: the new value gets a text of its own. Lookups take the same
 * time however many resources are stored; RES_list walks them in the order
 * in which their names first arrived.
 * ------------------------------------------------------------------------- */

/* Stores data (null: the resource is present without a value) under name,
 * replacing an earlier value, with its key-table position (QOR_MISSING for
 * a free-form resource) and conversion kind. Returns 0, or -1 for a null
 * name or when memory runs out. */
int RES_new(int index, const char *name, const char *data, DEF_convert cvt);
/* Adds data as a new line of the value (RES_new when the name is new).
 * Returns 0, or -1 for a null name or when memory runs out. */
int RES_append(int index, const char *name, const char *data, DEF_convert cvt);
/* RES_new(QOR_MISSING, name, value, CV_string). */
int RES_put(const char *name, const char *value);
/* The stored value of name: "" for a resource present without a value, null
 * when the name is not stored. The text belongs to the store and lives as
 * long as the process (see above). */
const char *RES_get(const char *name);
/* Converts the stored value of name by cvt into out (see RES_conv_data for
 * what each kind writes). Returns 1 when converted, 0 when the name is not
 * stored, out is null or the kind needs a value and there is none. */
int RES_getval(const char *name, void *out, DEF_convert cvt);
/* Splits the value of name into a list (at line ends for a CV_strings
 * resource, at commas otherwise; trailing delimiters dropped, empty items
 * between delimiters kept). *count gets the number of items, *list the
 * items, which the caller frees with free_parsed_array; with list null only
 * the count is given. Returns the count (0 when the name is not stored). */
int RES_getvals(const char *name, int *count, char ***list);
/* Prints every stored resource, "name: value", in the order of arrival,
 * at message type M_PRINT sub-level d. Returns 0. */
int RES_list(void);
/* Records the command line (borrowed: argv must outlive its use). Returns 1. */
int RES_setCL(int argc, char *const *argv);
/* The program's path as given in argv[0] of RES_setCL (borrowed), or null. */
const char *RES_get_prog(void);
/* The base name of the program's path (after its last '/'; "" before
 * RES_setCL). Returns prog, or with prog null a new text that the caller
 * frees with free (null when memory runs out). prog: null, or at least 80
 * characters (a longer base name is cut to 79). */
char *RES_get_progname(char *prog);
/* The device code of a device text, by its first character: 'p' 4, 'h'
 * or 'q' 5, 'm' 3, 'w' 6 (either case); 1 for any other, an empty text or
 * null. */
int RES_set_device(const char *text);

/* ---------------------------------------------------------------------------
 * Key table: the definition of each key (the README lists them all)
 * ------------------------------------------------------------------------- */

/* Stores the six arguments in the fields of obj, borrowed as they are.
 * Returns 1. */
int RES_fill_obj(RES_defobj *obj, const char *def, const char *env, const char *cmd,
                 DEF_convert cvt, void *out, int *num);
/* Fills obj with the definition of key, out and num null; the texts are
 * constants of the library. A key without a definition gives an empty
 * def, env and cmd and CV_none (start-up passes such an entry over) and
 * prints the key's number on standard output, since listing it is a
 * mistake in the caller's key list. Returns 1. */
int RES_enter(RES_defobj *obj, res_type key);

/* ---------------------------------------------------------------------------
 * Start-up
 * ------------------------------------------------------------------------- */

/* The start of every program: resets the flag slots to QOR_MISSING, builds
 * the definitions of the keys of res_key and then res_pos (each list ended
 * by RES_null; at most RES_MAX_DEFS - 1 keys in all, the rest ignored),
 * decodes every source into the store with RES_decode, and sets the time
 * zone from the environment variable qortz. argv is recorded (RES_setCL)
 * and must outlive its use. Returns 1, or -1 when memory runs out. */
int RES_init(int argc, char *const *argv, const res_type *res_key, const res_type *res_pos);
/* Decodes, in rising precedence, the defaults search path (-df or
 * qordefault) with its tags, defaults files and loop windows, the
 * environment and the command line into the store, then converts every
 * stored value of a known key by its kind (which sets the help and batch
 * flags and the message level). def_table is a definition array ended by
 * an entry with a null def; a value stored through entry i records index i.
 * progname and class_name are not used. A loop window that stops answering
 * ends the process with status 7. Returns 0, or -1 when memory runs out. */
int RES_decode(const char *progname, const char *class_name, int argc, char *const *argv,
               RES_defobj *def_table);

/* Value conversion. Converts data by cvt: CV_int into an int, CV_short an
 * int16_t, CV_long and CV_color an int64_t, CV_float a float (numbers out of
 * range are held to the type's range), CV_string sets a const char * to data
 * itself, CV_strcpy copies at most RES_STRCPY_SIZE - 1 characters into a
 * char buffer of RES_STRCPY_SIZE, CV_path sets a char * to a new text with a
 * trailing '/' (the caller frees it), CV_region and CV_domain decode into a
 * Domain, CV_device sets a const char * into data after its first comma.
 * CV_mess, CV_hour, CV_batch, CV_help, CV_draw, CV_file_param and
 * CV_plot_type act on the message settings, the file time and the flags
 * and need no out. Returns 1 when converted, 0 when there was nothing to do
 * (no data, or no out for a kind that needs one). */
int RES_conv_data(const char *data, void *out, DEF_convert cvt);

/* ---------------------------------------------------------------------------
 * Help output (message type M_PRINT)
 * ------------------------------------------------------------------------- */

/* Prints the help of a program: "NAME syntax (version:...)", the usage
 * line, the options -df and -na, the help lines of the keys of res_key,
 * then "Positional options..." and those of res_pos. Returns 1. */
int RES_help_print(const char *name, const res_type *res_key, const res_type *res_pos);
/* Prints the help lines of one key; a key without help prints its number
 * on standard output. Returns 1. */
int RES_help_item(res_type res);

#ifdef __cplusplus
}
#endif

#endif /* QORRESRC_H */
