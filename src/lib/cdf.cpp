// cdf: the netCDF access layer. One current netCDF file, one current shape
// (while defining) or position (while reading and writing), and one call per
// value type, over the netCDF library's version-2 interface. It also fixes
// the attribute conventions of the suite's netCDF files: text "long_name"
// and "units", a "valid_range" pair, a "_FillValue" of -9999, and strings
// stored with their NUL along a last dimension.
//
// This file is the library component qor_netcdf, the only one that links
// netCDF: programs that do not call it never load netCDF.
#include <netcdf.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "internal.h"
#include "qorgrd.h"

namespace {

constexpr int kMaxDims = CDF_MAX_DIMS;
constexpr float kFillValue = QOR_MISSING;
constexpr int kNoId = -1;  // no file, no variable

struct CdfState {
    int fd = 0;                   // netCDF id of the current file; -1 after a failed open
    long start[kMaxDims] = {};    // dimension ids while defining; start indexes while accessing
    long count[kMaxDims] = {};    // counts per dimension for block access
    int ndim = 0;                 // entries in use; -1 after a refused shape or position
    bool errors_chosen = false;   // CDF_print_errors was called, or the default was set
};

CdfState state;

// netCDF's version-2 interface starts out ending the whole process on any
// error (a missing file, an unknown variable). A library call must never end
// its caller, so unless the program chose otherwise, errors are reported but
// not fatal, as CDF_print_errors(1) sets them.
void choose_error_option() {
    if (state.errors_chosen) return;
    ncopts = NC_VERBOSE;
    state.errors_chosen = true;
}

bool file_open() {
    choose_error_option();
    return state.fd != kNoId;
}

// The layer's own refusals follow the same switch as netCDF's errors.
void complain(const char *format, ...) QOR_PRINTF(1, 2);
void complain(const char *format, ...) {
    if (!(ncopts & NC_VERBOSE)) return;
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    MESS_print(qor::kError, "%s\n", text);
}

// --- Value types -------------------------------------------------------------
// Every stored type the layer reads or writes, with the range a value must
// lie in to be stored. Values move between the caller's type and the stored
// type through double, which holds every value of the 8-, 16- and 32-bit
// types exactly; into an integer type they are truncated towards zero, as
// netCDF's own conversions do.

template <class T>
void widen(const void *in, double *out, std::size_t n) {
    const auto *src = static_cast<const unsigned char *>(in);
    for (std::size_t i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, src + i * sizeof v, sizeof v);
        out[i] = static_cast<double>(v);
    }
}

template <class T>
void narrow(const double *in, void *out, std::size_t n) {
    auto *dst = static_cast<unsigned char *>(out);
    for (std::size_t i = 0; i < n; ++i) {
        const T v = static_cast<T>(in[i]);
        std::memcpy(dst + i * sizeof v, &v, sizeof v);
    }
}

struct ValueType {
    nc_type type;
    const char *name;
    std::size_t size;
    bool integral;
    double min, max;
    void (*widen)(const void *, double *, std::size_t);
    void (*narrow)(const double *, void *, std::size_t);
};

// The largest doubles below 2^63 and 2^64: the top of the 64-bit ranges.
constexpr double kInt64Top = 0x1.fffffffffffffp+62;
constexpr double kUInt64Top = 0x1.fffffffffffffp+63;

template <class T>
constexpr ValueType numbers(nc_type type, const char *name, bool integral, double min, double max) {
    return {type, name, sizeof(T), integral, min, max, widen<T>, narrow<T>};
}

constexpr ValueType kValueTypes[] = {
    numbers<signed char>(NC_BYTE, "byte", true, SCHAR_MIN, SCHAR_MAX),
    {NC_CHAR, "char", 1, false, 0, 0, nullptr, nullptr},
    numbers<short>(NC_SHORT, "short", true, SHRT_MIN, SHRT_MAX),
    numbers<int>(NC_INT, "long", true, INT_MIN, INT_MAX),
    numbers<float>(NC_FLOAT, "float", false, -FLT_MAX, FLT_MAX),
    numbers<double>(NC_DOUBLE, "double", false, -DBL_MAX, DBL_MAX),
    numbers<unsigned char>(NC_UBYTE, "ubyte", true, 0, UCHAR_MAX),
    numbers<unsigned short>(NC_USHORT, "ushort", true, 0, USHRT_MAX),
    numbers<unsigned>(NC_UINT, "uint", true, 0, UINT_MAX),
    numbers<long long>(NC_INT64, "int64", true, -0x1p63, kInt64Top),
    numbers<unsigned long long>(NC_UINT64, "uint64", true, 0, kUInt64Top),
};

const ValueType *value_type(nc_type type) {
    for (const auto &t : kValueTypes)
        if (t.type == type) return &t;
    return nullptr;
}

bool is_text(const ValueType &t) { return t.type == NC_CHAR; }

// Infinities and NaN pass into the floating types; integers take finite
// values whose truncation lies in range, floats finite values in range.
bool fits(const ValueType &t, double v) {
    if (t.integral) {
        if (!std::isfinite(v)) return false;
        v = std::trunc(v);
    } else if (!std::isfinite(v)) {
        return true;
    }
    return v >= t.min && v <= t.max;
}

// Every value of `from` fits `to`: no value needs checking.
bool holds_all(const ValueType &to, const ValueType &from) {
    return from.min >= to.min && from.max <= to.max && (from.integral || !to.integral);
}

// --- Variables ---------------------------------------------------------------

// What a read or write needs to know of a variable.
struct Variable {
    int id = kNoId;
    const ValueType *type = nullptr;
    int ndims = 0;
};

// Looks up variable id of the current file for an access by `op` in the
// caller's type `want`. False, without calling netCDF, when no file is open
// or the id is -1; false with a message when there is no usable position,
// the variable has more dimensions than a position holds, or its stored
// type cannot be converted to or from `want`.
bool find_variable(const char *op, int id, nc_type want, Variable &var) {
    if (!file_open() || id == kNoId) return false;
    if (state.ndim < 0) {
        complain("%s: no shape or position is in use", op);
        return false;
    }
    nc_type type = NC_NAT;
    int ndims = 0;
    if (ncvarinq(state.fd, id, nullptr, &type, &ndims, nullptr, nullptr) == -1) return false;
    if (ndims > kMaxDims) {
        complain("%s: variable %d has %d dimensions, more than the %d a position holds", op, id,
                 ndims, kMaxDims);
        return false;
    }
    const ValueType *stored = value_type(type);
    const ValueType *wanted = value_type(want);
    if (!stored) {
        complain("%s: variable %d has a type (%d) that is not handled", op, id, type);
        return false;
    }
    if (is_text(*stored) != is_text(*wanted)) {
        complain("%s: variable %d holds %s, not %s", op, id, is_text(*stored) ? "text" : "numbers",
                 is_text(*wanted) ? "text" : "numbers");
        return false;
    }
    var.id = id;
    var.type = stored;
    var.ndims = ndims;
    return true;
}

// Number of values in the block start/count of var; false with a message
// for a negative count or a block too large to convert.
bool block_size(const char *op, const Variable &var, std::size_t &n) {
    n = 1;
    for (int k = 0; k < var.ndims; ++k) {
        if (state.count[k] < 0) {
            complain("%s: count %ld of dimension %d is negative", op, state.count[k], k);
            return false;
        }
        const auto c = static_cast<std::size_t>(state.count[k]);
        if (c != 0 && n > SIZE_MAX / sizeof(double) / c) {
            complain("%s: block of variable %d is too large", op, var.id);
            return false;
        }
        n *= c;
    }
    return true;
}

// --- Reading and writing -----------------------------------------------------
// One value (at start) or a block (start/count) moves directly when the
// stored type is the caller's; otherwise through a buffer of the stored type,
// converted value by value. A write converts everything before writing, so
// a value out of range leaves the file unchanged.

bool convert(const char *op, const ValueType &from, const void *in, const ValueType &to, void *out,
             std::size_t n) {
    if (to.type == NC_DOUBLE) {  // holds every value
        from.widen(in, static_cast<double *>(out), n);
        return true;
    }
    std::vector<double> values(n);
    from.widen(in, values.data(), n);
    if (!holds_all(to, from)) {
        for (const double v : values) {
            if (!fits(to, v)) {
                complain("%s: value %g does not fit a %s", op, v, to.name);
                return false;
            }
        }
    }
    to.narrow(values.data(), out, n);
    return true;
}

// Runs one netCDF transfer of n values of var's stored type, from or into
// the caller's memory of type `want`: `io(buffer)` makes the call on memory
// of the stored type.
template <class Io>
bool transfer(const char *op, const Variable &var, nc_type want, void *caller, std::size_t n,
              bool writing, Io io) {
    const ValueType &wanted = *value_type(want);
    if (var.type == &wanted) return io(caller) != -1;
    try {
        std::vector<unsigned char> buffer(n * var.type->size);
        if (writing)
            return convert(op, wanted, caller, *var.type, buffer.data(), n) && io(buffer.data()) != -1;
        return io(buffer.data()) != -1 && convert(op, *var.type, buffer.data(), wanted, caller, n);
    } catch (const std::bad_alloc &) {
        complain("%s: out of memory for %zu values", op, n);
        return false;
    }
}

bool put_value(const char *op, int id, nc_type want, const void *value) {
    Variable var;
    if (!find_variable(op, id, want, var)) return false;
    return transfer(op, var, want, const_cast<void *>(value), 1, true,
                    [&](void *p) { return ncvarput1(state.fd, var.id, state.start, p); });
}

bool get_value(const char *op, int id, nc_type want, void *value) {
    Variable var;
    if (!find_variable(op, id, want, var)) return false;
    return transfer(op, var, want, value, 1, false,
                    [&](void *p) { return ncvarget1(state.fd, var.id, state.start, p); });
}

bool put_block(const char *op, int id, nc_type want, const void *array) {
    Variable var;
    std::size_t n = 0;
    if (!array || !find_variable(op, id, want, var) || !block_size(op, var, n)) return false;
    return transfer(op, var, want, const_cast<void *>(array), n, true, [&](void *p) {
        return ncvarput(state.fd, var.id, state.start, state.count, p);
    });
}

bool get_block(const char *op, int id, nc_type want, void *array) {
    Variable var;
    std::size_t n = 0;
    if (!array || !find_variable(op, id, want, var) || !block_size(op, var, n)) return false;
    return transfer(op, var, want, array, n, false, [&](void *p) {
        return ncvarget(state.fd, var.id, state.start, state.count, p);
    });
}

// A string runs along the dimension after the current position, which must
// exist and be the variable's last; the position must name one string.
bool string_slot(const char *op, int id, Variable &var) {
    if (!find_variable(op, id, NC_CHAR, var)) return false;
    if (state.ndim >= kMaxDims) {
        complain("%s: a position of %d dimensions leaves none for the string", op, state.ndim);
        return false;
    }
    if (var.ndims != state.ndim + 1) {
        complain("%s: variable %d has %d dimensions; a string at a position of %d needs %d", op, id,
                 var.ndims, state.ndim, state.ndim + 1);
        return false;
    }
    for (int k = 0; k < state.ndim; ++k) {
        if (state.count[k] != 1) {
            complain("%s: the position is a range, not one string", op);
            return false;
        }
    }
    return true;
}

// --- Shapes and positions ----------------------------------------------------

// What the variable arguments of a shape or position give per dimension:
// a dimension id, a start index (count 1), or a start index and a count.
enum class Entries { kShape, kPosition, kRange };

int set_entries(const char *op, Entries kind, int num, va_list ap) {
    if (num < 0 || num > kMaxDims) {
        complain("%s: %d dimensions refused (at most %d)", op, num, kMaxDims);
        state.ndim = -1;
        return -1;
    }
    for (int k = 0; k < num; ++k) {
        state.start[k] = va_arg(ap, int);
        if (kind == Entries::kPosition) state.count[k] = 1;
        if (kind == Entries::kRange) state.count[k] = va_arg(ap, int);
    }
    state.ndim = num;
    return 0;
}

int define(const char *name, nc_type type, int ndims, const int *dims) {
    if (!file_open() || !name) return kNoId;
    return ncvardef(state.fd, name, type, ndims, dims);
}

int define_in_shape(const char *name, nc_type type) {
    if (!file_open()) return kNoId;
    if (state.ndim < 0) {
        complain("no shape is in use for variable %s", name ? name : "(null)");
        return kNoId;
    }
    int dims[kMaxDims];
    for (int k = 0; k < state.ndim; ++k) dims[k] = static_cast<int>(state.start[k]);
    return define(name, type, state.ndim, dims);
}

// --- Attributes --------------------------------------------------------------
// Variable id -1 is "no variable" for the variable attributes, though netCDF
// takes it for the global ones: those have their own operations.

bool put_att(int id, const char *name, nc_type type, int len, const void *value) {
    if (!file_open() || !name || !value) return false;
    return ncattput(state.fd, id, name, type, len, value) != -1;
}

bool put_text_att(int id, const char *name, const char *text) {
    return text && put_att(id, name, NC_CHAR, static_cast<int>(std::strlen(text)), text);
}

bool put_var_att(int id, const char *name, nc_type type, int len, const void *value) {
    return id != kNoId && put_att(id, name, type, len, value);
}

// netCDF's long is 32 bits wide, the C long of the interface may be wider.
bool to_nclong(const char *op, long value, nclong &out) {
    if (value < INT_MIN || value > INT_MAX) {
        complain("%s: %ld does not fit 32 bits", op, value);
        return false;
    }
    out = static_cast<nclong>(value);
    return true;
}

bool put_long_att(int id, const char *name, int len, const long *values) {
    nclong v[2];
    for (int i = 0; i < len; ++i)
        if (!to_nclong(name, values[i], v[i])) return false;
    return put_var_att(id, name, NC_INT, len, v);
}

}  // namespace

// --- File and definitions ------------------------------------------------------

extern "C" int CDF_set_fd(int val) {
    state.fd = val;
    return 0;
}

extern "C" int CDF_print_errors(int val) {
    ncopts = val == 1 ? NC_VERBOSE : 0;
    state.errors_chosen = true;
    return 0;
}

extern "C" int CDF_open(const char *filename, int access) {
    choose_error_option();
    if (access != 0 && access != 1) return state.fd;
    if (!filename)
        state.fd = kNoId;
    else
        state.fd = access == 0 ? ncopen(filename, NC_NOWRITE) : nccreate(filename, NC_CLOBBER);
    return state.fd;
}

extern "C" int CDF_def_dim(const char *name, long size) {
    if (!file_open() || !name) return kNoId;
    return ncdimdef(state.fd, name, size);
}

extern "C" int CDF_end_def(void) {
    if (!file_open()) return -1;
    return ncendef(state.fd) == -1 ? -1 : 0;
}

extern "C" int CDF_close(void) {
    if (!file_open()) return -1;
    const int status = ncclose(state.fd);
    state.fd = kNoId;
    return status == -1 ? -1 : 0;
}

extern "C" int CDF_get_dim(const char *name) {
    if (!file_open() || !name) return kNoId;
    return ncdimid(state.fd, name);
}

extern "C" long CDF_get_dim_size(int dim) {
    if (!file_open()) return -1;
    if (dim == -1) {
        if (ncinquire(state.fd, nullptr, nullptr, nullptr, &dim) == -1) return -1;
        if (dim == -1) {
            complain("CDF_get_dim_size: the file has no record dimension");
            return -1;
        }
    }
    long len = 0;
    return ncdiminq(state.fd, dim, nullptr, &len) == -1 ? -1 : len;
}

extern "C" int CDF_set_shape(int num, ...) {
    va_list ap;
    va_start(ap, num);
    const int result = set_entries("CDF_set_shape", Entries::kShape, num, ap);
    va_end(ap);
    return result;
}

extern "C" int CDF_def_var(const char *name, int type, int ndims, ...) {
    if (ndims < 0 || ndims > kMaxDims) {
        complain("CDF_def_var: %d dimensions refused (at most %d)", ndims, kMaxDims);
        return kNoId;
    }
    int dims[kMaxDims];
    va_list ap;
    va_start(ap, ndims);
    for (int k = 0; k < ndims; ++k) dims[k] = va_arg(ap, int);
    va_end(ap);
    return define(name, static_cast<nc_type>(type), ndims, dims);
}

extern "C" int CDF_def_float_var(const char *name) { return define_in_shape(name, NC_FLOAT); }
extern "C" int CDF_def_long_var(const char *name) { return define_in_shape(name, NC_INT); }
extern "C" int CDF_def_short_var(const char *name) { return define_in_shape(name, NC_SHORT); }
extern "C" int CDF_def_byte_var(const char *name) { return define_in_shape(name, NC_BYTE); }
extern "C" int CDF_def_char_var(const char *name) { return define_in_shape(name, NC_CHAR); }

extern "C" int CDF_get_var(const char *name) {
    if (!file_open() || !name) return kNoId;
    return ncvarid(state.fd, name);
}

// --- Attributes ------------------------------------------------------------------

extern "C" int CDF_put_glob_att(const char *name, const char *value) {
    return put_text_att(NC_GLOBAL, name, value);
}

extern "C" int CDF_get_glob_att(const char *name, char *value) {
    if (!value) return 0;
    value[0] = '\0';
    if (!file_open() || !name) return 0;
    nc_type type = NC_NAT;
    int len = 0;
    if (ncattinq(state.fd, NC_GLOBAL, name, &type, &len) == -1) return 0;
    if (type != NC_CHAR) {
        complain("CDF_get_glob_att: global attribute %s is not text", name);
        return 0;
    }
    if (len < 0 || len >= CDF_ATT_LEN) {
        complain("CDF_get_glob_att: global attribute %s has %d characters, more than %d", name, len,
                 CDF_ATT_LEN - 1);
        return 0;
    }
    if (ncattget(state.fd, NC_GLOBAL, name, value) == -1) {
        value[0] = '\0';
        return 0;
    }
    value[len] = '\0';
    return 1;
}

extern "C" int CDF_put_base_att(int id, const char *long_name, const char *units) {
    if (!file_open() || id == kNoId) return 0;
    if (long_name && !put_text_att(id, "long_name", long_name)) return 0;
    if (units && !put_text_att(id, "units", units)) return 0;
    return 1;
}

extern "C" int CDF_put_float_range_att(int id, float min, float max) {
    const float range[2] = {min, max};
    return put_var_att(id, "valid_range", NC_FLOAT, 2, range);
}

extern "C" int CDF_put_long_range_att(int id, long min, long max) {
    const long range[2] = {min, max};
    return put_long_att(id, "valid_range", 2, range);
}

extern "C" int CDF_put_fill_att(int id) {
    return put_var_att(id, "_FillValue", NC_FLOAT, 1, &kFillValue);
}

extern "C" int CDF_put_long_fill_att(int id, long val) { return put_long_att(id, "_FillValue", 1, &val); }

// --- Positions and data ------------------------------------------------------------

extern "C" int CDF_set_pos(int num, ...) {
    va_list ap;
    va_start(ap, num);
    const int result = set_entries("CDF_set_pos", Entries::kPosition, num, ap);
    va_end(ap);
    return result;
}

extern "C" int CDF_set_range(int num, ...) {
    va_list ap;
    va_start(ap, num);
    const int result = set_entries("CDF_set_range", Entries::kRange, num, ap);
    va_end(ap);
    return result;
}

extern "C" int CDF_put_float(int var, float value) { return put_value("CDF_put_float", var, NC_FLOAT, &value); }

extern "C" int CDF_put_long(int var, long value) {
    nclong v = 0;
    return to_nclong("CDF_put_long", value, v) && put_value("CDF_put_long", var, NC_INT, &v);
}

extern "C" int CDF_put_short(int var, short value) { return put_value("CDF_put_short", var, NC_SHORT, &value); }
extern "C" int CDF_put_byte(int var, signed char value) { return put_value("CDF_put_byte", var, NC_BYTE, &value); }
extern "C" int CDF_put_char(int var, char value) { return put_value("CDF_put_char", var, NC_CHAR, &value); }

extern "C" int CDF_put_float_array(int var, const float *array) {
    return put_block("CDF_put_float_array", var, NC_FLOAT, array);
}

extern "C" int CDF_put_byte_array(int var, const signed char *array) {
    return put_block("CDF_put_byte_array", var, NC_BYTE, array);
}

extern "C" int CDF_put_str(int var, const char *str) {
    Variable v;
    if (!str || !string_slot("CDF_put_str", var, v)) return 0;
    state.start[state.ndim] = 0;
    state.count[state.ndim] = static_cast<long>(std::strlen(str)) + 1;
    return ncvarput(state.fd, v.id, state.start, state.count, str) == -1 ? 0 : 1;
}

extern "C" float CDF_get_float(int var) {
    float v = 0;
    return get_value("CDF_get_float", var, NC_FLOAT, &v) ? v : kFillValue;
}

extern "C" double CDF_get_double(int var) {
    double v = 0;
    return get_value("CDF_get_double", var, NC_DOUBLE, &v) ? v : QOR_MISSING;
}

extern "C" long CDF_get_long(int var) {
    nclong v = 0;
    return get_value("CDF_get_long", var, NC_INT, &v) ? v : QOR_MISSING;
}

extern "C" int CDF_get_byte(int var) {
    signed char v = 0;
    return get_value("CDF_get_byte", var, NC_BYTE, &v) ? v : -1;
}

extern "C" char CDF_get_char(int var) {
    char v = 0;
    return get_value("CDF_get_char", var, NC_CHAR, &v) ? v : ' ';
}

extern "C" int CDF_get_float_array(int var, float *array) {
    return get_block("CDF_get_float_array", var, NC_FLOAT, array) ? 0 : -1;
}

extern "C" int CDF_get_double_array(int var, double *array) {
    return get_block("CDF_get_double_array", var, NC_DOUBLE, array) ? 0 : -1;
}

extern "C" int CDF_get_byte_array(int var, signed char *array) {
    return get_block("CDF_get_byte_array", var, NC_BYTE, array) ? 0 : -1;
}

extern "C" int CDF_get_str(int var, int len, char *str) {
    if (!str || len < 0) return 0;
    std::memset(str, 0, static_cast<std::size_t>(len) + 1);
    Variable v;
    if (!string_slot("CDF_get_str", var, v)) return 0;
    // A string dimension shorter than len gives what it holds.
    int dims[kMaxDims];
    long room = 0;
    if (ncvarinq(state.fd, v.id, nullptr, nullptr, nullptr, dims, nullptr) == -1 ||
        ncdiminq(state.fd, dims[state.ndim], nullptr, &room) == -1)
        return 0;
    state.start[state.ndim] = 0;
    state.count[state.ndim] = room < len ? room : len;
    if (ncvarget(state.fd, v.id, state.start, state.count, str) == -1) {
        str[0] = '\0';
        return 0;
    }
    return 1;
}
