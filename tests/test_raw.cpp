// Station raw-data files: handles, kinds, headers written and read back,
// damaged headers, field lookup and the decoding of field values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qorraw.h"
#include "support.h"

namespace {

// Declared as a float so that it compares exactly with the float values in RAW_report.
constexpr float kMissing = QOR_MISSING;

class RawFiles : public ::testing::Test {
protected:
    // The handle table is fixed in size and shared across tests. Closing every slot, open or not,
    // keeps one test from leaving the next one short of handles; OpeningAndKinds fills all of
    // them.
    void TearDown() override {
        for (int fd = 0; fd < RAW_MAX_FILES; ++fd) RAW_close(fd);
    }
    // Each call writes to a new name (f0.raw, f1.raw, ...), so a file still open is never
    // overwritten. A kind of 0 lets the file decide its own kind.
    int open_read(const std::string &content) {
        const std::string path = dir_.write("f" + std::to_string(count_++) + ".raw", content);
        int type = 0;
        return RAW_open(path.c_str(), RAW_READ, &type);
    }
    TempDir dir_;
    int count_ = 0;
};

std::string field(int fd, int i, const char *(*get)(int, int)) {
    const char *text = get(fd, i);
    return text ? text : "(null)";
}

TEST_F(RawFiles, HeaderRoundTrip) {
    // The "out" subdirectory does not exist yet.
    const std::string path = dir_ / "out/sfc.raw";  // the directory is made
    int type = 1;
    const int out = RAW_open(path.c_str(), RAW_WRITE, &type);
    ASSERT_GE(out, 0);
    RAW_info info{};
    std::strcpy(info.datim, "1830Z  5 MAR 24");
    std::strcpy(info.info, "Surface data");
    // Only slots 3 and 4 are set. On writing, slots 0 to 2 are filled with id, lat and lon, which
    // gives the field offset of 3.
    RAW_set_field_name(out, 3, "temp");
    RAW_set_field_info(out, 3, "Air temperature");  // blanks are written as underscores
    RAW_set_field_fmt(out, 3, "%5.1f");
    RAW_set_field_name(out, 4, "dir");
    RAW_set_field_fmt(out, 4, "%3.0f");
    ASSERT_EQ(RAW_putinfo(out, &info), 0);
    EXPECT_EQ(RAW_get_field_off(out), 3);
    EXPECT_EQ(field(out, 1, RAW_get_field_name), "lat");
    ASSERT_EQ(RAW_close(out), 0);
    // A field without info still writes both colons ("dir::%3.0f"), while the three position
    // fields are written bare. "$" ends the list, and the closing blank line comes from the close.
    EXPECT_EQ(read_file(path),
              "QORRAW\n1830Z  5 MAR 24\n!Surface data\nid lat lon\n"
              "temp:Air_temperature:%5.1f\ndir::%3.0f\n$\n\n");

    type = 0;
    const int in = RAW_open(path.c_str(), RAW_READ, &type);
    ASSERT_GE(in, 0);
    EXPECT_EQ(type, 1);
    RAW_info back{};
    ASSERT_EQ(RAW_getinfo(in, &back), 0);
    EXPECT_STREQ(back.datim, info.datim);
    EXPECT_STREQ(back.info, info.info);
    // The header carries no station count, so it reads back as missing.
    EXPECT_EQ(back.num_stat, QOR_MISSING);
    EXPECT_EQ(back.date.year, 2024);
    EXPECT_EQ(back.date.month, 3);
    EXPECT_EQ(back.date.day, 5);
    // The hour and minute come from "1830Z".
    EXPECT_EQ(back.date.hour, 18);
    EXPECT_EQ(back.date.min, 30);
    ASSERT_EQ(RAW_get_num_field(in), 5);
    EXPECT_EQ(RAW_get_field_off(in), 3);
    // The position fields have neither info nor format, so both read back as null. The underscores
    // written for info become blanks again.
    const std::vector<std::vector<std::string>> fields = {
        {"id", "(null)", "(null)"},  {"lat", "(null)", "(null)"}, {"lon", "(null)", "(null)"},
        {"temp", "Air temperature", "%5.1f"}, {"dir", "(null)", "%3.0f"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(field(in, i, RAW_get_field_name), fields[i][0]) << i;
        EXPECT_EQ(field(in, i, RAW_get_field_info), fields[i][1]) << i;
        EXPECT_EQ(field(in, i, RAW_get_field_fmt), fields[i][2]) << i;
    }
}

TEST_F(RawFiles, HeaderWithoutFields) {
    const std::string path = dir_ / "plain.raw";
    const int out = RAW_open(path.c_str(), RAW_WRITE, nullptr);
    ASSERT_GE(out, 0);
    RAW_info info{};
    std::strcpy(info.datim, "18Z  5 MAR 24");
    // The newline is written as a blank.
    std::strcpy(info.info, "Two\nlines");  // kept to one line
    RAW_putinfo(out, &info);
    RAW_putheader(out, "KDEN 1 2");
    RAW_close(out);
    // With no fields set, the info line is written without a leading '!', and reading it back
    // gives an empty field list with an offset of 1. RAW_putheader adds " $" after its text.
    EXPECT_EQ(read_file(path), "QORRAW\n18Z  5 MAR 24\nTwo lines\nKDEN 1 2 $\n\n");

    const int in = open_read(read_file(path));
    RAW_info back{};
    ASSERT_EQ(RAW_getinfo(in, &back), 0);
    EXPECT_STREQ(back.info, "Two lines");
    EXPECT_EQ(RAW_get_num_field(in), 0);
    EXPECT_EQ(RAW_get_field_off(in), 1);
}

TEST_F(RawFiles, FieldOffsets) {
    struct Case {
        const char *list;
        int num, off;
    };
    // The offset does not follow the count alone. "id lat lon" on its own gives offset 1, the same
    // as an empty list, yet the same three names followed by a fourth give 3. The '$' may sit on
    // the next line, and words after it are skipped.
    const Case cases[] = {
        {"id lat lon temp:Temperature:%5.1f $", 4, 3},
        {"id x y z $", 4, 3},
        {"ID LAT LON T $", 4, 3},
        {"id lat lon $", 3, 1},
        {"id p t $", 3, 2},
        {"id pres t\n$ rest of the line\n", 3, 2},
        {"id pres $", 2, 1},
        {"$", 0, 1},
    };
    for (const Case &c : cases) {
        const int fd = open_read(std::string("QORRAW\n18Z  5 MAR 24\n!T\n") + c.list + "\n");
        RAW_info info{};
        EXPECT_EQ(RAW_getinfo(fd, &info), 0) << c.list;
        EXPECT_EQ(RAW_get_num_field(fd), c.num) << c.list;
        EXPECT_EQ(RAW_get_field_off(fd), c.off) << c.list;
        RAW_close(fd);
    }
    const int fd = open_read("QORRAW\n18Z  5 MAR 24\n!T\nid lat lon temp:Temperature:%5.1f $\n");
    RAW_info info{};
    RAW_getinfo(fd, &info);
    EXPECT_EQ(field(fd, 3, RAW_get_field_info), "Temperature");
    EXPECT_EQ(field(fd, 3, RAW_get_field_fmt), "%5.1f");
}

// Damaged headers: what fits is read, nothing is written past a slot, and a
// header that is not a raw file's gives -1.
TEST_F(RawFiles, DamagedHeaders) {
    // Eighty names are added after id lat lon, and the case expects the field count to stop at
    // RAW_MAX_FIELDS.
    std::string many = "QORRAW\n18Z  5 MAR 24\n!Many\nid lat lon";
    for (int i = 0; i < 80; ++i) many += " f" + std::to_string(i);
    many += "\n$\n";
    // Each part is longer than its slot. The datim is kept to 49 characters, and each field part
    // is kept to its slot length minus one.
    const std::string long_word = "QORRAW\n" + std::string(200, 'd') + "\n!" + std::string(200, 't') + "\n" +
                                  std::string(50, 'n') + ":" + std::string(100, 'i') + ":" +
                                  std::string(100, 'f') + " $\n";
    struct Case {
        const char *what;
        std::string content;
        int result;
        int num_field;
    };
    // The result is -1 either when RAW_open rejects the content or when RAW_getinfo fails. With
    // "no $ after the fields", the four names are still recorded even though the read fails.
    const Case cases[] = {
        {"an empty file", "", -1, 0},
        {"a file of one line", "QORRAW\n", -1, 0},
        {"no title line", "QORRAW\n18Z  5 MAR 24\n", -1, 0},
        {"not a raw file", "Station list\nx\ny\n", -1, 0},
        {"a Q but no magic word", "QUICK\nx\ny\n", -1, 0},
        {"no $ after the fields", "QORRAW\n18Z  5 MAR 24\n!T\nid lat lon t\n", -1, 4},
        {"CRLF line ends", "QORRAW\r\n18Z  5 MAR 24\r\n!T\r\nid lat lon t:T:%4.1f\r\n$\r\nKDEN\r\n", 0, 4},
        {"binary junk", std::string("QORRAW\n\x01\xff\0\x80zz\n!\xfe\xfe\0\n\x01 \x02 $\n", 24), 0, 2},
        {"more fields than slots", many, 0, RAW_MAX_FIELDS},
        {"words longer than slots", long_word, 0, 1},
    };
    for (const Case &c : cases) {
        const int fd = open_read(c.content);
        // A file that cannot be opened must be a case expecting -1.
        if (fd < 0) {
            EXPECT_EQ(c.result, -1) << c.what;
            continue;
        }
        RAW_info info;
        // Filling info with 'x' means any string left unterminated would run to its full size and
        // fail the strnlen checks.
        std::memset(&info, 'x', sizeof info);
        EXPECT_EQ(RAW_getinfo(fd, &info), c.result) << c.what;
        EXPECT_EQ(RAW_get_num_field(fd), c.num_field) << c.what;
        EXPECT_LT(strnlen(info.datim, sizeof info.datim), sizeof info.datim) << c.what;
        EXPECT_LT(strnlen(info.info, sizeof info.info), sizeof info.info) << c.what;
        for (int i = 0; i < RAW_get_num_field(fd); ++i) {
            const char *name = RAW_get_field_name(fd, i);
            const char *text = RAW_get_field_info(fd, i);
            const char *fmt = RAW_get_field_fmt(fd, i);
            EXPECT_LT(name ? std::strlen(name) : 0, static_cast<size_t>(RAW_FIELD_NAME_LEN)) << c.what;
            EXPECT_LT(text ? std::strlen(text) : 0, static_cast<size_t>(RAW_FIELD_INFO_LEN)) << c.what;
            EXPECT_LT(fmt ? std::strlen(fmt) : 0, static_cast<size_t>(RAW_FIELD_FMT_LEN)) << c.what;
        }
        if (c.what == std::string("CRLF line ends")) {
            EXPECT_STREQ(info.datim, "18Z  5 MAR 24");
            EXPECT_EQ(field(fd, 3, RAW_get_field_fmt), "%4.1f");
        }
        if (c.what == std::string("words longer than slots")) {
            EXPECT_EQ(std::string(info.datim), std::string(49, 'd'));
            EXPECT_EQ(field(fd, 0, RAW_get_field_name), std::string(RAW_FIELD_NAME_LEN - 1, 'n'));
            EXPECT_EQ(field(fd, 0, RAW_get_field_info), std::string(RAW_FIELD_INFO_LEN - 1, 'i'));
            EXPECT_EQ(field(fd, 0, RAW_get_field_fmt), std::string(RAW_FIELD_FMT_LEN - 1, 'f'));
        }
        RAW_close(fd);
    }
}

// Raw files joined one after the other: each header ends exactly where the
// next begins, so reading past a field list and rewinding land on the
// first record.
TEST_F(RawFiles, RewindLandsOnTheFirstRecord) {
    // The first header ends with words after its '$', and the second header starts on the very
    // next line.
    const int fd = open_read(
        "QORRAW\n18Z  5 MAR 24\n!First\nid lat lon t:T:%4.1f\n$ ignored words\n"
        "QORRAW\n12Z  6 MAR 24\nSecond\n");
    RAW_info info{};
    ASSERT_EQ(RAW_getinfo(fd, &info), 0);
    EXPECT_STREQ(info.info, "First");
    ASSERT_EQ(RAW_getinfo(fd, &info), 0);
    EXPECT_STREQ(info.info, "Second");
    // The rewind goes back to just after the first header, where the second header starts, so the
    // next read gives "Second" again. Day 6 shows that the second header's date was parsed.
    EXPECT_EQ(RAW_rewind(fd), 0);
    ASSERT_EQ(RAW_getinfo(fd, &info), 0);
    EXPECT_STREQ(info.info, "Second");
    EXPECT_EQ(info.date.day, 6);
}

TEST_F(RawFiles, StandardInputStopsAtTheFirstRecord) {
    ChildResult r = run_in_child(
        [] {
            int type = 0;
            const int fd = RAW_open("-", RAW_READ, &type);
            RAW_info info{};
            if (type != 1 || RAW_getinfo(fd, &info) != 0) return 1;
            if (RAW_rewind(fd) != -1) return 2;  // standard input cannot go back
            char line[80];
            if (!std::fgets(line, sizeof line, stdin)) return 3;
            std::fputs(line, stdout);
            return 0;
        },
        "QORRAW\n18Z  5 MAR 24\n!T\nid lat lon t\n$\nKDEN 39.8 -104.7 12\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "KDEN 39.8 -104.7 12\n");
}

TEST_F(RawFiles, OpeningAndKinds) {
    const std::string raw = dir_.write("a.raw", "QORRAW\n18Z  5 MAR 24\nT\n");
    const std::string text = dir_.write("a.txt", "hello\n");
    const std::string missing = dir_ / "none.raw";
    // The kind is 1 for a raw file and 99 for other text, and -1 for a missing file or a null
    // name.
    EXPECT_EQ(RAW_chktype(raw.c_str()), 1);
    EXPECT_EQ(RAW_chktype(text.c_str()), 99);
    EXPECT_EQ(RAW_chktype(missing.c_str()), -1);
    EXPECT_EQ(RAW_chktype(nullptr), -1);

    struct Case {
        const char *what;
        std::string name;
        int access, type;
        bool opens;
        int type_after;
    };
    // A kind of 0 is replaced by the file's own kind, a caller's kind of 2 is kept, and a kind of
    // 5 or an access of 3 makes the open fail with the kind left as given. Appending succeeds only
    // on an existing raw file.
    const Case cases[] = {
        {"a raw file, kind from the file", raw, RAW_READ, 0, true, 1},
        {"other text, kind from the file", text, RAW_READ, 0, true, 99},
        {"the caller's kind", text, RAW_READ, 2, true, 2},
        {"a kind not accepted", raw, RAW_READ, 5, false, 5},
        {"an access not known", raw, 3, 1, false, 1},
        {"a missing file", missing, RAW_READ, 0, false, 0},
        {"appending to a raw file", raw, RAW_APPEND, 1, true, 1},
        {"appending to other text", text, RAW_APPEND, 1, false, 1},
        {"appending to no file", missing, RAW_APPEND, 1, false, 1},
        {"stdn is other text on standard input", "stdn", RAW_READ, 0, true, 99},
        {"std is a raw stream", "STD", RAW_WRITE, 99, true, 1},
    };
    for (const Case &c : cases) {
        int type = c.type;
        const int fd = RAW_open(c.name.c_str(), c.access, &type);
        EXPECT_EQ(fd >= 0, c.opens) << c.what;
        EXPECT_EQ(type, c.type_after) << c.what;
        if (fd >= 0) RAW_close(fd);
    }

    // Fills every slot in the handle table.
    int handles[RAW_MAX_FILES];
    for (int &h : handles) {
        h = RAW_open(raw.c_str(), RAW_READ, nullptr);
        EXPECT_GE(h, 0);
    }
    EXPECT_EQ(RAW_open(raw.c_str(), RAW_READ, nullptr), -1);  // a sixth
    RAW_close(handles[2]);
    // With one slot freed, the next open gets exactly that slot back.
    EXPECT_EQ(RAW_open(raw.c_str(), RAW_READ, nullptr), handles[2]);  // the freed slot
    EXPECT_EQ(RAW_close(-1), -1);
    EXPECT_EQ(RAW_close(RAW_MAX_FILES), -1);
    EXPECT_EQ(RAW_open(nullptr, RAW_READ, nullptr), -1);

    // Appending adds after what is there.
    for (int &h : handles) RAW_close(h);
    const int fd = RAW_open(raw.c_str(), RAW_APPEND, nullptr);
    RAW_putheader(fd, "KDEN");
    RAW_close(fd);
    // The appended "KDEN $" header follows the existing text, after the blank line that the
    // earlier close wrote.
    EXPECT_EQ(read_file(raw), "QORRAW\n18Z  5 MAR 24\nT\n\nKDEN $\n\n");  // each close ends a line

    // A header is read from a file open for reading only, and written to
    // one open for writing only.
    const int rd = RAW_open(raw.c_str(), RAW_READ, nullptr);
    RAW_info info{};
    // Writing to a handle opened for reading fails with -1, for both info and header.
    EXPECT_EQ(RAW_putinfo(rd, &info), -1);
    EXPECT_EQ(RAW_putheader(rd, "x"), -1);
    EXPECT_EQ(RAW_getinfo(RAW_MAX_FILES, &info), -1);
    EXPECT_EQ(RAW_getinfo(rd, nullptr), -1);
}

TEST_F(RawFiles, FieldLookupAndSlots) {
    const int fd = open_read("QORRAW\n18Z  5 MAR 24\n!T\nid lat lon temp -dew $\n");
    RAW_info info{};
    ASSERT_EQ(RAW_getinfo(fd, &info), 0);
    struct Case {
        const char *field;
        int index;
    };
    // "-dew" is stored under both "dew" and "-dew", and lookup is case-sensitive. For numeric
    // names the cases fit index = number - 7 from 7 upward, even past the five named fields, and
    // -1 below 7.
    const Case cases[] = {{"temp", 3},  {"dew", 4},    {"-dew", 4},  {"TEMP", -1}, {"wind", -1},
                          {"10", 3},    {"75", 68},    {"7", 0},     {"6", -1},    {"-9999", -1},
                          {"", -1}};
    for (const Case &c : cases) EXPECT_EQ(RAW_get_field_ind(fd, c.field), c.index) << c.field;
    EXPECT_EQ(RAW_get_field_ind(fd, nullptr), -1);
    EXPECT_EQ(RAW_get_field_ind(-1, "temp"), -1);

    EXPECT_EQ(RAW_set_field_name(fd, RAW_MAX_FIELDS, "x"), -1);
    EXPECT_EQ(RAW_set_field_name(fd, -1, "x"), -1);
    // Setting a format at slot 9 extends the field count to 10 and cuts the format to
    // RAW_FIELD_FMT_LEN - 1 characters. Slot 8 stays empty, so its name reads back as null.
    EXPECT_EQ(RAW_set_field_fmt(fd, 9, std::string(100, 'f').c_str()), 0);
    EXPECT_EQ(RAW_get_num_field(fd), 10);
    EXPECT_EQ(field(fd, 9, RAW_get_field_fmt), std::string(RAW_FIELD_FMT_LEN - 1, 'f'));
    EXPECT_EQ(field(fd, 8, RAW_get_field_name), "(null)");  // empty
    EXPECT_EQ(field(fd, 10, RAW_get_field_name), "(null)");  // beyond the fields
    EXPECT_EQ(RAW_get_num_field(-1), 0);
}

TEST_F(RawFiles, DecodingValues) {
    const int fd = open_read("QORRAW\n18Z  5 MAR 24\n!T\nid lat lon temp:T:%5.1f wind $\n");
    RAW_info info{};
    ASSERT_EQ(RAW_getinfo(fd, &info), 0);
    struct Case {
        const char *what;
        int ind;
        std::string str;
        float v0, v1;
        std::string data;
        const char *format;
    };
    // "-" is missing and takes the field's format. "T=" before a value is stripped. A format after
    // the value is joined to the field's own with a colon. Text, overflow and a non-number second
    // value give missing but keep the data. A 100-digit value is cut to 29 characters and still
    // reads as missing. Index 70 still decodes, with no format.
    const Case cases[] = {
        {"two numbers", 4, "12.5,3", 12.5f, 3, "12.5,3", ""},
        {"missing", 3, "-", kMissing, kMissing, "", "%5.1f"},
        {"a name, a value and a format", 4, "T=15:%4.0f", 15, kMissing, "15", "%4.0f"},
        {"a format after the field's", 3, "15:%4.0f", 15, kMissing, "15", "%5.1f:%4.0f"},
        {"a leading point", 4, ".5", 0.5f, kMissing, ".5", ""},
        {"negative numbers", 4, "-3.5,-2", -3.5f, -2, "-3.5,-2", ""},
        {"a second value that is no number", 4, "7,x", 7, kMissing, "7,x", ""},
        {"text", 4, "OVC", kMissing, kMissing, "OVC", ""},
        {"beyond a float", 4, "1e999", kMissing, kMissing, "1e999", ""},
        {"a long value is cut", 4, "1" + std::string(99, '9'), kMissing, kMissing, "1" + std::string(28, '9'), ""},
        {"no such field", 70, "5", 5, kMissing, "5", ""},
    };
    for (const Case &c : cases) {
        RAW_report rep;
        // Zeroing the report makes any part the call does not write compare as empty.
        std::memset(&rep, 0, sizeof rep);
        EXPECT_EQ(RAW_dec_line(fd, c.ind, &rep, c.str.c_str()), 0) << c.what;
        EXPECT_EQ(rep.value[0], c.v0) << c.what;
        EXPECT_EQ(rep.value[1], c.v1) << c.what;
        EXPECT_EQ(std::string(rep.data), c.data) << c.what;
        EXPECT_STREQ(rep.format, c.format) << c.what;
    }
    RAW_report rep;
    // A null report or a null line gives -1.
    EXPECT_EQ(RAW_dec_line(fd, 3, nullptr, "1"), -1);
    EXPECT_EQ(RAW_dec_line(fd, 3, &rep, nullptr), -1);
}

}  // namespace
