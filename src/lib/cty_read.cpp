// cty_read: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qorcty.h"

extern "C" int CTY_open(const char *filename, int f_access, int f_type) { return 0; }
extern "C" int CTY_read(int fd, CTY_data *data) { return 0; }
extern "C" int CTY_rewind(int fd) { return 0; }
extern "C" int CTY_getinfo(int fd, CTY_info *info) { return 0; }
extern "C" int CTY_close(int fd) { return 0; }
extern "C" int CTY_open_file(const char *city_file, int *num_stats) { return 0; }
extern "C" int CTY_get(const char *city_file, const char *id, CTY_data *data) { return 0; }
extern "C" int CTY_get_loc(const char *city_file, const char *id, float *lat, float *lon) { return 0; }
extern "C" int CTY_data_init(CTY_data *data) { return 0; }
