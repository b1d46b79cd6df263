// Stored location tables: the identifier selector language, storing
// the three kinds with a domain, priority and filter, the searches by
// identifier and by position, the data blocks, and the conversion between
// identifiers and station numbers through the station table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "qorcty.h"
#include "qorgrd.h"
#include "qorresrc.h"
#include "support.h"

namespace {

std::string share_dir() {
    const char *share = std::getenv("QOR_SHARE");
    return share ? share : "share/qor";
}

// Each condition of the language has a record that passes it and one that
// does not. The buoy has no elevation; DENVER_WEST's name begins like
// DENVER's.
const char *const kSmall =
    "DENVER       CO US KDEN *1   39.85 -104.66 1656 72565 0\n"
    "DENVER_WEST  CO US KBJC 4    39.91 -105.12 1724 72466 0\n"
    "PUEBLO       CO US KPUB 2    38.29 -104.50 1439 72464 0\n"
    "DODGE_CITY   KS US KDDC *3*  37.76  -99.97  787 72451 0\n"
    "LONDON       -- GB EGLL 0    51.48   -0.45   25 03772 0\n"
    "BUOY_46001   -- B_ B-01 9    40.00 -130.00 9999 46001 0\n";

std::vector<CTY_data> read_all(const std::string &path) {
    std::vector<CTY_data> out;
    EXPECT_GE(CTY_open(path.c_str(), 0, 0), 0);
    CTY_data d;
    for (CTY_data_init(&d); CTY_read(0, &d) > 0; CTY_data_init(&d)) out.push_back(d);
    CTY_close(0);
    return out;
}

// The identifiers of the records a selector holds for, in file order.
std::string selected(const std::vector<CTY_data> &records, const std::string &sel) {
    char *ids[] = {const_cast<char *>(sel.c_str())};
    std::string out;
    for (const CTY_data &d : records)
        if (CTY_data_cmp(1, ids, &d) == 0) out += (out.empty() ? "" : " ") + std::string(d.id);
    return out;
}

std::string repeat(const std::string &item, int n, const std::string &last) {
    std::string s;
    for (int i = 0; i < n; ++i) s += item + ":";
    return s + last;
}

class CtyToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RES_put("file_path", share_dir().c_str());
        RES_put("identifier", "all");
        RES_put("city_file", "");
        RES_put("stat_prior", "");
        MESS_set_str("error");
        CTY_set_id_type(0);
        CTY_data_size(0);
        CTY_enter_func(nullptr);
    }
    void TearDown() override {
        CTY_clear();
        CTY_close(0);
    }
    std::string write(const std::string &name, const std::string &text) { return dir_.write(name, text); }
    TempDir dir_;
};

// Every condition, with records that pass and fail it; malformed
// selectors hold for nothing. Catches a condition compared the wrong
// way round (< as strictly less), a case-sensitive word, a value item
// taken from the wrong place, a missing field passing a numeric test, and
// a malformed item read as 0 or as an empty text that matches everything.
TEST_F(CtyToolTest, SelectorLanguage) {
    const std::vector<CTY_data> records = read_all(write("small.cty", kSmall));
    ASSERT_EQ(records.size(), 6u);
    struct Case {
        std::string sel;
        const char *ids;
    };
    const Case cases[] = {
        {"ST=CO", "KDEN KBJC KPUB"},
        {"st=co", "KDEN KBJC KPUB"},
        {"ST:KS", "KDDC"},
        {"ST=CO_US", "KDEN KBJC KPUB"},
        {"ST:--_GB", "EGLL"},
        {"CN=GB", "EGLL"},
        {"cn:b_", "B-01"},
        {"ID=kpub", "KPUB"},
        {"Name=denver", "KDEN KBJC"},
        {"NAME=DENVER_", "KBJC"},
        {"P=3", "KDDC"},
        {"P<2", "KDEN KPUB EGLL"},  // < is "at most"
        {"P>4", "KBJC B-01"},
        {"ST=CO:P<3", "KDEN KPUB"},
        {"RA<40:-105:100", "KDEN KBJC"},
        {"ra<38.29:-104.5:0", "KPUB"},
        {"Lat>45", "EGLL"},
        {"Lat<38", "KDDC"},
        {"Lat=40", "B-01"},
        {"Lon>-100", "KDDC EGLL"},
        {"Lon<-130", "B-01"},
        {"Elev<1000", "KDDC EGLL"},  // not the buoy, whose elevation is missing
        {"Elev>1656", "KDEN KBJC"},
        {"Elev=25", "EGLL"},
        {"WMO=03772", "EGLL"},
        {"WMO<50000", "EGLL B-01"},
        {"WMO>72465", "KDEN KBJC"},
        // The whole selector: station number, identifier, name.
        {"72451", "KDDC"},
        {"kddc", "KDDC"},
        {"DENVE", "KDEN KBJC"},
        {"DENV", ""},  // a name needs more than four characters
        {"03772", "EGLL"},
        {"3772", ""},
        // Long selectors are read to their end.
        {repeat("P<9", 999, "ST=CO"), "KDEN KBJC KPUB"},
        {repeat("P<9", 999, "P<x"), ""},
        // Malformed or unknown items hold for nothing.
        {"", ""},
        {"P<x", ""},
        {"P<", ""},
        {"Lat<40N", ""},
        {"WMO=", ""},
        {"Name=", ""},
        {"ID=", ""},
        {"RA<40:-105", ""},
        {"RA<40", ""},
        {"ST=C", ""},
        {"ST=COL", ""},
        {"ST", ""},
        {"ST=CO:KDEN", ""},
        {"XX=1", ""},
        {":", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sel.substr(0, 40));
        EXPECT_EQ(selected(records, c.sel), c.ids);
    }
}

// The index of the first selector that holds, and the identifier
// comparisons. Catches the index of the last match, and "STL" (an
// identifier) taken for the condition word "ST".
TEST_F(CtyToolTest, SelectorListsAndIdentifierComparison) {
    const std::vector<CTY_data> r = read_all(write("small.cty", kSmall));
    char *selectors[] = {const_cast<char *>("ST=KS"), const_cast<char *>("P<1"), const_cast<char *>("kden")};
    EXPECT_EQ(CTY_data_cmp(3, selectors, &r[0]), 1);  // DENVER: P<1 and kden; the first
    EXPECT_EQ(CTY_data_cmp(3, selectors, &r[3]), 0);  // DODGE_CITY
    EXPECT_EQ(CTY_data_cmp(3, selectors, &r[2]), -1); // PUEBLO
    EXPECT_EQ(CTY_data_cmp(0, selectors, &r[2]), 1);  // no selectors
    EXPECT_EQ(CTY_data_cmp(3, selectors, nullptr), -1);

    struct Case {
        const char *sel, *id;
        int result;
    };
    const Case cases[] = {
        {"ST=CO", "XXXX", 1}, {"P<3:ST=CO", "XXXX", 1}, {"RA<1:2:3", "X", 1}, {"kden", "KDEN", 1},
        {"KDEN", "KDDC", 0},  {"STL", "KSTL", 0},        {"", "KDEN", 0},      {nullptr, "KDEN", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sel ? c.sel : "(null)");
        EXPECT_EQ(CTY_id_cmp(c.sel, c.id), c.result);
    }
    char *ids[] = {const_cast<char *>("KDDC"), const_cast<char *>("kden")};
    EXPECT_EQ(CTY_ids_cmp(2, ids, "KDEN"), 1);
    EXPECT_EQ(CTY_ids_cmp(1, ids, "KDEN"), 0);
    EXPECT_EQ(CTY_ids_cmp(0, ids, "KDEN"), 1);
}

// The shipped data stored on a latitude-longitude domain centred on 40 N
// 100 W, 11 by 11 points 1 degree apart: with the three grid steps of
// margin it reaches 32 to 48 N and 108 to 92 W. Catches the domain filter
// left out or given no margin, the priority limit taken as strictly less,
// and an identifier filter applied to the wrong field.
TEST_F(CtyToolTest, StoreFiltersByDomainPriorityAndIdentifier) {
    Domain dom;
    ASSERT_EQ(DOM_decode("ll,40,-100,11,11,1,1", &dom), 1);
    struct Case {
        int kind, prior;
        const char *identifier;
        std::set<std::string> ids;
    };
    const std::set<std::string> first = {"KABQ", "KDFW", "KDEN", "KMCI", "KMSP", "KOKC"};
    std::set<std::string> all = first;
    all.insert({"KBIS", "KCYS", "KDDC", "KOMA", "KLIT"});
    const Case cases[] = {
        {1, 1, "all", first},
        {2, 1, "ALL", first},
        {3, 9, "all", all},
        {1, QOR_MISSING, "all", all},  // stat_prior not set: 10
        {2, 9, "ST=CO , KDDC", {"KDEN", "KDDC"}},
        {3, 2, "P>2", {"KBIS", "KCYS", "KOMA", "KLIT"}},  // > is "at least"
        {1, 9, "RA<40:-105:200", {"KDEN", "KCYS"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.identifier);
        RES_put("identifier", c.identifier);
        const int fd = CTY_store("sao.cty", c.kind, &dom, c.prior);
        ASSERT_GT(fd, 0);
        TAB_table *t = CTY_get_table();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->numkey, c.kind == 3 ? 3 : 2);
        std::set<std::string> stored;
        TAB_first(t);
        while (const void *rec = TAB_next(t))
            stored.insert(c.kind == 1 ? static_cast<const CTY_data *>(rec)->id
                                      : static_cast<const CTY_locate *>(rec)->id);
        EXPECT_EQ(stored, c.ids);
        EXPECT_EQ(t->num_entry, static_cast<int>(c.ids.size()));
    }
    RES_put("stat_prior", "1");
    EXPECT_EQ(CTY_get_prior(), 1);
    RES_put("identifier", "all");
    ASSERT_GT(CTY_store("sao.cty", 1, &dom, QOR_MISSING), 0);
    EXPECT_EQ(CTY_get_table()->num_entry, static_cast<int>(first.size()));
}

// What each kind copies out, found by identifier and by station number:
// kind 1 the whole record, kinds 2 and 3 the compact entry with the plane
// position. Catches a copy of the wrong size or kind, and keys swapped.
TEST_F(CtyToolTest, SearchByIdentifierAndNumber) {
    Domain dom;
    ASSERT_EQ(DOM_decode("ps,39,-105,25,17,1,1", &dom), 1);
    ASSERT_GT(CTY_store("sao.cty", 1, &dom, 9), 0);
    CTY_data d;
    CTY_data_init(&d);
    ASSERT_EQ(CTY_search("KDEN", &d), 1);
    EXPECT_STREQ(d.name, "DENVER");
    EXPECT_EQ(d.wmo, 72565);
    CTY_data_init(&d);
    ASSERT_EQ(CTY_search("72451", &d), 1);
    EXPECT_STREQ(d.name, "DODGE_CITY");
    EXPECT_EQ(CTY_search("KSEA", &d), 0);  // outside the domain
    EXPECT_EQ(CTY_search("kden", &d), 0);  // keys are exact
    EXPECT_EQ(CTY_search("72565x", &d), 0);
    EXPECT_EQ(CTY_search(nullptr, &d), 0);

    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        ASSERT_GT(CTY_store("sao.cty", kind, &dom, 9), 0);
        CTY_locate loc{};
        ASSERT_EQ(CTY_search("KDEN", &loc), 1);
        EXPECT_STREQ(loc.id, "KDEN");
        EXPECT_EQ(loc.wmo, 72565);
        EXPECT_EQ(loc.pr, 1);
        EXPECT_FLOAT_EQ(loc.el, 1656);
        float x, y;
        MAP_domain(&dom);
        MAP_tran(39.85f, -104.66f, &x, &y);
        EXPECT_FLOAT_EQ(loc.x, x);
        EXPECT_FLOAT_EQ(loc.y, y);
        CTY_locate by_number{};
        ASSERT_EQ(CTY_search("72565", &by_number), 1);
        EXPECT_STREQ(by_number.id, "KDEN");
    }
}

// The identifier a compact entry carries under each identifier type, and
// the searches that reach it (a dashed identifier, a buoy, a station
// without number, one the station table does not know). Catches the
// conversion left out, a buoy keyed without its "b", and an entry stored
// under an empty identifier.
TEST_F(CtyToolTest, IdentifierTypesAndConversion) {
    const std::string file = write("types.cty",
                                   "SOMEWHERE XX US K-01 1 39.85 -104.66 1656 72565 0\n"
                                   "BUOY      -- B_ B-01 1 40.00 -130.00    0 46001 0\n"
                                   "NONUMBER  XX US XNUM 1 10.00   10.00    0 99999 0\n"
                                   "UNKNOWN   XX US U-01 1 10.00   11.00    0 12345 0\n");
    struct Case {
        int id_type;
        const char *search;
        const char *id;  // the identifier of the entry found; null: none
    };
    const Case cases[] = {
        {0, "72565", "72565"}, {0, "b46001", "b46001"}, {0, "XNUM", "XNUM"}, {0, "K-01", nullptr},
        {1, "72565", "72565"}, {1, "XNUM", "XNUM"},     {1, "99999", "XNUM"},
        {2, "KDEN", "KDEN"},   {2, "b46001", "b46001"}, {2, "XNUM", "XNUM"}, {2, "12345", "12345"},
        {2, "U-01", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id_type) + " " + c.search);
        ASSERT_EQ(CTY_set_id_type(c.id_type), 0);
        ASSERT_GT(CTY_store(file.c_str(), 2, nullptr, 9), 0);
        EXPECT_EQ(CTY_get_table()->num_entry, 4);
        CTY_locate loc{};
        EXPECT_EQ(CTY_search(c.search, &loc), c.id ? 1 : 0);
        if (c.id) {
            EXPECT_STREQ(loc.id, c.id);
        }
    }
    EXPECT_EQ(CTY_set_id_type(3), -1);
}

// Identifiers written as a letter, a character and three digits are
// searched by the station number they convert to, as are four lower-case
// characters for the data blocks; an identifier the table does not know
// falls back to key 1.
TEST_F(CtyToolTest, ConvertedSearches) {
    write("station_ids.tbl", "72565 KDEN\n72451 A2451\n12345 kabc\n");
    const std::string file = write("loc.cty",
                                   "DENVER     CO US KDEN 1 39.85 -104.66 1656 72565 0\n"
                                   "DODGE_CITY KS US KDDC 1 37.76  -99.97  787 72451 0\n"
                                   "ELSEWHERE  XX US B9999 1 10.00  10.00    0 55555 0\n");
    RES_put("file_path", dir_.path().c_str());
    CTY_data_size(8);
    ASSERT_GT(CTY_store(file.c_str(), 1, nullptr, 9), 0);
    CTY_data d;
    ASSERT_EQ(CTY_search("A2451", &d), 1);
    EXPECT_STREQ(d.id, "KDDC");
    ASSERT_EQ(CTY_search("B9999", &d), 1);  // not in the table: key 1
    EXPECT_STREQ(d.id, "B9999");
    EXPECT_NE(CTY_get_data("kden"), nullptr);
    EXPECT_EQ(CTY_get_data("kden"), CTY_get_data("KDEN"));
    EXPECT_EQ(CTY_get_data("kden"), CTY_get_data("72565"));
    EXPECT_EQ(CTY_get_data("kabc"), nullptr);  // converts, but no such station
}

// Data blocks: made and filled when an entry is stored, found by key,
// walked in order of entry, emptied and freed. Catches a walk that stops
// at an entry without a block, a block shared between entries, and blocks
// that outlive CTY_clear_data(0) (the sanitizer build sees leaks).
TEST_F(CtyToolTest, DataBlocks) {
    const std::string file = write("small.cty", kSmall);
    CTY_data_size(24);
    CTY_enter_func([](void *block, const CTY_data *d) {
        std::strcpy(static_cast<char *>(block), d->name);
        return 0;
    });
    ASSERT_GT(CTY_store(file.c_str(), 3, nullptr, 9), 0);
    const char *den = static_cast<const char *>(CTY_get_data("KDEN"));
    ASSERT_NE(den, nullptr);
    EXPECT_STREQ(den, "DENVER");
    EXPECT_STREQ(static_cast<const char *>(CTY_get_data("72451")), "DODGE_CITY");
    EXPECT_EQ(CTY_get_data("KXXX"), nullptr);

    std::vector<std::string> walk;
    for (void *b = CTY_next_data(0); b; b = CTY_next_data(1)) walk.push_back(static_cast<char *>(b));
    EXPECT_EQ(walk, (std::vector<std::string>{"DENVER", "DENVER_WEST", "PUEBLO", "DODGE_CITY", "LONDON",
                                              "BUOY_46001"}));
    EXPECT_EQ(CTY_next_data(1), nullptr);

    EXPECT_STREQ(static_cast<char *>(CTY_next_data(0)), "DENVER");
    EXPECT_EQ(CTY_clear_data(1), 0);
    EXPECT_STREQ(den, "");
    EXPECT_STREQ(static_cast<char *>(CTY_next_data(1)), "");  // the walk went on where it was
    EXPECT_EQ(CTY_clear_data(0), 0);
    EXPECT_EQ(CTY_get_data("KDEN"), nullptr);
    EXPECT_EQ(CTY_next_data(0), nullptr);
    CTY_locate loc{};
    EXPECT_EQ(CTY_search("KDEN", &loc), 1);  // the entries stay
    EXPECT_EQ(CTY_clear(), 0);
    EXPECT_EQ(CTY_search("KDEN", &loc), 0);
    EXPECT_EQ(CTY_get_data("KDEN"), nullptr);
    EXPECT_EQ(CTY_next_data(0), nullptr);
}

// The rings of the position search: the position itself first, nearer
// rings before farther ones, every side of a ring including its
// south-west corner, and nothing beyond 49 tenths of a degree. Catches a
// ring walk that leaves out a corner or stops a ring early.
TEST_F(CtyToolTest, PositionSearchRings) {
    const std::string file = write("rings.cty",
                                   "A XX US A001 1 40.00 -100.00 0 00001 0\n"
                                   "B XX US B001 1 40.30 -100.00 0 00002 0\n"
                                   "C XX US C001 1 30.00  -90.00 0 00003 0\n"
                                   "D XX US D001 1 20.00  -80.00 0 00004 0\n");
    ASSERT_GT(CTY_store(file.c_str(), 3, nullptr, 9), 0);
    struct Case {
        float lat, lon;
        const char *id;
    };
    const Case cases[] = {
        {40.0f, -100.0f, "A001"}, {40.3f, -100.0f, "B001"}, {40.1f, -100.0f, "A001"},
        {40.2f, -100.0f, "B001"}, {39.8f, -99.8f, "A001"},  {30.2f, -89.8f, "C001"},  // south-west corner
        {30.0f, -89.6f, "C001"},  {25.0f, -80.0f, nullptr}, {20.0f, -75.0f, nullptr},
        {25.0f, -85.0f, nullptr}, {24.8f, -84.8f, "D001"}, {24.8f, -80.0f, "D001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
        CTY_locate loc{};
        EXPECT_EQ(CTY_search_loc(c.lat, c.lon, &loc), c.id ? 1 : 0);
        if (c.id) {
            EXPECT_STREQ(loc.id, c.id);
        }
    }
    ASSERT_GT(CTY_store(file.c_str(), 2, nullptr, 9), 0);
    CTY_locate loc{};
    EXPECT_EQ(CTY_search_loc(40.0f, -100.0f, &loc), 0);  // kind 2 has no position key
}

// Entries made one by one, and what storing refuses. Catches a simple
// entry mixed into a table of compact entries (its copy-out would read a
// CTY_data as a CTY_locate).
TEST_F(CtyToolTest, SimpleEntriesAndRefusals) {
    ASSERT_EQ(CTY_make_entry_simple("KXYZ", "01234"), 0);
    ASSERT_EQ(CTY_make_entry_simple("ABCDEFGHIJKL", "x"), 0);
    CTY_data d;
    ASSERT_EQ(CTY_search("KXYZ", &d), 1);
    EXPECT_EQ(d.wmo, 1234);
    ASSERT_EQ(CTY_search("01234", &d), 1);
    EXPECT_STREQ(d.id, "KXYZ");
    ASSERT_EQ(CTY_search("ABCDEFGHI", &d), 1);  // cut to 9 characters
    EXPECT_EQ(d.wmo, QOR_MISSING);
    EXPECT_EQ(CTY_make_entry_simple(nullptr, "1"), -1);

    ASSERT_GT(CTY_store(write("small.cty", kSmall).c_str(), 2, nullptr, 9), 0);
    EXPECT_EQ(CTY_make_entry_simple("KXYZ", "01234"), -1);
    EXPECT_EQ(CTY_get_table()->num_entry, 6);

    EXPECT_EQ(CTY_store((dir_ / "absent.cty").c_str(), 1, nullptr, 9), 0);
    EXPECT_EQ(CTY_get_table()->num_entry, 0);
    EXPECT_EQ(CTY_search("KDEN", &d), 0);
    EXPECT_EQ(CTY_store(write("small.cty", kSmall).c_str(), 4, nullptr, 9), 0);
    EXPECT_EQ(CTY_store(write("small.cty", kSmall).c_str(), 0, nullptr, 9), 0);
    RES_put("city_file", "none");
    EXPECT_EQ(CTY_store("sao.cty", 1, nullptr, 9), 0);
}

// A large file with duplicate identifiers, short and broken records and
// priorities outside 0 to 9 is stored without running over anything; the
// first of equal identifiers is found, and a short record does not take
// the fields of the one before it.
TEST_F(CtyToolTest, LargeAndBrokenFiles) {
    std::string text;
    for (int i = 0; i < 6000; ++i) {
        const int n = i % 3000;  // every identifier twice
        char line[120];
        std::snprintf(line, sizeof line, "NAME%d XX US S%04d %c %.2f %.2f %d %05d %d\n", i, n,
                      "0123456789X-*"[i % 13], 20 + (i % 300) * 0.1, -120 + (i % 500) * 0.1, i, i,
                      i);
        text += line;
    }
    text += "SHORT XX US SHRT\n";
    text += "NOPRIOR XX US NPRI ** 1 2\n";
    const std::string file = write("big.cty", text);
    ASSERT_GT(CTY_store(file.c_str(), 3, nullptr, 9), 0);
    CTY_locate loc{};
    ASSERT_EQ(CTY_search("S0007", &loc), 1);
    EXPECT_EQ(loc.wmo, 7);  // the first of the two S0007
    EXPECT_EQ(CTY_search("SHRT", &loc), 0);  // no position: not stored
    // Priorities 'X' and '-' are 40 and -3: only the latter passes 9, so
    // the first S0010 is not stored and the second is found.
    ASSERT_EQ(CTY_search("S0010", &loc), 1);
    EXPECT_EQ(loc.wmo, 3010);
    ASSERT_EQ(CTY_search("S0011", &loc), 1);
    EXPECT_EQ(loc.pr, -3);
    EXPECT_GT(CTY_get_table()->num_entry, 4000);
}

// The station table: the shipped one covers every station of the shipped
// sao.cty both ways; a table's bad lines are skipped with a warning, the
// first of equal numbers or identifiers wins, and a missing table is
// warned about once.
TEST_F(CtyToolTest, StationTable) {
    for (const CTY_data &d : read_all(share_dir() + "/sao.cty")) {
        SCOPED_TRACE(d.id);
        EXPECT_EQ(CTY_id_to_wmo(d.id), d.wmo);
        char id[CTY_ID_LEN];
        ASSERT_EQ(CTY_wmo_to_id(d.wmo, id), 1);
        EXPECT_STREQ(id, d.id);
    }
    EXPECT_EQ(CTY_id_to_wmo("kden"), 72565);
    EXPECT_EQ(CTY_id_to_wmo("KXXX"), QOR_MISSING);
    EXPECT_EQ(CTY_id_to_wmo(nullptr), QOR_MISSING);
    char id[CTY_ID_LEN] = "junk";
    EXPECT_EQ(CTY_wmo_to_id(99998, id), 0);
    EXPECT_STREQ(id, "");
    EXPECT_EQ(CTY_wmo_to_id(1, nullptr), -1);

    write("station_ids.tbl",
          "# comment line\n"
          "72565 KDEN   # first\n"
          "72565 KSECOND\n"
          "00042 kone\n"
          "   \n"
          "abc KXXX\n"
          "123456 KBIG\n"
          "1 KTOOLONGID\n"
          "2\n"
          "3 KTHREE extra\n" +
              std::string(400, 'x') + "\n"
                                      "7 KSEVEN\n");
    const std::string dir = dir_.path();
    ChildResult r = run_in_child([&] {
        MESS_set_str("print,error,warn");
        RES_put("file_path", dir.c_str());
        char out[CTY_ID_LEN];
        const bool ok = CTY_id_to_wmo("KSECOND") == 72565 && CTY_wmo_to_id(72565, out) == 1 &&
                        std::strcmp(out, "KDEN") == 0 && CTY_id_to_wmo("KONE") == 42 &&
                        CTY_id_to_wmo("KSEVEN") == 7 && CTY_id_to_wmo("KXXX") == QOR_MISSING &&
                        CTY_id_to_wmo("KTHREE") == QOR_MISSING;
        RES_put("file_path", (dir + "/none").c_str());
        CTY_id_to_wmo("KDEN");
        const bool missing = CTY_id_to_wmo("KDEN") == QOR_MISSING;
        return ok && missing ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    for (int line : {6, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE(line);
        EXPECT_NE(r.err.find("line " + std::to_string(line) + " skipped"), std::string::npos);
    }
    EXPECT_EQ(r.err.find("line 5 "), std::string::npos);
    const std::string missing = "Station table not found";
    ASSERT_NE(r.err.find(missing), std::string::npos);
    EXPECT_EQ(r.err.find(missing), r.err.rfind(missing)) << r.err;
}

}  // namespace
