// resrc: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qorresrc.h"

extern "C" int RES_new(int index, const char *name, const char *data, DEF_convert cvt) { return 0; }
extern "C" int RES_append(int index, const char *name, const char *data, DEF_convert cvt) { return 0; }
extern "C" int RES_put(const char *name, const char *value) { return 0; }
extern "C" const char * RES_get(const char *name) { return nullptr; }
extern "C" int RES_getval(const char *name, void *out, DEF_convert cvt) { return 0; }
extern "C" int RES_getvals(const char *name, int *count, char ***list) { return 0; }
extern "C" int RES_list(void) { return 0; }
extern "C" int RES_setCL(int argc, char *const *argv) { return 0; }
extern "C" const char * RES_get_prog(void) { return nullptr; }
extern "C" char * RES_get_progname(char *prog) { return nullptr; }
extern "C" int RES_set_device(const char *text) { return 0; }
extern "C" int RES_fill_obj(RES_defobj *obj, const char *def, const char *env, const char *cmd, DEF_convert cvt, void *out, int *num) { return 0; }
extern "C" int RES_enter(RES_defobj *obj, res_type key) { return 0; }
extern "C" int RES_init(int argc, char *const *argv, const res_type *res_key, const res_type *res_pos) { return 0; }
extern "C" int RES_decode(const char *progname, const char *class_name, int argc, char *const *argv, RES_defobj *def_table) { return 0; }
extern "C" int RES_conv_data(const char *data, void *out, DEF_convert cvt) { return 0; }
extern "C" int RES_help_print(const char *name, const res_type *res_key, const res_type *res_pos) { return 0; }
extern "C" int RES_help_item(res_type res) { return 0; }
