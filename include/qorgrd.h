/*
 * qorgrd.h - grids of the suite. Grids are placed on a map domain (the
 * Domain record of qor.h).
 *
 * The header compiles as C11 and as C++17.
 */
#ifndef QORGRD_H
#define QORGRD_H

#include "qor.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Map transforms
 * ------------------------------------------------------------------------- */

/* One current map domain per process turns earth coordinates (latitude and
 * longitude in degrees) or a pair of data values (the diagram layouts,
 * codes 20 to 44) into plane coordinates and back. Map projections
 * (codes 1 to 9) work on a plane whose unit is 100 km (latitude-longitude:
 * degrees), on a sphere of radius 63.7122 (6371.22 km) or, for a satellite
 * domain with ellipse set, on an ellipsoid of semi-axes 63.781368 and
 * 63.56752. No function here allocates or keeps a caller's pointer. */

/* Extent of a domain in plane coordinates, or of the plot area on the
 * output device. */
typedef struct {
    float x_min;
    float x_max;
    float y_min;
    float y_max;
} MAP_limits;

typedef struct {
    float x;
    float y;
} Point;

typedef struct {
    float lat;
    float lon;
} EarthPoint;

/* Installs a copy of dom as the current domain (a missing plat or plon
 * means the centre's), fills in the projection defaults (polar
 * stereographic true latitude 60, or -60 south of the equator, unless
 * param[0] gives one; Lambert conformal standard latitudes 30 and 60
 * unless param[0] and param[1] give them, a lone param[0] meaning the
 * tangent cone at that latitude; satellite distance 421.61 unless param[0]
 * gives it) and computes the extent. 0; -1 for a null dom, which leaves
 * the projection missing (forward transforms then pass coordinates
 * through). The caller's record is not changed. */
int MAP_domain(const Domain *dom);
/* Copies the current domain into dom and returns dom; with a null dom,
 * returns the module's own record, which lives as long as the process and
 * changes with every MAP_domain, MAP_proj and MAP_coord. */
Domain *MAP_get_domain(Domain *dom);
/* Prints the current domain as DOM_print does at message type 0x0F. 0. */
int MAP_print_domain(void);
/* Projection word to code, as DOM_proj_str. */
int MAP_proj_str(const char *proj);
/* Set the projection code, or the projection latitude and longitude, and
 * forget the projection constants; the extent is not recomputed. 0. */
int MAP_proj(int proj);
int MAP_coord(float rlat, float rlon);
/* Lambert conformal only: the two standard latitudes value[0] and
 * value[1] (value[1] missing: the tangent cone at value[0]) become the
 * domain's param[0] and param[1]; forgets the constants. 0; nothing
 * changes for another projection. -1 for a null value. */
int MAP_proj_coord(const float *value);
/* The current domain's projection code, centre latitude and centre
 * longitude. */
int MAP_get_proj(void);
float MAP_get_clat(void);
float MAP_get_clon(void);
/* Recomputes the extent of the current domain. 0. */
int MAP_set_limits(void);
/* Copy the extent out, or set the plot area that the skew T (40) and
 * tephigram (43) layouts scale by (the next transform takes it up; until a
 * plot area with width and height is set, those two layouts place no
 * point: result 0, -9999). 0; -1 for a null pointer. */
int MAP_get_limits(MAP_limits *lim);
int MAP_set_view(const MAP_limits *vp);
/* MAP_tran of the domain's centre. */
int MAP_tran_center(float *x, float *y);
/* Earth or data coordinates to plane coordinates: 1, or 0 for a point the
 * projection cannot show (far side of the globe, hidden from the
 * satellite, the azimuthal antipode, a latitude or longitude that is not a
 * finite number, any point of a domain whose constants are out of range),
 * which gets x = y = -9999. A projection code without a transform leaves x
 * and y as they are and gives 1. 0 for a null pointer. */
int MAP_tran(float lat, float lon, float *x, float *y);
/* Plane coordinates to earth or data coordinates: 1, or 0 for a plane
 * point off the earth or on a domain out of range (lat = lon = -9999).
 * The exact centre of a Lambert azimuthal map gives the centre and 0. With
 * no projection, or a code without a transform, lat and lon stay as they
 * are and the result is 1. 0 for a null pointer. */
int MAP_untran(float x, float y, float *lat, float *lon);
/* MAP_tran and MAP_untran on records. */
int MAP_tran_ep(EarthPoint ept, Point *pt);
int MAP_tran_pe(Point pt, EarthPoint *ept);

/* ---------------------------------------------------------------------------
 * Grid coordinates, direction adjustment and plot thinning
 * ------------------------------------------------------------------------- */

/* Grid indices count from the upper-left corner of the current domain's
 * extent: gx to the right in steps of dx, gy downward in steps of dy. Both
 * give 0, or -1 with -9999 outputs when gx (x) is missing or an output
 * pointer is null. */
int MAP_grid_tran(float gx, float gy, float *x, float *y);
int MAP_grid_untran(float x, float y, float *gx, float *gy);
/* The upper-left corner of the extent. 0; -1 for a null pointer. */
int MAP_get_up_left(float *x, float *y);
/* 1 when (x, y) lies in the extent (MAP_in_grid_domain: widened by three
 * grid steps on every side), or when there is no projection; else 0. */
int MAP_in_domain(float x, float y);
int MAP_in_grid_domain(float x, float y);
/* The point (x1, y1) of domain1 expressed in domain2. The current domain
 * is left exactly as it was. 0 (a point that either domain cannot show
 * gives -9999 outputs); -1 for a null pointer. */
int MAP_domain_tran(const Domain *domain1, const Domain *domain2, float x1, float y1,
                    float *x2, float *y2);
/* The plane point rad km from (xi, yi) in direction dir (degrees from true
 * north). The result of the closing MAP_tran; 0 with -9999 outputs when
 * the start point is off the earth or a pointer is null. */
int MAP_offset(float xi, float yi, float dir, float rad, float *xf, float *yf);
/* Map scale factor at a point: polar stereographic 1.866 / (1 + sin of the
 * latitude from the map's own pole); Lambert conformal the domain's
 * param[2]; 1 for every other projection. */
float MAP_factor(float lat, float lon);
/* A direction (degrees from true north) turned into degrees from the
 * plot's vertical axis at plane point (x, y), and back; the results are not
 * wrapped into [0, 360). Polar stereographic and Lambert conformal maps
 * turn by the meridian's angle, a satellite view by stepping 1 km along
 * the direction (-9999 when the step leaves the visible disc; the way back
 * leaves a satellite direction unchanged); other projections leave the
 * direction unchanged. */
float MAP_dir_adj(float dir, float x, float y);
float MAP_undir_adj(float dir, float x, float y);
/* The angle by which MAP_dir_adj turns a direction at (x, y) on a polar
 * stereographic map (u and v are not used); 0 elsewhere. */
float MAP_uvdir_adj(float u, float v, float x, float y);
/* The direction from plane point 1 to plane point 2, in degrees from true
 * north on a polar stereographic map, from the plot's vertical axis on
 * every other map. */
float MAP_dir(float x1, float y1, float x2, float y2);
/* Plot thinning: at most one point per cell of a grid laid over the
 * domain. val 0 (the start) turns thinning off; L above 0 makes cells
 * finer than the domain grid by L; -1 plots every point inside the domain;
 * below -1 makes cells coarser by -val. 0. */
int MAP_set_plot_limit(int val);
/* (Re)creates the thinning grid with every cell empty: nx * ny cells, or
 * nx * ny * L * L for a limit L above 1; a grid that would need more than
 * 2^26 cells, or that cannot be allocated, is not made (thinning is then
 * off). A grid made earlier is made anew, empty, when the domain's nx or
 * ny or the limit has changed since. 0. */
int MAP_plot_grid_init(void);
/* 1 when the point at plane (x, y) is to be plotted: thinning is off, or
 * its cell is still empty (the cell then counts it); 0 for a point outside
 * the domain grid or in a cell already taken. */
int MAP_plot_grid(float x, float y);

/* ---------------------------------------------------------------------------
 * GRIB message location and section framing
 * ------------------------------------------------------------------------- */

/* GRIB messages (editions 0, 1 and 2; GRID and BUFR markers are recognised
 * too) are found in a grid file opened with GRD_open (below), one after
 * another, each possibly behind a bulletin header added by the feed that
 * delivered it. The state of the current message (its marker, bulletin
 * header, edition, the section last framed, the bit reader) is one set for
 * the whole process: the current message is the one last found by
 * GRIB_header or GRIB_search, whichever grid file it is in.
 *
 * Header kinds, the `itype` of a grid file (0: not known yet):
 *   GRIB_HEAD_QOR      a line "** " and the bulletin header, whose last
 *                      three characters are cut off;
 *   GRIB_HEAD_FEED     SOH, a sequence number and the bulletin header on
 *                      lines ending in CR CR LF; the product ends in a
 *                      4-byte trailer;
 *   GRIB_HEAD_OLD_QOR  a line "GRIB: <length>", SOH, a skipped line and the
 *                      bulletin header; never detected by itself (the raw
 *                      kind finds the "GRIB" of its first line first), so
 *                      such files are opened with this kind;
 *   GRIB_HEAD_RAW      no header; the bulletin header is "GRIB01 KXXX 010000".
 * When the kind is not known, the first three are tried in the order
 * GRIB_HEAD_QOR, GRIB_HEAD_FEED, GRIB_HEAD_RAW, then GRIB_HEAD_OLD_QOR; a
 * known kind that fails once is tried again on the next call. */
enum {
    GRIB_HEAD_UNKNOWN = 0,
    GRIB_HEAD_QOR = 1,
    GRIB_HEAD_FEED = 2,
    GRIB_HEAD_OLD_QOR = 3,
    GRIB_HEAD_RAW = 4
};

/* The largest message GRIB_get_raw reads, and the largest edition-1 length
 * GRIB_next accepts. */
#define GRIB_MAX_SIZE 2000000L

/* Reference date of a message, filled by GRIB_get_info. */
typedef struct {
    Date date;      /* year, month, day, hour, min; other fields QOR_MISSING */
    char datim[40]; /* the date's label (DATE_make_label) */
} GRD_info;

/* What the identification section of an edition-2 message says, filled by
 * GRIB_IDS. */
typedef struct {
    int type;    /* 0 */
    int version; /* the edition, 2 */
    int source;  /* originating centre */
    Date date;   /* reference date: year, month, day, hour, min; jday, wday
                    and sec are QOR_MISSING */
} GRD_report;

/* Finds the next message of grid file gfd from the stream's offset: reads
 * the header of the file's kind (detecting the kind when it is not known)
 * and searches the marker. The offset at which the search began (raw kind:
 * the marker's offset) becomes the grid file's current message position
 * (GRD_get_pos). An old suite header also prints "old QOR: %d\n" with its
 * result (message type M_PRINT).
 * Returns 1 when a header and a marker were found, 0 when no kind fits,
 * -1 at the end of the file or for a number not open. */
int GRIB_header(int gfd);
/* The readers of one header kind, as GRIB_header calls them: a suite or old
 * suite header (1, 0 when the header is not there, -1 at the end of the
 * file), a data-feed header or the raw kind (1 or 0). `start` is the offset
 * at which the header search began. Each sets the file's kind on success. */
int GRIB_header_qor(int gfd);
int GRIB_header_old_qor(int gfd);
int GRIB_header_ldm(int gfd, long start);
int GRIB_header_raw(int gfd, long start);
/* Scans from the stream's offset for the next "GRIB", "GRID" or "BUFR"
 * marker, wherever it begins, and reads the octets after it (5 to 8; 9 to
 * 16 of an edition-2 GRIB message). Returns the count of the last read (4
 * or 8; less when the file ends inside those octets), 0 when no marker was
 * found, -1 for a number not open. */
int GRIB_search(int gfd);
/* The offset at which the message after the current one begins: from the
 * message's length (editions 1 and 2) or, for any other marker or edition,
 * by scanning for its "777" end (then GRIB_get_version gives 0). With
 * `where` non-zero the stream is moved there; with `where` 0 it stays.
 * Returns that offset; 0 for an edition-1 length above GRIB_MAX_SIZE (with
 * the warning "Invalid product size: %d\n"); -1 at the end of the file: no
 * end found, a length that points back before the message or past the end
 * of the file, gfd not the file of the current message. The stream is not
 * moved on 0 or -1. */
long GRIB_next(int gfd, int where);
/* Reads the whole message at the grid file's current message position
 * (GRD_get_pos), header and trailer included, and leaves the stream after
 * it. When *buf is null a buffer of the message's size is allocated for it
 * (the caller frees it with free); otherwise *buf must hold GRIB_MAX_SIZE
 * bytes. *size gets the message's size. Returns the number of bytes read,
 * or -1 when there is no message, it is larger than GRIB_MAX_SIZE, memory
 * runs out or nothing could be read. */
int GRIB_get_raw(int gfd, unsigned char **buf, int *size);
/* Copies the first 18 characters of the current message's bulletin header
 * into header (at least 19 characters). Returns 0, or -1 for a null header
 * or a number not open. */
int GRIB_get_WMO_header(int gfd, char *header);
/* The fourth letter of the current marker: 'B' (GRIB), 'D' (GRID) or 'R'
 * (BUFR); 0 when no marker was found yet or gfd is not open. */
int GRIB_get_type(int gfd);
/* The edition of the current message: 1 or 2; 0 for any other marker or
 * edition and once the end was found by scanning; -1 before any message. */
int GRIB_get_version(void);
/* The file offset of the current marker, -1 before any message. */
long GRIB_get_offset(void);
/* The total length the current message declares (editions 1 and 2), or -1
 * when it declares none (any other marker or edition, octets missing). */
long GRIB_get_length(void);
/* The discipline (octet 7) of the current edition-2 message, else -1. */
int GRIB_get_discipline(void);
/* Reads the start of the current message (40 bytes after its octets 8, or
 * 16 for edition 2) and fills info with the reference date and its label;
 * the grid file's `grid` becomes the edition (10 for an edition-0 message of
 * centre 98). Editions other than 0, 1 and 2 leave the date missing and the
 * label empty. Leaves the stream after the bytes read. Returns 0, or -1
 * when the message is too short, info is null or gfd is not the file of the
 * current message. */
int GRIB_get_info(int gfd, GRD_info *info);
/* Frames the next edition-2 section from the stream: its length and number.
 * Returns 1 when a section 1 to 8 follows, 0 at the end section "7777"
 * (GRIB_get_sect then gives -1), at the end of the file or for a number not
 * open. */
int GRIB_read_section(int gfd);
/* Moves the stream past the rest of the framed section. Returns 1, or -1
 * for a number not open. */
int GRIB_skip_section(int gfd);
/* Number and length of the section last framed. */
int GRIB_get_sect(void);
int GRIB_get_slen(void);
/* Reads the rest of the framed identification section (section 1) and
 * fills report with the originating centre, the edition and the reference
 * date. Returns 1, or 0 when the framed section is not section 1 or too
 * short, nothing could be read, report is null or gfd is not open. */
int GRIB_IDS(int gfd, GRD_report *report);

/* Bit reader: unsigned values of a fixed width, most significant bit first,
 * read from the grid file's stream. GRIB_set_bits begins a field: the width
 * (1 to 32 bits), the largest tolerated difference between neighbouring
 * values for the jump detector; it forgets held bits and clears the
 * detector. Returns 0, or -1 for a width outside 1 to 32 (nothing changes). */
int GRIB_set_bits(int bpval, int bad_limit);
/* The next value, or -1 at the end of the file, for a width outside 1 to
 * 32 or a number not open. With the detector on (GRIB_set_max_bad above 0)
 * each value that differs from the previous one by more than the limit is
 * counted; when more than the tolerated count of the last 20 values jumped,
 * the field is judged bad. */
long GRIB_bit_read(int gfd);
/* Sets the largest tolerated count of jumps among the last 20 values (0 or
 * less: detector off). Returns 0. */
int GRIB_set_max_bad(int max_bad);
/* 1 once the current field is judged bad, else 0. */
int GRIB_get_bad(void);
/* Bytes the bit reader read since GRIB_set_bits. */
long GRIB_get_bit_bytes(void);

/* Numbers of a message; each reads its bytes from `bytes` (0 for null):
 * IBM single-precision floating point (4 bytes; 0 when the first is 0), a
 * power of two given as sign and 15-bit magnitude (2 bytes), IEEE 754 single
 * precision, big-endian (4 bytes; 0 when the first is 0). */
double GRIB_flt_conv(const unsigned char *bytes);
double GRIB_scl_conv(const unsigned char *bytes);
double GRIB_ieee_float_conv(const unsigned char *bytes);

/* ---------------------------------------------------------------------------
 * Grid files
 * ------------------------------------------------------------------------- */

/* An open grid file. */
typedef struct {
    FILE *file; /* the open byte stream */
    int itype;  /* header kind (GRIB_HEAD_...), kept between calls; 0 not known */
    int grid;   /* edition of the message last read by GRIB_get_info */
    int access; /* 0 read, 1 write, 2 append */
    long pos;   /* offset at which the current message, header included, begins */
    char name[FILE_NAME_LEN]; /* the name it was opened under (cut to fit) */
} GRD_file;

/* Reading loop:
 *
 *     int gfd = GRD_open("feed.grb", 0, GRIB_HEAD_UNKNOWN);
 *     while (gfd >= 0 && GRIB_header(gfd) == 1) {
 *         ... GRIB_get_info, GRIB_read_section, GRIB_get_raw ...
 *         if (GRIB_next(gfd, 1) <= 0) break;
 *     }
 *     GRD_close(gfd);
 *
 * GRIB_header finds the message that begins at the stream's offset (and
 * records that offset as the current position); GRIB_next moves the stream
 * to the message after it; 0 or -1 from GRIB_next ends the file. */

/* Opens a grid file: f_access 0 reads (the stream must be seekable: a file,
 * or standard input redirected from one), 1 writes (a new or emptied file),
 * 2 appends; f_type is the header kind (GRIB_HEAD_..., 0 when not known).
 * File names follow FILE_open ("-" standard input or output, "|command" a
 * pipe for writing). Several grid files may be open at once. Returns a
 * grid-file number, 0 or above, or -1 with an error message saying why.
 * A regular file opened for reading is read in large windows, so its
 * stream has no descriptor (fileno gives -1); what the file gains while it
 * is open is read too, after GRD_set_pos or fseek past a reported end, and a
 * file cut shorter meanwhile ends sooner. */
int GRD_open(const char *filename, int f_access, int f_type);
/* Closes a grid file; its number may be given out again. Returns 0, or -1
 * for a number not open or a failed close (unwritten data). */
int GRD_close(int gfd);
/* The record of an open grid file, owned by the library and valid until
 * GRD_close; null for a number not open. */
GRD_file *GRD_get_gfile(int gfd);
/* The offset at which the current message, header included, begins; -1 for
 * a number not open. */
long GRD_get_pos(int gfd);
/* Makes pos the current message position and moves the stream there.
 * Returns 0, or -1 for a number not open or a position that cannot be
 * reached. */
int GRD_set_pos(int gfd, long pos);

/* ---------------------------------------------------------------------------
 * netCDF access
 * ------------------------------------------------------------------------- */

/* The netCDF access layer: one current netCDF file and one current shape or
 * position, with one call per value type. It is a library component of its
 * own (libqor_netcdf; pkg-config qor-netcdf, CMake qor::netcdf), the only
 * part of the suite that links netCDF.
 *
 * Errors inside the netCDF library are written to standard error and never
 * end the process, unless CDF_print_errors(0) silences them; the layer's own
 * refusals (shapes too large, text where numbers are wanted, ...) are error
 * messages of the "error" type under the same switch.
 *
 * Values convert between the caller's type and the variable's stored type
 * (any of the numeric types, truncating towards zero into integers); a value
 * outside the stored type's range is refused, and text and numbers never mix.
 * Reads and writes of a variable with more than CDF_MAX_DIMS dimensions are
 * refused. */

/* netCDF type codes (CDF_def_var). CDF_LONG is a 32-bit integer. */
enum {
    CDF_BYTE = 1,
    CDF_CHAR = 2,
    CDF_SHORT = 3,
    CDF_LONG = 4,
    CDF_FLOAT = 5,
    CDF_DOUBLE = 6
};

/* At most this many dimensions take part in a shape or a position. */
#define CDF_MAX_DIMS 10
/* Global text attributes read by CDF_get_glob_att: 1023 characters. */
#define CDF_ATT_LEN 1024

/* Makes val the current file id (as CDF_open gave it); returns 0. */
int CDF_set_fd(int val);
/* val 1: netCDF errors are written to standard error; anything else: they
 * are silent. Neither ends the process. Returns 0. */
int CDF_print_errors(int val);
/* access 0 opens filename read-only, access 1 creates it (an existing file
 * is overwritten) and leaves it in define mode. The new id becomes the
 * current file and is returned; -1 when the file cannot be opened or
 * created (or filename is null). Any other access changes nothing and
 * returns the current id. The name is used as it stands. */
int CDF_open(const char *filename, int access);
/* Defines a dimension of size entries (0: the record dimension) in the
 * current file; its id, or -1. */
int CDF_def_dim(const char *name, long size);
/* Leaves define mode: 0, or -1. */
int CDF_end_def(void);
/* Closes the current file: 0, or -1. Afterwards no file is current (-1). */
int CDF_close(void);
/* The id of the dimension name, or -1. */
int CDF_get_dim(const char *name);
/* The length of dimension dim (-1: the record dimension, its number of
 * records), or -1. */
long CDF_get_dim_size(int dim);
/* CDF_set_shape(num, id1, ..., idN): the shape of the variables defined
 * next, num (0 to CDF_MAX_DIMS) dimension ids, each an int. 0, or -1 when
 * num is out of range: then no shape is in use and the definitions, reads
 * and writes that need one fail until a shape or position is set. */
int CDF_set_shape(int num, ...);
/* CDF_def_var(name, type, ndims, id1, ...): defines a variable of type (a
 * CDF_ code) over ndims (0 to CDF_MAX_DIMS) dimension ids, each an int. The
 * variable id, or -1. */
int CDF_def_var(const char *name, int type, int ndims, ...);
/* Define a variable of the named type over the current shape (CDF_set_shape).
 * The variable id, or -1. */
int CDF_def_float_var(const char *name);
int CDF_def_long_var(const char *name);
int CDF_def_short_var(const char *name);
int CDF_def_byte_var(const char *name);
int CDF_def_char_var(const char *name);
/* The id of the variable name, or -1. */
int CDF_get_var(const char *name);

/* Attributes: each returns 1 when written (or read), 0 when not (no current
 * file, variable id -1, a null name, a netCDF error). New attributes are
 * written in define mode. */

/* Global text attribute name = value, without a terminating NUL. */
int CDF_put_glob_att(const char *name, const char *value);
/* Reads the global text attribute name into value, which holds at least
 * CDF_ATT_LEN characters, and terminates it. A missing attribute, one that
 * is not text or one of CDF_ATT_LEN characters or more gives 0 and "". */
int CDF_get_glob_att(const char *name, char *value);
/* Text attributes "long_name" and "units" of variable id, each only when
 * its argument is not null. */
int CDF_put_base_att(int id, const char *long_name, const char *units);
/* "valid_range": two floats, or two 32-bit integers (0 when min or max does
 * not fit in 32 bits). */
int CDF_put_float_range_att(int id, float min, float max);
int CDF_put_long_range_att(int id, long min, long max);
/* "_FillValue": the float -9999 (for a float variable), or the 32-bit
 * integer val (for a long variable). */
int CDF_put_fill_att(int id);
int CDF_put_long_fill_att(int id, long val);

/* Positions. CDF_set_pos(num, i1, ..., iN): start index i_k and count 1 per
 * dimension; CDF_set_range(num, s1, c1, ..., sN, cN): start s_k and count
 * c_k. Each index and count an int; num 0 to CDF_MAX_DIMS. 0, or -1 when
 * num is out of range (then no position is in use, as for CDF_set_shape).
 * Entries past num keep what earlier calls left in them; netCDF uses one
 * entry per dimension of the variable accessed. */
int CDF_set_pos(int num, ...);
int CDF_set_range(int num, ...);

/* Writes of one value at the current position: 1 when written, 0 when not
 * (no current file, variable id -1, no position, a value out of the stored
 * type's range, a netCDF error). Bytes are netCDF's signed bytes. */
int CDF_put_float(int var, float value);
int CDF_put_long(int var, long value);
int CDF_put_short(int var, short value);
int CDF_put_byte(int var, signed char value);
int CDF_put_char(int var, char value);
/* Writes the block at the current start and counts; array holds the product
 * of the counts over the variable's dimensions. 1 or 0 as above; a block
 * with any value out of range is not written at all. */
int CDF_put_float_array(int var, const float *array);
int CDF_put_byte_array(int var, const signed char *array);
/* Writes str and its terminating NUL along the variable's last dimension, at
 * the current position from index 0 (the variable is text and has exactly
 * one dimension more than the position, and the position is one string:
 * every count 1). The position keeps its number of dimensions. 1 or 0. */
int CDF_put_str(int var, const char *str);

/* Reads of one value at the current position. On failure (as for the
 * writes): CDF_get_float, CDF_get_double and CDF_get_long give -9999,
 * CDF_get_byte -1 (a stored -1 reads the same; CDF_get_byte_array tells
 * them apart) and CDF_get_char a blank. */
float CDF_get_float(int var);
double CDF_get_double(int var);
long CDF_get_long(int var);
int CDF_get_byte(int var);
char CDF_get_char(int var);
/* Reads the block at the current start and counts into array, which holds
 * the product of the counts over the variable's dimensions: 0, or -1 (the
 * array's content is then unspecified). */
int CDF_get_float_array(int var, float *array);
int CDF_get_double_array(int var, double *array);
int CDF_get_byte_array(int var, signed char *array);
/* Reads len characters of the text variable along its last dimension, from
 * index 0 at the current position (as for CDF_put_str; fewer when the
 * dimension is shorter), into str, which holds at least len + 1 characters,
 * and terminates str at index len (and after the characters read). 1, or 0
 * with str "" (when str is not null and len is not negative). */
int CDF_get_str(int var, int len, char *str);

#ifdef __cplusplus
}
#endif

#endif /* QORGRD_H */
