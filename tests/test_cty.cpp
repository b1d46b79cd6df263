// Location database: the record reader, finding the database file and the
// lookup by identifier, name or station number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qorcty.h"
#include "qorresrc.h"
#include "support.h"

namespace {

// Every record kind the reader has to tell apart; the broken records come
// last because a split field shifts the rest of its line.
const char *const kLocations =
    "DENVER           CO US KDEN      *1   39.85 -104.66 1656 72565 7\n"
    "DODGE_CITY       KS US KDDC      *2*  37.76  -99.97  787 72451 0\n"
    "\n"
    "   \n"
    "LONDON           -- GB EGLL      5    51.48   -0.45   25 03772 0\n"
    "PIKES_PEAK       CO US KPIK      3*   38.84 -105.04 9000 72000 0\n"
    "3772             XX US KXXX      4    11.00   11.00   10 11111 0\n"
    "NOWHERE          XX US KNOW      9    10.00   10.00 9999 99999\n"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ CO US KLNG 1 1 2 3 4 5\n";

class CtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("loc.cty", kLocations);
        RES_put("file_path", dir_.path().c_str());
    }
    void TearDown() override { CTY_close(0); }
    TempDir dir_;
};

CTY_data read_next() {
    CTY_data d;
    CTY_data_init(&d);
    EXPECT_GT(CTY_read(0, &d), 0);
    return d;
}

// The flag word, the elevation cut-off and the station numbers of each
// record: catches a misread flag word (mos/ua swapped, priority taken from
// the '*'), an elevation of exactly 9000 taken as missing, and blank lines
// between records read as records.
TEST_F(CtyTest, ReaderDecodesEachRecord) {
    struct Case {
        const char *name, *state, *region, *id;
        int prior;
        char mos, ua;
        float lat, lon, el;
        int wmo, num;
    };
    const Case cases[] = {
        {"DENVER", "CO", "US", "KDEN", 1, '*', ' ', 39.85f, -104.66f, 1656, 72565, 7},
        {"DODGE_CITY", "KS", "US", "KDDC", 2, '*', '*', 37.76f, -99.97f, 787, 72451, 0},
        {"LONDON", "--", "GB", "EGLL", 5, ' ', ' ', 51.48f, -0.45f, 25, 3772, 0},
        {"PIKES_PEAK", "CO", "US", "KPIK", 3, ' ', '*', 38.84f, -105.04f, 9000, 72000, 0},
    };
    ASSERT_GE(CTY_open((dir_ / "loc.cty").c_str(), 0, 3), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTY_data d;
        CTY_data_init(&d);
        ASSERT_EQ(CTY_read(0, &d), 10);
        EXPECT_STREQ(d.name, c.name);
        EXPECT_STREQ(d.state, c.state);
        EXPECT_STREQ(d.region, c.region);
        EXPECT_STREQ(d.id, c.id);
        EXPECT_EQ(d.prior, c.prior);
        EXPECT_EQ(d.mos, c.mos);
        EXPECT_EQ(d.ua, c.ua);
        EXPECT_FLOAT_EQ(d.lat, c.lat);
        EXPECT_FLOAT_EQ(d.lon, c.lon);
        EXPECT_FLOAT_EQ(d.el, c.el);
        EXPECT_EQ(d.wmo, c.wmo);
        EXPECT_EQ(d.num, c.num);
    }
}

// A record without its last number still counts, with num reset to 0 and
// the elevation 9999 read as missing; a name longer than 20 characters is
// split into the next fields instead of running past the record's arrays.
TEST_F(CtyTest, ShortAndOverlongRecords) {
    ASSERT_GE(CTY_open((dir_ / "loc.cty").c_str(), 0, 0), 0);
    for (int i = 0; i < 4; ++i) read_next();
    CTY_data d;
    CTY_data_init(&d);
    EXPECT_EQ(CTY_read(0, &d), 10);
    EXPECT_STREQ(d.name, "3772");
    d.num = 42;
    // The last number is missing: the next record's name is tried as it,
    // and the read stops at nine fields.
    EXPECT_EQ(CTY_read(0, &d), 9);
    EXPECT_STREQ(d.name, "NOWHERE");
    EXPECT_EQ(d.num, 0);
    EXPECT_FLOAT_EQ(d.el, QOR_MISSING);
    EXPECT_EQ(d.wmo, 99999);

    CTY_data_init(&d);
    EXPECT_GT(CTY_read(0, &d), 0);
    EXPECT_STREQ(d.name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(d.state, "UV");
    EXPECT_STREQ(d.region, "WX");
    EXPECT_STREQ(d.id, "YZ");
    // The rest of the line is read as further (misaligned) records; the
    // reader gets to the end without running over.
    while (CTY_read(0, &d) > 0) {
    }
    EXPECT_EQ(CTY_read(0, &d), -1);
}

// Reader calls without an open file, bad access modes and the file type.
TEST_F(CtyTest, ReaderStateAndErrors) {
    CTY_data d;
    CTY_info info{-1};
    EXPECT_EQ(CTY_read(0, &d), -1);
    EXPECT_EQ(CTY_rewind(0), -1);
    EXPECT_EQ(CTY_getinfo(0, &info), -1);
    EXPECT_EQ(CTY_close(0), -1);
    EXPECT_EQ(CTY_open((dir_ / "loc.cty").c_str(), 2, 0), -1);
    EXPECT_EQ(CTY_open((dir_ / "absent.cty").c_str(), 0, 0), -1);

    ASSERT_GE(CTY_open((dir_ / "loc.cty").c_str(), 0, 7), 0);
    read_next();
    // getinfo rewinds: the next read is the first record again
    EXPECT_EQ(CTY_getinfo(0, &info), 0);
    EXPECT_EQ(info.dtype, 7);
    EXPECT_STREQ(read_next().name, "DENVER");
    EXPECT_EQ(CTY_close(0), 0);
    EXPECT_EQ(CTY_read(0, &d), -1);
}

// Lookup by identifier, name (any case) and five-digit station number.
TEST_F(CtyTest, LookupMatchesIdNameOrStationNumber) {
    struct Case {
        const char *key;
        int found;
        const char *name; // the matching record
    };
    const Case cases[] = {
        {"KDEN", 1, "DENVER"},
        {"kden", 1, "DENVER"},    // identifiers are case-blind too
        {"denver", 1, "DENVER"},  // names are compared case-blind
        {"72451", 1, "DODGE_CITY"},
        {"03772", 1, "LONDON"},   // numbers are written with five digits
        {"3772", 1, "3772"},      // ... so 3772 is only the record named so
        {"KZZZ", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        CTY_data d;
        EXPECT_EQ(CTY_get("loc.cty", c.key, &d), c.found);
        if (c.name) {
            EXPECT_STREQ(d.name, c.name);
        }
    }
    // The lookup closes the database afterwards
    EXPECT_EQ(CTY_close(0), -1);

    float lat = 1, lon = 2;
    EXPECT_EQ(CTY_get_loc("loc.cty", "KZZZ", &lat, &lon), 0);
    EXPECT_EQ(lat, 1); // untouched when not found
    EXPECT_EQ(lon, 2);
    EXPECT_EQ(CTY_get_loc("loc.cty", "EGLL", &lat, &lon), 1);
    EXPECT_FLOAT_EQ(lat, 51.48f);
    EXPECT_FLOAT_EQ(lon, -0.45f);
}

// The record estimate is size / 59, at most 4000, 0 when the size is unknown.
TEST_F(CtyTest, RecordEstimate) {
    struct Case {
        const char *file;
        long size;
        int estimate;
    };
    const Case cases[] = {{"small.cty", 118, 2}, {"tiny.cty", 58, 0}, {"big.cty", 1 << 20, 4000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        dir_.write(c.file, std::string(static_cast<size_t>(c.size), ' '));
        int num = -1;
        EXPECT_GE(CTY_open_file(c.file, &num), 0);
        EXPECT_EQ(num, c.estimate);
        CTY_close(0);
    }
}

// A missing database warns and makes the lookup fail; "none" (any case)
// switches the database off without a warning; any other city_file value
// overrides the caller's file name.
TEST_F(CtyTest, CityFileResource) {
    ChildResult missing = run_in_child([] {
        int num = -1;
        int fd = CTY_open_file("absent.cty", &num);
        CTY_data d;
        return fd == -1 && num == 0 && CTY_get("absent.cty", "KDEN", &d) == 0 ? 0 : 1;
    });
    EXPECT_EQ(missing.status, 0);
    EXPECT_NE(missing.err.find("CTY_open_file: Database file not found: " + (dir_ / "absent.cty") + "\n"),
              std::string::npos);

    ChildResult none = run_in_child([] {
        RES_put("city_file", "NONE");
        CTY_data d;
        float lat, lon;
        return CTY_get("loc.cty", "KDEN", &d) == 0 && CTY_get_loc(nullptr, "KDEN", &lat, &lon) == 0 ? 0 : 1;
    });
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "");

    ChildResult other = run_in_child([] {
        RES_put("city_file", "loc.cty");
        CTY_data d;
        return CTY_get("absent.cty", "KDDC", &d) == 1 ? 0 : 1;
    });
    EXPECT_EQ(other.status, 0);
}

// The shipped location file: every record is complete and well formed, and
// the default name "sao.cty" finds it along file_path.
TEST(CtyShipped, SaoCtyRecordsAreComplete) {
    const char *share = std::getenv("QOR_SHARE");
    if (!share) GTEST_SKIP() << "QOR_SHARE not set";
    RES_put("file_path", share);
    int num = 0;
    ASSERT_GE(CTY_open_file(nullptr, &num), 0);
    EXPECT_GT(num, 20);
    CTY_data d;
    int records = 0;
    CTY_data_init(&d);
    while (CTY_read(0, &d) > 0) {
        SCOPED_TRACE(d.name);
        ++records;
        EXPECT_GE(d.prior, 0);
        EXPECT_LE(d.prior, 9);
        EXPECT_GE(d.lat, -90);
        EXPECT_LE(d.lat, 90);
        EXPECT_GE(d.lon, -180);
        EXPECT_LE(d.lon, 180);
        EXPECT_GT(d.wmo, 0);
        CTY_data_init(&d);
    }
    CTY_close(0);
    EXPECT_EQ(records, num); // one 59-byte line per record

    float lat = 0, lon = 0;
    ASSERT_EQ(CTY_get_loc(nullptr, "72565", &lat, &lon), 1);
    EXPECT_NEAR(lat, 39.85, 0.01);
    EXPECT_NEAR(lon, -104.66, 0.01);
}

} // namespace
