/* A C program of the suite, built against the installed library. */
#include <stdio.h>
#include <string.h>

#include <qor.h>
#include <qorresrc.h>

int main(void) {
    int n = 0;
    char **items = NULL;
    char *argv[] = {"cprog", "-va=Hft", "1000", NULL};
    res_type keys[] = {RES_variable, RES_null};
    res_type pos[] = {RES_values, RES_null};
    int ok = 1;

    /* RES_init reads these three arguments against keys and pos; RES_get("variable") must then
       give "Hft" from the "-va=Hft" option. */
    RES_init(3, argv, keys, pos);
    ok &= strcmp(RES_get("variable"), "Hft") == 0;
    /* The empty field between the commas still counts, so "a,,b" gives three items. */
    ok &= parse_string("a,,b", ',', &n, &items) == 0 && n == 3;
    free_parsed_array(n, items);
    ok &= strcmp(QOR_version(), "5.60.4-LINUX-X11") == 0;
    if (!ok) {
        fprintf(stderr, "cprog: unexpected results\n");
        return 1;
    }
    return 0;
}
