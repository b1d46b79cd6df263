// Region catalogue: built-in regions, region files (menu loader, search,
// listing), choosing a domain from resources, the region prompt, and the
// priority levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

constexpr int M = QOR_MISSING;

const char *const kRegions =
    "us    Contiguous_US    1 ps:-97,39,-97,25,17,2.3,2.3\n"
    "ne    New_England      1 ps:-76,42,-76,25,17,0.9,0.9\n"
    "hid   Hidden           2 ll,0,0,73,37,5,5\n";

class RegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("qor.reg", kRegions);
        RES_put("file_path", dir_.path().c_str());
        RES_put("stat_prior", "");
    }
    TempDir dir_;
};

// Names of the menu entries from 1 on, one per line, until the end entry.
std::string menu_names() {
    std::string names;
    for (int i = 1; i < 23 && DOM_get_region_name(i); ++i) names += std::string(DOM_get_region_name(i)) + "\n";
    return names;
}

// Runs first: the process starts with the nine built-in regions in the
// menu, and loses them at the first region-file read even when that fails.
TEST(RegionMenu, BuiltInsUntilFirstRead) {
    EXPECT_STREQ(DOM_get_region_name(0), "Return to previous menu");
    EXPECT_EQ(menu_names(), "Contiguous US\nNew England\nAtlantic\nSoutheastern\nMidwestern\n"
                            "Southern Plains\nNorthwestern\nSouthwestern\nVariable\n");
    EXPECT_EQ(DOM_get_prior(), 3);
    EXPECT_EQ(DOM_get_loc_prior(), 4);
    DOM_set_loc_prior(7);
    EXPECT_EQ(DOM_get_loc_prior(), 7);

    ChildResult r = run_in_child([] {
        int loaded = DOM_read_menu("/nonexistent/qor.reg");
        return loaded == 0 && DOM_get_region_name(1) == nullptr ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);

    // In batch mode without a region file the region is a missing domain.
    ChildResult batch = run_in_child([] {
        RES_put("file_path", "/nonexistent");
        FLAG_set_batch(1);
        Domain d;
        return DOM_prompt_region(&d, 0) == QOR_MISSING && d.proj == QOR_MISSING ? 0 : 1;
    });
    EXPECT_EQ(batch.status, 0);
}

// The loader: flag 0 lines take no entry, names are cut to 20 characters
// and their underscores shown as blanks, abbreviations cut to 5, and an
// overlong field leaves the following records aligned.
TEST_F(RegionTest, MenuLoader) {
    std::string file = dir_.write("menu.reg",
                                  "a1 First_Region 1 39,-97\n"
                                  "zz Skipped 0 39,-97\n"
                                  "a2 A_name_much_longer_than_twenty 1 39,-97\n"
                                  "abbreviation Hidden 2 39,-97\n"
                                  "a4 " + std::string(300, 'N') + " 1 " + std::string(200, '9') + "\n"
                                  "a5 Last 1 39,-97\n");
    ChildResult r = run_in_child([&] {
        if (DOM_read_menu(file.c_str()) != 1) return 1;
        std::printf("%s", menu_names().c_str());
        std::fflush(stdout);
        // The abbreviations of the listed entries, as the menu shows them
        Domain d;
        DOM_prompt_region(&d, 0);
        return 0;
    }, "?\n0\n");
    EXPECT_EQ(r.status, 0);
    std::string names = "First Region\nA name much longer t\nHidden\n" + std::string(20, 'N') + "\nLast\n";
    EXPECT_EQ(r.out.substr(0, names.size()), names);
    EXPECT_NE(r.out.find("back,a1,a2,a4,a5\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("abbre"), std::string::npos); // flag 2: loaded, not listed
}

// Only the first 19 listed regions of a file reach the menu.
TEST_F(RegionTest, MenuHoldsNineteenRegions) {
    std::string text;
    for (int i = 1; i <= 25; ++i) text += "r" + std::to_string(i) + " Region_" + std::to_string(i) + " 1 39,-97\n";
    std::string file = dir_.write("many.reg", text);
    ASSERT_EQ(DOM_read_menu(file.c_str()), 1);
    EXPECT_STREQ(DOM_get_region_name(19), "Region 19");
    EXPECT_EQ(DOM_get_region_name(20), nullptr);
    // A later, shorter file ends the menu after its own regions.
    ASSERT_EQ(DOM_read_menu("qor.reg"), 1);
    EXPECT_EQ(menu_names(), "Contiguous US\nNew England\nHidden\n");
}

// Searching: comments are passed over, an empty line ends the file, a
// one-word line is a bare domain text for any abbreviation, and lines with
// fields over 79 characters are refused rather than cut into another text.
TEST_F(RegionTest, SearchFile) {
    dir_.write("search.reg",
               "# comment line\n"
               "us Contiguous_US 1 us-domain\n"
               "   \n"
               "ne New_England 1 ne-domain\n");
    dir_.write("gap.reg",
               "us Contiguous_US 1 us-domain\n"
               "\n"
               "ne New_England 1 ne-domain\n");
    dir_.write("bare.reg", "ps,50,-90\n");
    dir_.write("notint.reg", "first x y z\nus Contiguous_US 1 us-domain\n");
    dir_.write("long.reg", "lg Long 1 " + std::string(100, 'd') + "\n" + std::string(80, 'a') +
                               " Long 1 x\n" + "ok Fine 1 ok-domain " + std::string(600, 'c') +
                               "\n" + "after After 1 after-domain\n");
    struct Case {
        const char *file;
        const char *abbr;
        int found;
        const char *domain;
    };
    const Case cases[] = {
        {"search.reg", "us", 1, "us-domain"},
        {"search.reg", "US", 1, "us-domain"}, // abbreviations are case-blind
        {"search.reg", nullptr, 1, "us-domain"},
        {"search.reg", "ne", 0, ""}, // a line of blanks scans nothing: the end
        {"gap.reg", "ne", 0, ""},    // the empty line ends the search
        {"bare.reg", "anything", 1, "ps,50,-90"},
        {"bare.reg", nullptr, 1, "ps,50,-90"},
        {"notint.reg", "us", 1, "first"}, // third field not a number
        {"long.reg", "lg", 0, ""},        // domain over 79: refused
        {"long.reg", "ok", 1, "ok-domain"}, // a line over 499 is cut
        {"long.reg", "after", 1, "after-domain"},
        {"absent.reg", "us", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.abbr ? c.abbr : "(null)"));
        char domstr[80] = "";
        EXPECT_EQ(DOM_search_file(c.file, c.abbr, domstr), c.found);
        EXPECT_STREQ(domstr, c.domain);
    }
}

// Listing: the header, then abbreviation and name of every record as written.
TEST_F(RegionTest, PrintFile) {
    ChildResult r = run_in_child([] {
        DOM_print_file("qor.reg");
        return DOM_print_file("absent.reg");
    });
    EXPECT_EQ(r.status, 0);
    char line[3][80];
    std::snprintf(line[0], sizeof line[0], "%-8s %-50s\n", "us", "Contiguous_US");
    std::snprintf(line[1], sizeof line[1], "%-8s %-50s\n", "ne", "New_England");
    std::snprintf(line[2], sizeof line[2], "%-8s %-50s\n", "hid", "Hidden");
    EXPECT_EQ(r.out, std::string(" Abbr    Description\n") + line[0] + line[1] + line[2]);
}

// Built-in regions, found case-blind; an unknown name leaves only the
// common settings (projection 1, 25 by 17, spacing 1.2) in the record.
TEST_F(RegionTest, BuiltInRegions) {
    struct Case {
        const char *name;
        float clat, clon, spacing;
        int prior;
    };
    const Case cases[] = {
        {"us", 39, -97, 2.3f, 2},     {"ne", 42, -76, 0.9f, 3},  {"at", 37, -82, 0.9f, 3},
        {"se", 31, -88, 1.1f, 3},     {"mw", 43, -93, 1.1f, 3},  {"sp", 32.5f, -100, 1.2f, 3},
        {"nw", 44, -112, 1.0f, 3},    {"sw", 37, -112, 1.0f, 3}, {"US", 39, -97, 2.3f, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Domain d;
        DOM_init(&d);
        FLAG_set(5, 0);
        ASSERT_EQ(DOM_get_def_region(c.name, &d), 1);
        EXPECT_EQ(d.proj, 1);
        EXPECT_EQ(d.nx, 25);
        EXPECT_EQ(d.ny, 17);
        EXPECT_FLOAT_EQ(d.clat, c.clat);
        EXPECT_FLOAT_EQ(d.clon, c.clon);
        EXPECT_FLOAT_EQ(d.plon, c.clon);
        EXPECT_FLOAT_EQ(d.plat, M);
        EXPECT_FLOAT_EQ(d.dx, c.spacing);
        EXPECT_FLOAT_EQ(d.dy, c.spacing);
        EXPECT_EQ(DOM_get_prior(), c.prior);
        EXPECT_EQ(FLAG_get(5), 1);
    }
    Domain d;
    DOM_init(&d);
    d.clat = 5;
    EXPECT_EQ(DOM_get_def_region("xx", &d), 0);
    EXPECT_EQ(d.proj, 1);
    EXPECT_EQ(d.nx, 25);
    EXPECT_EQ(d.ny, 17);
    EXPECT_FLOAT_EQ(d.dx, 1.2f);
    EXPECT_FLOAT_EQ(d.clat, 5);
    EXPECT_FLOAT_EQ(d.plon, M);
    EXPECT_EQ(DOM_get_def_region(nullptr, &d), 0);

    // "var" asks for its centre.
    ChildResult r = run_in_child([] {
        Domain v;
        DOM_init(&v);
        int found = DOM_get_def_region("var", &v);
        std::printf("|%d %g %g %g %g\n", found, v.clat, v.clon, v.plon, v.dx);
        return 0;
    }, "45.5\n-90\n");
    EXPECT_EQ(r.out, "Enter the central latitude: Enter the central longitude: |1 45.5 -90 -90 1.2\n");
}

// The shipped region file: the nine built-in abbreviations give the same
// domains as the built-in regions, and every region decodes.
TEST(RegionShipped, QorRegMatchesBuiltIns) {
    const char *share = std::getenv("QOR_SHARE");
    if (!share) GTEST_SKIP() << "QOR_SHARE not set";
    RES_put("file_path", share);
    for (const char *name : {"us", "ne", "at", "se", "mw", "sp", "nw", "sw"}) {
        SCOPED_TRACE(name);
        Domain built_in, from_file;
        DOM_init(&built_in);
        ASSERT_EQ(DOM_get_def_region(name, &built_in), 1);
        char domain_text[80] = "";
        ASSERT_EQ(DOM_search_file("qor.reg", name, domain_text), 1);
        ASSERT_EQ(DOM_decode(domain_text, &from_file), 1);
        EXPECT_EQ(DOM_comp(&built_in, &from_file), 1);
    }
    ASSERT_EQ(DOM_read_menu("qor.reg"), 1);
    EXPECT_STREQ(DOM_get_region_name(1), "Contiguous US");
    EXPECT_STREQ(DOM_get_region_name(14), "Hawaii");
    EXPECT_EQ(DOM_get_region_name(15), nullptr);
    for (const char *name : {"var", "na", "ak", "eu", "world", "hi"}) {
        SCOPED_TRACE(name);
        Domain d;
        EXPECT_EQ(DOM_decode(name, &d), 2);
        EXPECT_GT(d.proj, 0);
        EXPECT_GT(d.nx, 1);
        EXPECT_GT(d.dx, 0);
        EXPECT_NE(d.clat, M);
    }
}

// Priority levels by size (bounds exclusive) and the stat_prior adjustment
// by its first digit.
TEST_F(RegionTest, BasePriority) {
    struct Size {
        float size;
        int level;
    };
    const Size sizes[] = {{50.01f, 1}, {50, 2},   {25.01f, 2}, {25, 3}, {12.51f, 3}, {12.5f, 4},
                          {6.25f, 5},  {3.01f, 5}, {3, 6},     {0, 6},  {-9999, 6}};
    for (const Size &s : sizes) {
        DOM_set_base_prior(s.size);
        EXPECT_EQ(DOM_get_prior(), s.level) << s.size;
    }
    struct Adjust {
        const char *stat_prior;
        int level;
    };
    const Adjust adjusts[] = {{"+2", 5}, {"-1", 2}, {"4", 4}, {"x", 3}, {"+12", 4},
                              {"+", 3},  {"", 3},   {"-x", 3}};
    for (const Adjust &a : adjusts) {
        RES_put("stat_prior", a.stat_prior);
        DOM_set_base_prior(20); // base level 3
        EXPECT_EQ(DOM_get_prior(), a.level) << a.stat_prior;
    }
    RES_put("stat_prior", "");
    DOM_set_prior(9);
    EXPECT_EQ(DOM_get_prior(), 9);
}

// Choosing a domain from plot_domain, region and grid_domain. The store
// never forgets a resource, so each arrangement runs in its own child.
TEST_F(RegionTest, DomainFromResources) {
    struct Case {
        const char *plot, *region, *grid;
        int flag;
        int result, grid_result;
        float clat; // of DOM_get_region's record
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0, 0, 0, M},
        {nullptr, nullptr, nullptr, 4, 2, 0, 39},  // the menu's first region
        {"10,20", nullptr, nullptr, 1, 1, 1, 10},
        {"10,20", nullptr, nullptr, 2, 0, 1, M},   // flag 2 ignores plot_domain
        {"10,20", "ne", nullptr, 2, 2, 2, 42},
        {"10,20", "ne", nullptr, 3, 1, 2, 10},
        {"10,20", "ne", "30,40", 4, 1, 1, 10},
        {"miss", nullptr, nullptr, 4, M, M, M},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.flag) + " " + (c.plot ? c.plot : "-") + " " + (c.region ? c.region : "-") +
                     " " + (c.grid ? c.grid : "-"));
        ChildResult r = run_in_child([&] {
            if (c.plot) RES_put("plot_domain", c.plot);
            if (c.region) RES_put("region", c.region);
            if (c.grid) RES_put("grid_domain", c.grid);
            Domain d, g;
            int result = DOM_get_region(&d, c.flag);
            int grid_result = DOM_get_grid_domain(&g);
            std::printf("%d %d %g\n", result, grid_result, d.clat);
            return 0;
        });
        char expect[64];
        std::snprintf(expect, sizeof expect, "%d %d %g\n", c.result, c.grid_result, c.clat);
        EXPECT_EQ(r.out, expect);
    }
}

// The region prompt without a terminal: resources first, then the file's
// first region in batch mode; an invalid domain ends the process with 43.
TEST_F(RegionTest, PromptFromResourcesAndBatch) {
    struct Case {
        const char *what;
        const char *plot, *region;
        int flag;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"batch takes the first region", nullptr, nullptr, 0, "2 39 0\n", 0},
        {"plot_domain with flag 1", "10,20", nullptr, 1, "1 10 0\n", 0},
        {"plot_domain ignored without flag 1", "10,20", "ne", 0, "2 42 0\n", 0},
        {"missing plot_domain falls through", "miss", "ne", 1, "2 42 0\n", 0},
        {"invalid plot_domain", "size,100", nullptr, 1, "", 43},
        {"invalid region", nullptr, "size,100", 0, "", 43},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r = run_in_child([&] {
            if (c.plot) RES_put("plot_domain", c.plot);
            if (c.region) RES_put("region", c.region);
            FLAG_set_batch(1);
            Domain d;
            int result = DOM_prompt_region(&d, c.flag);
            // answered once: later calls give 0 until re-enabled
            int again = DOM_prompt_region(&d, c.flag);
            std::printf("%d %g %d\n", result, d.clat, again);
            return 0;
        });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.status == 43) {
            EXPECT_NE(r.err.find("Invalid domain\n"), std::string::npos) << r.err;
        }
    }
}

// The interactive prompt: the menu, choosing by number or abbreviation,
// typing a domain, "list", back, exit, and giving up after five tries.
TEST_F(RegionTest, PromptInteractive) {
    struct Case {
        const char *what;
        const char *input;
        int result;
        float clat;
        int status;
    };
    const Case cases[] = {
        {"by number", "2\n", 2, 42, 0},
        {"by abbreviation", "NE\n", 2, 42, 0},
        {"a typed domain", "39,-97\n", 1, 39, 0},
        {"list, then a choice", "list\n1\n", 2, 39, 0},
        {"back", "0\n", 0, M, 0},
        {"an empty answer: missing domain", "\n", M, M, 0},
        {"five invalid answers", "size,1\nsize,2\nsize,3\nsize,4\nsize,5\n", -1, M, 0},
        {"an invalid answer, then a region", "size,1\nus\n", 2, 39, 0},
        {"leaving the program", "-1\n", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r = run_in_child([] {
            Domain d;
            DOM_init(&d);
            int result = DOM_prompt_region(&d, 1);
            std::printf("|%d %g\n", result, d.clat);
            return 0;
        }, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find("\n        Region Menu\n"), std::string::npos);
        EXPECT_NE(r.out.find("Enter the region: "), std::string::npos);
        EXPECT_NE(r.out.find("Contiguous US"), std::string::npos);
        bool listed = std::string(c.input).rfind("list", 0) == 0;
        EXPECT_EQ(r.out.find("Hidden") != std::string::npos, listed); // flag 2: only in the listing
        if (std::string(c.what) == "leaving the program") {
            EXPECT_EQ(r.out.find('|'), std::string::npos);
            continue;
        }
        char tail[64];
        std::snprintf(tail, sizeof tail, "|%d %g\n", c.result, c.clat);
        EXPECT_NE(r.out.find(tail), std::string::npos) << r.out;
        if (listed) {
            EXPECT_NE(r.out.find(" Abbr    Description\n"), std::string::npos);
        }
        if (c.result == -1) {
            std::string err = r.err;
            int warnings = 0;
            for (size_t at = 0; (at = err.find("Invalid domain\n", at)) != std::string::npos; ++at) ++warnings;
            EXPECT_EQ(warnings, 5);
        }
    }

    // After DOM_set_prompt_region(0) nothing is asked.
    ChildResult off = run_in_child([] {
        DOM_set_prompt_region(0);
        Domain d;
        return DOM_prompt_region(&d, 1) == 0 ? 0 : 1;
    });
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out, "");
}

} // namespace
