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

/* One location record. */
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

/* Reader */
int CTY_open(const char *filename, int f_access, int f_type);
int CTY_read(int fd, CTY_data *data);
int CTY_rewind(int fd);
int CTY_getinfo(int fd, CTY_info *info);
int CTY_close(int fd);

/* Lookup */
int CTY_open_file(const char *city_file, int *num_stats);
int CTY_get(const char *city_file, const char *id, CTY_data *data);
int CTY_get_loc(const char *city_file, const char *id, float *lat, float *lon);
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
