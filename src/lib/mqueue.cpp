// mqueue: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int MQ_timeout(int val) { return 0; }
extern "C" int MQ_timeout_func(MQ_handler func) { return 0; }
extern "C" void MQ_intrp(int sig) {}
extern "C" int MQ_enable_alarm(void) { return 0; }
extern "C" int MQ_disable_alarm(void) { return 0; }
extern "C" int MQ_offset(int ind) { return 0; }
extern "C" int MQ_settype(int ind) { return 0; }
extern "C" int MQ_put(int msgqid, int conn_id, const char *format, ...) { return 0; }
extern "C" int MQ_sput(int msgqid, int conn_id, int flag, const char *format, ...) { return 0; }
extern "C" int MQ_get(int msgqid, int conn_id, char *item) { return 0; }
extern "C" int MQ_sget(int msgqid, int *conn_id, char *item) { return 0; }
extern "C" int MQ_clear(int msgqid, int index) { return 0; }
extern "C" int MQ_open(int num) { return 0; }
extern "C" int MQ_create(int num) { return 0; }
extern "C" int MQ_del(int msgqid) { return 0; }
extern "C" int MQ_connect(int msgqid) { return 0; }
extern "C" int MQ_find(int ind) { return 0; }
extern "C" int MQ_params(void) { return 0; }
