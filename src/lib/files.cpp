// files: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int FILE_is_stdio(const char *file) { return 0; }
extern "C" int FILE_fullpath(const char *filename) { return 0; }
extern "C" int FILE_add_path_delim(char *path) { return 0; }
extern "C" char * FILE_add_path(const char *path, const char *file, char *filename) { return nullptr; }
extern "C" int FILE_add_user_path(const char *file, char *filename) { return 0; }
extern "C" int FILE_exist(const char *file) { return 0; }
extern "C" int FILE_is_dir(const char *file) { return 0; }
extern "C" int FILE_is_file(const char *file) { return 0; }
extern "C" int FILE_is_fifo(const char *file) { return 0; }
extern "C" int FILE_is_device(const char *file) { return 0; }
extern "C" long FILE_size(const char *file) { return 0; }
extern "C" long FILE_modtime(const char *file) { return 0; }
extern "C" int FILE_delete(const char *file) { return 0; }
extern "C" FILE * FILE_open(const char *file, const char *access) { return nullptr; }
extern "C" int FILE_make_dir(char *dir, int flag) { return 0; }
extern "C" int FILE_overwrite(const char *filename, int flag) { return 0; }
extern "C" int FILE_type(const char *filename) { return 0; }
extern "C" int FILE_set_key(char key, const char *str) { return 0; }
extern "C" int FILE_get_key(char key, char *str) { return 0; }
extern "C" int FILE_set_time(const Date *date) { return 0; }
extern "C" int FILE_get_time(Date *date) { return 0; }
extern "C" int FILE_reset_time(void) { return 0; }
extern "C" int FILE_set_name_conv(const char *str) { return 0; }
extern "C" int FILE_get_name_conv(char *str) { return 0; }
extern "C" int FILE_save_name_conv(void) { return 0; }
extern "C" int FILE_restore_name_conv(void) { return 0; }
extern "C" int FILE_set_late_off(int late_off) { return 0; }
extern "C" int FILE_get_late_off(void) { return 0; }
extern "C" int FILE_set_min_size(int size) { return 0; }
extern "C" int FILE_get_min_size(void) { return 0; }
extern "C" int FILE_set_filename(const char *name) { return 0; }
extern "C" const char * FILE_get_filename(char *name) { return nullptr; }
extern "C" int FILE_set_type(int type) { return 0; }
extern "C" int FILE_set_ext_info(const char *info) { return 0; }
extern "C" const char * FILE_get_ext_info(void) { return nullptr; }
extern "C" int FILE_set_name(const char *type) { return 0; }
