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

/* ---------------------------------------------------------------------------
 * Grid files
 * ------------------------------------------------------------------------- */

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
