/* Every public header, together, in a C11 translation unit. */
#include "qor.h"
#include "qorresrc.h"
#include "qorcty.h"
#include "qorgrd.h"
#include "qorupa.h"
#include "qorraw.h"

/* Returns 0 only when all three checks on the last line hold, so running it tests the headers'
   declarations as well as compiling them together. */
int main(void) {
    Date d;
    Domain dom;
    MENU_item item = {"Exit program", "exit", 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CTY_data cty;
    UPA_level lev = {500.0f, 5574.0f, -21.2f, -30.0f, 270.0f, 20.0f};
    RES_defobj def;
    res_type keys[] = {RES_help, RES_null};
    DATE_init(&d);
    DOM_init(&dom);
    CTY_data_init(&cty);
    /* RES_POSITION(10) is stored in the command field, which the final check expects
       RES_cmd_position to read back as 10. */
    RES_fill_obj(&def, "value", "qorvalue", RES_POSITION(10), CV_strings, 0, 0);
    (void)keys;
    (void)lev;
    return (item.index == 0 && RES_cmd_position(def.cmd) == 10 && stricmp("ABC", "abc") == 0) ? 0 : 1;
}
