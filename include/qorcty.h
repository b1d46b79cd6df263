/*
 * qorcty.h - the location database: location records, the location-file
 * reader and the lookup of one location by identifier, name or station
 * number; the keyed table; the stored location tables with their
 * identifier selectors and searches; and the conversion between
 * identifiers and station numbers.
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

/* A table of fixed-size records that can be found by up to TAB_MAX_KEYS
 * text keys at once. Each key has its own chained hash table of tab_size
 * buckets; all keys of a record share one copy of the record. The records
 * also stay in the order they were entered, for a walk (TAB_first,
 * TAB_next). Keys are compared exactly (case matters).
 *
 * The bucket of a key: starting from 0, for each byte b of the key (taken
 * as a signed char widened to an unsigned 64-bit value, so that bytes of
 * 128 and above wrap around) value = (value x 257 + b) mod 35177; the
 * bucket is value mod tab_size. "abc" gives 29824 before the last step.
 *
 * The table owns every key copy, node, record copy and bucket array; a
 * record a search or the walk returns is the table's own copy (it may be
 * changed in place) and lives until TAB_clear. */
#define TAB_MAX_KEYS 4

/* One node of a hash chain. */
typedef struct TAB_entry {
    char *key;              /* the node's own copy of its key; null: an empty head slot */
    char *data;             /* the record, shared by the nodes of all its keys */
    struct TAB_entry *link; /* next node of the same chain */
    struct TAB_entry *next; /* next record in order of entry (first key's nodes) */
} TAB_entry;

typedef struct {
    int tab_size;                  /* hash buckets per key */
    int data_size;                 /* bytes of one record */
    TAB_entry *data_ptr;           /* the walk's cursor */
    TAB_entry *head_ptr;           /* first record entered */
    TAB_entry *last_ptr;           /* last record entered */
    int num_entry;                 /* records entered */
    int numkey;                    /* keys per record, 1 to TAB_MAX_KEYS */
    TAB_entry *table[TAB_MAX_KEYS]; /* one array of tab_size head slots per key */
} TAB_table;

/* Empties the record without freeing anything (an empty, unusable table:
 * searches find nothing, TAB_enter refuses). 0; -1 for a null tab. */
int TAB_init(TAB_table *tab);
/* Sets up an empty table of tsize buckets per key for records of dsize
 * bytes with nkey keys each (TAB_clear a table created before: creating
 * again forgets it). 0; -1 (the table empty and unusable) when tsize is
 * below 1, dsize below 0, nkey not 1 to TAB_MAX_KEYS, or memory runs out. */
int TAB_create(TAB_table *tab, int tsize, int dsize, int nkey);
/* The bucket of key (see above), 0 to tab_size - 1; -1 for a null
 * argument or a table without buckets. */
int TAB_key(const TAB_table *tab, const char *key);
/* Enters a copy of the data_size bytes at data (null: zero bytes) under
 * exactly numkey further arguments, the key texts (const char *) in key
 * order; the keys are copied. A record whose key equals an earlier one's
 * goes after it in the chain, so searches find the earlier first. 0; -1
 * for a table that is not created, a null key, or when memory runs out,
 * which leaves the table as it was. */
int TAB_enter(TAB_table *tab, const void *data, ...);
/* The first record entered whose key number keynum (counting from 1)
 * equals key, or null: also for a null or uncreated table and keynum
 * outside 1 to numkey. */
void *TAB_search(const TAB_table *tab, int keynum, const char *key);
/* Stores into ptrs (room for max) the records whose key number keynum
 * equals key, first entered first, and returns their count: at most max,
 * 0 in the cases where TAB_search gives null, or for a null ptrs or max
 * below 1. */
int TAB_searches(const TAB_table *tab, int keynum, const char *key, void **ptrs, int max);
/* Puts the walk's cursor on the first record entered. 0; -1 for a null
 * tab. */
int TAB_first(TAB_table *tab);
/* The record under the cursor, moving the cursor to the next record in
 * order of entry; null past the last record (until TAB_first) and for an
 * uncreated table. */
void *TAB_next(TAB_table *tab);
/* Frees every key copy, record, node and bucket array and leaves the table
 * empty and unusable, as TAB_init does (create it again to use it). A
 * second TAB_clear does nothing. 0; -1 for a null tab. */
int TAB_clear(TAB_table *tab);

/* ---------------------------------------------------------------------------
 * Stored location tables
 * ------------------------------------------------------------------------- */

/* The location database (the file CTY_open_file finds) loaded into one
 * keyed table per process, filtered by identifier selectors, priority
 * and map domain, and searched by identifier or by position.
 *
 * Kinds of stored table (CTY_store):
 *   1  whole CTY_data records; key 1 the identifier, key 2 the number key;
 *   2  compact CTY_locate records; key 1 the entry's identifier (see
 *      CTY_set_id_type), key 2 the number key;
 *   3  as 2, and key 3 the position key.
 * The number key is the station number written "%05d", or "b%05d" for a
 * location of region "B_" (a buoy). The position key is "%5.0f%6.0f" of
 * ten times the latitude and ten times the longitude. Keys are compared
 * exactly (case matters).
 *
 * Each entry may carry a data block of the caller's (CTY_data_size,
 * CTY_enter_func): the library allocates it, zero-filled, when the entry is
 * stored and frees it with CTY_clear_data(0), CTY_clear or the next
 * CTY_store. */

/* A compact stored location. */
typedef struct {
    char id[11]; /* identifier; 10 characters usable */
    int wmo;     /* station number */
    float x;     /* position on the stored domain's plane (MAP_tran) */
    float y;
    float el;    /* elevation; QOR_MISSING when missing */
    int pr;      /* priority */
} CTY_locate;

/* Fills the data block of a new entry (data_size bytes, zero-filled) from
 * its location record. The result is not used. */
typedef int (*CTY_enter_fn)(void *block, const CTY_data *data);

/* The priority limit: the integer resource stat_prior, 10 when it is not
 * set. */
int CTY_get_prior(void);
/* The identifier a compact entry (kinds 2 and 3) carries as key 1:
 *   0  the identifier, or the number key when the identifier's second
 *      character is '-' (the default);
 *   1  the number key, or the identifier when the station number is 99999;
 *   2  the identifier; when its second character is '-', "b%05d" for a
 *      buoy, else the identifier of the station number in the station
 *      table (CTY_wmo_to_id), else the number key.
 * 0; -1 (nothing changed) for a type other than 0, 1 or 2. */
int CTY_set_id_type(int type);
/* The size in bytes of the data block of each entry stored from now on; 0
 * (the default): none. 0; -1 (nothing changed) for a size below 0. */
int CTY_data_size(int size);
/* The function that fills each new data block (null: none; the block stays
 * zero-filled). 0. */
int CTY_enter_func(CTY_enter_fn func);

/* Loads the location database into the stored table of kind store (1, 2 or
 * 3, above), releasing the table stored before. city_file is found and
 * opened as CTY_open_file does (the city_file and file_path resources
 * apply). The map transform is set to domain (MAP_domain: it stays the
 * current domain); a null domain stores locations anywhere, with x the
 * latitude and y the longitude. Prints "Reading the city database
 * file...\n" at the "mess" level. A record is stored when its priority is
 * at most prior (QOR_MISSING: CTY_get_prior()), an identifier
 * selector of the resource identifier holds for it (CTY_data_cmp; the
 * selectors are separated by commas, blanks around each ignored; none,
 * or the single word "all", passes every record), and its position lies in
 * the domain widened by three grid steps (MAP_in_grid_domain). A record
 * read without its latitude and longitude is skipped. Equal identifiers are
 * all stored; searches find the first.
 * The database file stays open; the result is its handle (as
 * CTY_open_file), or 0 when it cannot be opened, store is not 1 to 3 (an
 * error message), or memory runs out. A database read from standard
 * input has handle 0: check CTY_get_table()->num_entry. */
int CTY_store(const char *city_file, int store, const Domain *domain, int prior);

/* Identifier selectors. A selector is items separated by ':';
 * it holds when every item is a condition that holds for the location
 * (words and texts compared case-blind):
 *   Name=text        the name begins with text (all of the item after
 *                    "Name=")
 *   ST=st  ST:st     the state is st (2 characters)
 *   ST=st_rg  ST:st_rg  state and region, written "%2s_%2s", are st_rg
 *   CN=rg  CN:rg     the region is rg
 *   ID=id            the identifier is id
 *   RA<lat:lon:km    the great-circle distance from lat, lon is at most km
 *   P=n  P<n  P>n    the priority is n, at most n, at least n
 *   Lat=v  Lat<v  Lat>v, Lon..., Elev...   the same (= exactly) for the
 *                    latitude, longitude or elevation
 *   WMO=text         the station number written "%05d" is text
 *   WMO<n  WMO>n     the station number is at most n, at least n
 * so ST=CO:P<3 selects the locations of state CO with priority 0 to 3.
 * Failing that, it holds when the whole selector is the station
 * number written "%05d" (72469), the identifier (DEN), or, with more than
 * four characters, the beginning of the name (DENVE). A missing latitude,
 * longitude, elevation or station number satisfies no condition on it. A
 * malformed selector (an empty one, a number that is not one as in
 * P<x, a condition without its text as in WMO=, RA< without its two
 * further items, ST= with a text of other than 2 or 5 characters) holds
 * for no location. */

/* The index of the first of the numid selectors ids that holds for
 * data; -1 when none does (or data is null); 1 when there are none (numid
 * 0 or ids null). */
int CTY_data_cmp(int numid, char *const *ids, const CTY_data *data);
/* 1 when the selector ident is a condition (its first item is one) or
 * equals id case-blind; else 0 (also for a null ident). */
int CTY_id_cmp(const char *ident, const char *id);
/* 1 when there are no selectors (numid 0 or ids null), or one of them
 * is a condition or equals id case-blind; else 0. */
int CTY_ids_cmp(int numid, char *const *ids, const char *id);

/* Adds to the stored table an entry of kind 1 holding only the identifier
 * id (cut to 9 characters) and the station number wmo (the integer at the
 * start of the text, QOR_MISSING when there is none), keyed by that
 * identifier and by the text wmo unchanged, with a data block as CTY_store
 * gives one. With no table stored, an empty kind-1 table is made first.
 * 0; -1 for a null argument, when the stored table is of kind 2 or 3 (an
 * error message), or when memory runs out. */
int CTY_make_entry_simple(const char *id, const char *wmo);

/* Finds the entry of id and copies it into data: a CTY_data for kind 1, a
 * CTY_locate for kinds 2 and 3. A text of 5 digits, or of 6 characters
 * beginning with 'b', is searched on key 2 unchanged; a text of 5
 * characters whose first is an upper-case letter and whose third to fifth
 * are digits on key 2 as the station number it converts to (CTY_id_to_wmo,
 * "%05d"), or on key 1 when that finds nothing; any other text on key 1.
 * 1; 0 (data untouched) when none is found, nothing is stored or an
 * argument is null. */
int CTY_search(const char *id, void *data);
/* Finds the stored entry (kind 3) nearest to lat, lon on the position key:
 * rings of 0 to 49 tenths of a degree around the position's key, each
 * walked along its four sides, the first entry found is copied into loc.
 * 1; 0 when none lies within 49 tenths of a degree, the table is not of
 * kind 3 or loc is null. */
int CTY_search_loc(float lat, float lon, CTY_locate *loc);
/* The data block of the entry found for key: a text of 5 characters
 * beginning with a digit on key 2, a text of 4 characters beginning with a
 * lower-case letter on key 2 as the station number it converts to (or on
 * key 1 when that finds nothing), any other on key 1. Null when none is
 * found or the entry has no block. The block belongs to the table (see
 * above). */
void *CTY_get_data(const char *key);
/* The data block of the next entry, in order of entry, that has one; next
 * 0 starts again at the first entry. Null at the end. */
void *CTY_next_data(int next);
/* For every entry with a data block: flag non-zero empties the block (its
 * first byte becomes 0), flag 0 frees it (the entry then has none). 0. */
int CTY_clear_data(int flag);
/* Releases the stored table with its entries and data blocks; the settings
 * (CTY_set_id_type, CTY_data_size, CTY_enter_func) stay. 0. */
int CTY_clear(void);
/* The stored table itself, owned by the library (tab_size 0 while nothing
 * is stored). Each record is a CTY_data (kind 1) or a CTY_locate (kinds 2
 * and 3), followed (at the next pointer-aligned place) by the pointer to
 * its data block. */
TAB_table *CTY_get_table(void);

/* ---------------------------------------------------------------------------
 * Identifiers and station numbers
 * ------------------------------------------------------------------------- */

/* Conversion between a location identifier ("KDEN") and its station number
 * (72565) through the station table: the text file CTY_STATION_TABLE in the
 * directory of the resource file_path (the current directory without
 * one). Each line holds a station number of up to five digits and an
 * identifier of up to 9 characters, separated by blanks; '#' begins a
 * comment; a line of any other form is skipped with a warning. The first
 * line of a number or an identifier is the one used. The table is read
 * when first needed and again when its name, size or time of change
 * differs; a table that cannot be opened is warned about once and converts
 * nothing. The shipped table covers the stations of the shipped sao.cty. */
#define CTY_STATION_TABLE "station_ids.tbl"
#define CTY_ID_LEN 10 /* identifiers: 9 characters usable */

/* The station number of identifier id (compared case-blind);
 * QOR_MISSING when the table has none or id is null. */
int CTY_id_to_wmo(const char *id);
/* Writes into id (at least CTY_ID_LEN characters) the identifier of
 * station number wmo, as the table writes it. 1; 0 (id empty) when the
 * table has none; -1 for a null id. */
int CTY_wmo_to_id(int wmo, char *id);

#ifdef __cplusplus
}
#endif

#endif /* QORCTY_H */
