// mess: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int MESS_print(M_type type, const char *format, ...) { va_list ap; va_start(ap, format); std::vprintf(format, ap); va_end(ap); return 1; }
extern "C" int MESS_hold(M_type type, const char *mess) { return 0; }
extern "C" int MESS_print_prog(const char *string) { return 0; }
extern "C" int MESS_set(int oper, M_type level) { return 0; }
extern "C" int MESS_set_str(const char *str) { return 0; }
extern "C" M_type MESS_get(void) { return 0; }
extern "C" int MESS_check(M_type level) { return 0; }
extern "C" int MESS_check_set(void) { return 0; }
extern "C" int MESS_get_max_lines(void) { return 0; }
extern "C" int MESS_set_page(int val) { return 0; }
extern "C" int MESS_set_out(int val) { return 0; }
extern "C" int MESS_file(const char *filename, const char *access) { return 0; }
extern "C" int MESS_file_close(void) { return 0; }
