// Start-up decoding: the option grammar, positional arguments, the defaults
// path with files, directories and tags, the environment, and the
// precedence of the sources. Every run decodes in a child process of its
// own, in a scratch directory, with the suite's environment variables
// cleared and only those of the case set.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

extern char **environ;

namespace {

const std::vector<res_type> kToolKeys = {RES_help,     RES_batch,     RES_message, RES_file_path,
                                         RES_variable, RES_parameter};
const std::vector<res_type> kToolPos = {RES_values};

struct Startup {
    std::vector<std::string> args;           // after the program name
    std::vector<std::string> env;            // NAME=value
    std::vector<res_type> keys = kToolKeys;  // keyed options
    std::vector<res_type> pos = kToolPos;    // positional options
    std::string argv0 = "brenvik";
    std::function<void()> before = [] {}; // runs in the child before start-up
};

void clear_suite_environment() {
    std::vector<std::string> names;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "qor", 3) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    for (const std::string &n : names) unsetenv(n.c_str());
}

// Runs start-up in a child inside `dir`, then `report` there.
ChildResult start(const Startup &s, const std::string &dir, const std::function<void()> &report) {
    return run_in_child([&] {
        if (chdir(dir.c_str()) != 0) return 120;
        clear_suite_environment();
        for (const std::string &e : s.env) {
            const size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // The recorded command line borrows the vector for the process.
        static std::vector<std::string> words;
        static std::vector<char *> argv;
        words.assign(1, s.argv0);
        words.insert(words.end(), s.args.begin(), s.args.end());
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        s.before();
        std::vector<res_type> keys = s.keys, pos = s.pos;
        keys.push_back(RES_null);
        pos.push_back(RES_null);
        if (RES_init(static_cast<int>(words.size()), argv.data(), keys.data(), pos.data()) != 1)
            return 121;
        std::fflush(stdout);
        report();
        return 0;
    });
}

// "name=[value]" per name, "name=null" for an absent one.
std::string show(const std::vector<const char *> &names) {
    std::string out;
    for (const char *n : names) {
        const char *v = RES_get(n);
        out += std::string(n) + (v ? "=[" + std::string(v) + "]" : "=null") + "\n";
    }
    return out;
}

std::string resources(const Startup &s, const std::vector<const char *> &names,
                      const std::string &dir) {
    ChildResult r = start(s, dir, [&] { std::fputs(show(names).c_str(), stdout); });
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

class ResStartup : public ::testing::Test {
protected:
    TempDir dir;
    std::string get(const Startup &s, const std::vector<const char *> &names) {
        return resources(s, names, dir.path());
    }
};

TEST_F(ResStartup, OptionGrammar) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char *> names;
        std::string expect;
    } cases[] = {
        // the option's value is the next word; the word after is positional
        {{"-va", "Hft", "1000"}, {"variable", "value"}, "variable=[Hft]\nvalue=[1000]\n"},
        {{"1000", "-va=Hft"}, {"variable", "value"}, "variable=[Hft]\nvalue=[1000]\n"},
        // a negative number is a positional argument, also as the first
        {{"-500"}, {"value"}, "value=[-500]\n"},
        // ... and an option's value when it follows one
        {{"-va", "-500"}, {"variable", "value"}, "variable=[-500]\nvalue=null\n"},
        {{"-.5", "-"}, {"value"}, "value=[-.5\n-]\n"},
        // a leading part of a resource name selects it
        {{"-v=Hm"}, {"variable"}, "variable=[Hm]\n"},
        {{"-VARIABLE=Hm"}, {"variable"}, "variable=[Hm]\n"},
        // two dashes work as one
        {{"--va", "Pmb"}, {"variable"}, "variable=[Pmb]\n"},
        // the value runs from the first '='
        {{"-pa=a=b", "-va="}, {"parameter", "variable"}, "parameter=[a=b]\nvariable=[]\n"},
        // "--" is skipped and is no positional argument
        {{"--", "5"}, {"value"}, "value=[5]\n"},
        // every positional argument is one more line of the value
        {{"1", "2", "3"}, {"value"}, "value=[1\n2\n3]\n"},
        // the positional key has no keyed form: a free-form resource
        {{"-value=7"}, {"value"}, "value=[7]\n"},
        {{"-zz=3", "-yy"}, {"zz", "yy"}, "zz=[3]\nyy=[]\n"},
        // a later word replaces an earlier one
        {{"-va=Hm", "-variable", "Hft"}, {"variable"}, "variable=[Hft]\n"},
        // switches give their next word back
        {{"-h", "1000"}, {"help", "value"}, "help=[]\nvalue=[1000]\n"},
        {{"-ba", "-5", "7"}, {"batch", "value"}, "batch=[]\nvalue=[-5\n7]\n"},
        {{"-h=yes"}, {"help"}, "help=[yes]\n"},
        // -name and -default are taken by the pre-scan whatever their case
        // or dashes; the lower-case forms set them, with one dash or two
        {{"-DF=/x", "--df=/y", "-NA=z", "--na", "w", "8"},
         {"default", "name", "DF", "df", "NA", "na", "value"},
         "default=[/y]\nname=[w]\nDF=null\ndf=null\nNA=null\nna=null\nvalue=[8]\n"},
        {{"--default=/p", "--name=q"}, {"default", "name"}, "default=[/p]\nname=[q]\n"},
        {{"-defaults=" + std::string("/nowhere"), "-nam=run"},
         {"default", "name"}, "default=[/nowhere]\nname=[run]\n"},
    };
    for (const Case &c : cases) {
        Startup s;
        s.args = c.args;
        EXPECT_EQ(get(s, c.names), c.expect) << c.args[0];
    }
}

TEST_F(ResStartup, HelpAndBatchFlagsAndMessageLevel) {
    Startup s;
    s.args = {"-h", "-me=debug", "-ba"};
    ChildResult r = start(s, dir.path(), [] {
        std::printf("%d %d %08x\n", FLAG_help(), FLAG_batch(), MESS_get());
    });
    EXPECT_EQ(r.out, "1 1 ffffffff\n");
    s.args = {"-ba"};
    r = start(s, dir.path(), [] { std::printf("%d %d %08x\n", FLAG_help(), FLAG_batch(), MESS_get()); });
    // flags not set stay at the reset value
    EXPECT_EQ(r.out, "0 1 000000ff\n");
}

TEST_F(ResStartup, StoreKeepsOrderOfFirstArrival) {
    Startup s;
    s.args = {"1000", "-va=Hft"};
    ChildResult r = start(s, dir.path(), [] { RES_list(); });
    EXPECT_EQ(r.out, "value: 1000\nvariable: Hft\n");
    s.args = {"-va=Hft", "1000"};
    r = start(s, dir.path(), [] { RES_list(); });
    EXPECT_EQ(r.out, "variable: Hft\nvalue: 1000\n");
}

TEST_F(ResStartup, KeyOrderOfTheProgramDecidesTies) {
    struct Case {
        std::vector<res_type> keys;
        std::string arg;
        std::vector<const char *> names;
        std::string expect;
    } cases[] = {
        // exact abbreviation before a leading part of another name
        {{RES_time, RES_title}, "-ti=x", {"time", "title"}, "time=null\ntitle=[x]\n"},
        {{RES_time, RES_title}, "-tim=x", {"time", "title"}, "time=[x]\ntitle=null\n"},
        {{RES_time}, "-ti=x", {"time"}, "time=[x]\n"},
        // one abbreviation, two keys: the first listed wins
        {{RES_con_interval, RES_input}, "-in=5", {"con_interval", "input"},
         "con_interval=[5]\ninput=null\n"},
        {{RES_input, RES_con_interval}, "-in=5", {"con_interval", "input"},
         "con_interval=null\ninput=[5]\n"},
        {{RES_inputg, RES_con_interval}, "-inp=5", {"input"}, "input=[5]\n"},
        // a leading part matching two names: the first listed wins
        {{RES_color_text, RES_color_table}, "-color_t=9", {"color_text", "color_table"},
         "color_text=[9]\ncolor_table=null\n"},
        // an undefined key is skipped and its number printed
        {{RES_unit, RES_variable}, "-va=1", {"variable"}, "103\nvariable=[1]\n"},
    };
    for (const Case &c : cases) {
        Startup s;
        s.keys = c.keys;
        s.args = {c.arg};
        EXPECT_EQ(get(s, c.names), c.expect) << c.arg;
    }
}

TEST_F(ResStartup, PositionalKeys) {
    // The first positional argument goes to the key numbered 1, the rest to
    // the key numbered 10, under the shared name.
    Startup s;
    s.keys = {};
    s.pos = {RES_filename, RES_filenames};
    s.args = {"a", "b", "c"};
    EXPECT_EQ(get(s, {"filename"}), "filename=[a\nb\nc]\n");
    // Without a positional key the words are ignored.
    s.pos = {};
    s.args = {"a"};
    ChildResult r = start(s, dir.path(), [] { RES_list(); });
    EXPECT_EQ(r.out, "");
}

TEST_F(ResStartup, DefinitionArrayIsBounded) {
    // 74 keys fit; a 75th is ignored and nothing is written past the array.
    Startup s;
    s.pos = {};
    s.args = {"-va=x"};
    s.keys.assign(73, RES_batch);
    s.keys.push_back(RES_variable);
    EXPECT_EQ(get(s, {"variable", "va"}), "variable=[x]\nva=null\n");
    s.keys.assign(74, RES_batch);
    s.keys.push_back(RES_variable);
    s.pos = {RES_values};
    EXPECT_EQ(get(s, {"variable", "va"}), "variable=null\nva=[x]\n");
}

TEST_F(ResStartup, LongNamesAndValuesAreCut) {
    const std::string long_name(60, 'q');
    const std::string long_value(300, 'v');
    Startup s;
    s.args = {"-" + long_name + "=1"};
    s.env = {"qorvar=" + long_value};
    const std::string cut = long_name.substr(0, 49);
    EXPECT_EQ(get(s, {cut.c_str(), "variable"}),
              cut + "=[1]\nvariable=[" + long_value.substr(0, 199) + "]\n");
}

TEST_F(ResStartup, DefaultsFilesAndPath) {
    dir.write("my.def", "*variable Hft\n*file_path /from/file\n*zzz 5\nother.zzy 6\n");
    dir.write("work/.qordef", "*variable Pmb\n");
    dir.write("cfgdir/qor.cfg", "*parameter cfg\n");
    dir.write("cfgdir/Qor.res", "*parameter res\n");
    const std::string work = dir / "work";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string expect;
    } cases[] = {
        // a named file only; free-form entries for this program are kept
        {{"-df=" + dir / "my.def"}, {},
         "variable=[Hft]\nfile_path=[/from/file]\nparameter=null\nzzz=[5]\nzzy=null\n"},
        // the empty path reads ./.qordef only
        {{"-df="}, {}, "variable=[Pmb]\nfile_path=null\nparameter=null\nzzz=null\nzzy=null\n"},
        // the built-in path starts with the current directory
        {{}, {}, "variable=[Pmb]\nfile_path=null\nparameter=null\nzzz=null\nzzy=null\n"},
        // an empty entry reads ./.qordef; a directory gives its qor.cfg
        // before its Qor.res; later entries replace earlier ones
        {{"-df=" + dir / "my.def" + "::" + dir / "cfgdir"}, {},
         "variable=[Pmb]\nfile_path=[/from/file]\nparameter=[cfg]\nzzz=[5]\nzzy=null\n"},
        // qordefault names the path, -df replaces it
        {{}, {"qordefault=" + dir / "cfgdir"},
         "variable=null\nfile_path=null\nparameter=[cfg]\nzzz=null\nzzy=null\n"},
        {{"-df=" + dir / "my.def"}, {"qordefault=" + dir / "cfgdir"},
         "variable=[Hft]\nfile_path=[/from/file]\nparameter=null\nzzz=[5]\nzzy=null\n"},
        // -DF is consumed but sets nothing: the built-in path is read
        {{"-DF=" + dir / "my.def"}, {},
         "variable=[Pmb]\nfile_path=null\nparameter=null\nzzz=null\nzzy=null\n"},
    };
    for (const Case &c : cases) {
        Startup s;
        s.args = c.args;
        s.env = c.env;
        EXPECT_EQ(resources(s, {"variable", "file_path", "parameter", "zzz", "zzy"}, work),
                  c.expect)
            << (c.args.empty() ? "(no args)" : c.args[0]);
    }
}

TEST_F(ResStartup, TagsSelectSectionsOfLaterFiles) {
    const std::string file = dir.write("tagged.def",
                                       "IF metric\n*variable Hm\nELSE\n*variable Hft\nEND\n");
    struct Case {
        std::string path;
        std::string expect;
    } cases[] = {
        {"+metric:" + file, "variable=[Hm]\n"},
        {file + ":+metric", "variable=[Hft]\n"}, // a tag governs only later files
        {file, "variable=[Hft]\n"},
    };
    for (const Case &c : cases) {
        Startup s;
        s.args = {"-df=" + c.path};
        EXPECT_EQ(get(s, {"variable"}), c.expect) << c.path;
    }
}

TEST_F(ResStartup, SharedNameEntryIsStoredOnce) {
    dir.write("in.def", "*in_file grib\n");
    Startup s;
    s.keys = {RES_in_file, RES_in_files};
    s.args = {"-df=" + dir / "in.def"};
    ChildResult r = start(s, dir.path(), [] { RES_list(); });
    EXPECT_EQ(r.out, "default: " + dir / "in.def" + "\nin_file: grib\n");
}

TEST_F(ResStartup, DefaultsEntriesAreTracedAtDebugLevel) {
    dir.write("t.def", "*variable Hft\n*unknown 1\n");
    Startup s;
    s.args = {"-df=" + dir / "t.def"};
    EXPECT_EQ(start(s, dir.path(), [] {}).out, ""); // hidden at the default level
    s.before = [] { MESS_set(1, M_DEBUG); };
    EXPECT_EQ(start(s, dir.path(), [] {}).out, "RESRC: *variable=Hft\n");
}

TEST_F(ResStartup, PrecedenceOfSources) {
    dir.write("m.def", "*message print\n*variable Pmb\n");
    const std::string df = "-df=" + dir / "m.def";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string expect;
    } cases[] = {
        {{df}, {}, "message=[print]\n"},
        // environment over defaults file
        {{df}, {"qormess=warn"}, "message=[warn]\n"},
        // command line over environment
        {{df, "-me=error"}, {"qormess=warn"}, "message=[error]\n"},
        // program-specific name over the key's name over qor+resource
        {{}, {"qormessage=a", "qormess=b", "qorbrenvik.message=c"}, "message=[c]\n"},
        {{}, {"qormessage=a", "qormess=b"}, "message=[b]\n"},
        {{}, {"qormessage=a"}, "message=[a]\n"},
        // -name changes the program-specific name
        {{"-na=test"}, {"qorbrenvik.message=c", "qortest.message=t"}, "message=[t]\n"},
        {{"-na=test"}, {"qorbrenvik.message=c"}, "message=null\n"},
    };
    for (const Case &c : cases) {
        Startup s;
        s.args = c.args;
        s.env = c.env;
        EXPECT_EQ(get(s, {"message"}), c.expect) << ::testing::PrintToString(c.env);
    }
    // A positional argument replaces the environment's value.
    Startup s;
    s.args = {"5"};
    s.env = {"qorvalue=1", "qorvar=Hm"};
    EXPECT_EQ(get(s, {"value", "variable"}), "value=[5]\nvariable=[Hm]\n");
}

TEST_F(ResStartup, TimeZoneFromEnvironment) {
    Startup s;
    s.env = {"qortz=CST:-6"};
    ChildResult r = start(s, dir.path(), [] { std::printf("%d\n", DATE_get_tz_off()); });
    EXPECT_EQ(r.out, "-21600\n");
}

// A loop window serving one channel in a child process: it answers
// "query res NAME" with the lines it knows for NAME (each a line of its own,
// then a completing message), acknowledges everything else, logs every
// request and ends after "quit".
class LoopWindow {
public:
    LoopWindow(int offset, int number, const std::string &log,
               const std::multimap<std::string, std::string> &known) {
        const std::string ready = log + ".ready";
        pid_ = fork();
        if (pid_ == 0) _exit(serve(offset, number, log, ready, known));
        for (int i = 0; i < 500 && access(ready.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~LoopWindow() { wait(); }
    int wait() {
        if (pid_ <= 0) return status_;
        int ws = 0;
        waitpid(pid_, &ws, 0);
        pid_ = -1;
        status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        return status_;
    }

private:
    static int serve(int offset, int number, const std::string &log, const std::string &ready,
                     const std::multimap<std::string, std::string> &known) {
        MQ_offset(offset);
        const int q = MQ_create(number);
        if (q < 0) return 3;
        std::ofstream(ready) << "ready\n";
        std::ofstream out(log);
        const std::string query = "query res ";
        const std::time_t deadline = std::time(nullptr) + 20;
        char item[256];
        while (std::time(nullptr) < deadline) {
            int conn = -1;
            const int r = MQ_sget(q, &conn, item);
            if (r == 2) out << "(connect)\n" << std::flush;
            if (r != 1) {
                usleep(2000);
                continue;
            }
            const std::string text = item;
            out << text << "\n" << std::flush;
            if (text.compare(0, query.size(), query) == 0) {
                auto range = known.equal_range(text.substr(query.size()));
                for (auto it = range.first; it != range.second; ++it)
                    MQ_sput(q, conn, 0, "%s", it->second.c_str());
                MQ_sput(q, conn, 1, "%s", "");
                continue;
            }
            MQ_sput(q, conn, 1, "%s", "");
            if (text == "quit") {
                usleep(200000); // let the client read the last answer
                MQ_del(q);
                return 0;
            }
        }
        MQ_del(q);
        return 4;
    }
    pid_t pid_ = -1;
    int status_ = -1;
};

// Channel numbers of this process, away from those of other tests.
int channel_offset() { return 0x5e000000 + (getpid() & 0xffff) * 64; }

TEST_F(ResStartup, LoopWindowConversation) {
    const int offset = channel_offset();
    dir.write("before.def", "*file_path /f%sp\n*variable Hm\n");
    const std::string log = dir / "window.log";
    LoopWindow window(offset, 7, log,
                      {{"variable", "Pmb\n"},
                       {"parameter", "!a comment\n"},
                       {"parameter", "p1\n"},
                       {"message", "\n"}});
    Startup s;
    s.before = [offset] { MQ_offset(offset); };
    s.args = {"-df=" + dir / "before.def" + ":#7", "-ba", "-va=Hft", "1000"};
    ChildResult r = start(s, dir.path(), [] {
        std::fputs(show({"variable", "parameter", "file_path", "message", "value"}).c_str(),
                   stdout);
    });
    EXPECT_EQ(window.wait(), 0) << "the window did not get its quit";
    EXPECT_EQ(r.status, 0) << r.err;
    // The window's value replaces the file's; the command line replaces both.
    EXPECT_EQ(r.out, "variable=[Hft]\nparameter=[p1]\nfile_path=[/f%sp]\nmessage=null\n"
                     "value=[1000]\n");
    // All queries first; then the values the window lacks, literally; then
    // the command line's options (positional words are not sent); then quit.
    EXPECT_EQ(read_file(log), "(connect)\n"
                              "query res help\n"
                              "query res batch\n"
                              "query res message\n"
                              "query res file_path\n"
                              "query res variable\n"
                              "query res parameter\n"
                              "query res value\n"
                              "set res file_path /f%sp\n"
                              "set res batch \n"
                              "set res variable Hft\n"
                              "quit\n");
}

TEST_F(ResStartup, AbsentLoopWindowIsReportedAndSkipped) {
    const int offset = channel_offset();
    dir.write("after.def", "*variable Hm\n");
    Startup s;
    s.before = [offset] { MQ_offset(offset); };
    s.args = {"-df=#9:" + dir / "after.def"};
    ChildResult r = start(s, dir.path(), [] { std::fputs(show({"variable"}).c_str(), stdout); });
    EXPECT_EQ(r.err, "VUReror window: 9 not running or no message queue exists\n");
    EXPECT_EQ(r.out, "variable=[Hm]\n");
}

} // namespace
