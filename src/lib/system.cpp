// system: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" const char * QOR_version(void) { return nullptr; }
extern "C" void QOR_exit(int status) { std::fflush(nullptr); std::exit(status); }
extern "C" int QOR_get_pid(void) { return 0; }
extern "C" int QOR_set_command(const char *string) { return 0; }
extern "C" char * QOR_promptl(const char *prompt, char *str) { return nullptr; }
extern "C" char * QOR_prompts(const char *prompt, char *str, int length) { return nullptr; }
extern "C" float QOR_promptf(const char *prompt) { return 0; }
extern "C" int QOR_promptd(const char *prompt) { return 0; }
extern "C" int QOR_sleep(float secs) { return 0; }
extern "C" int QOR_init_time(void) { return 0; }
extern "C" float QOR_elapse_time(void) { return 0; }
extern "C" int QOR_run(const char *filename, char *const argv[], char *const env[], int flag) { return 0; }
extern "C" int QOR_run_func(int (*func)(int), int arg) { return 0; }
extern "C" int QOR_back_proc(void) { return 0; }
extern "C" int QOR_set_infile(const char *name) { return 0; }
extern "C" int QOR_set_outfile(const char *name) { return 0; }
extern "C" int QOR_add_proc(int pid, const char *name) { return 0; }
extern "C" int QOR_numproc(void) { return 0; }
extern "C" int QOR_proc(int pid) { return 0; }
extern "C" int QOR_proc_id(int proc) { return 0; }
extern "C" const char * QOR_proc_name(int proc) { return nullptr; }
extern "C" int QOR_set_proc(int proc, int value) { return 0; }
extern "C" int QOR_clr_proc(int proc) { return 0; }
extern "C" int QOR_chk_proc(int proc) { return 0; }
extern "C" int QOR_get_virt_mem(void) { return 0; }
