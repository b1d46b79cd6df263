/*
 * dates.c - date labels, forecast labels and date sequences in a time zone.
 *
 *   example_dates                              now, labels in UTC
 *   example_dates 202403051830                 a given time, YYYYMMDDHHMM
 *   qortz=EST:-5 example_dates 202403051830    labels in Eastern time
 *   qortz=-CST:-6 example_dates 202403051830   12-hour labels, UTC after them
 *
 * Dates are UTC inside the program; the time zone (the environment variable
 * qortz, read at start-up) changes only how labels show them.
 */
#include <stdio.h>

#include <qor.h>
#include <qorresrc.h>

static const res_type keys[] = {RES_help, RES_batch, RES_message, RES_null};
static const res_type positional[] = {RES_filename, RES_null};

int main(int argc, char **argv) {
    Date date;
    char label[40];              /* DATE_make_label: at least 40 */
    char sequence[13];           /* DATE_make_seq: at least 13 */
    char forecast[DATE_LABEL_FOR_LEN];
    char custom[DATE_FORMAT_LEN];
    const char *given;
    const char *tz;

    QOR_print_version(argc, argv, "example_dates");
    RES_init(argc, argv, keys, positional);
    if (FLAG_help()) {
        RES_help_print("example_dates", keys, positional);
        QOR_exit(0);
    }

    DATE_init(&date); /* every field missing */
    given = RES_get("filename");
    if (given) {
        date.sec = 0;
        if (DATE_decode_seq(given, &date) != 0 || date.year == QOR_MISSING) {
            MESS_print(M_ERROR, "example_dates: not a date: %s\n", given);
            return 2;
        }
    } else {
        DATE_get_current_gmdate(&date);
    }

    DATE_make_label(&date, label);
    DATE_make_seq(&date, sequence);
    tz = DATE_get_tz_str(); /* "Z", or a blank and the zone's name */
    MESS_print(M_PRINT, "time zone: %s (%+d s)\n", tz[0] == ' ' ? tz + 1 : tz, DATE_get_tz_off());
    MESS_print(M_PRINT, "date label: %s\n", label);
    MESS_print(M_PRINT, "sequence: %s\n", sequence);

    /* The 12-hour forecast of model 1 (GFS) from this base time. */
    DATE_make_label_for_time(12, 1, &date, forecast);
    MESS_print(M_PRINT, "forecast: %s\n", forecast);

    /* A pattern of the caller's own: model, hour and minute, day, month
     * and year of the base time, in UTC whatever the time zone. */
    if (DATE_format_label(custom, "%x run %h%nZ %d %M %y", 0, "GFS", &date) == 0)
        MESS_print(M_PRINT, "pattern: %s\n", custom);
    return MESS_flush() == 0 ? 0 : 74;
}
