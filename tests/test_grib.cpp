// GRIB message location and section framing, and grid files: the header
// kinds and their detection, the marker search, where the next message
// begins (from lengths and by the end scan), whole messages, dates,
// edition-2 sections, the bit reader, the number formats and the grid-file
// numbers. The fixtures of tests/data/grib are made by their make-fixtures
// script; A and C are 52-byte edition-1 messages, B a 61-byte edition-2 one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qor.h"
#include "qorgrd.h"
#include "support.h"

namespace {

std::string fixture(const std::string &name) {
    return std::string(std::getenv("QOR_TEST_DATA")) + "/grib/" + name;
}

// The fixture messages, cut from raw.grb (A, B, C one after another).
std::string message(char which) {
    const std::string raw = read_file(fixture("raw.grb"));
    switch (which) {
    case 'A': return raw.substr(0, 52);
    case 'B': return raw.substr(52, 61);
    default: return raw.substr(113, 52);
    }
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// One message as the reading loop sees it.
struct Seen {
    long start;  // GRD_get_pos: where the message, header included, begins
    long offset; // its marker
    int version;
    char type;
    std::string header;
    long next;

    bool operator==(const Seen &o) const {
        return start == o.start && offset == o.offset && version == o.version && type == o.type &&
               header == o.header && next == o.next;
    }
};

std::ostream &operator<<(std::ostream &os, const Seen &s) {
    return os << "{" << s.start << ", " << s.offset << ", " << s.version << ", '" << s.type
              << "', \"" << s.header << "\", " << s.next << "}";
}

// Frames every message of a file; the last GRIB_header result goes to
// *last, and the file's header kind after each message found to *kinds.
std::vector<Seen> frame_all(const std::string &path, int f_type, int *last = nullptr,
                            std::vector<int> *kinds = nullptr) {
    std::vector<Seen> seen;
    const int gfd = GRD_open(path.c_str(), 0, f_type);
    EXPECT_GE(gfd, 0) << path;
    int result;
    while ((result = GRIB_header(gfd)) == 1 && seen.size() < 20) {
        char header[19];
        GRIB_get_WMO_header(gfd, header);
        Seen s{GRD_get_pos(gfd), GRIB_get_offset(), GRIB_get_version(),
               static_cast<char>(GRIB_get_type(gfd)), header, 0};
        if (kinds) kinds->push_back(GRD_get_gfile(gfd)->itype);
        s.next = GRIB_next(gfd, 1);
        seen.push_back(s);
        if (s.next <= 0) break;
    }
    if (last) *last = result;
    GRD_close(gfd);
    return seen;
}

constexpr const char *kRaw = "GRIB01 KXXX 010000";

// The library's print-type traces (an old suite header reports each read)
// stay out of the test's output; the test that wants them turns them on.
class QuietPrint : public ::testing::Environment {
    void SetUp() override { MESS_set(-1, M_PRINT); }
};
const auto *const quiet = ::testing::AddGlobalTestEnvironment(new QuietPrint);

TEST(GribFraming, EveryKindOfFile) {
    struct Case {
        const char *file;
        int f_type;
        int kind; // the file's header kind while its messages are read
        std::vector<Seen> seen;
        int last; // GRIB_header after the last message (not reached when next <= 0)
    };
    const Case cases[] = {
        // No headers: the raw kind is detected and kept; next from the lengths.
        {"raw.grb", 0, GRIB_HEAD_RAW,
         {{0, 0, 1, 'B', kRaw, 52}, {52, 52, 2, 'B', kRaw, 113}, {113, 113, 1, 'B', kRaw, 165}},
         -1},
        // Suite headers lose their last three characters; a byte after an
        // edition-1 message and four after an edition-2 one are skipped.
        {"suite.grb", 0, GRIB_HEAD_QOR,
         {{0, 25, 1, 'B', "HRXA50 KWBC 161200", 78}, {78, 103, 2, 'B', "HRXB50 KWBC 231200", 168}},
         -1},
        // Feed headers with the 4-byte trailer; the third header follows
        // the "\n" ETX end of the product before.
        {"feed.grb", 0, GRIB_HEAD_FEED,
         {{0, 31, 1, 'B', "HRXA50 KWBC 161200", 87},
          {87, 118, 2, 'B', "HRXB50 KWBC 231200", 183},
          {183, 216, 2, 'B', "HRXC50 KWBC 290630", 281}},
         -1},
        // Old suite headers: the message ends where the header's length
        // says; the next begins a byte later.
        {"old.grb", GRIB_HEAD_OLD_QOR, GRIB_HEAD_OLD_QOR,
         {{0, 38, 1, 'B', "HRXA50 KWBC 161200", 91}, {91, 129, 2, 'B', "HRXB50 KWBC 231200", 191}},
         -1},
        // No length: the end scan passes a "77", stops before the 'G' of
        // the next marker, and after the feed's ETX at the end.
        {"grid.grb", 0, GRIB_HEAD_RAW,
         {{0, 0, 0, 'D', kRaw, 19},
          {19, 19, 0, 'B', kRaw, 76},
          {76, 76, 1, 'B', kRaw, 128},
          {128, 128, 0, 'D', kRaw, 146}},
         -1},
        // A marker right after a 'G' and after "GRIX" "GRG" is found; the
        // "GRI" at the end is none.
        {"afterg.grb", 0, GRIB_HEAD_RAW,
         {{2, 2, 1, 'B', kRaw, 54}, {61, 61, 1, 'B', kRaw, 113}},
         -1},
        // The last message declares more than the file holds: the end.
        {"trunc.grb", 0, GRIB_HEAD_RAW, {{0, 0, 1, 'B', kRaw, 52}, {52, 52, 2, 'B', kRaw, -1}}, 1},
    };
    for (const Case &c : cases) {
        int last = 0;
        std::vector<int> kinds;
        EXPECT_EQ(frame_all(fixture(c.file), c.f_type, &last, &kinds), c.seen) << c.file;
        EXPECT_EQ(last, c.last) << c.file;
        EXPECT_EQ(kinds, std::vector<int>(c.seen.size(), c.kind)) << c.file;
    }
}

TEST(GribFraming, OldHeaderReportsEachRead) {
    ChildResult r = run_in_child([] {
        MESS_set(1, M_PRINT);
        frame_all(fixture("old.grb"), GRIB_HEAD_OLD_QOR);
        return 0;
    });
    EXPECT_EQ(r.out, "old QOR: 1\nold QOR: 1\nold QOR: -1\n");
}

TEST(GribFraming, FailedKindIsTriedAgainInItsOwnFile) {
    TempDir dir;
    // A feed product, a message without a header, a feed product.
    const std::string feed = read_file(fixture("feed.grb"));
    const std::string mixed = feed.substr(0, 87) + message('C') + feed.substr(0, 87);
    const std::string path = dir.write("mixed.grb", mixed);
    EXPECT_EQ(frame_all(path, 0),
              (std::vector<Seen>{{0, 31, 1, 'B', "HRXA50 KWBC 161200", 87},
                                 {87, 87, 1, 'B', kRaw, 139},
                                 {139, 170, 1, 'B', "HRXA50 KWBC 161200", 226}}));

    // The kind that failed in one file is not forced on another.
    const int fa = GRD_open(path.c_str(), 0, 0);
    const int fb = GRD_open(fixture("old.grb").c_str(), 0, GRIB_HEAD_OLD_QOR);
    ASSERT_EQ(GRIB_header(fa), 1);
    ASSERT_GT(GRIB_next(fa, 1), 0);
    ASSERT_EQ(GRIB_header(fa), 1); // the feed kind fails here, the raw kind finds it
    EXPECT_EQ(GRIB_header(fb), 1);
    EXPECT_EQ(GRD_get_gfile(fb)->itype, GRIB_HEAD_OLD_QOR);
    EXPECT_EQ(GRIB_get_offset(), 38);
    GRD_close(fa);
    GRD_close(fb);
}

// Declared lengths that no message may have never move the scan backwards
// or past the end: GRIB_next gives -1 and leaves the stream; an edition-1
// length above the limit gives 0 with a warning.
TEST(GribFraming, UnusableLengthsEndTheFile) {
    const std::string pad(80, 'x');
    struct Case {
        const char *what;
        std::string data;
        int f_type;
        long next;
        const char *err;
    };
    const Case cases[] = {
        {"edition 1 shorter than its octets", "GRIB" + bytes({0, 0, 4, 1}) + pad, 0, -1, ""},
        {"edition 2 shorter than its octets", "GRIB" + bytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8}) + pad,
         0, -1, ""},
        {"edition 2 past the end", "GRIB" + bytes({0, 0, 0, 2, 0, 0, 0, 0, 255, 255, 255, 255}) + pad,
         0, -1, ""},
        {"edition 1 above the limit", "GRIB" + bytes({0x2D, 0xC6, 0xC0, 1}) + pad, 0, 0,
         "Invalid product size: 3000000\n"},
        {"octets cut off", "GRIB" + bytes({0, 0}), 0, -1, ""},
        {"old header, negative length", "GRIB: -5\n\x01\r\r\n1\nHDR\r\r\n" + message('A'),
         GRIB_HEAD_OLD_QOR, -1, ""},
        {"old header, length beyond any file",
         "GRIB: 99999999999999999999\n\x01\r\r\n1\nHDR\r\r\n" + message('A'), GRIB_HEAD_OLD_QOR, -1,
         ""},
        {"old header, end before the marker", "GRIB: 3\n\x01\r\r\n1\nHDR\r\r\n" + message('A'),
         GRIB_HEAD_OLD_QOR, -1, ""},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child([&] {
            TempDir dir;
            const int gfd = GRD_open(dir.write("f.grb", c.data).c_str(), 0, c.f_type);
            if (GRIB_header(gfd) != 1) return 10;
            const long before = std::ftell(GRD_get_gfile(gfd)->file);
            const long next = GRIB_next(gfd, 1);
            if (std::ftell(GRD_get_gfile(gfd)->file) != before) return 11;
            return next == c.next ? 0 : 12;
        });
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(GribFraming, NextWithoutMovingAndForOtherFiles) {
    const int a = GRD_open(fixture("raw.grb").c_str(), 0, 0);
    const int b = GRD_open(fixture("grid.grb").c_str(), 0, 0);
    ASSERT_EQ(GRIB_header(b), 1);
    FILE *fb = GRD_get_gfile(b)->file;
    const long here = std::ftell(fb);
    EXPECT_EQ(GRIB_next(b, 0), 19); // by the end scan
    EXPECT_EQ(std::ftell(fb), here);
    EXPECT_EQ(GRIB_get_version(), 0);
    // The current message is in b: a is refused rather than moved by it.
    EXPECT_EQ(GRIB_next(a, 1), -1);
    EXPECT_EQ(GRIB_get_info(a, nullptr), -1);
    ASSERT_EQ(GRIB_header(a), 1);
    EXPECT_EQ(GRIB_next(a, 0), 52);
    GRD_close(a);
    GRD_close(b);
}

TEST(GribRaw, WholeMessagesWithTheirHeaders) {
    const std::string feed = read_file(fixture("feed.grb"));
    const int gfd = GRD_open(fixture("feed.grb").c_str(), 0, 0);

    // A buffer allocated for the caller: header, message and trailer.
    unsigned char *buf = nullptr;
    int size = 0;
    ASSERT_EQ(GRIB_get_raw(gfd, &buf, &size), 87);
    EXPECT_EQ(size, 87);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 87), feed.substr(0, 87));
    std::free(buf);

    // The stream is left at the next message, so the loop goes on.
    ASSERT_EQ(GRIB_header(gfd), 1);
    EXPECT_EQ(GRD_get_pos(gfd), 87);

    // The caller's own buffer, and a message chosen by its position.
    std::vector<unsigned char> own(GRIB_MAX_SIZE);
    unsigned char *p = own.data();
    ASSERT_EQ(GRD_set_pos(gfd, 183), 0);
    ASSERT_EQ(GRIB_get_raw(gfd, &p, &size), 98);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(p), 98), feed.substr(183));

    // At the end of the file there is no message.
    buf = nullptr;
    ASSERT_EQ(GRD_set_pos(gfd, 281), 0);
    EXPECT_EQ(GRIB_get_raw(gfd, &buf, &size), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(GRIB_get_raw(gfd, nullptr, &size), -1);
    GRD_close(gfd);
}

// Edition-1 dates: two-digit years around the century rule, a month above
// 12; an edition-0 message of centre 98; an edition-2 date from the same call.
TEST(GribInfo, ReferenceDates) {
    struct Case {
        int year_octet, month_octet;
        int year, month;
    };
    const Case cases[] = {
        {6, 3, 2006, 3}, {49, 12, 2049, 12}, {50, 1, 1950, 1},
        {99, 12, 1999, 12}, {100, 5, 2000, 5}, {200, 13, 200, 1},
    };
    TempDir dir;
    for (const Case &c : cases) {
        std::string a = message('A');
        a[20] = static_cast<char>(c.year_octet); // octet 21: year of the century
        a[21] = static_cast<char>(c.month_octet);
        const int gfd = GRD_open(dir.write("a.grb", a).c_str(), 0, 0);
        ASSERT_EQ(GRIB_header(gfd), 1);
        GRD_info info;
        ASSERT_EQ(GRIB_get_info(gfd, &info), 0);
        EXPECT_EQ(info.date.year, c.year) << c.year_octet;
        EXPECT_EQ(info.date.month, c.month) << c.month_octet;
        EXPECT_EQ(info.date.day, 16);
        EXPECT_EQ(info.date.hour, 12);
        EXPECT_EQ(info.date.min, 0);
        EXPECT_EQ(GRD_get_gfile(gfd)->grid, 1);
        GRD_close(gfd);
    }

    struct Msg {
        const char *file;
        int skip; // messages before it
        int grid;
        Date date;
        const char *datim;
    };
    const int m = QOR_MISSING;
    const Msg msgs[] = {
        {"raw.grb", 0, 1, {2006, 3, 16, m, m, 12, 0, m}, "1200Z 16 MAR 06"},
        {"raw.grb", 1, 2, {2007, 3, 23, m, m, 12, 0, m}, "1200Z 23 MAR 07"},
        {"grid.grb", 1, 10, {1985, 7, 4, m, m, 0, 0, m}, "0000Z  4 JUL 85"},
        {"grid.grb", 0, 0, {m, m, m, m, m, m, m, m}, ""}, // a GRID message has no date
    };
    for (const Msg &c : msgs) {
        const int gfd = GRD_open(fixture(c.file).c_str(), 0, 0);
        ASSERT_EQ(GRIB_header(gfd), 1);
        for (int i = 0; i < c.skip; ++i) {
            GRIB_next(gfd, 1);
            ASSERT_EQ(GRIB_header(gfd), 1);
        }
        GRD_info info;
        ASSERT_EQ(GRIB_get_info(gfd, &info), 0) << c.file << c.skip;
        EXPECT_EQ(0, std::memcmp(&info.date, &c.date, sizeof(Date))) << c.file << c.skip;
        EXPECT_STREQ(info.datim, c.datim);
        EXPECT_EQ(GRD_get_gfile(gfd)->grid, c.grid);
        // Reading the date does not lose the way to the next message.
        EXPECT_GT(GRIB_next(gfd, 0), 0);
        GRD_close(gfd);
    }

    // Fewer than 40 bytes after the octets read: too short.
    const int gfd = GRD_open(dir.write("short.grb", message('A').substr(0, 40)).c_str(), 0, 0);
    ASSERT_EQ(GRIB_header(gfd), 1);
    GRD_info info;
    EXPECT_EQ(GRIB_get_info(gfd, &info), -1);
    GRD_close(gfd);
}

TEST(GribSections, FramingAndIdentification) {
    const int gfd = GRD_open(fixture("raw.grb").c_str(), 0, 0);
    GRD_report report{};
    ASSERT_EQ(GRIB_header(gfd), 1);
    EXPECT_EQ(GRIB_IDS(gfd, &report), 0); // no section framed yet
    ASSERT_EQ(GRIB_next(gfd, 1), 52);
    ASSERT_EQ(GRIB_header(gfd), 1);
    EXPECT_EQ(GRIB_get_discipline(), 0);
    EXPECT_EQ(GRIB_get_length(), 61);

    ASSERT_EQ(GRIB_read_section(gfd), 1);
    EXPECT_EQ(GRIB_get_sect(), 1);
    EXPECT_EQ(GRIB_get_slen(), 21);
    ASSERT_EQ(GRIB_IDS(gfd, &report), 1);
    const int m = QOR_MISSING;
    const Date want{2007, 3, 23, m, m, 12, 0, m};
    EXPECT_EQ(report.source, 98);
    EXPECT_EQ(report.version, 2);
    EXPECT_EQ(report.type, 0);
    EXPECT_EQ(0, std::memcmp(&report.date, &want, sizeof(Date)));
    EXPECT_EQ(GRIB_IDS(gfd, &report), 0); // the section was read

    ASSERT_EQ(GRIB_read_section(gfd), 1);
    EXPECT_EQ(GRIB_get_sect(), 4);
    EXPECT_EQ(GRIB_get_slen(), 20);
    EXPECT_EQ(GRIB_skip_section(gfd), 1);
    EXPECT_EQ(GRIB_read_section(gfd), 0); // "7777"
    EXPECT_EQ(GRIB_get_sect(), -1);
    EXPECT_EQ(GRIB_get_type(gfd), 'B'); // the marker outlives the sections

    // The next message is found wherever the sections left the stream.
    EXPECT_EQ(GRIB_next(gfd, 1), 113);
    ASSERT_EQ(GRIB_header(gfd), 1);
    EXPECT_EQ(GRIB_get_offset(), 113);
    GRD_close(gfd);
}

// An identification section longer than the section buffer is read as far
// as it fits and passed over to its end; one too short for a date is none.
TEST(GribSections, IdentificationSectionOfAnyLength) {
    auto ed2 = [](unsigned long s1_len) {
        std::string s1 = bytes({int(s1_len >> 24) & 255, int(s1_len >> 16) & 255,
                                int(s1_len >> 8) & 255, int(s1_len) & 255, 1, 0, 7, 0, 0, 4, 0, 1,
                                0x07, 0xE8, 2, 29, 6, 30});
        s1.resize(s1_len, '\0');
        const std::string s4 = bytes({0, 0, 0, 6, 4, 0});
        const unsigned long total = 16 + s1_len + s4.size() + 4;
        return "GRIB" + bytes({0, 0, 0, 2, 0, 0, 0, 0, int(total >> 24) & 255, int(total >> 16) & 255,
                               int(total >> 8) & 255, int(total) & 255}) +
               s1 + s4 + "7777";
    };
    TempDir dir;
    struct Case {
        unsigned long s1_len;
        int ids;
    };
    for (const Case c : {Case{5000, 1}, Case{21, 1}, Case{18, 1}, Case{17, 0}}) {
        const int gfd = GRD_open(dir.write("s.grb", ed2(c.s1_len)).c_str(), 0, 0);
        ASSERT_EQ(GRIB_header(gfd), 1);
        ASSERT_EQ(GRIB_read_section(gfd), 1);
        GRD_report report{};
        EXPECT_EQ(GRIB_IDS(gfd, &report), c.ids) << c.s1_len;
        if (c.ids == 1) {
            EXPECT_EQ(report.source, 7);
            EXPECT_EQ(report.date.year, 2024);
            EXPECT_EQ(report.date.min, 30);
        }
        EXPECT_EQ(GRIB_read_section(gfd), 1) << c.s1_len;
        EXPECT_EQ(GRIB_get_sect(), 4) << c.s1_len;
        GRD_close(gfd);
    }
}

TEST(GribBits, ValuesAndJumps) {
    // Before any width is set (nothing in this process set one), nothing is read.
    ChildResult r = run_in_child([] {
        const int f = GRD_open(fixture("bits.bin").c_str(), 0, 0);
        return GRIB_bit_read(f) == -1 && std::ftell(GRD_get_gfile(f)->file) == 0 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);

    const int gfd = GRD_open(fixture("bits.bin").c_str(), 0, 0);
    // 0xE4 0x80 three bits at a time: 111, 001, 00 and the first bit of 0x80.
    ASSERT_EQ(GRIB_set_bits(3, 0), 0);
    EXPECT_EQ(GRIB_bit_read(gfd), 7);
    EXPECT_EQ(GRIB_bit_read(gfd), 1);
    EXPECT_EQ(GRIB_bit_read(gfd), 1);
    EXPECT_EQ(GRIB_get_bit_bytes(), 2);

    // Widths that would shift past the holder are refused.
    EXPECT_EQ(GRIB_set_bits(0, 0), -1);
    EXPECT_EQ(GRIB_set_bits(33, 0), -1);

    // 10, 50, 10, 11 with a limit of 5: two jumps are more than one.
    ASSERT_EQ(GRIB_set_bits(8, 5), 0);
    GRIB_set_max_bad(1);
    EXPECT_EQ(GRIB_bit_read(gfd), 10);
    EXPECT_EQ(GRIB_bit_read(gfd), 50);
    EXPECT_EQ(GRIB_get_bad(), 0);
    EXPECT_EQ(GRIB_bit_read(gfd), 10);
    EXPECT_EQ(GRIB_get_bad(), 1);
    EXPECT_EQ(GRIB_bit_read(gfd), 11);
    EXPECT_EQ(GRIB_bit_read(gfd), -1); // the end of the file
    GRIB_set_max_bad(-1);

    // Values of the full width of 32 bits.
    TempDir dir;
    const int wide = GRD_open(dir.write("w", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x80})).c_str(), 0, 0);
    ASSERT_EQ(GRIB_set_bits(32, 0), 0);
    EXPECT_EQ(GRIB_bit_read(wide), 4294967295L);
    GRD_close(wide);
    GRD_close(gfd);

}

TEST(GribNumbers, Formats) {
    using Conv = double (*)(const unsigned char *);
    struct Case {
        const char *name;
        Conv conv;
        std::vector<unsigned char> in;
        double out;
    };
    const Case cases[] = {
        {"ibm 1", GRIB_flt_conv, {0x41, 0x10, 0x00, 0x00}, 1.0},
        {"ibm -1", GRIB_flt_conv, {0xC1, 0x10, 0x00, 0x00}, -1.0},
        {"ibm 100", GRIB_flt_conv, {0x42, 0x64, 0x00, 0x00}, 100.0},
        {"ibm 0.1 (rounded)", GRIB_flt_conv, {0x40, 0x19, 0x99, 0x9A}, 0.100000024},
        {"ibm first byte 0", GRIB_flt_conv, {0x00, 0xFF, 0xFF, 0xFF}, 0.0},
        {"scale -2", GRIB_scl_conv, {0x80, 0x02}, 0.25},
        {"scale 3", GRIB_scl_conv, {0x00, 0x03}, 8.0},
        {"scale 0", GRIB_scl_conv, {0x00, 0x00}, 1.0},
        {"scale -0", GRIB_scl_conv, {0x80, 0x00}, 1.0},
        {"ieee 1", GRIB_ieee_float_conv, {0x3F, 0x80, 0x00, 0x00}, 1.0},
        {"ieee -2", GRIB_ieee_float_conv, {0xC0, 0x00, 0x00, 0x00}, -2.0},
        {"ieee 100", GRIB_ieee_float_conv, {0x42, 0xC8, 0x00, 0x00}, 100.0},
        {"ieee 0.1", GRIB_ieee_float_conv, {0x3D, 0xCC, 0xCC, 0xCD}, 0.1f},
        {"ieee first byte 0", GRIB_ieee_float_conv, {0x00, 0x80, 0x00, 0x00}, 0.0},
    };
    for (const Case &c : cases) EXPECT_NEAR(c.conv(c.in.data()), c.out, 1e-8) << c.name;
    EXPECT_EQ(GRIB_flt_conv(nullptr), 0.0);
}

TEST(GridFiles, NumbersRecordsAndPositions) {
    const int a = GRD_open(fixture("raw.grb").c_str(), 0, 0);
    const int b = GRD_open(fixture("feed.grb").c_str(), 0, GRIB_HEAD_FEED);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    const GRD_file *rb = GRD_get_gfile(b);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->itype, GRIB_HEAD_FEED);
    EXPECT_EQ(rb->grid, 0);
    EXPECT_EQ(rb->access, 0);
    EXPECT_EQ(rb->pos, 0);
    EXPECT_EQ(std::string(rb->name), fixture("feed.grb"));

    // A position set is where reading goes on.
    ASSERT_EQ(GRD_set_pos(a, 113), 0);
    EXPECT_EQ(GRD_get_pos(a), 113);
    ASSERT_EQ(GRIB_header(a), 1);
    EXPECT_EQ(GRIB_get_offset(), 113);
    EXPECT_EQ(GRD_set_pos(a, -1), -1);

    // Numbers not open are refused by every operation.
    ASSERT_EQ(GRD_close(a), 0);
    for (int gfd : {a, -1, 1000}) {
        EXPECT_EQ(GRD_close(gfd), -1) << gfd;
        EXPECT_EQ(GRD_get_gfile(gfd), nullptr) << gfd;
        EXPECT_EQ(GRD_get_pos(gfd), -1) << gfd;
        EXPECT_EQ(GRD_set_pos(gfd, 0), -1) << gfd;
        EXPECT_EQ(GRIB_header(gfd), -1) << gfd;
        EXPECT_EQ(GRIB_search(gfd), -1) << gfd;
        EXPECT_EQ(GRIB_next(gfd, 1), -1) << gfd;
        EXPECT_EQ(GRIB_read_section(gfd), 0) << gfd;
        EXPECT_EQ(GRIB_bit_read(gfd), -1) << gfd;
        char header[19];
        EXPECT_EQ(GRIB_get_WMO_header(gfd, header), -1) << gfd;
    }
    // A closed number is given out again.
    EXPECT_EQ(GRD_open(fixture("raw.grb").c_str(), 0, 0), a);
    GRD_close(a);
    GRD_close(b);
}

TEST(GridFiles, OpenFailuresSayWhy) {
    TempDir dir;
    const std::string sub = dir.path() + "/sub";
    dir.write("sub/x", "");
    struct Case {
        const char *name;
        int access, type;
        std::string err;
    };
    const Case cases[] = {
        {"nothere.grb", 0, 0, "Cannot open grid file nothere.grb: No such file or directory\n"},
        {sub.c_str(), 0, 0, "Cannot read grid file " + sub + ": is a directory\n"},
        {"|cat /dev/null", 0, 0,
         "Cannot read grid file |cat /dev/null: cannot be read by offset (not a seekable file)\n"},
        {"x.grb", 3, 0, "Grid file x.grb: unknown access 3 (0 read, 1 write, 2 append)\n"},
        {"x.grb", 0, 5, "Grid file x.grb: unknown header kind 5 (0 to 4)\n"},
        {"", 0, 0, "Cannot open grid file: no file name\n"},
        {nullptr, 0, 0, "Cannot open grid file: no file name\n"},
    };
    for (const Case &c : cases) {
        ChildResult r = run_in_child([&] { return GRD_open(c.name, c.access, c.type) == -1 ? 0 : 1; });
        EXPECT_EQ(r.status, 0) << (c.name ? c.name : "null");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(GridFiles, WritingAndAGrowingFile) {
    TempDir dir;
    const std::string path = dir / "out.grb";
    const int w = GRD_open(path.c_str(), 1, 0);
    ASSERT_GE(w, 0);
    const std::string a = message('A');
    ASSERT_EQ(std::fwrite(a.data(), 1, a.size(), GRD_get_gfile(w)->file), a.size());
    ASSERT_EQ(GRD_close(w), 0);
    EXPECT_EQ(read_file(path), a);

    // Messages added after the file was opened are found once the reader
    // goes back to where it stopped.
    const int r = GRD_open(path.c_str(), 0, 0);
    ASSERT_EQ(GRIB_header(r), 1);
    ASSERT_EQ(GRIB_next(r, 1), 52);
    EXPECT_EQ(GRIB_header(r), -1);
    const int app = GRD_open(path.c_str(), 2, 0);
    const std::string b = message('B');
    std::fwrite(b.data(), 1, b.size(), GRD_get_gfile(app)->file);
    GRD_close(app);
    ASSERT_EQ(GRD_set_pos(r, 52), 0);
    ASSERT_EQ(GRIB_header(r), 1);
    EXPECT_EQ(GRIB_get_offset(), 52);
    EXPECT_EQ(GRIB_get_version(), 2);
    EXPECT_EQ(GRIB_next(r, 1), 113);
    unsigned char *buf = nullptr;
    int size = 0;
    ASSERT_EQ(GRD_set_pos(r, 52), 0);
    ASSERT_EQ(GRIB_get_raw(r, &buf, &size), 61);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 61), b);
    std::free(buf);
    GRD_close(r);
}

// Files are read through 16 MiB windows: a message across the border of two
// is found and read whole.
TEST(GridFiles, MessageAcrossReadingWindows) {
    TempDir dir;
    const long at = (16L << 20) - 20;
    const std::string path = dir.write("big.grb", std::string(at, '\0') + message('B') + message('A'));
    EXPECT_EQ(frame_all(path, GRIB_HEAD_RAW),
              (std::vector<Seen>{{at, at, 2, 'B', kRaw, at + 61},
                                 {at + 61, at + 61, 1, 'B', kRaw, at + 113}}));
    const int gfd = GRD_open(path.c_str(), 0, GRIB_HEAD_RAW);
    ASSERT_EQ(GRD_set_pos(gfd, at), 0);
    unsigned char *buf = nullptr;
    int size = 0;
    ASSERT_EQ(GRIB_get_raw(gfd, &buf, &size), 61);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 61), message('B'));
    std::free(buf);
    GRD_close(gfd);
}

} // namespace
