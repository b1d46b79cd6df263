/*
 * qorcty.h - the location database: location records, the location-file
 * reader and the lookup of one location by identifier, name or station
 * number.
 *
 * Every function has C linkage; the header compiles as C11 and as C++17.
 */
#ifndef QORCTY_H
#define QORCTY_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One location record, a line of a location file: ten words separated by
 * blanks, name, state, region, identifier, flag word ('*' before the
 * priority digit: a forecast station; after it: an upper-air station),
 * latitude, longitude, elevation (above 9000: missing), station number and
 * a further number. */
typedef struct {
    char name[21];  /* one word */
    char state[3];  /* state or province code */
    char region[3]; /* region or country code */
    char id[10];    /* identifier */
    int prior;      /* priority digit, 0 to 9 */
    char mos;       /* '*' or ' ' */
    char ua;        /* '*' or ' ' */
    float lat;      /* degrees north */
    float lon;      /* degrees east */
    float el;       /* elevation; QOR_MISSING when missing */
    int wmo;        /* station number */
    int num;        /* a further number; 0 when none */
} CTY_data;

typedef struct {
    int dtype; /* the file type given when the file was opened */
} CTY_info;

/* ---------------------------------------------------------------------------
 * Reader: one location file open at a time. The handle the functions take
 * is accepted as it is; the open file is always the one used.
 * ------------------------------------------------------------------------- */

/* Opens a location file through FILE_open, for reading (f_access 0) or
 * writing (1), closing the one open before; f_type is kept for
 * CTY_getinfo. Returns a handle (the file's descriptor), or -1. */
int CTY_open(const char *filename, int f_access, int f_type);
/* Reads the next record into data (texts cut to their fields). Returns
 * the number of fields read (10 for a whole record; from 5 on the flag
 * word is decoded), or -1 at the end of the file or when none is open. */
int CTY_read(int fd, CTY_data *data);
/* Goes back to the first record: 0, or -1 when no file is open. */
int CTY_rewind(int fd);
/* Rewinds and gives the file type of CTY_open in info (when not null): 0,
 * or -1 when no file is open. */
int CTY_getinfo(int fd, CTY_info *info);
/* Closes the open file: 0, or -1 when none is open. */
int CTY_close(int fd);

/* ---------------------------------------------------------------------------
 * Lookup in the location database
 * ------------------------------------------------------------------------- */

/* Opens the location database for reading: the file named by the
 * city_file resource when it is set ("none": no file, -1), else city_file
 * (null: "sao.cty"), in the directory of the file_path resource. When
 * num_stats is not null it gets an estimate of the number of records (at
 * most 4000). Returns a handle, or -1 with the warning "CTY_open_file:
 * Database file not found: NAME". */
int CTY_open_file(const char *city_file, int *num_stats);
/* Finds the first record whose identifier, name or five-digit station
 * number equals id ignoring case, and closes the file again. Returns 1
 * with the record in data, 0 when there is none or the file cannot be
 * opened (data's content is then unspecified). Says
 * "Searching the city database file for: ID ..." at M_MESS. */
int CTY_get(const char *city_file, const char *id, CTY_data *data);
/* The same, giving the latitude and longitude (each when not null):
 * 1 when found, else 0 and the outputs untouched. */
int CTY_get_loc(const char *city_file, const char *id, float *lat, float *lon);
/* Empties the texts, sets the flags to ' ', the priority and the further
 * number to 0 and the rest to QOR_MISSING. Returns 0. */
int CTY_data_init(CTY_data *data);

/* ---------------------------------------------------------------------------
 * Keyed table
 * ------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------
 * Stored location tables
 * ------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------
 * Identifiers and station numbers
 * ------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QORCTY_H */
