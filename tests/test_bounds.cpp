// Memory and data safety of the public interface: texts the library hands
// out stay valid, every output is bounded by the size its header gives,
// callers' titles are text, numbers out of range are refused, and output
// that cannot be written is never lost in silence.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// A buffer of N characters followed by guard bytes that must stay as they
// are: a write past the buffer shows (and the sanitizers catch it too).
template <size_t N> struct Guarded {
    char buf[N];
    char guard[16];
    Guarded() {
        std::memset(buf, 'x', N);
        std::memset(guard, 'G', sizeof guard);
    }
    bool intact() const {
        for (char c : guard)
            if (c != 'G') return false;
        return true;
    }
};

// A text handed out by the store stays valid and unchanged when the
// resource takes a longer value, also through the CV_string conversion.
TEST(Bounds, StoredTextsOutliveNewValues) {
    RES_put("lifetime", "short");
    const char *held = RES_get("lifetime");
    const char *converted = nullptr;
    RES_getval("lifetime", &converted, CV_string);
    RES_put("lifetime", std::string(300, 'L').c_str());
    EXPECT_STREQ(held, "short");
    EXPECT_STREQ(converted, "short");
    EXPECT_EQ(std::strlen(RES_get("lifetime")), 300u);
}

// At the centre prompt of the built-in region "var", "set region=" with a
// long value replaces the text the domain parser is working on.
TEST(Bounds, RegionSetAtItsOwnPrompt) {
    const std::string answer = "set region=" + std::string(200, 'r') + "\n40\n-100\n";
    ChildResult r = run_in_child(
        [] {
            RES_put("region", "var");
            Domain d;
            const int result = DOM_get_region(&d, 0);
            return result == 2 && d.clat == 40.0f && d.clon == -100.0f ? 0 : 1;
        },
        answer);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Outputs bounded by the sizes the headers give.
TEST(Bounds, OutputsStayInsideTheirBuffers) {
    // CV_strcpy writes at most RES_STRCPY_SIZE characters.
    Guarded<RES_STRCPY_SIZE> copy;
    EXPECT_EQ(RES_conv_data(std::string(300, 'c').c_str(), copy.buf, CV_strcpy), 1);
    EXPECT_EQ(std::strlen(copy.buf), RES_STRCPY_SIZE - 1u);
    EXPECT_TRUE(copy.intact());

    // set_num: the largest float with 20 decimals fits QOR_SET_NUM_SIZE; a
    // format number beyond int is no overflow.
    struct Case {
        const char *format;
        float x;
        const char *expect;  // null: only the bound is checked
    } cases[] = {
        {"9.20.20", 3e38f, nullptr},
        {"9.20.20", -3.4e38f, nullptr},
        {"0.2147483647", 1.5f, nullptr},
        {"2147483648.3.99999999999", 25.5f, nullptr},
        {"0.3.0", 25.5f, "25.5"},
    };
    for (const Case &c : cases) {
        Guarded<QOR_SET_NUM_SIZE> num;
        set_num(num.buf, c.format, c.x);
        EXPECT_TRUE(num.intact()) << c.format;
        EXPECT_LT(std::strlen(num.buf), size_t(QOR_SET_NUM_SIZE)) << c.format;
        if (c.expect) {
            EXPECT_STREQ(num.buf, c.expect);
        } else {
            EXPECT_FLOAT_EQ(std::strtof(num.buf, nullptr), c.x) << num.buf;
        }
    }

    // FILE_make_dir with a negative count creates every component.
    TempDir dir;
    std::string path = dir / "a/b/c";
    EXPECT_EQ(FILE_make_dir(path.data(), -1), 0);
    struct stat st;
    EXPECT_EQ(stat((dir / "a/b/c").c_str(), &st), 0);
}

// The menu's answer buffer holds 20 characters: an abbreviation of 30 is
// cut, never written past it. QOR_prompts with a buffer of one character
// writes one.
TEST(Bounds, AnswersStayInsideTheirBuffers) {
    ChildResult r = run_in_child(
        [] {
            const std::string abbr(30, 'a');
            const MENU_item menu[] = {{"Exit", "exit", 0, {1}},
                                      {"Long", abbr.c_str(), 1, {1}},
                                      {nullptr, nullptr, 0, {0}}};
            Guarded<20> answer;
            const int choice = MENU_process("Menu\n", menu, 0, "? ", answer.buf, 1);
            Guarded<1> one;
            QOR_prompts("! ", one.buf, 1);
            const bool ok = choice == 1 && std::strlen(answer.buf) == 19 && answer.intact() &&
                            one.buf[0] == '\0' && one.intact();
            return ok ? 0 : 1;
        },
        "1\nabc\n");
    EXPECT_EQ(r.status, 0) << r.out;
}

// A caller's title and prompt are printed as they stand.
TEST(Bounds, TitlesAndPromptsAreText) {
    ChildResult r = run_in_child(
        [] {
            const MENU_item menu[] = {{"One", "one", 1, {1}}, {nullptr, nullptr, 0, {0}}};
            MENU_print("%s %d %% title\n", menu, 0, 0);
            char word[20];
            QOR_prompts("50% %s: ", word, 20);
            return 0;
        },
        "x\n");
    EXPECT_EQ(r.out.find("%s %d %% title\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("50% %s: "), std::string::npos) << r.out;
}

// Numbers out of range in outside text are refused, never negated or
// converted past their type.
TEST(Bounds, NumbersOutOfRangeAreRefused) {
    struct Case {
        const char *hour;
        int min;
    } cases[] = {
        {"-:-2147483648", QOR_MISSING},
        {"-:99999999999", QOR_MISSING},
        {"-:30", -30},
        {":2147483647", 2147483647},
        {"99999999999:10", QOR_MISSING},
    };
    for (const Case &c : cases) {
        RES_conv_data(c.hour, nullptr, CV_hour);
        Date d;
        FILE_get_time(&d);
        EXPECT_EQ(d.min, c.min) << c.hour;
    }
    FILE_set_name_conv("7200 a b");
    FILE_set_name_conv("99999999999 c d");
    char conv[340];
    FILE_get_name_conv(conv);
    EXPECT_STREQ(conv, "7200 a b");
}

Program tool(std::vector<std::string> args) {
    Program p;
    p.args = {BRENVIK_PATH, "-ba", "-va=Hm"};
    p.args.insert(p.args.end(), args.begin(), args.end());
    p.args.push_back("0");
    p.env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    return p;
}

// Runs the tool with its standard output on the file descriptor given by a
// shell redirection.
ChildResult run_tool_with_stdout(const std::string &redirection) {
    Program p;
    std::string command = std::string(BRENVIK_PATH) + " -ba -va=Hm 0 " + redirection;
    p.args = {"/bin/sh", "-c", command};
    p.env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    return run_program(p);
}

// When the report cannot be written, the tool says where and why and ends
// with status 74; a log that cannot be opened leaves the report on
// standard output.
TEST(Bounds, ReportThatCannotBeWrittenIsSaid) {
    TempDir dir;
    dir.write("plain", "x");
    const std::string missing = dir / "plain/sub/run.log";
    const std::string too_long = dir / std::string(200, 'n');
    struct Case {
        const char *what;
        ChildResult run;
        const char *out_has;  // null: nothing on standard output
        std::string err_ends;
    } cases[] = {
        {"full device", run_tool_with_stdout(">/dev/full"), nullptr,
         "the report could not be written: standard output: No space left on device\n"},
        {"closed standard output", run_tool_with_stdout(">&-"), nullptr,
         "the report could not be written: standard output: Bad file descriptor\n"},
        {"log that cannot be opened", run_program(tool({"-me=fi:" + missing})), "0.0000 meters",
         "the report could not be written: log file " + missing + ": Not a directory\n"},
        {"log that is a directory", run_program(tool({"-me=fi:" + dir.path()})), "0.0000 meters",
         "the report could not be written: log file " + dir.path() + ": Is a directory\n"},
        {"log name over the limit", run_program(tool({"-me=fi:" + too_long})), "0.0000 meters",
         "the report could not be written: log file " + too_long + ": File name too long\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.run.status, 74) << c.what << ": " << c.run.err;
        if (c.out_has) {
            EXPECT_NE(c.run.out.find(c.out_has), std::string::npos) << c.what;
        }
        const std::string &err = c.run.err;
        EXPECT_TRUE(err.size() >= c.err_ends.size() &&
                    err.compare(err.size() - c.err_ends.size(), std::string::npos, c.err_ends) == 0)
            << c.what << ": " << err;
    }
}

// A log command that ends early does not kill the program with SIGPIPE:
// the terminal still gets every message, and the failure is kept for the
// program's status.
TEST(Bounds, LogCommandThatEndsEarly) {
    TempDir dir;
    const std::string ready = dir / "ready";
    ChildResult r = run_in_child([&] {
        MESS_set_str(("+fi:|exec 0<&-; touch " + ready + "; sleep 2").c_str());
        for (int i = 0; i < 500 && access(ready.c_str(), F_OK) != 0; ++i) usleep(10000);
        MESS_print(M_PRINT, "first\n");
        MESS_print(M_PRINT, "second\n");
        if (MESS_flush() != -1) return 1;
        std::fprintf(stderr, "%s", MESS_failure());
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "first\nsecond\n");
    EXPECT_NE(r.err.find(": Broken pipe"), std::string::npos) << r.err;
}

// Defaults read from standard input leave it open for the program, and a
// log file never takes the place of a closed standard output (the report
// would be written twice).
TEST(Bounds, StandardStreamsStayTheProgramsOwn) {
    ChildResult r = run_in_child(
        [] {
            const char *argv[] = {"prog", "-df=-", nullptr};
            const res_type keys[] = {RES_variable, RES_null};
            const res_type pos[] = {RES_null};
            RES_init(2, const_cast<char **>(argv), keys, pos);
            const bool open = fcntl(STDIN_FILENO, F_GETFD) != -1;
            const char *v = RES_get("variable");
            return open && v && std::strcmp(v, "Hft") == 0 ? 0 : 1;
        },
        "*variable Hft\n");
    EXPECT_EQ(r.status, 0);

    TempDir dir;
    const std::string log = dir / "run.log";
    r = run_in_child([&] {
        close(STDOUT_FILENO);
        MESS_set_str(("+fi:" + log).c_str());
        MESS_print(M_PRINT, "once\n");
        return 0;
    });
    EXPECT_EQ(read_file(log), "once\n");
}

// User text echoed in a message shows its control bytes escaped.
TEST(Bounds, EchoedTextIsEscaped) {
    Program p = tool({});
    p.args = {BRENVIK_PATH, "-va=H\x1b[2Jm", "0"};
    ChildResult r = run_program(p);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown units \"H\\x1B[2Jm\""), std::string::npos) << r.err;
}

}  // namespace
