/* A C program that writes and reads a netCDF file through the installed
 * netCDF access layer (pkg-config qor-netcdf). */
#include <stdio.h>
#include <string.h>

#include <qorgrd.h>

int main(int argc, char **argv) {
    /* Holds up to 8 characters plus the terminator, matching the "len" dimension of 8. */
    char name[9] = "";
    int ok = 1, dim, var, str;

    if (argc != 2) return 2;
    ok &= CDF_open(argv[1], 1) >= 0;
    dim = CDF_def_dim("station", 2);
    CDF_def_dim("len", 8);
    /* CDF_set_shape takes a count and then that many dimension ids: "temp" runs over station only,
       "id" over station and len. */
    CDF_set_shape(1, dim);
    var = CDF_def_float_var("temp");
    CDF_set_shape(2, dim, CDF_get_dim("len"));
    str = CDF_def_char_var("id");
    ok &= CDF_put_base_att(var, "Temperature", "K") == 1 && CDF_put_fill_att(var) == 1;
    ok &= CDF_end_def() == 0;
    /* Only station index 1 is written, so index 0 is left at the fill value that CDF_put_fill_att
       declared. */
    CDF_set_pos(1, 1);
    ok &= CDF_put_float(var, 280.5f) == 1 && CDF_put_str(str, "KDEN") == 1;
    ok &= CDF_close() == 0;

    ok &= CDF_open(argv[1], 0) >= 0;
    CDF_set_pos(1, 1);
    /* 280.5 is exact in single precision, so the round trip can be compared with ==. */
    ok &= CDF_get_float(CDF_get_var("temp")) == 280.5f;
    ok &= CDF_get_str(CDF_get_var("id"), 8, name) == 1 && strcmp(name, "KDEN") == 0;
    CDF_set_pos(1, 0);
    ok &= CDF_get_float(CDF_get_var("temp")) == -9999.0f; /* the fill value */
    ok &= CDF_close() == 0;
    if (!ok) {
        fprintf(stderr, "cnetcdf: unexpected results\n");
        return 1;
    }
    return 0;
}
