// File and path services: name conventions, joining, file tests, opening
// with directory creation, the overwrite question, data-file recognition
// and the naming state with its convention file.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// Looks up the home directory of the real user ID in the password database. It returns an empty
// string when there is no entry, and UserPaths treats that as a fatal setup failure.
std::string home_of_runner() {
    const struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_dir : "";
}

// Wraps FILE_add_path and expects it to return the caller's buffer on success. Refusals are
// therefore tested by calling FILE_add_path directly, as the 150-character case does.
std::string add_path(const char *path, const char *file) {
    char out[FILE_NAME_LEN];
    EXPECT_EQ(FILE_add_path(path, file, out), out);
    return out;
}

// Expects FILE_add_user_path to return 0 for every input, including unknown users and plain names
// that it leaves unchanged.
std::string user_path(const char *file) {
    char out[FILE_NAME_LEN];
    EXPECT_EQ(FILE_add_user_path(file, out), 0);
    return out;
}

// Checks the directory with stat rather than FILE_is_dir, so these assertions do not depend on the
// code under test. A missing path gives false.
bool is_dir(const std::string &p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The table pins the edges of both predicates. "STD" and "StdN" count as streams but "stdx" does
// not; "--" is no stream. A leading '/', '.', "./", "../" or '~' makes a full path, while "a/b"
// stays relative.
TEST(FileNames, StandardStreamsAndFullPaths) {
    struct Case {
        const char *name;
        int stdio, full;
    };
    const Case cases[] = {
        {"", 1, 0},     {"-", 1, 0},      {"STD", 1, 0},      {"StdN", 1, 0},
        {"stdx", 0, 0}, {"--", 0, 0},     {"/a", 0, 1},       {"./a", 0, 1},
        {"../a", 0, 1}, {".hidden", 0, 1}, {"~/a", 0, 1},     {"a/b", 0, 0},
    };
    for (const auto &c : cases) {
        // The name is streamed into each failure so a broken row can be identified.
        EXPECT_EQ(FILE_is_stdio(c.name), c.stdio) << c.name;
        EXPECT_EQ(FILE_fullpath(c.name), c.full) << c.name;
    }
}

TEST(FileNames, AddPath) {
    struct Case {
        const char *path, *file, *out;
    };
    const Case cases[] = {
        {"/data", "x.dat", "/data/x.dat"},
        {"/data/", "x.dat", "/data/x.dat"},  // no doubled slash
        {nullptr, "x.dat", "x.dat"},
        {"", "x.dat", "x.dat"},
        {"/data", "./x.dat", "./x.dat"},  // full paths are never joined
        {"/data", "~/x.dat", "~/x.dat"},
        {"/data", "/abs/x", "/abs/x"},
        {"/data", "-", "-"},  // standard streams neither
        {"/data", "", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(add_path(c.path, c.file), c.out) << c.file;

    // A result longer than the caller's 160 characters is refused, never cut
    // into the name of some other file.
    const std::string dir(150, 'd');
    // The buffer starts as "x" so the test can see that a refusal empties it, rather than leaving
    // old text.
    char out[FILE_NAME_LEN] = "x";
    // 150 characters of directory, one slash and 13 of file make 164, over the limit. The next
    // line's 8-character file gives 150 + 1 + 8 = 159, which just fits.
    EXPECT_EQ(FILE_add_path(dir.c_str(), "0123456789abc", out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(add_path(dir.c_str(), "01234567"), dir + "/01234567");  // 159 fit

    // FILE_add_path_delim appends a slash only when one is missing, so a second call changes
    // nothing. An empty path gets no slash.
    char path[8] = "a";
    FILE_add_path_delim(path);
    EXPECT_STREQ(path, "a/");
    FILE_add_path_delim(path);
    EXPECT_STREQ(path, "a/");
    path[0] = '\0';
    FILE_add_path_delim(path);
    EXPECT_STREQ(path, "");
}

TEST(FileNames, UserPaths) {
    const std::string home = home_of_runner();
    ASSERT_FALSE(home.empty());
    // The "~root" rows need a password entry for root, so the test stops if there is none.
    const struct passwd *root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    struct Case {
        const char *in;
        std::string out;
    };
    const Case cases[] = {
        {"~", home},
        {"~/x/y", home + "/x/y"},
        {"~root/x", std::string(root->pw_dir) + "/x"},
        {"~root", root->pw_dir},
        {"~nobodyknown/x", "~nobodyknown/x"},  // unknown users stay as written
        {"~abcdefghijklmnopqrstuvwxyz/x", "~abcdefghijklmnopqrstuvwxyz/x"},  // too long for a user name
        {"plain/x", "plain/x"},
    };
    for (const auto &c : cases) EXPECT_EQ(user_path(c.in), c.out) << c.in;
}

// The fixtures are a 5-byte regular file, a directory, a FIFO, a symbolic link to the file and a
// name never created. Together they cover every kind predicate once.
TEST(FileTests, KindsSizesAndTimes) {
    TempDir dir;
    const std::string file = dir.write("f.txt", "12345");
    const std::string sub = dir / "sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string missing = dir / "missing";

    struct Case {
        std::string name;
        int exist, is_dir, is_file, is_fifo, is_device;
        long size;
    };
    const Case cases[] = {
        {file, 1, 0, 1, 0, 0, 5},
        {link, 1, 0, 1, 0, 0, 5},  // links are followed
        {sub, 1, 1, 0, 0, 0, -2},
        {fifo, 1, 0, 0, 1, 0, -2},
        {"/dev/null", 1, 0, 0, 0, 1, -2},
        {missing, 0, 0, 0, 0, 0, -1},
        // Standard-stream names exist without a file behind them.
        {"", 1, 0, 0, 0, 0, -1},
        {"STD", 1, 0, 0, 0, 0, -2},
    };
    for (const auto &c : cases) {
        const char *n = c.name.c_str();
        EXPECT_EQ(FILE_exist(n), c.exist) << n;
        EXPECT_EQ(FILE_is_dir(n), c.is_dir) << n;
        EXPECT_EQ(FILE_is_file(n), c.is_file) << n;
        EXPECT_EQ(FILE_is_fifo(n), c.is_fifo) << n;
        EXPECT_EQ(FILE_is_device(n), c.is_device) << n;
        // A size of -2 marks rows whose FILE_size result is not asserted: the directory, the FIFO,
        // the device and "STD".
        if (c.size != -2) {
            EXPECT_EQ(FILE_size(n), c.size) << n;
        }
    }

    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The modification time must equal stat's st_mtime converted to long. A missing file gives -1.
    EXPECT_EQ(FILE_modtime(file.c_str()), static_cast<long>(st.st_mtime));
    EXPECT_EQ(FILE_modtime(missing.c_str()), -1);

    // Deleting twice checks both results: 0 when the file was removed, and -1 when it is already
    // gone.
    EXPECT_EQ(FILE_delete(file.c_str()), 0);
    EXPECT_EQ(FILE_exist(file.c_str()), 0);
    EXPECT_EQ(FILE_delete(file.c_str()), -1);

    // Names beyond the 159 characters of an expanded name are refused.
    const std::string too_long = dir / std::string(200, 'x');
    EXPECT_EQ(FILE_exist(too_long.c_str()), 0);
    EXPECT_EQ(FILE_size(too_long.c_str()), -1);
}

TEST(FileOpen, WritingCreatesDirectoriesReadingDoesNot) {
    TempDir dir;
    // The umask is forced to 022 so that directories made by FILE_open show the mode 0755 checked
    // below. The old mask is put back at the end.
    const mode_t mask = ::umask(022);

    const std::string reading = dir / "in/a/b.txt";
    // A read of a path whose directories are missing fails with null and must not create "in".
    EXPECT_EQ(FILE_open(reading.c_str(), "r"), nullptr);
    EXPECT_FALSE(is_dir(dir / "in"));

    const std::string writing = dir / "out/a/b.txt";
    FILE *fp = FILE_open(writing.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("hello", fp);
    std::fclose(fp);
    EXPECT_EQ(read_file(writing), "hello");
    struct stat st;
    ASSERT_EQ(::stat((dir / "out/a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // Appending creates them too, and backslashes count as slashes.
    const std::string backslashed = dir.path() + "\\app\\c.txt";
    // The path mixes the temporary directory's slashes with backslashes. The file must appear at
    // the slash form dir/app/c.txt.
    fp = FILE_open(backslashed.c_str(), "a");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    EXPECT_TRUE(FILE_is_file((dir / "app/c.txt").c_str()));
    ::umask(mask);
}

TEST(FileOpen, StreamsAndPipes) {
    // Stream names map to the process's own streams: "-" for reading gives stdin, and "" or "std"
    // for writing or appending give stdout.
    EXPECT_EQ(FILE_open("-", "r"), stdin);
    EXPECT_EQ(FILE_open("", "w"), stdout);
    EXPECT_EQ(FILE_open("std", "a"), stdout);

    // A leading '|' runs the rest as a shell command. The streams are closed with pclose, as pipe
    // streams must be, and the write case is checked through the file the command produced.
    FILE *in = FILE_open("|echo piped", "r");
    ASSERT_NE(in, nullptr);
    char buf[32] = "";
    ASSERT_NE(std::fgets(buf, sizeof buf, in), nullptr);
    EXPECT_STREQ(buf, "piped\n");
    pclose(in);

    TempDir dir;
    const std::string target = dir / "from_pipe";
    FILE *out = FILE_open(("|cat > " + target).c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("through", out);
    pclose(out);
    EXPECT_EQ(read_file(target), "through");
}

// The second argument of FILE_make_dir is how many trailing components are left uncreated. It
// returns 0 after making directories and 1 when the parent already exists.
TEST(FileMakeDir, CreatesAllButTheLastComponents) {
    TempDir dir;
    std::string path = dir / "a/b/c/file";
    EXPECT_EQ(FILE_make_dir(path.data(), 1), 0);
    EXPECT_TRUE(is_dir(dir / "a/b/c"));
    EXPECT_FALSE(FILE_exist((dir / "a/b/c/file").c_str()));
    // Nothing to do once the parent exists.
    EXPECT_EQ(FILE_make_dir(path.data(), 1), 1);

    // Two trailing components kept; doubled slashes make no empty names.
    std::string two = dir / "x//y/z/f";
    // With 2, "x//y/z/f" makes only x and y. The doubled slash must not yield an empty component.
    EXPECT_EQ(FILE_make_dir(two.data(), 2), 0);
    EXPECT_TRUE(is_dir(dir / "x/y"));
    EXPECT_FALSE(FILE_exist((dir / "x/y/z").c_str()));

    // Backslashes are turned into slashes in the caller's text.
    std::string back = dir.path() + "\\p\\q";
    // FILE_make_dir rewrites the caller's buffer, which is why it is given a mutable std::string's
    // data().
    FILE_make_dir(back.data(), 1);
    EXPECT_EQ(back, dir / "p/q");
    EXPECT_TRUE(is_dir(dir / "p"));

    // A created path is held in 99 characters: deeper levels are not made.
    std::string deep = dir.path();
    while (deep.size() < 120) deep += "/level";
    const std::string deep_file = deep + "/f";
    std::string arg = deep_file;
    // A copy is passed so that deep_file keeps the original text. The check is only that the
    // deepest "level" directory is not made.
    FILE_make_dir(arg.data(), 1);
    EXPECT_FALSE(is_dir(deep));
}

// The type comes from a magic word at the start of the file. Lower case does not match, and
// "QORGRI" is one letter short of "QORGRID", so both give -1.
TEST(FileType, MagicWords) {
    TempDir dir;
    struct Case {
        const char *content;
        int type;
    };
    const Case cases[] = {
        {"QORSFC....", 11}, {"QORUPA", 12}, {"QORRAW 1", 5}, {"QORGRID", 6}, {"QORMETA\n", 8},
        {"QORIMG", 9},      {"QORGRI", -1},  // too short for its word
        {"", -1},           {"qorsfc", -1},
    };
    for (const auto &c : cases) {
        // Each row overwrites the same file "f" before asking for its type.
        const std::string f = dir.write("f", c.content);
        EXPECT_EQ(FILE_type(f.c_str()), c.type) << c.content;
    }
    // A name that does not exist falls back to its part before the first
    // '-' (of the whole name, so the test works in a directory without one).
    dir.write("data", "QORGRID");
    // getcwd with a null buffer allocates the string, hence free below. The working directory is
    // changed because "data-1" is relative and its fallback "data" is looked up there.
    char *cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(FILE_type("data-1"), 6);
    EXPECT_EQ(FILE_type("none-1"), -1);
    EXPECT_EQ(FILE_type("missing"), -1);
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
}

// The results in the table are: 1 to write new or over, 2 to append, 3 to use the existing file,
// and 0 when the flag is neither 1 nor 2. Flag slot 15 is consulted before batch mode, and batch
// mode before any question.
TEST(FileOverwrite, Decisions) {
    TempDir dir;
    const std::string existing = dir.write("out.dat", "x");
    const std::string missing = dir / "new.dat";
    // The question is printed as a format: a '%' in the name must show as is.
    const std::string percent = dir.write("a%s%n.dat", "x");
    struct Case {
        const char *what;
        std::string name;
        int flag;
        int overwrite_flag;  // flag slot 15
        int batch;
        std::string answer;
        int result;
        bool asked;
    };
    const Case cases[] = {
        {"new file", missing, 2, 0, 0, "", 1, false},
        {"standard stream", "-", 2, 0, 0, "", 1, false},
        {"overwrite flag decides", existing, 2, 2, 0, "", 2, false},
        {"overwrite flag before batch", existing, 1, 1, 1, "", 1, false},
        {"batch uses the file", existing, 2, 0, 1, "", 3, false},
        {"yes", existing, 2, 0, 0, "y\n", 1, true},
        {"no", existing, 2, 0, 0, "N\n", 3, true},
        {"over", existing, 2, 0, 0, "over\n", 1, true},
        {"use", existing, 2, 0, 0, "U\n", 3, true},
        {"append", existing, 2, 0, 0, "app\n", 2, true},
        {"anything else", existing, 2, 0, 0, "x\n", 3, true},
        {"empty answer", existing, 2, 0, 0, "\n", 3, true},
        {"no append without flag 2", existing, 1, 0, 0, "a\n", 3, true},
        {"over with flag 1", existing, 1, 0, 0, "O\n", 1, true},
        {"no question for other flags", existing, 0, 0, 0, "y\n", 0, false},
        {"percent signs in the name", percent, 2, 0, 0, "a\n", 2, true},
    };
    for (const auto &c : cases) {
        // Each row runs in a child process fed the answer on stdin, so flag and batch settings
        // cannot leak between rows. The child's status carries the result of FILE_overwrite.
        ChildResult r = run_in_child(
            [&] {
                FLAG_set(15, c.overwrite_flag);
                FLAG_set_batch(c.batch);
                return FILE_overwrite(c.name.c_str(), c.flag);
            },
            c.answer);
        EXPECT_EQ(r.status, c.result) << c.what;
        // The question offers "App" only when the flag is 2. With flag 1, an "a" answer falls
        // through to 3.
        const std::string question =
            c.name + (c.flag == 2 ? ": exists overwrite (Y,N,Use,Over,App): " : ": exists overwrite (Y,N,Use,Over): ");
        EXPECT_EQ(r.out.find(question) != std::string::npos, c.asked) << c.what << ": " << r.out;
    }
}

TEST(FileNaming, KeysTimesAndConventions) {
    // The first convention selection empties the key table; do it first.
    FILE_set_name("none");

    char key[32];
    // Keys turn spaces into underscores, keep at most 29 characters, accept any byte as the key
    // letter, and read back empty when never set.
    FILE_set_key('r', "a b");
    FILE_get_key('r', key);
    EXPECT_STREQ(key, "a_b");
    FILE_set_key('x', "0123456789012345678901234567890123456789");
    FILE_get_key('x', key);
    EXPECT_STREQ(key, "01234567890123456789012345678");  // 29 kept
    FILE_set_key(static_cast<char>(0xE9), "high");       // every byte is a key
    FILE_get_key(static_cast<char>(0xE9), key);
    EXPECT_STREQ(key, "high");
    FILE_get_key('q', key);
    EXPECT_STREQ(key, "");

    const Date when{2024, 3, 5, 65, 2, 18, 30, 15};
    Date got;
    FILE_set_time(&when);
    FILE_get_time(&got);
    EXPECT_EQ(std::memcmp(&got, &when, sizeof got), 0);
    // Resetting the time makes every field missing except the fourth, fifth and eighth, which keep
    // 65, 2 and 15.
    FILE_reset_time();
    FILE_get_time(&got);
    const Date reset{QOR_MISSING, QOR_MISSING, QOR_MISSING, 65, 2, QOR_MISSING, QOR_MISSING, 15};
    EXPECT_EQ(std::memcmp(&got, &reset, sizeof got), 0);

    char conv[340];
    // The convention text is the late offset (1800, read back by FILE_get_late_off), then the name
    // convention, then the header convention.
    FILE_set_name_conv("1800 %y%m%d.sfc %y.hdr");
    FILE_get_name_conv(conv);
    EXPECT_STREQ(conv, "1800 %y%m%d.sfc %y.hdr");
    EXPECT_EQ(FILE_get_late_off(), 1800);
    FILE_save_name_conv();
    // This file name is set after the save, so the restore must bring back the earlier empty name
    // as well.
    FILE_set_filename("saved.dat");
    // Two fields empty the header convention.
    FILE_set_name_conv("60 other");
    FILE_get_name_conv(conv);
    EXPECT_STREQ(conv, "60 other ");
    FILE_restore_name_conv();
    FILE_get_name_conv(conv);
    EXPECT_STREQ(conv, "1800 %y%m%d.sfc %y.hdr");
    EXPECT_STREQ(FILE_get_filename(nullptr), "");  // restored with the rest

    FILE_set_late_off(7200);
    EXPECT_EQ(FILE_get_late_off(), 7200);

    char name[FILE_NAME_LEN];
    FILE_set_filename("abc.dat");
    EXPECT_STREQ(FILE_get_filename(name), "abc.dat");
    EXPECT_STREQ(name, "abc.dat");
    const std::string long_name(300, 'n');
    FILE_set_filename(long_name.c_str());
    // A 300-character name is cut to 159 characters, and the ext info below to 39.
    EXPECT_EQ(std::strlen(FILE_get_filename(name)), 159u);

    FILE_set_ext_info("info");
    EXPECT_STREQ(FILE_get_ext_info(), "info");
    FILE_set_ext_info(std::string(60, 'i').c_str());
    EXPECT_EQ(std::strlen(FILE_get_ext_info()), 39u);
}

// A convention file read through the resources name_conv and file_path.
struct ConventionFile {
    // The file has a comment line, a blank line, and lines of type, convention, header convention
    // and minimum size. In these lines '-' stands for no header and "grid" has only two fields.
    // The resources are process-wide settings, so they stay in force after the test.
    TempDir dir;
    ConventionFile() {
        dir.write("conv.txt",
                  "# type conv hconv min\n"
                  "\n"
                  "sfc %y%m%d%h.sfc %y.hdr 500\n"
                  "upa %y%m%d.upa - 20\n"
                  "grid %y%m%d.grd\n");
        RES_put("file_path", (dir.path() + "/").c_str());
        RES_put("name_conv", "conv.txt");
    }
};

std::string current_conv() {
    char conv[340];
    FILE_get_name_conv(conv);
    return conv;
}

TEST(FileNaming, SetNameFromConventionFile) {
    ConventionFile f;
    // The caller's late offset 3600 heads every selected convention. The minimum size is zeroed so
    // the file's value shows through.
    FILE_set_late_off(3600);
    FILE_set_min_size(0);

    FILE_set_filename("old");
    EXPECT_EQ(FILE_set_name("SFC"), 1);  // case ignored
    EXPECT_EQ(current_conv(), "3600 %y%m%d%h.sfc %y.hdr");
    EXPECT_EQ(FILE_get_min_size(), 500);
    EXPECT_STREQ(FILE_get_filename(nullptr), "");  // a selection empties the set name

    EXPECT_EQ(FILE_set_name("upa"), 1);
    EXPECT_EQ(current_conv(), "3600 %y%m%d.upa ");  // '-' means no header convention
    EXPECT_EQ(FILE_get_min_size(), 20);
    FILE_set_min_size(7);
    EXPECT_EQ(FILE_get_min_size(), 7);  // the caller's size wins
    FILE_set_min_size(0);

    // "grid_ext" has no line of its own and is matched to "grid".
    EXPECT_EQ(FILE_set_name("grid_ext"), 1);  // partial match
    EXPECT_EQ(current_conv(), "3600 %y%m%d.grd ");

    // Key suffixes are stored and cut off the type.
    char key[32];
    // Text after each ':' is a key=value pair that is stored as a key and removed from the type
    // before the lookup.
    EXPECT_EQ(FILE_set_name("sfc:r=mid west:s=x"), 1);
    EXPECT_EQ(current_conv(), "3600 %y%m%d%h.sfc %y.hdr");
    FILE_get_key('r', key);
    EXPECT_STREQ(key, "mid_west");
    FILE_get_key('s', key);
    EXPECT_STREQ(key, "x");

    // With no matching line, the result is 0 and the type itself becomes the convention.
    EXPECT_EQ(FILE_set_name("radar"), 0);  // no line fits: the type is the convention
    EXPECT_EQ(current_conv().substr(0, 10), "3600 radar");

    // A leading '@' gives the convention directly and counts as found. "NONE" returns 0 with an
    // empty convention.
    EXPECT_EQ(FILE_set_name("@%y.txt"), 1);
    EXPECT_EQ(current_conv().substr(0, 12), "3600 %y.txt ");
    EXPECT_EQ(FILE_set_name("NONE"), 0);
    EXPECT_EQ(current_conv().substr(0, 6), "3600  ");
}

TEST(FileNaming, SetNameMessages) {
    ConventionFile f;
    ChildResult r = run_in_child([] {
        // Debug messages are enabled only inside the child, and both output streams are searched
        // for the partial-match report.
        MESS_set(1, M_DEBUG);
        return FILE_set_name("grid_ext");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("File name partial match for: grid_ext-grid ext: ext\n"), std::string::npos)
        << r.out << r.err;

    // Without a convention file: a warning, and the type is the convention.
    RES_put("name_conv", "missing.txt");
    // With the convention file missing, the warning on stderr names file_path joined to
    // "missing.txt". The convention printed in brackets must contain " sfc ".
    r = run_in_child([] {
        int found = FILE_set_name("sfc");
        char conv[340];
        FILE_get_name_conv(conv);
        std::printf("[%s]", conv);
        return found;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("FILE_set_name: No file name convention file: " + f.dir.path() + "/missing.txt\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(" sfc "), std::string::npos) << r.out;
}

}  // namespace
