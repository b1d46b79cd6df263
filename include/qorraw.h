/*
 * qorraw.h - station raw-data files, recognised by their magic word
 * "QORRAW" (FILE_type gives 5).
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORRAW_H
#define QORRAW_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_RAW_MAGIC "QORRAW"

/* ---------------------------------------------------------------------------
 * Raw-data files
 * ------------------------------------------------------------------------- */

/* A raw-data file is text: the line "QORRAW", a date label (DATE_make_label),
 * and a title line. A title line beginning with "!" announces a field list:
 * blank-separated words up to the word "$", the first ones the position
 * fields "id lat lon", then one word per field, name:description:format,
 * blanks inside each part written as underscores. The records follow, one
 * line per station beginning with its identifier.
 *
 * Up to RAW_MAX_FILES files are open at once; a handle is 0 to
 * RAW_MAX_FILES - 1, -1 means none. File names follow FILE_open ("-", "std"
 * and the empty name are the standard streams, "stdn" standard input read as
 * other text, "|command" a pipe). */

#define RAW_MAX_FILES 5
#define RAW_MAX_FIELDS 75
/* Room for a field's name, description and print format, terminator
 * included; longer texts are cut. */
#define RAW_FIELD_NAME_LEN 20
#define RAW_FIELD_INFO_LEN 60
#define RAW_FIELD_FMT_LEN 40

/* Access of RAW_open. */
#define RAW_READ 0
#define RAW_WRITE 1
#define RAW_APPEND 2

/* A raw-data file's header. */
typedef struct {
    char datim[50];    /* the date label */
    char info[50];     /* the title */
    char file[20];     /* the file's name, for the caller */
    char cmdline[160]; /* the command that made the file, for the caller */
    Date date;         /* the date read from the label */
    int num_stat;      /* the number of stations, QOR_MISSING when unknown */
} RAW_info;

/* One station's value of one field. */
typedef struct {
    char id[30];
    int type;
    int wmo;
    float lat;
    float lon;
    float elev;
    int prior;
    float value[2]; /* QOR_MISSING when not given */
    char data[30];  /* the value as text */
    char format[40];
} RAW_report;

/* 1 when the file's first character is that of "QORRAW", 99 for any other
 * file, -1 when it cannot be opened. What it reads of standard input is put
 * back. */
int RAW_chktype(const char *filename);
/* Opens a raw-data file in a free slot with access RAW_READ, RAW_WRITE or
 * RAW_APPEND. *f_type (null counts as 0) is the kind: 1 or 2 a suite raw
 * file, 99 other text, 0 for reading: tell from the file. The standard
 * streams are kind 1 ("stdn": 99). Appending needs an existing suite raw
 * file. On success *f_type holds the kind. Returns the handle, or -1: no
 * free slot, a null name, another access or kind, or a file that cannot be
 * opened. */
int RAW_open(const char *filename, int f_access, int *f_type);
/* Reads the header of a file open for reading into info and the handle's
 * field list (at most RAW_MAX_FIELDS fields; texts cut to their slots).
 * Returns 0, or -1 for a file that is not a
 * suite raw file or whose header is incomplete (no magic line, no date or
 * title line, a field list without "$"); what was read stays filled in. */
int RAW_getinfo(int raw_fd, RAW_info *info);
/* Writes the header to a file open for writing or appending. With fields
 * set on the handle, the title is written after "!" and the field list
 * follows: slots 0 to 2 are written as "id lat lon" (and set so on the
 * handle), every further slot as a name:description:format word. Texts are
 * cut to their sizes and kept to one line. Returns 0, or -1 for a bad
 * handle, a null info, or a write error. */
int RAW_putinfo(int raw_fd, const RAW_info *info);
/* Writes the line "header $". 0, or -1 for a bad handle or null header. */
int RAW_putheader(int raw_fd, const char *header);
/* Goes back to the first record of a file open for reading. Returns 0, or
 * -1 for a bad handle and for standard input or a pipe, which cannot go
 * back. */
int RAW_rewind(int raw_fd);
/* Ends a file open for writing with a line end, closes the file (the
 * standard streams stay open) and frees the handle. Returns 0, or -1 for a
 * bad handle or when closing failed (a pipe's command failed, data could
 * not be written). */
int RAW_close(int raw_fd);
/* The number of fields of the handle (0 for a bad handle). */
int RAW_get_num_field(int raw_fd);
/* The number of leading position fields of the handle's field list: 3 when
 * it has at least 4 fields and the second is "lat" or "x", else 2 when it
 * has at least 3 and the second is "p" or "pres", else 1 (0 for a bad
 * handle or before a header was read or written). */
int RAW_get_field_off(int raw_fd);
/* The index of a field by name: the first whose name is the text or "-"
 * and the text. A variable number n from 7 to 75 written as a number gives
 * n - 7; "-9999", a smaller number, a bad handle or an unknown name give
 * -1. */
int RAW_get_field_ind(int raw_fd, const char *field);
/* Store a text in a field slot (0 to RAW_MAX_FIELDS - 1), cut to its size;
 * the number of fields grows to include the slot. 0, or -1 for a bad handle
 * or slot. */
int RAW_set_field_name(int raw_fd, int field, const char *text);
int RAW_set_field_info(int raw_fd, int field, const char *text);
int RAW_set_field_fmt(int raw_fd, int field, const char *text);
/* The slot's text, owned by the handle and valid until the slot changes or
 * the file is closed; null for a bad handle or slot, a slot at or beyond the
 * number of fields, or an empty text. */
const char *RAW_get_field_name(int raw_fd, int field);
const char *RAW_get_field_info(int raw_fd, int field);
const char *RAW_get_field_fmt(int raw_fd, int field);
/* Decodes one field value str of field ind into report: its format is the
 * field's print format, followed by ":" and what follows a ":" in str (that
 * alone when the field has none); only what follows an "=" counts; "-" is
 * missing; a value beginning with "-", a digit or "." gives one or two
 * numbers "x,y" in value[0] and value[1] (QOR_MISSING when absent or not a
 * finite float); data holds the value text. Texts are cut to their fields.
 * Returns 0, or -1 for a null report or str. */
int RAW_dec_line(int raw_fd, int ind, RAW_report *report, const char *str);

#ifdef __cplusplus
}
#endif

#endif /* QORRAW_H */
