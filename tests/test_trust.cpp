// Trust boundaries: a command pipe ("|command") runs only when the user
// typed its name, on the command line or in the environment; names that
// come from defaults files, region and location files or any other data are
// refused with a warning that says where they came from. Also: descriptors
// are not inherited by programs the library starts, and defaults files are
// read only when they are regular files.
//
// Each case would run `touch MARKER` if the route were open; the marker
// must not appear.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "qor.h"
#include "qorcty.h"
#include "qorresrc.h"
#include "support.h"

namespace {

bool exists(const std::string &path) { return std::ifstream(path).good(); }

std::string refused(const std::string &command, const std::string &source) {
    return "Command \"" + command + "\" from " + source +
           " not run: to allow it, give the setting on the command line or in the environment\n";
}

ChildResult run_tool(const TempDir &dir, std::vector<std::string> args,
                     std::vector<std::string> env = {}) {
    Program p;
    p.args = {BRENVIK_PATH};
    p.args.insert(p.args.end(), args.begin(), args.end());
    p.env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path()};
    p.env.insert(p.env.end(), env.begin(), env.end());
    p.dir = dir.path();
    return run_program(p);
}

// A freshly cloned or unpacked directory whose .qordef names a log command:
// the user owns the file, and still the command is data.
TEST(Trust, DefaultsFileCannotRunACommand) {
    TempDir dir;
    const std::string marker = dir / "PWNED";
    dir.write(".qordef", "*message \"print,+fi:|touch " + marker + "\"\n", 0600);
    ChildResult r = run_tool(dir, {"-va=Hm", "0"});
    EXPECT_FALSE(exists(marker)) << "the defaults file's command ran";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, refused("touch " + marker, "defaults file ./.qordef"));
    // The rest of the setting applies: "print" hides the banner.
    EXPECT_EQ(r.out.find("STANDARD ATMOSPHERE"), std::string::npos);
    EXPECT_NE(r.out.find("0.0000 meters"), std::string::npos) << r.out;
}

// What the user typed runs: the same setting on the command line or in the
// environment starts the command.
TEST(Trust, CommandLineAndEnvironmentMayRunACommand) {
    TempDir dir;
    const std::string from_line = dir / "from_line", from_env = dir / "from_env";
    ChildResult r = run_tool(dir, {"-me=print,+fi:|cat > " + from_line, "-va=Hm", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(from_line).find("0.0000 meters"), std::string::npos);
    r = run_tool(dir, {"-va=Hm", "0"}, {"qormess=print,+fi:|cat > " + from_env});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(from_env).find("0.0000 meters"), std::string::npos);
}

// Names that reach the file services from data: the domain field of a region
// file, a station token naming a location file, and the city_file and
// name_conv resources from a defaults file. (">FILE" is a command without
// blanks, so that it survives the files' word splitting: it makes FILE.)
TEST(Trust, NamesFromDataCannotRunACommand) {
    TempDir dir;
    const std::string marker = dir / "PWNED";
    const std::string command = ">" + marker;
    dir.write("qor.reg", "evil Evil 1 fi:|" + command + "\n" +
                             "evil2 Evil 1 id:|" + command + ":KDEN\n");
    dir.write("defs", "*city_file |" + command + "\n*name_conv |" + command + "\n", 0600);
    const std::string defs = "-df=" + dir / "defs";
    struct Case {
        const char *what;
        std::string region;      // the -region given on the command line
        std::string expect_err;  // what is said
    } cases[] = {
        {"region file domain field", "evil", refused(command, "region file qor.reg")},
        {"station token in a region file", "evil2", refused(command, "region file qor.reg")},
    };
    for (const Case &c : cases) {
        const std::string region = "-re=" + c.region;
        ChildResult r = run_in_child([&] {
            // The region file is found in the working directory.
            if (chdir(dir.path().c_str()) != 0) return 2;
            const char *argv[] = {"prog", region.c_str(), nullptr};
            const res_type keys[] = {RES_region, RES_null};
            const res_type pos[] = {RES_null};
            RES_init(2, const_cast<char **>(argv), keys, pos);
            Domain d;
            DOM_get_region(&d, 0);
            return 0;
        });
        EXPECT_FALSE(exists(marker)) << c.what;
        EXPECT_NE(r.err.find(c.expect_err), std::string::npos) << c.what << ": " << r.err;
    }
    // A domain text handed to DOM_decode may come from anywhere.
    ChildResult r = run_in_child([&] {
        Domain d;
        DOM_decode(("id:|" + command + ":KDEN").c_str(), &d);
        return 0;
    });
    EXPECT_FALSE(exists(marker)) << "DOM_decode station token";
    EXPECT_NE(r.err.find(refused(command, "a domain text")), std::string::npos) << r.err;
    // city_file and name_conv from a defaults file.
    r = run_in_child([&] {
        const char *argv[] = {"prog", defs.c_str(), nullptr};
        const res_type keys[] = {RES_city_file, RES_name_conv, RES_null};
        const res_type pos[] = {RES_null};
        RES_init(2, const_cast<char **>(argv), keys, pos);
        CTY_data data;
        CTY_get(nullptr, "KDEN", &data);
        FILE_set_name("sfc");
        return 0;
    });
    EXPECT_FALSE(exists(marker)) << "city_file or name_conv";
    const std::string source = "defaults file " + dir / "defs";
    EXPECT_NE(r.err.find(refused(command, source + " (city_file)")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(refused(command, source + " (name_conv)")), std::string::npos) << r.err;
    // The same names from the command line are the user's: they run.
    r = run_in_child([&] {
        const std::string city = "-cf=|" + command;
        const char *argv[] = {"prog", city.c_str(), nullptr};
        const res_type keys[] = {RES_city_file, RES_null};
        const res_type pos[] = {RES_null};
        RES_init(2, const_cast<char **>(argv), keys, pos);
        CTY_data data;
        CTY_get(nullptr, "KDEN", &data);
        return 0;
    });
    EXPECT_TRUE(exists(marker)) << "city_file from the command line";
}

// The program's own call is the user's hand: FILE_open and MESS_set_str
// start a command a program names.
TEST(Trust, ProgramsOwnCallsMayRunACommand) {
    TempDir dir;
    const std::string out = dir / "out";
    ChildResult r = run_in_child([&] {
        FILE *fp = FILE_open(("|cat > " + out).c_str(), "w");
        if (!fp) return 1;
        std::fputs("piped\n", fp);
        return FILE_close(fp);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(out), "piped\n");
}

// Files, pipes and sockets the library opens are close-on-exec: a program
// started with QOR_run inherits none of them.
TEST(Trust, StartedProgramsInheritNoDescriptors) {
    TempDir dir;
    const std::string defs = dir.write("defs", "a.b c\n", 0600);
    ChildResult r = run_in_child([&] {
        FILE *data = FILE_open((dir / "data.txt").c_str(), "w");
        FILE *pipe = FILE_open("|cat > /dev/null", "w");
        struct stat st {};
        if (!pipe || fstat(fileno(pipe), &st) != 0) return 3;
        std::ofstream(dir / "pipe") << "pipe:[" << st.st_ino << "]";
        MESS_set_str(("+fi:" + dir / "log.txt").c_str());
        DEF_open(defs.c_str());
        MQ_settype(1);
        const int port = 20000 + getpid() % 30000;
        MQ_create(port);
        char sh[] = "sh", c[] = "-c", cmd[] = "for f in /proc/$$/fd/*; do readlink $f; done; true";
        char *argv[] = {sh, c, cmd, nullptr};
        QOR_set_outfile((dir / "fds").c_str());
        const int status = QOR_run("sh", argv, environ, 0);
        MQ_del(0);
        if (data) FILE_close(data);
        if (pipe) FILE_close(pipe);
        return status;
    });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fds = read_file(dir / "fds");
    EXPECT_EQ(fds.find(dir.path() + "/data.txt"), std::string::npos) << fds;
    EXPECT_EQ(fds.find(dir.path() + "/log.txt"), std::string::npos) << fds;
    EXPECT_EQ(fds.find(defs), std::string::npos) << fds;
    EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
    // Nor the pipe to cat (whose number the child wrote into "pipe").
    const std::string pipe_name = read_file(dir / "pipe");
    ASSERT_FALSE(pipe_name.empty());
    EXPECT_EQ(fds.find(pipe_name), std::string::npos) << fds;
}

// Only regular files hold defaults: a FIFO is never opened or waited on, a
// device or a file of /proc (directly or through a link) is skipped.
TEST(Trust, DefaultsFilesMustBeRegularFiles) {
    struct Case {
        const char *what;
        std::function<void(const TempDir &)> make;
    } cases[] = {
        {"FIFO", [](const TempDir &d) { mkfifo((d / ".qordef").c_str(), 0600); }},
        {"device through a link", [](const TempDir &d) { symlink("/dev/zero", (d / ".qordef").c_str()); }},
        {"/proc file through a link",
         [](const TempDir &d) { symlink("/proc/self/status", (d / "qor.cfg").c_str()); }},
    };
    for (const Case &c : cases) {
        TempDir dir;
        c.make(dir);
        ChildResult r = run_tool(dir, {"-ba", "-va=Hm", "0"});
        EXPECT_FALSE(r.hung) << c.what;
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(": not a regular file\n"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find("0.0000 meters"), std::string::npos) << c.what;
    }
}

// A "#N" entry in the defaults path leaves the program's SIGALRM handler as
// it was, even when no window is there.
TEST(Trust, LoopWindowEntryKeepsTheProgramsAlarmHandler) {
    ChildResult r = run_in_child([] {
        struct sigaction mine {};
        mine.sa_handler = [](int) {};
        sigemptyset(&mine.sa_mask);
        sigaction(SIGALRM, &mine, nullptr);
        alarm(50);
        setenv("qordefault", "#1234567", 1);
        const char *argv[] = {"prog", nullptr};
        const res_type keys[] = {RES_help, RES_null};
        const res_type pos[] = {RES_null};
        RES_init(1, const_cast<char **>(argv), keys, pos);
        struct sigaction now {};
        sigaction(SIGALRM, nullptr, &now);
        const unsigned left = alarm(0);
        return now.sa_handler == mine.sa_handler && left > 40 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
