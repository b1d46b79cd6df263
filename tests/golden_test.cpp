// Runs a program once per golden case, in a fresh directory with a clean
// environment, and compares standard output, standard error and the exit
// status exactly. A run that does not end within the time limit is a hang.
// Each program's test links this runner with its own table of cases and
// names the program with GOLDEN_PROGRAM (see qor_golden in CMakeLists.txt).

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "golden.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeLimit = 30;  // seconds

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

ChildResult run(const GoldenCase &c, const fs::path &work) {
    const std::string dir = work.string();
    Program p;
    p.args.push_back(GOLDEN_PROGRAM);
    p.argv0 = c.argv0.empty() ? fs::path(GOLDEN_PROGRAM).filename().string() : c.argv0;
    for (const auto &a : c.args) p.args.push_back(substitute(a, dir));
    p.env = {"PATH=/usr/bin:/bin", "HOME=" + dir};
    for (const auto &e : c.env) p.env.push_back(substitute(e, dir));
    p.input = c.input;
    p.dir = dir;
    p.seconds = kTimeLimit;
    return run_program(p);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ExactOutputAndStatus) {
    const GoldenCase &c = GetParam();
    TempDir root;
    const fs::path work = fs::path(root.path()) / "work";
    fs::create_directories(work);
    for (const auto &f : c.files) {
        if (!f.path.empty() && f.path.back() == '/') {
            fs::create_directories(work / f.path);
            ::chmod((work / f.path).c_str(), f.mode);
        } else {
            root.write("work/" + f.path, substitute(f.content, work.string()), f.mode);
        }
    }

    ChildResult o = run(c, work);
    EXPECT_FALSE(o.hung) << "the program did not end within the time limit";
    EXPECT_EQ(o.out, substitute(c.out, work.string())) << "standard output";
    EXPECT_EQ(o.err, substitute(c.err, work.string())) << "standard error";
    EXPECT_EQ(o.status, c.status) << "exit status";

    // A case may leave directories the test cannot enter: open them up so
    // that everything is removed.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(work, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ec);
}

INSTANTIATE_TEST_SUITE_P(Program, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             return info.param.name;
                         });

} // namespace

// Test listings name a case by its name only, so that they are the same on
// every build.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }
