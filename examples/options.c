/*
 * options.c - a program that declares its own options and reads them from
 * every source: defaults files, the environment and the command line (a
 * running loop window too, when the defaults path names one).
 *
 *   example_options -in=2.5 -ta -ti=Pressure a.txt b.txt
 *   qorconint=5 example_options                 the option's own variable
 *   env qorexample_options.title=Heights example_options
 *   printf '*con_interval 7\n' > .qordef && example_options
 *   example_options -h                          the help, from the same keys
 *
 * A program chooses its options from the suite's one table of resource keys
 * (the README lists all 115): the key fixes the name, the abbreviation, the
 * environment variable and how the value is converted, so every program of
 * the suite spells the same setting the same way.
 */
#include <stdio.h>
#include <stdlib.h>

#include <qor.h>
#include <qorresrc.h>

/* Keyed options, then positional ones; each list ends with RES_null. */
static const res_type keys[] = {RES_help,  RES_batch, RES_message,   RES_con_interval,
                                RES_table, RES_title, RES_file_path, RES_null};
static const res_type positional[] = {RES_filenames, RES_null};

int main(int argc, char **argv) {
    /* The program's own defaults, kept when no source sets the option. */
    float interval = 10.0f;
    int table = 0;
    const char *title = "untitled";
    char *path = NULL;
    int count = 0;
    char **files = NULL;

    QOR_print_version(argc, argv, "example_options");
    RES_init(argc, argv, keys, positional);
    if (FLAG_help()) {
        RES_help_print("example_options", keys, positional);
        QOR_exit(0);
    }
    MESS_print_prog("OPTIONS EXAMPLE"); /* the banner; not shown with -ba */

    /* Typed reads: each leaves the variable alone when the option is not
     * set. The title stays owned by the store; the path is a new copy. */
    RES_getval("con_interval", &interval, CV_float);
    RES_getval("table", &table, CV_bool);
    RES_getval("title", &title, CV_string);
    RES_getval("file_path", &path, CV_path);

    MESS_print(M_PRINT, "interval: %g\n", interval);
    MESS_print(M_PRINT, "table: %s\n", table ? "yes" : "no");
    MESS_print(M_PRINT, "title: %s\n", title);
    MESS_print(M_PRINT, "file path: %s\n", path ? path : "(none)");
    free(path);

    /* Every positional argument, one item each; the list is ours to free. */
    RES_getvals("filename", &count, &files);
    for (int i = 0; i < count; i++)
        MESS_print(M_PRINT, "file %d: %s\n", i + 1, files[i]);
    free_parsed_array(count, files);

    /* A report that did not reach its destination is a failure. */
    if (MESS_flush() != 0) {
        fprintf(stderr, "example_options: %s\n", MESS_failure());
        return 74;
    }
    return 0;
}
