// Message output: levels and the fill-down rule, message settings,
// destinations, log and copy files, paging and the banner. The message
// state is process-wide, so every case runs in a child of this process,
// which itself never changes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

#include "qor.h"
#include "support.h"

namespace {

// Runs body in a fresh child; its result is the child's exit status.
ChildResult in_child(const std::function<int()> &body, const std::string &input = "") {
    return run_in_child(body, input);
}

std::string hex(M_type v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

std::string level_after(const std::function<void()> &change) {
    return in_child([&] {
               change();
               std::printf("%s", hex(MESS_get()).c_str());
               return 0;
           })
        .out;
}

TEST(Mess, DefaultLevelShowsUpToOut2) {
    EXPECT_EQ(level_after([] {}), "000FFFFF");
}

// Level items: each word switches on its group and every group below it;
// signs add or remove; a final lower-case letter cuts to one sub-level.
TEST(Mess, LevelItems) {
    struct Case {
        const char *setting;
        const char *level;
    } cases[] = {
        {"debug", "FFFFFFFF"},        // fill-down from the highest bit
        {"warn", "000000FF"},
        {"mess", "00000FFF"},
        {"messages", "00000FFF"},     // compared over the word's own length
        {"MESS", "00000FFF"},         // case-blind
        {"print", "0000000F"},
        {"messa", "000001FF"},        // sub-level a, then filled down
        {"MESSA", "00000FFF"},        // an upper-case letter cuts nothing
        {"warna", "00000000"},        // warn has no sub-level a: everything off
        {"+debugd", "800FFFFF"},      // adds only bit 31
        {"-mess", "000FF0FF"},        // removes the whole group, keeps the rest
        {"none", "00000000"},
        {"bogus", "00000000"},        // an unknown word is worth 0
        {"mes", "00000000"},          // shorter than the word: no match
        {"+", "000FFFFF"},            // a bare sign adds nothing
        {"print,+debug", "F000000F"}, // items apply in order
        {"debug,-out1", "FFFF0FFF"},
        {"warn,,", "000000FF"},       // trailing commas add no items
        {"line=5,error", "0000003F"}, // other items leave the level alone
        {"error, debug", "00000000"}, // blanks are not trimmed
    };
    for (const Case &c : cases)
        EXPECT_EQ(level_after([&] { MESS_set_str(c.setting); }), c.level) << c.setting;
}

// Operation codes: explicit (counted), uncounted, and defaults that yield
// to an explicit setting.
TEST(Mess, SetOperations) {
    struct Call {
        int oper;
        M_type level;
    };
    struct Case {
        const char *what;
        std::vector<Call> calls;
        const char *level;
        int explicit_sets;
    } cases[] = {
        {"set fills down", {{0, 0xC0}}, "000000FF", 1},
        {"top bit fills everything", {{0, 0x80000000}}, "FFFFFFFF", 1},
        {"set zero", {{0, 0}}, "00000000", 1},
        {"add", {{1, 0x10000000}}, "100FFFFF", 1},
        {"remove", {{-1, 0xF00}}, "000FF0FF", 1},
        {"uncounted set", {{10, 0xF}}, "0000000F", 0},
        {"uncounted add and remove", {{11, 0xF00000}, {9, 0xF}}, "00FFFFF0", 0},
        {"default acts while nothing explicit", {{20, 0xFF}}, "000000FF", 0},
        {"default yields to explicit", {{0, 0xF}, {20, 0xFF}, {21, 0xF00}, {19, 0xF}}, "0000000F", 1},
        {"default yields to explicit sub-level", {{4, 0}, {21, 0xF00}}, "000FFFFF", 1},
        {"unknown code counted up to 4", {{3, 0xF}}, "000FFFFF", 1},
        {"unknown code above 4 not counted", {{5, 0xF}}, "000FFFFF", 0},
    };
    for (const Case &c : cases) {
        std::string got = in_child([&] {
                              for (const Call &call : c.calls) MESS_set(call.oper, call.level);
                              std::printf("%s %d", hex(MESS_get()).c_str(), MESS_check_set());
                              return 0;
                          }).out;
        EXPECT_EQ(got, std::string(c.level) + " " + std::to_string(c.explicit_sets)) << c.what;
    }
}

// Batch mode sets (0, 0xFF) only while no level was chosen; a message
// setting counts as chosen and, given later, replaces the level.
TEST(Mess, BatchAndDebugInEitherOrder) {
    auto batch = [] {
        if (MESS_check_set() == 0) MESS_set(0, 0xFF);
    };
    EXPECT_EQ(level_after([&] { batch(); MESS_set_str("debug"); }), "FFFFFFFF");
    EXPECT_EQ(level_after([&] { MESS_set_str("debug"); batch(); }), "FFFFFFFF");
    EXPECT_EQ(level_after(batch), "000000FF");
}

TEST(Mess, ScreenfulItems) {
    struct Case {
        const char *setting;
        int max_lines;
    } cases[] = {
        {"line=5", 5}, {"LINE=7", 7}, {"line=0", 22}, {"line=-3", 22}, {"line=abc", 22},
        {"line", 22},  {"line=99999999999999", 2147483647},
    };
    for (const Case &c : cases) {
        ChildResult r = in_child([&] {
            MESS_set_str(c.setting);
            std::printf("%d", MESS_get_max_lines());
            return 0;
        });
        EXPECT_EQ(r.out, std::to_string(c.max_lines)) << c.setting;
    }
}

// Where a message goes by its type and the level, and what MESS_print says
// about it.
TEST(Mess, Destinations) {
    struct Case {
        const char *setting; // null: default level
        M_type type;
        bool to_out, to_err;
        int result;
    } cases[] = {
        {nullptr, 0x0F, true, false, 1},
        {nullptr, 0x08, true, false, 1},
        {nullptr, 0x30, false, true, 1},  // errors on standard error
        {nullptr, 0x40, false, true, 1},  // warnings too
        {nullptr, 0xC0, false, true, 1},
        {nullptr, 0x200, true, false, 1},
        {nullptr, 0xF0000, true, false, 1},
        {nullptr, 0x400000, false, false, 0},    // out3 is off by default
        {nullptr, 0xF0000000, false, false, 0},  // debug too
        {nullptr, 0, false, false, 0},           // type 0 is never shown
        {"print", 0x30, false, false, 0},        // print hides errors
        {"print", 0xC0, false, false, 0},
        {"error", 0x0F, true, false, 1},         // error shows results and errors
        {"error", 0x30, false, true, 1},
        {"error", 0xC0, false, false, 0},        // but no warnings
    };
    for (const Case &c : cases) {
        ChildResult r = in_child([&] {
            if (c.setting) MESS_set_str(c.setting);
            return MESS_print(c.type, "%s=%d\n", "msg", 7);
        });
        std::string what = std::string(c.setting ? c.setting : "default") + " " + hex(c.type);
        EXPECT_EQ(r.out, c.to_out ? "msg=7\n" : "") << what;
        EXPECT_EQ(r.err, c.to_err ? "msg=7\n" : "") << what;
        EXPECT_EQ(r.status, c.result) << what;
    }
}

// A message far longer than any fixed buffer arrives whole.
TEST(Mess, LongMessageIsWhole) {
    const std::string big(20000, 'x');
    ChildResult r = in_child([&] { return MESS_print(M_PRINT, "<%s>", big.c_str()); });
    EXPECT_EQ(r.out, "<" + big + ">");
    EXPECT_EQ(r.status, 1);
}

// With both streams in one file, the order in which messages were printed
// survives standard output's buffering.
TEST(Mess, InterleavedStreamsKeepOrder) {
    ChildResult r = in_child([] {
        dup2(1, 2);
        MESS_print(M_PRINT, "out 1\n");
        MESS_print(M_ERROR, "err 2\n");
        MESS_print(M_PRINT, "out 3\n");
        MESS_print(M_WARN, "warn 4\n");
        MESS_print(M_PRINT, "out 5\n");
        return 0;
    });
    EXPECT_EQ(r.out, "out 1\nerr 2\nout 3\nwarn 4\nout 5\n");
}

TEST(Mess, Banner) {
    const std::string banner = "      STANDARD ATMOSPHERE CALCULATIONS (Ver 5.60.4-LINUX-X11)\n\n";
    struct Case {
        const char *setting;
        std::string out;
    } cases[] = {
        {nullptr, banner},
        {"mess", banner},
        {"warn", ""}, // below "mess", as in batch mode
    };
    for (const Case &c : cases) {
        ChildResult r = in_child([&] {
            if (c.setting) MESS_set_str(c.setting);
            return MESS_print_prog("STANDARD ATMOSPHERE CALCULATIONS");
        });
        EXPECT_EQ(r.out, c.out) << (c.setting ? c.setting : "default");
        EXPECT_EQ(r.status, 0);
    }
}

// --- Paging ---------------------------------------------------------------------

const std::string kPress = "Press return to continue\n";

TEST(Mess, AutomaticPauses) {
    struct Case {
        const char *what;
        const char *setting;
        std::function<void()> print;
        std::string out, err;
    } cases[] = {
        {"a long message is shown whole, then one pause", "page",
         [] { MESS_print(M_PRINT, "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"); },
         std::string(30, '\n') + kPress, ""},
        {"pause after the line that passes the screenful, then count again", "page,line=3",
         [] { for (int i = 1; i <= 8; ++i) MESS_print(M_PRINT, "%d\n", i); },
         "1\n2\n3\n4\n" + kPress + "5\n6\n7\n8\n" + kPress, ""},
        {"newlines of the arguments do not count", "page,line=3",
         [] { MESS_print(M_PRINT, "%s", "a\nb\nc\nd\ne\n"); }, "a\nb\nc\nd\ne\n", ""},
        {"an error's pause goes to standard output", "page,line=1",
         [] { MESS_print(M_ERROR, "e1\ne2\n"); }, kPress, "e1\ne2\n"},
        {"no automatic pauses by default", nullptr,
         [] { for (int i = 0; i < 40; ++i) MESS_print(M_PRINT, "\n"); }, std::string(40, '\n'), ""},
        {"nopage", "page,line=1,nopage",
         [] { for (int i = 0; i < 5; ++i) MESS_print(M_PRINT, "\n"); }, std::string(5, '\n'), ""},
    };
    for (const Case &c : cases) {
        ChildResult r = in_child(
            [&] {
                if (c.setting) MESS_set_str(c.setting);
                c.print();
                return 0;
            },
            "\n\n\n\n");
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// MESS_hold shows its text and takes exactly one character, or does nothing
// at all; the character left over tells which.
TEST(Mess, Hold) {
    struct Case {
        const char *what;
        std::function<void()> setup;
        M_type type;
        std::string out, err;
        char next; // the character standard input offers afterwards
    } cases[] = {
        {"pauses by default", [] {}, M_PRINT, "Hold\n", "", 'y'},
        {"both error and warn bits: standard error", [] {}, 0xF0, "", "Hold\n", 'y'},
        {"error bits alone: standard output", [] {}, M_ERROR, "Hold\n", "", 'y'},
        {"batch mode never waits", [] { FLAG_set_batch(1); }, M_PRINT, "", "", 'x'},
        {"nopage", [] { MESS_set_page(0); }, M_PRINT, "", "", 'x'},
        {"file-only output", [] { MESS_set_out(0); }, M_PRINT, "", "", 'x'},
        {"type hidden by the level", [] { MESS_set_str("print"); }, M_MESS, "", "", 'x'},
    };
    for (const Case &c : cases) {
        ChildResult r = in_child(
            [&] {
                c.setup();
                int result = MESS_hold(c.type, "Hold\n");
                std::printf("[%c]", std::getchar());
                return result;
            },
            "xy");
        EXPECT_EQ(r.out, c.out + "[" + c.next + "]") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
    }
}

TEST(Mess, HoldAtEndOfInputGoesOn) {
    ChildResult r = in_child([] {
        MESS_hold(M_PRINT, "Hold\n");
        MESS_print(M_PRINT, "after\n");
        return 3;
    });
    EXPECT_EQ(r.out, "Hold\nafter\n");
    EXPECT_EQ(r.status, 3);
}

// --- Log and copy files ------------------------------------------------------------

TEST(Mess, LogFileItems) {
    struct Case {
        const char *what;
        std::string item;    // "@" stands for the log file's path
        std::string before;  // the log file's content before the run
        std::string out;     // terminal
        std::string log;     // the log afterwards
        int result;          // MESS_print of "two\n"
    } cases[] = {
        {"file only", "fi:@", "", "", "one\ntwo\n", 0},
        {"file only, upper case", "FI:@", "", "", "one\ntwo\n", 0},
        {"appending", "+fi:@", "old\n", "one\ntwo\n", "old\none\ntwo\n", 1},
        {"emptying", "-fi:@", "old\n", "one\ntwo\n", "one\ntwo\n", 1},
        {"any separator", "+fi=@", "", "one\ntwo\n", "one\ntwo\n", 1},
        {"per message", "dfi:@", "old\n", "one\ntwo\n", "old\none\ntwo\n", 1},
        {"a later file item replaces the log", "+fi:@.other,+fi:@", "", "one\ntwo\n", "one\ntwo\n", 1},
        {"a later level item keeps the log", "fi:@,debug", "", "", "one\ntwo\n", 0},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string log = dir / "run.log";
        if (!c.before.empty()) dir.write("run.log", c.before);
        std::string item = std::regex_replace(c.item, std::regex("@"), log);
        ChildResult r = in_child([&] {
            MESS_set_str(item.c_str());
            MESS_print(M_PRINT, "one\n");
            return MESS_print(M_PRINT, "%s\n", "two");
        });
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(read_file(log), c.log) << c.what;
        EXPECT_EQ(r.status, c.result) << c.what;
    }
}

TEST(Mess, TimedLogLinesCarryTheTime) {
    TempDir dir;
    const std::string log = dir / "timed.log";
    ChildResult r = in_child([&] {
        MESS_set_str(("@fi:" + log).c_str());
        MESS_print(M_PRINT, "one\n");
        return MESS_print(M_ERROR, "two\n");
    });
    EXPECT_EQ(r.out, "one\n");
    EXPECT_EQ(r.err, "two\n");
    EXPECT_EQ(r.status, 1);
    // "26 DEC 07  21:46:17Z -- " before each message.
    const std::string stamp = "\\d\\d [A-Z]{3} \\d\\d  \\d\\d:\\d\\d:\\d\\dZ -- ";
    const std::string text = read_file(log);
    EXPECT_TRUE(std::regex_match(text, std::regex(stamp + "one\n" + stamp + "two\n"))) << text;
}

// The per-message file is opened and closed around every message: removing
// it between two messages loses only the first.
TEST(Mess, PerMessageFileIsReopened) {
    TempDir dir;
    const std::string log = dir / "each.log";
    ChildResult r = in_child([&] {
        MESS_set_str(("dfi:" + log).c_str());
        MESS_print(M_PRINT, "one\n");
        unlink(log.c_str());
        MESS_print(M_PRINT, "two\n");
        return 0;
    });
    EXPECT_EQ(r.out, "one\ntwo\n");
    EXPECT_EQ(read_file(log), "two\n");
}

// The per-message file name keeps at most 159 characters.
// A per-message log name over the limit is refused, never cut into the
// name of another file: the message stays on the terminal and the failure
// is kept for the program.
TEST(Mess, PerMessageFileNameIsRefusedNotCut) {
    TempDir dir;
    const std::string full = dir / std::string(200, 'n');
    const std::string cut = full.substr(0, 159);
    ChildResult r = in_child([&] {
        MESS_set_str(("dfi:" + full).c_str());
        MESS_print(M_PRINT, "kept\n");
        return MESS_flush() == -1 && MESS_failure() ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kept\n");
    EXPECT_EQ(r.err, "Log file name longer than 159 characters: not used\n");
    EXPECT_FALSE(std::ifstream(cut).good());
}

// A log that cannot be opened is said on standard error with the reason,
// the messages stay on the terminal (also in file-only mode), and the
// failure is kept for the program to report in its status.
TEST(Mess, UnopenableLog) {
    TempDir dir;
    dir.write("plain", "x");
    const std::string bad = dir / "plain/sub/run.log";
    const std::string said = "Cannot open log file " + bad + ": Not a directory; messages go to the terminal\n";
    struct Case {
        const char *keyword;
        std::string err;
    } cases[] = {{"+fi:", said}, {"fi:", said}, {"dfi:", ""}};
    for (const Case &c : cases) {
        ChildResult r = in_child([&] {
            MESS_set_str((c.keyword + bad).c_str());
            MESS_print(M_PRINT, "one\n");
            if (MESS_flush() != -1) return 2;
            std::fprintf(stderr, "[%s]", MESS_failure());
            return 0;
        });
        EXPECT_EQ(r.out, "one\n") << c.keyword;
        EXPECT_EQ(r.err, c.err + "[log file " + bad + ": Not a directory]") << c.keyword;
        EXPECT_EQ(r.status, 0) << c.keyword;
    }
}

// The copy file receives every shown message exactly as the terminal does,
// without the time prefix, and nothing once closed or when hidden.
TEST(Mess, CopyFile) {
    TempDir dir;
    const std::string copy = dir / "copy.txt";
    const std::string log = dir / "timed.log";
    ChildResult r = in_child([&] {
        MESS_set_str(("@fi:" + log).c_str());
        MESS_file(copy.c_str(), "w");
        MESS_print(M_PRINT, "%s %d %.2f\n", "a", 1, 2.5);
        MESS_print(M_ERROR, "b\n");
        MESS_print(M_DEBUG, "hidden\n");
        MESS_file_close();
        MESS_print(M_PRINT, "after\n");
        return 0;
    });
    EXPECT_EQ(r.out, "a 1 2.50\nafter\n");
    EXPECT_EQ(read_file(copy), "a 1 2.50\nb\n");
}

// A copy or log on standard output doubles the terminal text; closing it
// must not close standard output itself.
TEST(Mess, StandardStreamAsLogStaysOpen) {
    ChildResult r = in_child([] {
        MESS_set_str("dfi:-");
        MESS_print(M_PRINT, "a\n");
        MESS_set_str("+fi:-");
        MESS_print(M_PRINT, "b\n");
        MESS_set_str("print");
        MESS_file("-", "w");
        MESS_file_close();
        MESS_print(M_PRINT, "c\n");
        return 0;
    });
    EXPECT_EQ(r.out, "a\na\nb\nb\nc\nc\n");
}

} // namespace
