// The resource store: replacing and appending values, the order of first
// arrival, splitting values into lists, the program name.
// The store lives for the whole process, so every test uses names of its own.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

std::vector<std::string> values_of(const char *name) {
    int count = -1;
    char **list = nullptr;
    const int n = RES_getvals(name, &count, &list);
    EXPECT_EQ(n, count);
    std::vector<std::string> items(list, list + (list ? n : 0));
    free_parsed_array(count, list);
    return items;
}

TEST(ResStore, PresentWithoutValueIsEmptyTextAbsentIsNull) {
    ASSERT_EQ(RES_new(QOR_MISSING, "st_bare", nullptr, CV_string), 0);
    ASSERT_NE(RES_get("st_bare"), nullptr);
    EXPECT_STREQ(RES_get("st_bare"), "");
    EXPECT_EQ(RES_get("st_never_set"), nullptr);
    // Names are exact: case counts.
    RES_put("St_Case", "x");
    EXPECT_EQ(RES_get("st_case"), nullptr);
    EXPECT_STREQ(RES_get("St_Case"), "x");
}

TEST(ResStore, ReplaceTakesNewValueKindAndIndexButKeepsPlace) {
    RES_new(3, "st_rep", "old", CV_strings);
    RES_append(QOR_MISSING, "st_rep", "two", CV_string); // index and kind unchanged
    EXPECT_EQ(values_of("st_rep"), (std::vector<std::string>{"old", "two"}));
    RES_new(QOR_MISSING, "st_rep", "a\nb", CV_string); // now split at commas
    EXPECT_EQ(values_of("st_rep"), (std::vector<std::string>{"a\nb"}));
    RES_new(1, "st_rep", nullptr, CV_string);
    EXPECT_STREQ(RES_get("st_rep"), "");
}

TEST(ResStore, AppendJoinsLinesAndNullChangesNothing) {
    RES_new(0, "st_value", "100", CV_strings);
    RES_append(0, "st_value", "200", CV_strings);
    EXPECT_STREQ(RES_get("st_value"), "100\n200");
    EXPECT_EQ(values_of("st_value"), (std::vector<std::string>{"100", "200"}));

    RES_append(0, "st_value", nullptr, CV_strings); // no change
    EXPECT_STREQ(RES_get("st_value"), "100\n200");

    RES_append(0, "st_fresh", nullptr, CV_string); // created without a value
    EXPECT_STREQ(RES_get("st_fresh"), "");
    RES_append(0, "st_fresh", "x", CV_string); // first value, no newline
    EXPECT_STREQ(RES_get("st_fresh"), "x");
}

TEST(ResStore, TextsStayValidWhileOtherResourcesArrive) {
    // A growing container of short strings would move them.
    RES_put("st_stable", "v");
    const char *held = RES_get("st_stable");
    for (int i = 0; i < 500; ++i) RES_put(("st_filler" + std::to_string(i)).c_str(), "f");
    EXPECT_EQ(RES_get("st_stable"), held);
    EXPECT_STREQ(held, "v");
}

TEST(ResStore, GetvalsSplitsLikeTheSuite) {
    struct Case {
        const char *value;
        DEF_convert cvt;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b,", CV_string, {"a", "b"}},      // trailing delimiter dropped
        {"a,,b", CV_string, {"a", "", "b"}},  // empty middle item kept
        {" a , b", CV_string, {" a ", " b"}}, // no trimming
        {"1\n2\n3", CV_strings, {"1", "2", "3"}},
        {"1,2", CV_strings, {"1,2"}}, // lists split at newlines only
        {"", CV_string, {}},
    };
    for (const Case &c : cases) {
        RES_new(QOR_MISSING, "st_list", c.value, c.cvt);
        EXPECT_EQ(values_of("st_list"), c.items) << c.value;
    }
    RES_new(QOR_MISSING, "st_list", nullptr, CV_string);
    EXPECT_TRUE(values_of("st_list").empty());
    int count = 7;
    char **list = reinterpret_cast<char **>(&count);
    EXPECT_EQ(RES_getvals("st_absent", &count, &list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST(ResStore, GetvalConvertsTheStoredText) {
    int v = -1;
    RES_put("st_int", "0x1F");
    EXPECT_EQ(RES_getval("st_int", &v, CV_int), 1);
    EXPECT_EQ(v, 31);
    // A present switch without a value reads as on.
    RES_put("st_flag", nullptr);
    v = 0;
    EXPECT_EQ(RES_getval("st_flag", &v, CV_bool), 1);
    EXPECT_EQ(v, 1);
    const char *text = nullptr;
    RES_put("st_text", "hello");
    EXPECT_EQ(RES_getval("st_text", &text, CV_string), 1);
    EXPECT_EQ(text, RES_get("st_text")); // borrowed from the store
    // Absent names and missing targets give 0 and touch nothing.
    v = 5;
    EXPECT_EQ(RES_getval("st_absent", &v, CV_int), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(RES_getval("st_int", nullptr, CV_int), 0);
}

TEST(ResStore, ListShowsOrderOfFirstArrival) {
    // The child inherits whatever earlier tests stored; look at the end.
    ChildResult r = run_in_child([] {
        RES_new(0, "st_list_help", nullptr, CV_help);
        RES_new(1, "st_list_variable", "Hm", CV_string);
        RES_new(0, "st_list_help", nullptr, CV_help); // replacing keeps the place
        return RES_list();
    });
    const std::string tail = "st_list_help:\nst_list_variable: Hm\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.status, 0);
}

TEST(ResStore, ProgramNameIsTheBaseName) {
    struct Case {
        const char *argv0;
        const char *name;
    } cases[] = {
        {"./bin/brenvik", "brenvik"},
        {"brenvik", "brenvik"},
        {"/usr/bin/", ""},
    };
    for (const Case &c : cases) {
        char *argv[] = {const_cast<char *>(c.argv0), nullptr};
        RES_setCL(1, argv);
        EXPECT_STREQ(RES_get_prog(), c.argv0);
        char buf[80];
        EXPECT_STREQ(RES_get_progname(buf), c.name);
        char *owned = RES_get_progname(nullptr);
        EXPECT_STREQ(owned, c.name);
        std::free(owned);
    }
}

// The caller frees the name it asked the library to allocate: when memory
// runs out it must get null, not a constant text.
TEST(ResStore, ProgramNameAllocationFailureGivesNull) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space does not mix with AddressSanitizer";
#else
    const ChildResult r = run_in_child([] {
        static std::string path = "/opt/" + std::string(64 << 20, 'p');
        char *argv[] = {path.data(), nullptr};
        RES_setCL(1, argv);
        // Room for what the process has now and a little more, not for a
        // second copy of the name.
        long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (16 << 20);
        const struct rlimit lim = {limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) return 2;
        return RES_get_progname(nullptr) == nullptr ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0) << r.err;
#endif
}

TEST(ResStore, ProgramNameIsCutToTheCallersBuffer) {
    // The callers give 80 characters; a longer base name must not overrun.
    std::string path = "/opt/" + std::string(120, 'p');
    char *argv[] = {path.data(), nullptr};
    RES_setCL(1, argv);
    char buf[81];
    buf[80] = '#';
    RES_get_progname(buf);
    EXPECT_EQ(std::string(buf), std::string(79, 'p'));
    EXPECT_EQ(buf[80], '#');
}

TEST(ResStore, DeviceCodeFromFirstCharacter) {
    struct Case {
        const char *text;
        int code;
    } cases[] = {
        {"ps", 4}, {"Printer", 4}, {"hp", 5}, {"Q", 5}, {"meta", 3},
        {"window", 6}, {"d", 1}, {"", 1}, {"xyz", 1},
    };
    for (const Case &c : cases) EXPECT_EQ(RES_set_device(c.text), c.code) << c.text;
}

} // namespace
