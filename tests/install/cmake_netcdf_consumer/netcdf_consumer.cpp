// A C++ program of the suite that uses the netCDF access layer, built
// against the installed CMake package (find_package(qor), qor::netcdf).
#include <qorgrd.h>

#include <string>

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    bool ok = CDF_open(argv[1], 1) >= 0;
    ok = ok && CDF_put_glob_att("title", "consumer") == 1 && CDF_end_def() == 0 && CDF_close() == 0;
    char title[CDF_ATT_LEN];
    ok = ok && CDF_open(argv[1], 0) >= 0 && CDF_get_glob_att("title", title) == 1;
    CDF_close();
    return ok && std::string(title) == "consumer" ? 0 : 1;
}
