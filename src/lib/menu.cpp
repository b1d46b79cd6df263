// menu: placeholder definitions until the module is written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "qor.h"

extern "C" int MENU_print(const char *title, const MENU_item *menu, int menu_num, int flag) { return 0; }
extern "C" int MENU_process(const char *title, const MENU_item *menu, int menu_num, const char *prompt, char *string, int flag) { return 0; }
extern "C" int MENU_search(const char *item, const MENU_item *menu) { return 0; }
extern "C" const char * MENU_get_abbr(int index, const MENU_item *menu) { return nullptr; }
extern "C" int MENU_check(int index, const MENU_item *menu, int menu_num) { return 0; }
