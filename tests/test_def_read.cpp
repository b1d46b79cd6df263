// The defaults-file reader: conditional sections, entry lines, name
// patterns, environment lookup, opening files and directories, and the
// refusal of defaults files that someone else could have written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

using Entries = std::vector<std::string>;

// Every entry the open file still delivers, as "name=value".
Entries drain() {
    Entries out;
    char name[50];
    char value[200];
    while (DEF_get(name, value) == 1) out.push_back(std::string(name) + "=" + value);
    return out;
}

Entries read_path(const std::string &path) {
    if (DEF_open(path.c_str()) != 0) return {"<not opened>"};
    Entries e = drain();
    DEF_close();
    return e;
}

std::string joined(const Entries &e) {
    std::string s;
    for (const auto &x : e) s += x + "\n";
    return s;
}

// Makes the running program "brenvik" with the given title.
void use_program(const char *title) {
    static char prog[] = "/usr/local/bin/brenvik";
    static char *argv[] = {prog, nullptr};
    RES_setCL(1, argv);
    DEF_prog();
    DEF_name(title);
}

class DefRead : public ::testing::Test {
protected:
    void SetUp() override {
        DEF_close();
        DEF_clr_tag();
        DEF_name("");
    }
    void TearDown() override { DEF_close(); }

    Entries read(const std::string &content) {
        return read_path(dir.write("defs", content));
    }
    TempDir dir;
};

// --- Conditional sections ---------------------------------------------------

TEST_F(DefRead, IfElifElseTakesExactlyOneBranch) {
    const std::string file =
        "IF x\na.b 1\nELIF y\na.b 2\nELSE\na.b 3\nEND\nafter.b 4\n";
    struct Case {
        std::vector<const char *> tags;
        Entries expected;
    } cases[] = {
        {{"y"}, {"a.b=2", "after.b=4"}},        // ELIF taken when IF was not
        {{"x", "y"}, {"a.b=1", "after.b=4"}},   // a taken IF closes ELIF and ELSE
        {{}, {"a.b=3", "after.b=4"}},           // ELSE when nothing was taken
        {{"X"}, {"a.b=1", "after.b=4"}},        // tags compare without case
    };
    for (const auto &c : cases) {
        DEF_clr_tag();
        for (const char *t : c.tags) DEF_tag(t);
        EXPECT_EQ(read(file), c.expected) << c.tags.size() << " tags";
    }
}

TEST_F(DefRead, NestedBlocksFollowTheOuterState) {
    DEF_tag("yes");
    // The inner IF is taken but its outer block is not: nothing inside shows,
    // and the outer ELSE still applies once the inner END closes.
    EXPECT_EQ(read("IF no\nIF yes\na.b inner\nEND\na.b outer\nELSE\na.b else\nEND\na.b after\n"),
              (Entries{"a.b=else", "a.b=after"}));
    // A second ELSE after a taken branch skips to END.
    EXPECT_EQ(read("IF yes\na.b 1\nELSE\na.b 2\nELSE\na.b 3\nEND\n"), (Entries{"a.b=1"}));
}

TEST_F(DefRead, DefAndUndefActEvenInSkippedBlocks) {
    // DEF in a skipped block still defines; UNDEF of an unknown tag changes
    // nothing; UNDEF ignores case; DEF/UNDEF lines in active regions come
    // back as entries named "def"/"undef".
    EXPECT_EQ(read("IF never\nDEF z\nEND\n"
                   "IF z\na.b defined\nEND\n"
                   "UNDEF nothing\n"
                   "IF z\na.b still\nEND\n"
                   "UNDEF Z\n"
                   "IF z\na.b gone\nEND\n"),
              (Entries{"a.b=defined", "undef=nothing", "a.b=still", "undef=Z"}));
}

TEST_F(DefRead, TagsAndOpenBlocksOutliveTheFile) {
    // A block left open in one file governs the next; a tag defined by a
    // DEF line holds for later files too.
    EXPECT_EQ(read("DEF later\nIF x\n"), (Entries{"def=later"}));
    EXPECT_EQ(read("a.b inside\nEND\nIF later\na.b tagged\nEND\n"), (Entries{"a.b=tagged"}));
    // DEF_clr_tag forgets the tags.
    DEF_clr_tag();
    EXPECT_EQ(read("IF later\na.b tagged\nEND\n"), Entries{});
}

TEST_F(DefRead, StrayElseElifEndWarnAndReadingGoesOn) {
    std::string path = dir.write("defs", "ELSE\nELIF y\nEND junk\na.b 1\n");
    ChildResult r = run_in_child([&] {
        std::printf("%s", joined(read_path(path)).c_str());
        return 0;
    });
    EXPECT_EQ(r.out, "a.b=1\n");
    EXPECT_EQ(r.err,
              "DEF_get: else without an if\n"
              "DEF_get: elif without an if\n"
              "DEF_get: end without an if\n");
}

TEST_F(DefRead, BlocksBeyondTenDeepAreSkippedAndStillBalance) {
    DEF_tag("t");
    std::string ifs, ends;
    for (int i = 0; i < 10; ++i) ifs += "IF t\n", ends += "END\n";
    // The eleventh level has no room on the stack: none of its branches is
    // taken, yet its END closes it and the ten levels below carry on.
    EXPECT_EQ(read(ifs + "a.b 10\nIF t\na.b 11\nELSE\na.b 11else\nEND\na.b back\n" + ends +
                   "a.b top\n"),
              (Entries{"a.b=10", "a.b=back", "a.b=top"}));
}

TEST_F(DefRead, AnEleventhTagIsIgnored) {
    const char *ten[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};
    for (const char *t : ten) EXPECT_EQ(DEF_tag(t), 0);
    EXPECT_EQ(DEF_tag("t10"), -1);
    // Neither from DEF_tag nor from a DEF line.
    EXPECT_EQ(read("DEF extra\nIF t10\na.b 1\nEND\nIF extra\na.b 2\nEND\nIF t9\na.b 3\nEND\n"),
              (Entries{"def=extra", "a.b=3"}));
}

// --- Entry lines ---------------------------------------------------------------

TEST_F(DefRead, EntryLines) {
    struct Case {
        const char *line;
        Entries expected;
        const char *fault;
    } cases[] = {
        {"Brenvik.File_Path: /Data/x\n", {"brenvik.file_path=/Data/x"}, "name lowered, colon cut, value kept"},
        {"a.b:: v\n", {"a.b:=v"}, "only one trailing colon removed"},
        {"Name: \"two words\" more\n", {"name=two words"}, "quoted value keeps its blank"},
        {"a.b \"\" x\n", {"a.b=\"\""}, "empty quotes stay two quote characters"},
        {"a.b \"open  end  \n", {"a.b=open  end  "}, "unclosed quote runs to the line's end"},
        {"a.b x y z\n", {"a.b=x"}, "words after the value ignored"},
        {"\ta.b\tv\r\n", {"a.b=v"}, "tabs separate, carriage return is a blank"},
        {"#name 1\n", {}, "comment"},
        {" #name 1\n", {"#name=1"}, "a # after a blank is no comment"},
        {"onlyname\n", {}, "a name without a value is skipped"},
        {"   \n\n", {}, "blank and empty lines"},
        {"IF\nDEF\nUNDEF\na.b 1\n", {"a.b=1"}, "bare directives change nothing"},
        {"a.b 1\nc.d 2", {"a.b=1", "c.d=2"}, "last line without a newline"},
    };
    for (const auto &c : cases) EXPECT_EQ(read(c.line), c.expected) << c.fault;
}

TEST_F(DefRead, LongLinesAndNamesAreCutNotOverflowed) {
    std::string long_name(100, 'n');
    std::string long_value(240, 'v');
    std::string overlong(300, 'w');
    // A line over the reader's 249 characters is skipped whole: its tail is
    // never read as a line of its own (text in a long comment would
    // otherwise become a setting).
    const std::string long_comment = "#" + std::string(260, ' ') + "g.h evil";
    Entries e = read(long_name + " 1\n" +                // name cut to 49
                     "a.b " + long_value + "\n" +        // value cut to 199
                     "q.r \"" + long_value + "\"\n" +    // quoted value cut to 199
                     "c.d " + overlong + "\n" +          // line over 249: skipped
                     long_comment + "\n" +               // and so is its tail
                     "e.f 2\n");
    EXPECT_EQ(e, (Entries{long_name.substr(0, 49) + "=1", "a.b=" + long_value.substr(0, 199),
                          "q.r=" + long_value.substr(0, 199), "e.f=2"}));
}

TEST_F(DefRead, FailuresLeaveNothingOpen) {
    char name[50], value[200];
    EXPECT_EQ(DEF_get(name, value), -1);  // nothing open
    std::string path = dir.write("defs", "a.b 1\n");
    ASSERT_EQ(DEF_open(path.c_str()), 0);
    EXPECT_EQ(DEF_get(nullptr, value), -1);
    // Opening a missing file closes the one before.
    EXPECT_EQ(DEF_open((dir / "missing").c_str()), -1);
    EXPECT_EQ(DEF_get(name, value), -1);
    // A name too long for the reader is refused rather than cut to some
    // other file's name.
    std::string deep = dir.write(std::string(70, 'd') + "/defs", "a.b 1\n");
    ASSERT_GE(deep.size(), 80u);
    EXPECT_EQ(DEF_open(deep.c_str()), -1);
}

// --- Patterns --------------------------------------------------------------------

TEST_F(DefRead, PatternsMatchTheQualifiedName) {
    struct Case {
        const char *title;
        const char *resrc;
        const char *pattern;
        int expected;
        const char *fault;
    } cases[] = {
        {"", "file_path", "*file_path", 1, "leading * matches every program"},
        {"", "file_path", "brenvik.file_path", 1, "program name qualifies"},
        {"", "file_path", "other.file_path", 0, "other program"},
        {"", "file_path", "brenvik*file_path", 1, "* over the dot"},
        {"", "file_path", "Brenvik.file_path", 0, "case counts"},
        {"", "file_path", "brenvik.file_pat", 0, "pattern must reach the end"},
        {"", "file_path", "brenvik.*", 0, "trailing * matches nothing"},
        {"", "file_path", "*", 0, "lone * matches nothing"},
        {"", "file_path", "b**file_path", 0, "** moves nothing"},
        {"", "file_path", "*n*path", 1, "two stars"},
        {"", "file_file", "*file", 0, "leftmost search, no backtracking"},
        {"+run1", "file_path", "brenvik*file_path", 1, "+title goes under the program"},
        {"+run1", "file_path", "*run1.file_path", 1, "+title"},
        {"+run1", "file_path", "brenvik.run1.file_path", 1, "+title full name"},
        {"+run1", "file_path", "brenvik.file_path", 0, "+title hides the bare program name"},
        {"run1", "file_path", "run1.file_path", 1, "title replaces the program"},
        {"run1", "file_path", "brenvik.file_path", 0, "title replaces the program"},
    };
    for (const auto &c : cases) {
        use_program(c.title);
        EXPECT_EQ(DEF_cmp(c.resrc, c.pattern), c.expected)
            << c.pattern << " title '" << c.title << "': " << c.fault;
    }
}

TEST_F(DefRead, ValidEntriesApplyToThisProgram) {
    use_program("");
    struct Case {
        const char *entry;
        int expected;
    } cases[] = {
        {"brenvik.zz", 1},  // this program's free-form entry
        {"*zz", 1},         // every program's
        {"other.zz", 0},    // another program's
        {"zz", 0},          // no '.' or '*': never applies
        {"brenvik*", 0},    // empty resource name
    };
    for (const auto &c : cases) EXPECT_EQ(DEF_valid(c.entry), c.expected) << c.entry;
}

TEST_F(DefRead, ParseNameTakesTheLastComponent) {
    struct Case {
        std::string entry;
        std::string expected;
    } cases[] = {
        {"brenvik.file_path", "file_path"},
        {"*a.b*c", "c"},
        {"plain", "plain"},
        {"p." + std::string(80, 'x'), std::string(49, 'x')},  // cut to fit 50
    };
    for (const auto &c : cases) {
        char out[50];
        EXPECT_EQ(DEF_parse_name(c.entry.c_str(), out), 1);
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST_F(DefRead, OverlongNamesAreCut) {
    // The title holds 29 characters, the qualified name in DEF_cmp 39 and
    // the one in DEF_valid 59: longer texts are cut, never written past.
    DEF_name(std::string(40, 't').c_str());
    EXPECT_EQ(DEF_cmp("r", (std::string(29, 't') + ".r").c_str()), 1);
    DEF_name("t");
    std::string resrc(50, 'r');
    EXPECT_EQ(DEF_cmp(resrc.c_str(), ("t." + std::string(37, 'r')).c_str()), 1);
    EXPECT_EQ(DEF_cmp(resrc.c_str(), ("t." + resrc).c_str()), 0);
    EXPECT_EQ(DEF_valid(("*" + std::string(40, 'z')).c_str()), 0);
    EXPECT_EQ(DEF_valid(("t." + std::string(29, 'z')).c_str()), 1);
}

// --- Environment -----------------------------------------------------------------

TEST(DefEnv, LooksUpThreeNamesInOrder) {
    static const std::string long_value(300, 'v');
    struct Case {
        const char *title;
        std::vector<std::pair<const char *, const char *>> env;
        std::string expected;  // "0" when nothing is found
        const char *fault;
    } cases[] = {
        {"", {{"qorbrenvik.file_path", "A"}, {"qorfp", "B"}, {"qorfile_path", "C"}}, "A",
         "the program's own name first"},
        {"", {{"qorfp", "B"}, {"qorfile_path", "C"}}, "B", "key's own name second"},
        {"", {{"qorfile_path", "C"}}, "C", "bare resource name last"},
        {"", {}, "0", "nothing set leaves the value untouched"},
        {"+run1", {{"qorbrenvik.run1.file_path", "R"}, {"qorfp", "B"}}, "R", "+title"},
        {"test", {{"qorbrenvik.file_path", "A"}, {"qortest.file_path", "T"}}, "T",
         "title replaces the program name"},
        {"", {{"qorfp", long_value.c_str()}}, std::string(199, 'v'),
         "value cut to fit 200"},
    };
    for (const auto &c : cases) {
        ChildResult r = run_in_child([&] {
            use_program(c.title);
            for (const auto &[k, v] : c.env) setenv(k, v, 1);
            char value[200] = "untouched";
            int found = DEF_env("file_path", "qorfp", value);
            std::printf("%s", found ? value : (std::strcmp(value, "untouched") ? "changed" : "0"));
            return 0;
        });
        EXPECT_EQ(r.out, c.expected) << c.fault;
    }
}

// --- Opening ---------------------------------------------------------------------

TEST_F(DefRead, DirectoryCandidatesInOrder) {
    struct Case {
        std::vector<const char *> files;
        std::string expected;
    } cases[] = {
        {{"Qor.res", "qor.cfg"}, "qor.cfg"},
        {{"Qor.res", ".qordef"}, ".qordef"},
        {{"Qor.res"}, "Qor.res"},
        {{}, "<not opened>"},
    };
    for (const auto &c : cases) {
        TempDir d;
        for (const char *f : c.files) d.write(f, std::string("a.b ") + f + "\n");
        Entries e = read_path(d.path());
        EXPECT_EQ(joined(e), c.expected == "<not opened>" ? c.expected + "\n"
                                                          : "a.b=" + c.expected + "\n");
        // A trailing slash changes nothing.
        EXPECT_EQ(read_path(d.path() + "/"), e);
    }
}

TEST_F(DefRead, NoNameMeansDotQordefHere) {
    dir.write(".qordef", "a.b here\n");
    ChildResult r = run_in_child([&] {
        if (chdir(dir.path().c_str()) != 0) return 1;
        std::string s = joined(read_path(""));
        if (DEF_open(nullptr) != 0) return 2;
        s += joined(drain());
        std::printf("%s", s.c_str());
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a.b=here\na.b=here\n");
}

TEST_F(DefRead, StandardInputAndCommandsAreRead) {
    ChildResult r = run_in_child([] {
        std::printf("%s", joined(read_path("-")).c_str());
        return 0;
    }, "a.b stdin\n");
    EXPECT_EQ(r.out, "a.b=stdin\n");
    EXPECT_EQ(read_path("|printf 'a.b piped\\n'"), (Entries{"a.b=piped"}));
}

// --- Whose files are read ------------------------------------------------------------

TEST_F(DefRead, OnlyOwnUnwritableFilesAreRead) {
    auto warning_for = [](const std::string &name) {
        return "Ignoring defaults file " + name + ": writable by group or others\n";
    };
    struct Case {
        int mode;
        bool in_dir;     // found as "qor.cfg" in a directory rather than named
        bool read;
        const char *fault;
    } cases[] = {
        {0644, false, true, "own file is read"},
        {0600, true, true, "own file in a directory is read"},
        {0664, false, false, "group-writable file refused"},
        {0646, false, false, "world-writable file refused"},
        {0666, true, false, "writable file found in a directory refused"},
    };
    for (const auto &c : cases) {
        TempDir d;
        std::string file = d.write(c.in_dir ? "qor.cfg" : "defs", "a.b 1\n", c.mode);
        std::string name = c.in_dir ? d.path() : file;
        ChildResult r = run_in_child([&] {
            std::printf("%s", joined(read_path(name)).c_str());
            return 0;
        });
        EXPECT_EQ(r.out, c.read ? "a.b=1\n" : "<not opened>\n") << c.fault;
        EXPECT_EQ(r.err, c.read ? "" : warning_for(file)) << c.fault;
    }
    // Root's files are trusted.
    EXPECT_EQ(DEF_open("/etc/passwd"), 0);
    // A name that does not exist is just not opened.
    ChildResult missing = run_in_child([&] { return DEF_open((dir / "none").c_str()) == -1 ? 0 : 1; });
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, "");
}

TEST_F(DefRead, AnotherUsersFileIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
    std::string file = dir.write("defs", "a.b 1\n", 0644);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ChildResult r = run_in_child([&] {
        std::printf("%s", joined(read_path(file)).c_str());
        return 0;
    });
    EXPECT_EQ(r.out, "<not opened>\n");
    EXPECT_NE(r.err.find("Ignoring defaults file " + file + ":"), std::string::npos);
}

}  // namespace
