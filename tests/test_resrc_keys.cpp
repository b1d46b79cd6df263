// The key table: definitions of keys across the table, keys that share one
// resource name, positional keys, and keys without a definition.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "qorresrc.h"
#include "support.h"

namespace {

// The values RES_enter is expected to put into a RES_defobj for one key.
struct Row {
    res_type key;
    const char *def;
    const char *abbr; // null for a positional key
    // 0 for a keyed option; for a positional key, the number RES_cmd_position reads from cmd: 1
    // takes the first positional argument and 10 takes the rest.
    int position;
    // The environment variable read for the resource; it cannot be derived from def.
    const char *env;
    // The conversion kind stored in the cvt field.
    DEF_convert cvt;
};

// Rows from all over the table; environment names are not derived from the
// resource names, so a table built by rule gets these wrong.
const Row kRows[] = {
    {RES_background, "background", "bg", 0, "qorback", CV_string},     // first row
    {RES_batch, "batch", "ba", 0, "qorbatch", CV_batch},
    {RES_color_clabel, "color_clabel", "cocl", 0, "qorclrclab", CV_string},
    {RES_color_hodtxt, "color_hodtxt", "coht", 0, "qorclrhdtxt", CV_string},
    {RES_color_sound, "color_sound", "cosd", 0, "qorclrsnd", CV_string},
    {RES_con_interval, "con_interval", "in", 0, "qorconint", CV_float},
    {RES_file_path, "file_path", "fp", 0, "qorfile", CV_path},
    {RES_grid_type, "grid_type", "gt", 0, "qorgridtype", CV_int},
    {RES_help, "help", "h", 0, "qorhelp", CV_help},
    {RES_image_path, "image_path", "ip", 0, "qorimage", CV_string},   // the one plain-text path
    {RES_input, "input", "in", 0, "qorin", CV_string},
    {RES_message, "message", "me", 0, "qormess", CV_mess},
    {RES_name_conv, "name_conv", "nc", 0, "qornameconv", CV_name},
    {RES_parameter, "parameter", "pa", 0, "qorparam", CV_string},
    {RES_plot_domain, "plot_domain", "pd", 0, "qordomain", CV_domain},
    {RES_product, "product", "ph", 0, "qorproduct", CV_string},
    {RES_region, "region", "re", 0, "qorregion", CV_region},
    {RES_time, "time", "ft", 0, "qortime", CV_string},
    {RES_variable, "variable", "va", 0, "qorvar", CV_string},
    {RES_window_num, "window_num", "wn", 0, "qorwindownum", CV_int},
    {RES_grid_domain, "grid_domain", "gd", 0, "qorgrddomain", CV_domain},
    {RES_model_path, "model_path", "mp", 0, "qormpath", CV_path},
    {RES_sat_path, "sat_path", "sp", 0, "qorsat", CV_path},          // last row
    // Positional keys: a small number in place of the abbreviation.
    {RES_values, "value", nullptr, 10, "qorvalue", CV_strings},
    {RES_command, "command", nullptr, 10, "qorcommand", CV_strings},
    {RES_filename, "filename", nullptr, 1, "qorfilename", CV_strcpy},
    {RES_filenames, "filename", nullptr, 10, "qorfilename", CV_strings},
    // Keyed halves of the shared-name pairs.
    {RES_commands, "command", "cd", 0, "qorcommand", CV_string},
    {RES_inputg, "input", "inp", 0, "qorin", CV_string},
    {RES_in_file, "in_file", "if", 0, "qorinfile", CV_string},
    {RES_in_files, "in_file", "if", 0, "qorinfile", CV_string},
};

TEST(ResKeys, DefinitionsMatchTheTable) {
    for (const Row &row : kRows) {
        RES_defobj obj;
        int target = 0;
        // Pointing out and num at a local first means a null afterwards can only come from
        // RES_enter clearing them, not from an uninitialised field.
        obj.out = &target; // must be cleared
        obj.num = &target;
        EXPECT_EQ(RES_enter(&obj, row.key), 1);
        // Labels every later failure in this iteration with the row's resource name, since the
        // same checks run for all rows.
        SCOPED_TRACE(row.def);
        EXPECT_STREQ(obj.def, row.def);
        EXPECT_STREQ(obj.env, row.env);
        EXPECT_EQ(obj.cvt, row.cvt);
        EXPECT_EQ(obj.out, nullptr);
        EXPECT_EQ(obj.num, nullptr);
        // Checked for keyed rows too, where the position must be 0.
        EXPECT_EQ(RES_cmd_position(obj.cmd), row.position);
        // Positional rows have no abbreviation text to compare; their cmd is checked only through
        // the position.
        if (row.abbr) {
            EXPECT_STREQ(obj.cmd, row.abbr);
        }
    }
}

// RES_enter on a key without a definition prints the key's number on its own line and leaves def
// as empty text, not null.
TEST(ResKeys, KeysWithoutDefinitionPrintTheirNumberAndStayEmpty) {
    const res_type undefined[] = {
        RES_null,         RES_age,         RES_bin_path,      RES_color_cgrid,
        RES_color_conts,  RES_color_echo,  RES_color_labels,  RES_color_rep,
        RES_con_bases,    RES_con_intervals, RES_data_src,    RES_default,
        RES_identifiers,  RES_identifierp, RES_ingest_port,   RES_labels,
        RES_name,         RES_num_grid,    RES_out_files,     RES_plot_range,
        RES_plot_types,   RES_position,    RES_program,       RES_read_conf,
        RES_save_param,   RES_unit,
    };
    std::string expected;
    // The expected output is each listed key's number followed by a newline, in list order.
    for (res_type k : undefined) expected += std::to_string(static_cast<int>(k)) + "\n";

    ChildResult r = run_in_child([&] {
        for (res_type k : undefined) {
            RES_defobj obj;
            RES_enter(&obj, k);
            // A null or non-empty def ends the child with status 1 at the first such key, and the
            // status check below reports it.
            if (!obj.def || obj.def[0] != '\0') return 1;
        }
        return 0;
    });
    EXPECT_EQ(r.status, 0) << "an undefined key got a resource name";
    EXPECT_EQ(r.out, expected);

    // Every other key has a definition and prints nothing.
    ChildResult all = run_in_child([&] {
        int defined = 0;
        // Visits every key by number, so the undefined ones print again in ascending order. The
        // output can equal expected only if the list above is sorted by key number; 26 undefined
        // plus 89 defined means RES_num_keys is 115.
        for (int k = 0; k < RES_num_keys; ++k) {
            RES_defobj obj;
            RES_enter(&obj, static_cast<res_type>(k));
            // obj.def is dereferenced without a null check; the first child has already shown that
            // undefined keys get empty text.
            if (obj.def[0] != '\0') ++defined;
        }
        std::printf("defined %d\n", defined);
        return 0;
    });
    EXPECT_EQ(all.out, expected + "defined 89\n");
}

// RES_fill_obj should store each argument in its own field and return 1; RES_POSITION(1) builds a
// cmd that RES_cmd_position reads back as 1.
TEST(ResKeys, FillObjStoresFieldsInOrder) {
    RES_defobj obj;
    int n = 0;
    // Only the address of target is compared; nothing is written to it.
    char target[4];
    EXPECT_EQ(RES_fill_obj(&obj, "d", "e", RES_POSITION(1), CV_strcpy, target, &n), 1);
    EXPECT_STREQ(obj.def, "d");
    EXPECT_STREQ(obj.env, "e");
    EXPECT_EQ(RES_cmd_position(obj.cmd), 1);
    EXPECT_EQ(obj.cvt, CV_strcpy);
    EXPECT_EQ(obj.out, target);
    EXPECT_EQ(obj.num, &n);
}

} // namespace
