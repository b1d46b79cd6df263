// string: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int fill_string(char *str, char tar, char fill) { return 0; }
extern "C" int strip_string(char *str, char tar) { return 0; }
extern "C" int wsstrip_string(char *str) { return 0; }
extern "C" int wstrim_string(char *str) { return 0; }
extern "C" int trim_string(char *str) { return 0; }
extern "C" int trim_cr_string(char *str) { return 0; }
extern "C" int strip_spaces(char *str) { return 0; }
extern "C" int strip_escape(char *str) { return 0; }
extern "C" int shift_string(char *str, int n) { return 0; }
extern "C" int up_string(char *str) { return 0; }
extern "C" int low_string(char *str) { return 0; }
extern "C" int clean_line(char *str) { return 0; }
extern "C" int string_is_float(const char *str) { return 0; }
extern "C" int string_is_alpha(const char *str) { return 0; }
extern "C" int string_is_num(const char *str) { return 0; }
extern "C" int string_is_num_len(const char *str, int len) { return 0; }
extern "C" int string_is_blank(const char *str) { return 0; }
extern "C" char * create_string(const char *str) { return nullptr; }
extern "C" char * create_strcat(const char *oldstr, const char *delim, const char *string) { return nullptr; }
extern "C" int parse_string(const char *str, char delim, int *argc, char ***argv) { return 0; }
extern "C" int parse_command(const char *str, int *argc, char ***argv) { return 0; }
extern "C" int parse_command_line(const char *command, const char *string, int *argc, char ***argv) { return 0; }
extern "C" int free_parsed_array(int argc, char **argv) { return 0; }
extern "C" int stricmp(const char *s1, const char *s2) { return 0; }
extern "C" int strnicmp(const char *s1, const char *s2, int n) { return 0; }
extern "C" int searchstr(char *const *array, int n, const char *str) { return 0; }
extern "C" char * strlstr(const char *s1, const char *s2) { return nullptr; }
extern "C" int strntcpy(char *str1, const char *str2, int n) { return 0; }
extern "C" int strmcat(char *s1, const char *s2, int m) { return 0; }
extern "C" char * set_num(char *str, const char *format, float x) { return nullptr; }
extern "C" int chk_arg(const char *arg, const char *const *items, int num_items) { return 0; }
extern "C" int fgetline(FILE *fp, char *out) { return 0; }
extern "C" int fskipline(FILE *fp) { return 0; }
extern "C" int fgetnline(FILE *fp, char *out, int len) { return 0; }
extern "C" int fgetstring(FILE *fp, char *out, int len) { return 0; }
extern "C" int fget_rawstring(FILE *fp, char *out, int len) { return 0; }
