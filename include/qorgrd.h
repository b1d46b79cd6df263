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

/* ---------------------------------------------------------------------------
 * Grid coordinates, direction adjustment and plot thinning
 * ------------------------------------------------------------------------- */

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
 * A regular file opened for reading is read through a memory map, so its
 * stream has no descriptor (fileno gives -1); what the file gains while it
 * is open is read too, after GRD_set_pos or fseek past a reported end. It
 * must not be cut shorter meanwhile: a process that reads a mapped file
 * past its new end is killed by SIGBUS. */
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

#ifdef __cplusplus
}
#endif

#endif /* QORGRD_H */
