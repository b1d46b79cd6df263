// No exception crosses the C interface: when memory runs out inside an
// operation, the operation ends with its failure result and the library
// stays usable. The test replaces the allocator with one that fails at the
// n-th allocation, for every n the operation reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "qor.h"
#include "qorcty.h"
#include "qorgrd.h"
#include "qorraw.h"
#include "qorresrc.h"
#include "support.h"

// The replaced allocator pairs malloc with free for every form.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// When armed with n, the n-th allocation from then on throws. Decrementing to zero also disarms
// it, so allocations after the failing one succeed again.
long g_countdown = 0;  // 0: allocations never fail
// Counts each call to the replaced operator new, and is reset before each attempt in
// fail_each_allocation.
long g_allocations = 0;
}  // namespace

// Replacing the global operator new sends every throwing allocation in the process, the library's
// included, through the countdown. With g_countdown at 3, the first two calls lower it to 2 and 1
// and succeed, and the third lowers it to 0 and throws. A zero-byte request asks malloc for one
// byte so that a distinct non-null pointer comes back, and a real malloc failure throws as well.
void *operator new(std::size_t n) {
    ++g_allocations;
    // Testing for a positive value first keeps 0 as "never fail" and keeps a disarmed countdown
    // from going negative.
    if (g_countdown > 0 && --g_countdown == 0) throw std::bad_alloc();
    if (void *p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The array form forwards to the scalar one, so it shares the countdown.
void *operator new[](std::size_t n) { return operator new(n); }
// Every block comes from std::malloc through the forms above, so each delete form releases it with
// std::free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
// The forms that give null instead of throwing fail the same way, and use
// the same allocator (else the sanitizer's own would meet the free above).
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    // Calling the throwing form puts the nothrow form under the same countdown, and the catch
    // turns its bad_alloc into the null result that the nothrow form must give.
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
// Forwards to the nothrow scalar form, so it also yields null instead of throwing.
void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept { return operator new(n, t); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

// One operation under test, with the name reported if an exception escapes from it.
struct Entry {
    const char *name;
    // Some lambdas capture the test's local paths and menu by reference, so an Entry must not
    // outlive the test body.
    std::function<void()> call;
};

// Fails each allocation of the call in turn, from the first until the call
// needs no more than it was given; the names of the calls that let an
// exception out.
void fail_each_allocation(const Entry &e, std::string &escaped) {
    // Fails allocation 1, then 2, and so on. It stops at the first escaped exception, which gives
    // one report per entry, or at the first run that finishes before reaching its failure point.
    // The 5000 cap bounds the loop for a call that keeps allocating.
    for (long n = 1; n < 5000; ++n) {
        g_allocations = 0;
        // The countdown starts from the call's own first allocation, so n = 1 fails the very first
        // one.
        g_countdown = n;
        try {
            e.call();
        } catch (...) {
            // Disarmed before the report is built, so the report's own string allocations cannot
            // be made to fail.
            g_countdown = 0;
            escaped += std::string(e.name) + " (allocation " + std::to_string(n) + ")\n";
            return;
        }
        // If the countdown reached zero, the n-th allocation happened and failed, and the call
        // absorbed it, so n + 1 is tried next. For a call making three allocations, n = 1, 2 and 3
        // all reach zero, while n = 4 leaves the countdown at 1 and ends the loop.
        const bool reached = g_countdown == 0;
        // Disarmed so that code between attempts allocates normally.
        g_countdown = 0;
        if (!reached) return;  // the call completed with every allocation it made
    }
}

TEST(OutOfMemory, NoExceptionCrossesTheInterface) {
    TempDir dir;
    const std::string defs = dir.write("defs", "*variable Hft\nIF tag\na.b c\nEND\n", 0600);
    const std::string regions = dir.write("regs.reg", "xx Region_x 1 ps:-97,39,-97,25,17,2.3,2.3\n");
    const std::string cities =
        dir.write("loc.cty", "DENVER CO US KDEN 1* 39.75 -104.87 1611 72565 0\n");
    // Written next to the other files. The CTY_id_to_wmo and UNIT_cvt entries point the file_path
    // resource at this directory.
    dir.write("station_ids.tbl", "72565 KDEN\n72451 KDDC\n");
    const std::string file = dir / "sub/out.txt";
    // The file path, then a colon, then "xx", the name that begins the line in regs.reg.
    const std::string region_text = regions + ":xx";
    const std::string units = dir.write("units.lup", "K degF *1.8-459.67\ndegF K +459.67/1.8\n");
    const std::string unit_path = "-fp=" + dir.path();
    const std::string raw = dir.write("obs.raw", "QORRAW\n24 MAR 05 12:00\n!id ID % x:lat LAT % x:lon LON % x$\nKDEN 39.8 -104.9\n");
    // The std::string constructor with an explicit length keeps the embedded zero bytes, which a
    // plain literal would cut at the first zero.
    const std::string grib = dir.write("one.grb", std::string("GRIB\0\0\x1c\x01", 8) + std::string(20, '\0') + "7777");
    // Declared static so that lambdas without captures can use them. argv has six entries before
    // its null, which matches the count passed to RES_init.
    static const char *argv[] = {"prog", "-va=Hm", "-me=print", "1500", "--", "x", nullptr};
    static const res_type keys[] = {RES_help, RES_message, RES_variable, RES_region, RES_null};
    static const res_type pos[] = {RES_values, RES_null};
    const MENU_item menu[] = {{"Exit", "exit", 0, {1}}, {"One", "one", 1, {1}}, {nullptr, nullptr, 0, {0}}};

    // The entries run in order in one process and share the library's state. For example,
    // UNIT_cvt_array relies on file_path having been set by the UNIT_cvt entry before it. Entries
    // that open or create also close or clear, so each attempt starts from the same state.
    const std::vector<Entry> entries = {
        {"RES_init", [] { RES_init(6, const_cast<char **>(argv), keys, pos); }},
        {"RES_new", [] { RES_new(QOR_MISSING, "name_of_some_length", "a value long enough to allocate", CV_string); }},
        {"RES_append", [] { RES_append(QOR_MISSING, "list", "another line long enough to allocate", CV_strings); }},
        {"RES_put", [] { RES_put("put_resource_of_length", "a value long enough to allocate anywhere"); }},
        {"RES_getval", [] { Domain d; RES_put("region", "us"); RES_getval("region", &d, CV_region); }},
        {"RES_getvals", [] { int n; char **v; RES_getvals("list", &n, &v); free_parsed_array(n, v); }},
        {"RES_conv_data", [] { Domain d; RES_conv_data("ps:-97,39,-97,25,17,2.3,2.3", &d, CV_domain); }},
        {"RES_conv_data message", [] { RES_conv_data("print,+debug,line=30", nullptr, CV_mess); }},
        {"RES_help_print", [] { RES_help_print("prog", keys, pos); }},
        {"MESS_print", [] { MESS_print(M_PRINT, "%s %d\n", "some text long enough to allocate here", 1); }},
        {"MESS_set_str", [] { MESS_set_str("print,error,warn"); }},
        {"MENU_print", [&] { MENU_print("Title\n", menu, 0, 1); }},
        {"MENU_search", [&] { MENU_search("one", menu); }},
        {"DEF_open and DEF_get", [&] {
             char name[50], value[200];
             if (DEF_open(defs.c_str()) == 0)
                 while (DEF_get(name, value) > 0) {
                 }
             // Called whether or not DEF_open succeeded, so every attempt ends the same way before
             // the next one starts.
             DEF_close();
         }},
        {"DEF_cmp", [] { DEF_cmp("variable", "*variable"); }},
        {"DEF_valid", [] { DEF_valid("prog.some_resource_name"); }},
        {"DEF_env", [] { char v[200]; DEF_env("variable", "qorvar", v); }},
        {"DEF_tag", [] { DEF_clr_tag(); DEF_tag("a_tag_of_some_length_to_allocate"); }},
        {"FILE_add_path", [] { char out[FILE_NAME_LEN]; FILE_add_path("/some/directory/path", "file_name.dat", out); }},
        {"FILE_add_user_path", [] { char out[FILE_NAME_LEN]; FILE_add_user_path("~/some/file/in/home", out); }},
        {"FILE_exist", [] { FILE_exist("/some/long/path/that/does/not/exist"); }},
        {"FILE_open", [&] { if (FILE *fp = FILE_open(file.c_str(), "w")) FILE_close(fp); }},
        {"FILE_type", [&] { FILE_type(file.c_str()); }},
        {"FILE_set_key", [] { FILE_set_key('r', "a key text of some length"); }},
        {"FILE_set_name", [] { FILE_set_name("sfc:r=mid:x=another_key"); }},
        {"FILE_set_name_conv", [] { FILE_set_name_conv("3600 %y%m%d.sfc %y%m%d.hdr"); }},
        {"FILE_set_filename", [] { FILE_set_filename("/a/file/name/of/some/length.dat"); }},
        {"parse_command_line", [] { int n; char **v; if (parse_command_line("cmd", "a \"b c\" d", &n, &v) == 0) free_parsed_array(n, v); }},
        {"create_strcat", [] { std::free(create_strcat("an old text of some length", ",", "a new text of some length")); }},
        {"DATE_set_TZ", [] { DATE_set_TZ("EST:-5"); }},
        {"DATE_make_label", [] { Date d = {2024, 3, 5, 65, 2, 12, 30, 0}; char l[40]; DATE_make_label(&d, l); }},
        {"DATE_decode_label", [] { Date d; DATE_decode_label("12Z 05 MAR 24", &d); }},
        {"DOM_decode", [] { Domain d; DOM_decode("lamb:25:-95:25:25,39,-97,25,17,2.3,2.3", &d); }},
        {"DOM_decode region", [&] { Domain d; DOM_decode(region_text.c_str(), &d); }},
        {"DOM_print", [] { Domain d; DOM_decode("us", &d); DOM_print(M_PRINT, &d); }},
        {"DOM_read_menu", [&] { DOM_read_menu(regions.c_str()); }},
        {"DOM_search_file", [&] { char s[80]; DOM_search_file(regions.c_str(), "xx", s); }},
        {"DOM_get_region", [] { Domain d; DOM_get_region(&d, 0); }},
        {"CTY_get", [&] { CTY_data c; CTY_get(cities.c_str(), "KDEN", &c); }},
        {"CTY_open", [&] { if (CTY_open(cities.c_str(), 0, 0) >= 0) CTY_close(0); }},
        {"TAB_create and TAB_enter", [] {
             TAB_table t;
             if (TAB_create(&t, 3, 40, 2) == 0)
                 for (int i = 0; i < 4; ++i) TAB_enter(&t, "a record of forty bytes at the least.....", "key one", "k2");
             // Runs even when TAB_create fails, so the table is cleared on every path.
             TAB_clear(&t);
         }},
        {"CTY_store", [&] { CTY_data_size(16); CTY_store(cities.c_str(), 3, nullptr, 9); CTY_clear(); }},
        {"CTY_make_entry_simple", [] { CTY_make_entry_simple("KDEN", "72565"); CTY_clear(); }},
        {"CTY_id_to_wmo", [&] {
             // file_path is first set to the directory and then to a path that does not exist, so
             // both outcomes of the lookup run under failing allocations.
             RES_put("file_path", dir.path().c_str());
             CTY_id_to_wmo("KDEN");
             RES_put("file_path", "/nonexistent");
             CTY_id_to_wmo("KDEN");
         }},
        {"QOR_set_command", [] { QOR_set_command("set some_name=some value of length"); }},
        {"QOR_get_virt_mem", [] { QOR_get_virt_mem(); }},
        {"UNIT_cvt", [&] { RES_put("file_path", dir.path().c_str()); UNIT_cvt(300.0f, "K", "degF"); }},
        {"UNIT_cvt_array", [&] { float v[4] = {1, 2, 3, 4}; UNIT_cvt_array(v, 4, "degF", "K"); }},
        {"DATE_set_datim", [] { Date d = {2024, 3, 5, 65, 2, 12, 30, 0}; DATE_set_datim(&d); }},
        {"DATE_format_label", [] { Date d = {2024, 3, 5, 65, 2, 12, 30, 0}; char s[DATE_FORMAT_LEN]; DATE_format_label(s, "%y%m%d %H %F", 12, "GFS", &d); }},
        {"DATE_make_label_for", [] { char s[DATE_LABEL_FOR_LEN]; DATE_make_label_for(12, 1, 1709640000L, s); }},
        {"PLT_label_format", [] { char s[PLT_FORMAT_LEN]; PLT_label_up_left("a label"); PLT_label_format("%y %m %d", s); }},
        {"RAW_open and RAW_getinfo", [&] { int type = 0; int fd = RAW_open(raw.c_str(), 0, &type); if (fd >= 0) { RAW_info info; RAW_getinfo(fd, &info); RAW_close(fd); } }},
        {"GRD_open and GRIB_header", [&] { int g = GRD_open(grib.c_str(), 0, 0); if (g >= 0) { GRIB_header(g); GRD_close(g); } }},
        {"MAP_domain", [] { Domain d; DOM_decode("lamb:25:-95:25:25,39,-97,25,17,2.3,2.3", &d); MAP_domain(&d); float x, y; MAP_tran(39, -97, &x, &y); }},
    };
    // Everything the calls print goes nowhere.
    ChildResult r = run_in_child([&] {
        // Set before the loop, with the countdown disarmed, so this setup itself never fails.
        MESS_set_str("none");
        std::string escaped;
        for (const Entry &e : entries) fail_each_allocation(e, escaped);
        // Written to standard error, which the parent reads back as r.err to name the failing
        // calls.
        std::fprintf(stderr, "%s", escaped.c_str());
        return escaped.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0) << "exceptions crossed the C interface in:\n" << r.err;
}

}  // namespace
