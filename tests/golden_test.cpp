// Runs a program once per golden case, in a fresh directory with a clean
// environment, and compares standard output, standard error and the exit
// status exactly. A run that does not end within the time limit is a hang.
// Each program's test links this runner with its own table of cases and
// names the program with GOLDEN_PROGRAM (see qor_golden in CMakeLists.txt).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "golden.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);

std::string replace_all(std::string text, const std::string &key, const std::string &value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// "@DIR@" is the case's working directory, "@SHARE@" the shipped data files
// (share/qor) and "@DATA@" the tests' own fixtures (tests/data).
std::string substitute(std::string text, const std::string &dir) {
    text = replace_all(std::move(text), "@DIR@", dir);
    text = replace_all(std::move(text), "@SHARE@", GOLDEN_SHARE);
    return replace_all(std::move(text), "@DATA@", GOLDEN_DATA);
}

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const fs::path &path, const std::string &content, int mode) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

struct Outcome {
    std::string out, err;
    int status = -1;
    bool hung = false;
};

Outcome run(const GoldenCase &c, const fs::path &work, const fs::path &io) {
    const std::string dir = work.string();
    spill(io / "stdin", c.input, 0600);

    std::vector<std::string> args{c.argv0.empty() ? fs::path(GOLDEN_PROGRAM).filename().string() : c.argv0};
    for (const auto &a : c.args) args.push_back(substitute(a, dir));
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + dir};
    for (const auto &e : c.env) env.push_back(substitute(e, dir));
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int in = open((io / "stdin").c_str(), O_RDONLY);
        int out = open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(GOLDEN_PROGRAM, argv.data(), envp.data());
        _exit(127);
    }
    Outcome o;
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            o.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.out = slurp(io / "stdout");
    o.err = slurp(io / "stderr");
    return o;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ExactOutputAndStatus) {
    const GoldenCase &c = GetParam();
    char tmpl[] = "/tmp/qor-golden-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    const fs::path work = root / "work", io = root / "io";
    fs::create_directories(work);
    fs::create_directories(io);
    for (const auto &f : c.files) {
        if (!f.path.empty() && f.path.back() == '/') {
            fs::create_directories(work / f.path);
            ::chmod((work / f.path).c_str(), f.mode);
        } else {
            spill(work / f.path, substitute(f.content, work.string()), f.mode);
        }
    }

    Outcome o = run(c, work, io);
    EXPECT_FALSE(o.hung) << "the program did not end within the time limit";
    EXPECT_EQ(o.out, substitute(c.out, work.string())) << "standard output";
    EXPECT_EQ(o.err, substitute(c.err, work.string())) << "standard error";
    EXPECT_EQ(o.status, c.status) << "exit status";

    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Program, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             return info.param.name;
                         });

} // namespace

// Test listings name a case by its name only, so that they are the same on
// every build.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }
