// flag: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int FLAG_get(int flag) { return 0; }
extern "C" long FLAG_getl(int flag) { return 0; }
extern "C" int FLAG_set(int flag, int value) { return 0; }
extern "C" int FLAG_setl(int flag, long value) { return 0; }
extern "C" int FLAG_reset(int value) { return 0; }
extern "C" int FLAG_resetl(long value) { return 0; }
extern "C" int FLAG_batch(void) { return 0; }
extern "C" int FLAG_set_batch(int val) { return 0; }
extern "C" int FLAG_help(void) { return 0; }
extern "C" int FLAG_setplot(int type, int val) { return 0; }
extern "C" int FLAG_getplot(int type) { return 0; }
extern "C" int FLAG_resetplot(int val) { return 0; }
