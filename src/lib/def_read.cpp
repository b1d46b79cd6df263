// def_read: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int DEF_open(const char *filename) { return 0; }
extern "C" int DEF_close(void) { return 0; }
extern "C" int DEF_prog(void) { return 0; }
extern "C" int DEF_name(const char *name) { return 0; }
extern "C" int DEF_title(const char *title) { return 0; }
extern "C" int DEF_clr_tag(void) { return 0; }
extern "C" int DEF_tag(const char *str) { return 0; }
extern "C" int DEF_get(char *resrc, char *value) { return 0; }
extern "C" int DEF_cmp(const char *resrc, const char *string) { return 0; }
extern "C" int DEF_valid(const char *string) { return 0; }
extern "C" int DEF_parse_name(const char *str, char *ostr) { return 0; }
extern "C" int DEF_env(const char *resrc, const char *env, char *value) { return 0; }
