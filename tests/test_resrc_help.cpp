// Help output: the header, the rows of the keys a program lists, rows with
// continuation lines, and keys without a row.

#include <string>

#include <gtest/gtest.h>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// The keyed keys of a sample program, ended by RES_null; the help output below lists their rows in
// exactly this order.
const res_type kToolKeys[] = {RES_help,     RES_batch,     RES_message, RES_file_path,
                              RES_variable, RES_parameter, RES_null};
// The only positional key, RES_values, gives the "val1 val2 ..." row under the "Positional
// options..." heading.
const res_type kToolPos[] = {RES_values, RES_null};
// Holds only the terminator, so a program passing it for both lists declares no keys at all.
const res_type kNone[] = {RES_null};

// Builds the expected header, with the program name in two places; its -df and -na rows are
// printed for every program, even one that lists no keys.
std::string header(const std::string &name) {
    return name + " syntax (version:5.60.4-LINUX-X11)\n"
                  "   " + name + " [options...]\n"
                  "Keyed options...\n"
                  " -df file    Resource/defaults file name\n"
                  " -na name    Program name\n";
}

TEST(ResHelp, ToolHelpIsExact) {
    // RES_help_print should return 1; mapping that to exit status 0 lets the status check below
    // confirm the return value from outside the child.
    ChildResult r = run_in_child([] { return RES_help_print("brenvik", kToolKeys, kToolPos) == 1 ? 0 : 1; });
    // Names and their argument words fill a 13-character column, so " -h" is followed by 10 spaces
    // and " -df file" by 4. A continuation line, such as the -me level list, is indented by 15
    // spaces.
    EXPECT_EQ(r.out, header("brenvik") +
                         " -h          Print this help\n"
                         " -ba         Run program in batch mode\n"
                         " -me level   Message level to be displayed:\n"
                         "               none,print,error,warn,mess,out1,*out2,out3,out4,debug\n"
                         " -fp path    File path\n"
                         " -va var     Variable to be plotted or contoured\n"
                         // longer than the column: printed whole, unpadded
                         " -pa param[,...]  Program parameters\n"
                         "Positional options...\n"
                         " val1 val2 ...  Input values:\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(ResHelp, EmptyListsPrintOnlyHeaderAndCommonRows) {
    // With both lists empty, only the header and the positional heading remain; no row follows the
    // heading.
    ChildResult r = run_in_child([] { return RES_help_print("x", kNone, kNone) == 1 ? 0 : 1; });
    EXPECT_EQ(r.out, header("x") + "Positional options...\n");
}

// RES_help_item prints the row of one key, with all its continuation lines, whether or not any
// program lists that key.
TEST(ResHelp, RowsPrintedAloneAndTheirContinuations) {
    struct Case {
        res_type key;
        const char *text;
    } cases[] = {
        {RES_region,
         " -re region or [proj],clat,clon[,nx,ny][,dx,dy]\n"
         "             Region to be used for plotting and gridding\n"
         "               region=predefined region:\n"
         "                  us,ne,at,se,mw,sp,nw,sw,etc\n"
         "               proj=projection, clat=central latitude, clon=central longitude,\n"
         "               nx,ny=number of gridpoints and dx,dy=grid spacing\n"
         "               us,ne,at,se,mw,sp,nw,sw,var\n"},
        {RES_grid_domain,
         " -gd region or [proj],clat,clon[,nx,ny][,dx,dy]\n"
         "             Grid domain\n"
         "               region=predefined region:\n"
         "                  us,ne,at,se,mw,sp,nw,sw,etc\n"
         "               proj=projection, clat=central latitude, clon=central longitude,\n"
         "               nx,ny=number of gridpoints and dx,dy=grid spacing\n"},
        {RES_object_param,
         " -oa smooth[,radinf,pass,conv,min]\n"
         "             Objective analysis parameters\n"},
        // Ordinary rows spread over the table, with their exact texts.
        {RES_color_pop, " -copp clr   Probablilty of precipitation color\n"},
        {RES_grid_type, " -gn number  Specific grid type (number) to use\n"},
        {RES_window_num, " -de dev[,name]  VUREror window number\n"},
        {RES_color_map, " -com clr    line map color\n"},
        {RES_command, " command     Commands to be run\n"},
        {RES_filenames, " file [file...]  Input file names\n"},
        {RES_sat_path, " -sp path    Satellite file path\n"},
        {RES_plot_type, " -pl type    Plot type: cf,lcf,ln,dln,ndln,value,none\n"},
    };
    for (const Case &c : cases) {
        // Each case runs in a child of its own, so its output is compared alone; the lambda
        // captures c by reference, which works because run_in_child returns only after the child
        // has ended.
        ChildResult r = run_in_child([&] { return RES_help_item(c.key) == 1 ? 0 : 1; });
        EXPECT_EQ(r.out, c.text);
    }
}

// RES_age and RES_unit have no help row, and each prints its key number instead: 1 and 103.
// Message level "none" hides the header, so the numbers alone show that this printing ignores the
// level.
TEST(ResHelp, KeysWithoutRowPrintNumberEvenWhenOutputIsHidden) {
    ChildResult r = run_in_child([] {
        MESS_set_str("none");
        const res_type keys[] = {RES_age, RES_unit, RES_null};
        RES_help_print("p", keys, kNone); // the header and rows are hidden
        return 0;
    });
    EXPECT_EQ(r.out, "1\n103\n");
}

} // namespace
