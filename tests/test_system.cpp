// Process services: version and exit, the prompts and their in-line
// commands, sleeping and elapsed time, the process list and child processes.
// Everything that reads standard input, prints, ends the process or changes
// the process list runs in a child, so this process keeps the start state.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

const std::string kPrompt = "Enter a height or a pressure: ";
const std::string kEnd = "\nEnd of input\n";

// First in the file, so that it sees the list as the process starts: every
// entry holds no process yet (id 0), so the first start takes entry 0.
TEST(System, FreshProcessListTakesTheFirstStart) {
    EXPECT_EQ(QOR_numproc(), 0);
    EXPECT_EQ(QOR_proc_id(0), 0);
    EXPECT_STREQ(QOR_proc_name(9), "");
    EXPECT_EQ(QOR_add_proc(1234, "prog"), 0);
    EXPECT_EQ(QOR_proc_id(0), 1234);
    EXPECT_EQ(QOR_numproc(), 1);
    QOR_clr_proc(0);
}

TEST(System, VersionAndPid) {
    EXPECT_STREQ(QOR_version(), "5.60.4-LINUX-X11");
    EXPECT_EQ(QOR_get_pid(), static_cast<int>(getpid()));
}

// A normal exit: the status comes through and buffered output is written.
TEST(System, ExitFlushesOutput) {
    ChildResult r = run_in_child([]() -> int {
        std::printf("pending");
        MESS_print(M_PRINT, " message");
        QOR_exit(5);
    });
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, "pending message");
}

// --- Number prompts ------------------------------------------------------------------

struct PromptCase {
    const char *what;
    std::string input;
    std::string value; // printed result; empty when the process ends
    int prompts;       // how often the prompt is shown
    int status;
    std::string err;
};

void run_number_prompts(bool as_float, const std::vector<PromptCase> &cases) {
    for (const PromptCase &c : cases) {
        ChildResult r = run_in_child(
            [&] {
                if (as_float)
                    std::printf("[%g]", QOR_promptf(kPrompt.c_str()));
                else
                    std::printf("[%d]", QOR_promptd(kPrompt.c_str()));
                return 0;
            },
            c.input);
        std::string expect;
        for (int i = 0; i < c.prompts; ++i) expect += kPrompt;
        if (!c.value.empty()) expect += "[" + c.value + "]";
        EXPECT_EQ(r.out, expect) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(System, PromptFloat) {
    const std::string long_line = std::string(79, 'x') + "42\n";
    run_number_prompts(true, {
        {"a number", "1500\n", "1500", 1, 0, ""},
        {"not a number asks again", "abc\n7.5\n", "7.5", 2, 0, ""},
        {"a leading number is enough", "12abc\n", "12", 1, 0, ""},
        {"an empty line gives 0", "\n", "0", 1, 0, ""},
        {"blanks only give 0", "   \n", "0", 1, 0, ""},
        {"carriage return and blanks", "-3.25 \r\n", "-3.25", 1, 0, ""},
        {"last line without a newline", "1.5", "1.5", 1, 0, ""},
        {"exit ends with status 0", "EXIT\n", "", 1, 0, ""},
        {"exit after a wrong answer", "abc\nexiting now\n", "", 2, 0, ""},
        // A line is read 79 characters at a time; the rest comes next.
        {"a long line is read in parts", long_line, "42", 2, 0, ""},
        // Without an answer the prompt must not loop.
        {"end of input", "", "", 1, 1, kEnd},
        {"end of input after a wrong answer", "abc\n", "", 2, 1, kEnd},
    });
}

TEST(System, PromptInt) {
    run_number_prompts(false, {
        {"a number", "42\n", "42", 1, 0, ""},
        {"the integer part", "12.7\n", "12", 1, 0, ""},
        {"not a number asks again", "x\n-4\n", "-4", 2, 0, ""},
        {"an empty line gives 0", "\n", "0", 1, 0, ""},
        {"beyond int gives the nearest int", "99999999999\n", "2147483647", 1, 0, ""},
        {"exit", "exit\n", "", 1, 0, ""},
        {"end of input", "", "", 1, 1, kEnd},
    });
}

// "set" lists the resources and asks again; "set name=value" stores.
TEST(System, SetCommandAtNumberPrompt) {
    ChildResult r = run_in_child(
        [] {
            RES_put("variable", "Hm");
            float v = QOR_promptf(kPrompt.c_str());
            std::printf("[%g]", v);
            v = QOR_promptf(kPrompt.c_str());
            std::printf("[%g][%s]", v, RES_get("msg"));
            return 0;
        },
        "set\n5\nset msg=debug\n6\n");
    EXPECT_EQ(r.out, kPrompt + "Set resources\nvariable: Hm\n\n" + kPrompt + "[5]" + kPrompt +
                         kPrompt + "[6][debug]");
}

// --- Word prompts --------------------------------------------------------------------

TEST(System, PromptWord) {
    const std::string listing = "Set resources\n\n";
    struct Case {
        const char *what;
        std::string input;
        const char *preset; // the buffer's text before; null: let the prompt allocate
        std::string out;    // prompts and listings, then [word][resource foo]
    } cases[] = {
        {"first word only", "hello world\n", "", "? [hello][-]"},
        {"at most 19 characters", "abcdefghijklmnopqrstuvwxyz\n", "", "? [abcdefghijklmnopqrs][-]"},
        {"leading blanks skipped", "   Hft\n", "", "? [Hft][-]"},
        {"an empty line keeps the word", "\n", "prev", "? [prev][-]"},
        {"a new buffer starts empty", "\n", nullptr, "? [][-]"},
        {"a new buffer", "Pmb\n", nullptr, "? [Pmb][-]"},
        {"a kept set word still lists", "\nx\n", "set", "? " + listing + "? [x][-]"},
        // Only the word goes to the command check: nothing is stored.
        {"set lists, whatever follows", "set foo=bar\nok\n", "", "? " + listing + "? [ok][-]"},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child(
            [&] {
                char buf[20];
                char *str = nullptr;
                if (c.preset) {
                    std::snprintf(buf, sizeof buf, "%s", c.preset);
                    str = buf;
                }
                char *got = QOR_promptl("? ", str);
                std::printf("[%s][%s]", got, RES_get("foo") ? RES_get("foo") : "-");
                if (!c.preset) std::free(got);
                return 0;
            },
            c.input);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
    }
}

TEST(System, PromptWordOfLength) {
    struct Case {
        const char *what;
        int length;
        std::string input;
        std::string word;
        bool stored; // "set x=1" stores: the whole line goes to the check
    } cases[] = {
        {"length 5 keeps 4", 5, "abcdefg\n", "abcd", false},
        {"length 1 counts as 2", 1, "abcdefg\n", "a", false},
        {"length 0 counts as 2", 0, "xyz\n", "x", false},
        {"whole line to the command check", 10, "set x=1\nyes\n", "yes", true},
        {"empty line leaves the buffer", 5, "\n", "", false},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child(
            [&] {
                char *got = QOR_prompts("", nullptr, c.length);
                std::printf("[%s][%s]", got, RES_get("x") ? RES_get("x") : "-");
                std::free(got);
                return 0;
            },
            c.input);
        EXPECT_EQ(r.out, "[" + c.word + "][" + (c.stored ? "1" : "-") + "]") << c.what;
    }
}

TEST(System, WordPromptsEnd) {
    struct Case {
        const char *what;
        std::string input;
        int status;
        std::string err;
    } cases[] = {
        {"exit", "Exit\n", 0, ""},
        {"end of input", "", 1, kEnd},
        {"end of input after set", "set\n", 1, kEnd},
    };
    for (const Case &c : cases) {
        for (bool word : {true, false}) {
            ChildResult r = run_in_child(
                [&] {
                    char buf[20] = "";
                    if (word)
                        QOR_promptl("", buf);
                    else
                        QOR_prompts("", buf, 10);
                    return 9;
                },
                c.input);
            EXPECT_EQ(r.status, c.status) << c.what << (word ? " promptl" : " prompts");
            EXPECT_EQ(r.err, c.err) << c.what << (word ? " promptl" : " prompts");
        }
    }
}

// --- The command check ---------------------------------------------------------------

TEST(System, SetCommand) {
    struct Case {
        const char *text;
        int result;
        const char *name;  // resource to look at afterwards, or null
        const char *value; // its value; null: absent
        bool listed;
    } cases[] = {
        {"set", 1, nullptr, nullptr, true},
        {"SETTINGS", 1, nullptr, nullptr, true},      // only the start counts
        {"set =x", 1, "x", nullptr, true},            // no name: list
        {"set a=b", 1, "a", "b", false},
        {"set  a = = b c", 1, "a", "b c", false},     // the rest is the value
        {"set a", 1, "a", "", false},
        {"set abcdefghijklmnopqrstuvwxyz=1", 1, "abcdefghijklmnopqrs", "1", false},
        {"hello", 0, nullptr, nullptr, false},
        {"", 0, nullptr, nullptr, false},
        {"se", 0, nullptr, nullptr, false},
        {"exi", 0, nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child([&] {
            int result = QOR_set_command(c.text);
            const char *v = c.name ? RES_get(c.name) : nullptr;
            std::printf("|%d %s", result, v ? v : "(none)");
            return 0;
        });
        std::string listing = c.listed ? "Set resources\n\n" : "";
        EXPECT_EQ(r.out, listing + "|" + std::to_string(c.result) + " " +
                             (c.value ? c.value : "(none)"))
            << c.text;
    }
    EXPECT_EQ(QOR_set_command(nullptr), 0);
    for (const char *text : {"exit", "EXITING", "exit now"})
        EXPECT_EQ(run_in_child([&] { return 3 + QOR_set_command(text); }).status, 0) << text;
}

// --- Time -----------------------------------------------------------------------------

TEST(System, SleepAndElapsedTime) {
    EXPECT_EQ(QOR_sleep(0.0f), -1);
    EXPECT_EQ(QOR_sleep(-1.0f), -1);
    EXPECT_EQ(QOR_init_time(), 0);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(QOR_sleep(0.05f), 0);
    double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(slept, 0.049);
    float elapsed = QOR_elapse_time();
    EXPECT_GE(elapsed, 0.049f);
    EXPECT_LT(elapsed, 5.0f);
}

// --- Process list ---------------------------------------------------------------------

TEST(System, ProcessListEntries) {
    ChildResult r = run_in_child([] {
        std::string log;
        auto note = [&](const std::string &s) { log += s + ";"; };
        for (int i = 0; i < 10; ++i) QOR_clr_proc(i);
        note(std::to_string(QOR_add_proc(4001, "first")));           // the first free entry
        for (int i = 1; i < 10; ++i) QOR_add_proc(4100 + i, nullptr);
        note(std::to_string(QOR_add_proc(4002, "second")));          // none free now
        QOR_clr_proc(1);
        QOR_clr_proc(5);
        // A name longer than the entry keeps 14 characters; the neighbour
        // entry is untouched.
        note(std::to_string(QOR_add_proc(4003, "a-very-long-program-name")));
        note(QOR_proc_name(1));
        note(std::to_string(QOR_proc_id(2)));
        note(std::to_string(QOR_proc(4001)) + "," + std::to_string(QOR_proc(999)));
        QOR_set_proc(3, 4004);
        note(std::to_string(QOR_proc_id(3)) + "," + QOR_proc_name(3));
        note(std::to_string(QOR_add_proc(4005, nullptr)) + "," + QOR_proc_name(5));
        std::printf("%s", log.c_str());
        return 0;
    });
    EXPECT_EQ(r.out, "0;-1;1;a-very-long-pr;4102;0,-1;4004,;5,;");
}

// Entry numbers outside the list are refused, never used as indexes.
TEST(System, ProcessEntryOutOfRange) {
    for (int proc : {-1, 10, 1000}) {
        EXPECT_EQ(QOR_proc_id(proc), -1) << proc;
        EXPECT_EQ(QOR_proc_name(proc), nullptr) << proc;
        EXPECT_EQ(QOR_set_proc(proc, 5), -1) << proc;
        EXPECT_EQ(QOR_clr_proc(proc), -1) << proc;
        EXPECT_EQ(QOR_chk_proc(proc), 0) << proc;
    }
}

TEST(System, CheckProcess) {
    ChildResult r = run_in_child([] {
        pid_t dead = fork();
        if (dead == 0) _exit(0);
        waitpid(dead, nullptr, 0);
        QOR_clr_proc(0);
        QOR_clr_proc(1);
        QOR_clr_proc(2);
        QOR_add_proc(getpid(), "self");
        QOR_add_proc(dead, "dead");
        std::printf("%d%d%d", QOR_chk_proc(0), QOR_chk_proc(1), QOR_chk_proc(2));
        std::printf(" %d", QOR_proc_id(1)); // the dead entry was freed
        return 0;
    });
    EXPECT_EQ(r.out, "100 -1");
}

// --- Running programs --------------------------------------------------------------

std::vector<char *> args(std::vector<std::string> &words) {
    std::vector<char *> v;
    for (std::string &w : words) v.push_back(&w[0]);
    v.push_back(nullptr);
    return v;
}

TEST(System, RunForeground) {
    TempDir dir;
    const std::string in = dir.write("in.txt", "hello\n");
    struct Case {
        const char *what;
        std::vector<std::string> argv;
        std::string infile, outfile;
        int result;
        std::string out; // the output file afterwards
        std::string err;
    } cases[] = {
        {"exit status", {"sh", "-c", "exit 3"}, "", "", 3, "", ""},
        // -1, which the child's exit status shows as 255
        {"killed by a signal is a failure", {"sh", "-c", "kill -9 $$"}, "", "", 255, "", ""},
        {"both redirections", {"cat"}, in, dir / "out.txt", 0, "hello\n", ""},
        {"the environment is the one given", {"sh", "-c", "echo $QOR_TEST_VAR"}, "", dir / "env.txt", 0,
         "given\n", ""},
        {"missing program", {"/nonexistent/prog"}, "", "", 2, "",
         "Running /nonexistent/prog: No such file or directory\n"},
        {"input that cannot be opened", {"cat"}, dir / "missing", "", 1, "", ""},
        {"output that cannot be opened", {"cat"}, "", dir / "in.txt/x", 1, "", ""},
    };
    for (Case &c : cases) {
        ChildResult r = run_in_child([&] {
            std::vector<char *> argv = args(c.argv);
            char env0[] = "QOR_TEST_VAR=given";
            char env1[] = "PATH=/usr/bin:/bin";
            char *env[] = {env0, env1, nullptr};
            QOR_set_infile(c.infile.c_str());
            QOR_set_outfile(c.outfile.c_str());
            return QOR_run(argv[0], argv.data(), env, 0);
        });
        EXPECT_EQ(r.status, c.result) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (!c.outfile.empty() && c.result == 0) {
            EXPECT_EQ(read_file(c.outfile), c.out) << c.what;
        }
    }
}

// Without redirections the child shares the parent's streams.
TEST(System, RunForegroundSharesStreams) {
    ChildResult r = run_in_child(
        [] {
            std::printf("before\n");
            char sh[] = "sh", c[] = "-c", cmd[] = "read x; echo got $x; echo oops >&2";
            char *argv[] = {sh, c, cmd, nullptr};
            int status = QOR_run("sh", argv, environ, 0);
            std::printf("after %d\n", status);
            return 0;
        },
        "line\n");
    EXPECT_EQ(r.out, "before\ngot line\nafter 0\n");
    EXPECT_EQ(r.err, "oops\n");
}

// Redirection names are kept to 69 characters.
TEST(System, RedirectionNameIsCut) {
    TempDir dir;
    const std::string full = dir / std::string(100, 'o');
    const std::string cut = full.substr(0, 69);
    ASSERT_LT(dir.path().size(), 60u);
    ChildResult r = run_in_child([&] {
        char echo[] = "echo", word[] = "cut";
        char *argv[] = {echo, word, nullptr};
        QOR_set_outfile(full.c_str());
        return QOR_run("echo", argv, environ, 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(cut), "cut\n");
}

// A background start goes into the list under argv[0], reads /dev/null and
// leads a new process group; a foreground wait frees it once it has ended.
TEST(System, RunBackground) {
    TempDir dir;
    const std::string out = dir / "bg.txt";
    ChildResult r = run_in_child(
        [&] {
            for (int i = 0; i < 10; ++i) QOR_clr_proc(i);
            char sh[] = "a-very-long-program-name", c[] = "-c", cmd[] = "cat; echo done";
            char *argv[] = {sh, c, cmd, nullptr};
            QOR_set_outfile(out.c_str());
            int entry = QOR_run("/bin/sh", argv, environ, 2);
            int pid = QOR_proc_id(entry);
            std::printf("%d %s %d", entry, QOR_proc_name(entry), QOR_numproc());
            for (int i = 0; i < 100 && getpgid(pid) != pid; ++i) usleep(10000);
            std::printf(" %s", getpgid(pid) == pid ? "own-group" : "same-group");
            // A background program that has ended leaves the list by the
            // next start.
            QOR_set_outfile("");
            char slp[] = "sleep", t[] = "0.5";
            char *wait_argv[] = {slp, t, nullptr};
            QOR_run("sleep", wait_argv, environ, 0);
            std::printf(" %d", QOR_proc_id(entry));
            return 0;
        },
        "must not be read\n");
    EXPECT_EQ(r.out, "0 a-very-long-pr 1 own-group -1");
    EXPECT_EQ(read_file(out), "done\n");
}

// Background starts take free entries, and entries of programs that have
// ended come free again: the eleventh start is refused only while ten run.
TEST(System, RunBackgroundWithFullList) {
    ChildResult r = run_in_child([] {
        for (int i = 0; i < 10; ++i) QOR_clr_proc(i);
        char sleeper[] = "sleep", secs[] = "30", t[] = "true";
        char *sleep_argv[] = {sleeper, secs, nullptr};
        char *true_argv[] = {t, nullptr};
        for (int i = 0; i < 10; ++i) QOR_run("sleep", sleep_argv, environ, 2);
        const int refused = QOR_run("true", true_argv, environ, 2);
        const int pid = QOR_proc_id(4);
        kill(pid, SIGKILL);
        for (int i = 0; i < 200 && kill(pid, 0) == 0; ++i) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // lets it end
            usleep(10000);
        }
        const int taken = QOR_run("true", true_argv, environ, 2);
        std::printf("%d %d %d", QOR_numproc(), refused, taken);
        for (int i = 0; i < 10; ++i)
            if (QOR_proc_id(i) > 0) kill(QOR_proc_id(i), SIGKILL);
        return 0;
    });
    EXPECT_EQ(r.out, "10 0 4");
}

int seven(int arg) {
    std::printf("in child %d\n", arg);
    return 7;
}

int killed(int) {
    raise(SIGKILL);
    return 1;
}

TEST(System, RunFunction) {
    ChildResult r = run_in_child([] {
        std::printf("before ");
        int a = QOR_run_func(seven, 5);
        int b = QOR_run_func(killed, 0);
        std::printf("%d %d\n", a, b);
        return 0;
    });
    // Buffered output is written once, before the child's.
    // A function killed by a signal is a failure.
    EXPECT_EQ(r.out, "before in child 5\n7 -1\n");
}

TEST(System, BackgroundProcess) {
    TempDir dir;
    const std::string marker = dir / "marker";
    ChildResult r = run_in_child([&] {
        int result = QOR_back_proc();
        char target[64] = "";
        ssize_t n = readlink("/proc/self/fd/1", target, sizeof target - 1);
        if (n > 0) target[n] = '\0';
        std::printf("lost\n");
        std::ofstream(marker + ".tmp") << result << " " << target << " " << (getpgrp() == getpid());
        std::rename((marker + ".tmp").c_str(), marker.c_str());
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    for (int i = 0; i < 500 && read_file(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file(marker), "1 /dev/null 1");
}

// --- Memory -----------------------------------------------------------------------

long statm_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// The size is the status file's 23rd field, found even when the program's
// name holds blanks and parentheses, and capped at the largest int.
TEST(System, VirtualMemory) {
    ChildResult r = run_in_child([] {
        prctl(PR_SET_NAME, "a b) c d");
        long expect = statm_bytes();
        long got = QOR_get_virt_mem();
        if (expect >= INT_MAX) return got == INT_MAX ? 0 : 1;
        return got > 0 && std::labs(got - expect) < 16L * 1024 * 1024 ? 0 : 2;
    });
    EXPECT_EQ(r.status, 0);

    r = run_in_child([] {
        void *big = mmap(nullptr, 3UL << 30, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (big == MAP_FAILED) return 3;
        return QOR_get_virt_mem() == INT_MAX ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
}

} // namespace
