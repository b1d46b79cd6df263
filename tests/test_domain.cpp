// Domain texts: projection words, every form of the comma grammar with its
// defaults, region and station tokens, side effects, printing, comparing.
#include <gtest/gtest.h>

#include <string>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

constexpr int M = QOR_MISSING;

// Region and location files of the tests, found along file_path. "us"
// differs from the built-in region so the two can be told apart; "loop"
// names itself.
const char *const kRegions =
    "us   Contiguous_US  1 ll,40,-95,25,17,2,2\n"
    "loop Loop           1 loop\n"
    "ring Ring           1 fi:ring.reg\n";
const char *const kOther = "ne New_England 1 ps,42,-76,25,17,0.9,0.9\n";
const char *const kLocations =
    "DENVER CO US KDEN *1 39.85 -104.66 1656 72565 0\n"
    "BOULDER CO US KBDU 3 40.04 -105.23 1612 72467 0\n";
const char *const kOtherLocations = "SOMEWHERE XX US KXYZ 5 12.5 -45.25 10 11111 0\n";

class DomainTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("qor.reg", kRegions);
        dir_.write("other.reg", kOther);
        dir_.write("bare.reg", "ps,50,-90\n");
        dir_.write("ring.reg", "ring\n");
        dir_.write("sao.cty", kLocations);
        dir_.write("other.cty", kOtherLocations);
        RES_put("file_path", dir_.path().c_str());
    }
    TempDir dir_;
};

struct Expect {
    int result;
    int proj;
    float clat, clon;
    int nx, ny;
    float dx, dy;
    float plat = M, plon = M, param0 = M;
    int ellipse = 0;
};

void expect_domain(const Domain &d, const Expect &e) {
    EXPECT_EQ(d.proj, e.proj);
    EXPECT_FLOAT_EQ(d.clat, e.clat);
    EXPECT_FLOAT_EQ(d.clon, e.clon);
    EXPECT_EQ(d.nx, e.nx);
    EXPECT_EQ(d.ny, e.ny);
    EXPECT_FLOAT_EQ(d.dx, e.dx);
    EXPECT_FLOAT_EQ(d.dy, e.dy);
    EXPECT_FLOAT_EQ(d.plat, e.plat);
    EXPECT_FLOAT_EQ(d.plon, e.plon);
    EXPECT_FLOAT_EQ(d.param[0], e.param0);
    EXPECT_EQ(d.ellipse, e.ellipse);
}

// Each text against the whole record it yields. Each group guards the
// order of the forms, a default, or how one kind of token is read.
TEST_F(DomainTest, DecodeForms) {
    struct Case {
        const char *text;
        Expect e;
    };
    const Case cases[] = {
        // nothing given: every field missing, no form tried
        {"miss", {M, M, M, M, M, M, M, M}},
        {"MISS", {M, M, M, M, M, M, M, M}},
        {"", {M, M, M, M, M, M, M, M}},
        // the defaults of the short forms: polar stereographic 25 by 17 at 1.2
        {"39,-97", {1, 1, 39, -97, 25, 17, 1.2f, 1.2f}},
        {"39,-97,", {1, 1, 39, -97, 25, 17, 1.2f, 1.2f}}, // trailing comma dropped
        {"40,-100,2", {1, 1, 40, -100, 25, 17, 2, 2}},     // form 11: dy = dx
        {"ll,40,-100,2", {1, 2, 40, -100, 25, 17, 2, 2}},  // form 9
        {"40,-100,30,20", {1, 1, 40, -100, 30, 20, 1.2f, 1.2f}},
        {"40,-100,30,20,1", {1, 1, 40, -100, 30, 20, 1, 1}},
        {"ps,40,-100,1,2", {1, 1, 40, -100, 25, 17, 1, 2}},
        {"40,-100,30,20,1,2", {1, 1, 40, -100, 30, 20, 1, 2}},
        {"ps,40,-100,30,20,1,2", {1, 1, 40, -100, 30, 20, 1, 2}},
        {"ps,-105,40,-100,30,20,1,2", {1, 1, 40, -100, 30, 20, 1, 2, M, -105}},
        // six tokens with a projection are read as proj,plon,clat,clon,dx,dy
        // first: form 4 comes before form 5
        {"ps,-105,40,-100,1,2", {1, 1, 40, -100, 25, 17, 1, 2, M, -105}},
        {"ps,40,-100,30,20,1", {1, 1, -100, 30, 25, 17, 20, 1, M, 40}},
        // form 12 depends on the projection
        {"ps,40,-100", {1, 1, 40, -100, 25, 17, 1.2f, 1.2f}},
        {"zoom,40,-100", {1, 50, 40, -100, 25, 17, 1, 1}},
        {"size,100,80", {1, 51, M, M, 100, 80, M, M}}, // form 1
        {"size,100", {-1, M, M, M, M, M, M, M}},        // fits no form
        // projection sub-fields
        {"ps:e:60:-105:60,40,-100,25,17,1,1", {1, 1, 40, -100, 25, 17, 1, 1, 60, -105, 60, 1}},
        {"ps:-105,40,-100", {1, 1, 40, -100, 25, 17, 1.2f, 1.2f, M, -105}},
        {"ps::-105,40,-100", {1, 1, 40, -100, 25, 17, 1.2f, 1.2f, 0, -105}},
        {"lamb:40:-100:30:,45,-100,41,31,2,2", {1, 4, 45, -100, 41, 31, 2, 2, 40, -100, 30}},
        // "lamb" is tested before "la"
        {"lambaz,40,-100", {1, 4, 40, -100, 25, 17, 1.2f, 1.2f}},
        {"laz,40,-100", {1, 8, 40, -100, 25, 17, 1.2f, 1.2f}},
        // an empty number leaves its field missing
        {"ps,,-100,25,17,1,1", {1, 1, M, -100, 25, 17, 1, 1}},
        // "none" as the first token: every field missing, then the defaults
        {"none", {1, 1, M, M, 25, 17, 1.2f, 1.2f}},
        // station identifiers in place of the centre
        {"id:KDEN", {1, 1, 39.85f, -104.66f, 25, 17, 1.2f, 1.2f}},
        {"id:boulder", {1, 1, 40.04f, -105.23f, 25, 17, 1.2f, 1.2f}},
        {"id:other.cty:KXYZ", {1, 1, 12.5f, -45.25f, 25, 17, 1.2f, 1.2f}},
        {"ps,id:KDEN,25,17,1,1", {1, 1, 39.85f, -104.66f, 25, 17, 1, 1}},
        {"ps,id:KDEN,30,20,1", {1, 1, 39.85f, -104.66f, 30, 20, 1, 1}},
        // an unknown station in lower case fails as a region token too; in
        // capitals it reads as a region file ID and region KZZZ, not found
        {"id:KZZZ", {-1, M, M, M, M, M, M, M}},
        {"ID:KZZZ", {2, M, M, M, M, M, M, M}},
        // regions: the region file first, then the built-in regions
        {"us", {2, 2, 40, -95, 25, 17, 2, 2}},
        {"sp", {2, 1, 32.5f, -100, 25, 17, 1.2f, 1.2f, M, -100}},
        {"SP", {2, 1, 32.5f, -100, 25, 17, 1.2f, 1.2f, M, -100}},
        {"nowhere", {2, -1, M, M, 25, 17, 1.2f, 1.2f}},
        {"fi:bare.reg", {2, 1, 50, -90, 25, 17, 1.2f, 1.2f}},
        {"other.reg:ne", {2, 1, 42, -76, 25, 17, 0.9f, 0.9f}},
        {"other.reg:zz", {2, M, M, M, M, M, M, M}},
        // regions that name themselves are cut off instead of recursing
        {"loop", {2, -1, M, M, M, M, M, M}},
        {"ring", {2, -1, M, M, M, M, M, M}},
        // refused tokens
        {"foo,40,-100", {-1, 1, M, M, M, M, M, M}}, // an unknown projection leaves proj 1
        {"ps,abc", {-1, M, M, M, M, M, M, M}},
        {"ps,40,-100,x,17,1,1", {-1, 1, 40, -100, M, M, M, M}},
        // numbers beyond a float: a slot refuses them, a sub-field reads 0
        {"ps,1e39,-100", {-1, 1, M, M, M, M, M, M}},
        {"ps,40,-100,25,17,-1e39,1", {-1, 1, 40, -100, 25, 17, M, M}},
        {"ps:nan:inf:1e39,40,-100", {1, 1, 40, -100, 25, 17, 1.2f, 1.2f, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Domain d;
        EXPECT_EQ(DOM_decode(c.text, &d), c.e.result);
        expect_domain(d, c.e);
    }
    Domain d;
    EXPECT_EQ(DOM_decode(nullptr, &d), M);
    expect_domain(d, {M, M, M, M, M, M, M, M});
}

// Texts far beyond any form: hundreds of tokens, hundreds of colon
// sub-fields, a huge token. They are refused or cut, never overrun.
TEST_F(DomainTest, OversizedTexts) {
    Domain d;
    std::string many;
    for (int i = 0; i < 400; ++i) many += "1,";
    EXPECT_EQ(DOM_decode(many.c_str(), &d), -1);

    std::string proj = "ps:1:2";
    for (int i = 3; i < 400; ++i) proj += ":" + std::to_string(i);
    EXPECT_EQ(DOM_decode((proj + ",40,-100").c_str(), &d), 1);
    expect_domain(d, {1, 1, 40, -100, 25, 17, 1.2f, 1.2f, 1, 2, 3});
    EXPECT_FLOAT_EQ(d.param[3], 6);
    EXPECT_FLOAT_EQ(d.param[4], M);

    std::string huge(5000, 'x');
    EXPECT_EQ(DOM_decode(huge.c_str(), &d), 2);
    EXPECT_EQ(d.proj, -1);
    EXPECT_EQ(DOM_decode(("zz.reg:" + huge).c_str(), &d), 2);
    EXPECT_EQ(DOM_decode(("id:" + huge).c_str(), &d), -1);
    EXPECT_EQ(DOM_decode("99999999999999,-1e30,99999999999,99999999999", &d), 1);
}

// After a parse: flag 5 holds the result, key "r" the text, and the
// priority follows the size dy * (ny - 1). "miss" changes none of them.
TEST_F(DomainTest, DecodeSideEffects) {
    struct Case {
        const char *text;
        int flag5;
        const char *key;
        int prior;
    };
    const Case cases[] = {
        {"39,-97", 1, "39,-97", 3},         // 1.2 * 16 = 19.2
        {"us", 2, "us", 2},                  // 2 * 16 = 32, from the region file
        {"ps,40,-100,60,41,4", 1, "ps,40,-100,60,41,4", 1}, // 4 * 16
        {"40,-100,0.1", 1, "40,-100,0.1", 6},                // 0.1 * 16
        {"size,100", -1, "size,100", 1},     // missing dy and ny: a huge size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Domain d;
        DOM_decode(c.text, &d);
        EXPECT_EQ(FLAG_get(5), c.flag5);
        char key[30] = "";
        FILE_get_key('r', key);
        EXPECT_STREQ(key, c.key);
        EXPECT_EQ(DOM_get_prior(), c.prior);
    }
    FLAG_set(5, 77);
    DOM_set_prior(4);
    Domain d;
    DOM_decode("miss", &d);
    EXPECT_EQ(FLAG_get(5), 77);
    EXPECT_EQ(DOM_get_prior(), 4);
}

// Projection words are prefixes tested in a fixed order, case-blind.
TEST(DomainProj, Words) {
    struct Case {
        const char *word;
        int code;
    };
    const Case cases[] = {
        {"ll", 2},     {"LATLON", 2},  {"polar", 1},  {"pstereo", 1}, {"ps:60", 1},
        {"sat:421", 9}, {"lamb", 4},   {"lc", 4},     {"lambaz", 4},  {"laz", 8},
        {"gnom", 6},   {"ortho", 5},   {"moll", 7},   {"merc", 3},    {"pixel", 99},
        {"xy", 20},    {"xlogy", 22},  {"xlogp", 22}, {"vert", 22},   {"cat", 24},
        {"skewt", 40}, {"therm", 40},  {"ema", 42},   {"teph", 43},   {"rteph", 44},
        {"stuve", 41}, {"hodo", 23},   {"xp", 25},    {"XP", 25},     {"zoom", 50},
        {"size", 51},  {"miss", M},    {"MISS", M},
        // whole-word entries do not match longer texts; short texts no prefix
        {"xpx", -1},   {"missing", -1}, {"p", -1},    {"", -1},       {"xz", -1},
        {"foo", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(DOM_proj_str(c.word), c.code);
    }
    EXPECT_EQ(DOM_proj_str(nullptr), -1);
}

// The worker's results: -1 for a wrong token count (record untouched), the
// code of the slot that refused its token.
TEST(DomainSetParams, Results) {
    char t0[] = "ps", t1[] = "40", t2[] = "-100", t3[] = "x";
    char *tokens[] = {t0, t1, t2, t3};
    Domain d;
    DOM_init(&d);
    d.nx = 5;
    EXPECT_EQ(DOM_set_params(3, tokens, &d, DOM_SLOT_CLAT, DOM_SLOT_CLON, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(d.nx, 5);
    EXPECT_EQ(DOM_set_params(4, tokens, &d, DOM_SLOT_PROJ, DOM_SLOT_CLAT, DOM_SLOT_CLON, DOM_SLOT_NX,
                             0, 0, 0, 0),
              DOM_SLOT_NX);
    EXPECT_EQ(DOM_set_params(3, tokens, &d, DOM_SLOT_PROJ, DOM_SLOT_CLAT, DOM_SLOT_CLON, 0, 0, 0, 0,
                             0),
              0);
    EXPECT_FLOAT_EQ(d.clon, -100);
    EXPECT_EQ(d.nx, M); // the record is reset before filling
}

// The printed form, and that it reads back (a missing plat comes back as 0).
TEST_F(DomainTest, Print) {
    ChildResult r = run_in_child([] {
        Domain d;
        DOM_init(&d);
        DOM_get_def_region("us", &d);
        DOM_print(M_PRINT, &d);
        DOM_print(0, &d); // a type the level does not pass: nothing
        DOM_decode("ps:e:60:-105:60:1,40,-100,25,17,1,1", &d);
        DOM_print(M_PRINT, &d);
        DOM_decode("size,100,80", &d);
        DOM_print(M_PRINT, &d);
        return 0;
    });
    EXPECT_EQ(r.out, "pstereo::-97.000:::,39.000,-97.000,25,17,2.3000,2.3000\n"
                     "pstereo:e:60.000:-105.000:60.000:1.000:,40.000,-100.000,25,17,1.0000,1.0000\n"
                     ":::::,-9999.000,-9999.000,100,80,-9999.0000,-9999.0000\n");

    Domain us, back;
    DOM_init(&us);
    DOM_get_def_region("us", &us);
    ASSERT_EQ(DOM_decode("pstereo::-97.000:::,39.000,-97.000,25,17,2.3000,2.3000", &back), 1);
    EXPECT_FLOAT_EQ(back.plat, 0);
    back.plat = M;
    EXPECT_EQ(DOM_comp(&us, &back), 1);
}

// Comparing: a missing projection point equals the centre; every other
// field must match exactly.
TEST(DomainCompare, CompAndCompProj) {
    Domain a, b;
    DOM_decode("ps,40,-100,25,17,1,1", &a);
    struct Case {
        const char *what;
        void (*change)(Domain &);
        int comp, comp_proj;
    };
    const Case cases[] = {
        {"same", [](Domain &) {}, 1, 1},
        {"plat at the centre", [](Domain &d) { d.plat = 40; }, 1, 1},
        {"plon at the centre", [](Domain &d) { d.plon = -100; }, 1, 1},
        {"plat elsewhere", [](Domain &d) { d.plat = 60; }, 0, 0},
        {"centre moved", [](Domain &d) { d.clat = 41; }, 0, 1},
        {"spacing", [](Domain &d) { d.dy = 2; }, 0, 1},
        {"grid", [](Domain &d) { d.nx = 26; }, 0, 1},
        {"param 4", [](Domain &d) { d.param[4] = 1; }, 0, 0},
        {"ellipse", [](Domain &d) { d.ellipse = 1; }, 0, 0},
        {"projection", [](Domain &d) { d.proj = 2; }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        b = a;
        c.change(b);
        EXPECT_EQ(DOM_comp(&a, &b), c.comp);
        EXPECT_EQ(DOM_comp(&b, &a), c.comp);
        EXPECT_EQ(DOM_comp_proj(&a, &b), c.comp_proj);
    }
}

TEST(DomainAspect, Ratio) {
    Domain d;
    DOM_init(&d);
    struct Case {
        int nx, ny;
        float aspect;
    };
    const Case cases[] = {{25, 17, 1.5f}, {1, 17, 1}, {25, 1, 1}, {M, M, 1}, {3, 5, 0.5f}};
    for (const Case &c : cases) {
        d.nx = c.nx;
        d.ny = c.ny;
        EXPECT_FLOAT_EQ(DOM_aspect(&d), c.aspect);
    }
}

} // namespace
