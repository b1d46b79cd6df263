// netCDF access layer: files it writes as ncdump reads them, files ncgen
// makes as the layer reads them, conversions between stored and asked
// types, and the failure paths (no file, no variable, not netCDF, reads that
// fail, shapes and positions too large), none of which may end the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qorgrd.h"
#include "support.h"

namespace {

// Output of a command run through the shell.
std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool have(const char *tool) {
    if (std::strstr(tool, "NOTFOUND") == nullptr) return true;
    ADD_FAILURE() << "ncdump and ncgen are needed (netcdf-bin; scripts/install-deps --test)";
    return false;
}

std::string ncdump(const std::string &file) { return have(NCDUMP) ? run(std::string(NCDUMP) + " " + file) : ""; }

// Makes a netCDF file from CDL text with ncgen; its path.
std::string ncgen(const TempDir &dir, const std::string &name, const std::string &cdl) {
    const std::string src = dir.write(name + ".cdl", cdl);
    const std::string nc = dir / (name + ".nc");
    if (have(NCGEN)) run(std::string(NCGEN) + " -o " + nc + " " + src);
    return nc;
}

// Every operation writes one file of every feature; ncdump shows it.
TEST(CdfWrite, FileAsNcdumpShowsIt) {
    TempDir dir;
    const std::string path = dir / "obs.nc";
    ASSERT_GE(CDF_open(path.c_str(), 1), 0);
    const int time = CDF_def_dim("time", 0);
    const int sta = CDF_def_dim("station", 3);
    const int len = CDF_def_dim("id_len", 6);
    ASSERT_EQ(CDF_put_glob_att("title", "layer test"), 1);

    ASSERT_EQ(CDF_set_shape(2, time, sta), 0);
    const int temp = CDF_def_float_var("temp");
    const int count = CDF_def_long_var("count");
    EXPECT_EQ(CDF_put_base_att(temp, "Temperature", "K"), 1);
    EXPECT_EQ(CDF_put_base_att(count, nullptr, "1"), 1);  // units only
    EXPECT_EQ(CDF_put_float_range_att(temp, 150.0f, 350.5f), 1);
    EXPECT_EQ(CDF_put_fill_att(temp), 1);
    EXPECT_EQ(CDF_put_long_range_att(count, 0, 1000), 1);
    EXPECT_EQ(CDF_put_long_fill_att(count, -1), 1);

    ASSERT_EQ(CDF_set_shape(1, sta), 0);
    const int flag = CDF_def_byte_var("flag");
    const int level = CDF_def_short_var("level");
    const int code = CDF_def_char_var("code");
    ASSERT_EQ(CDF_set_shape(2, sta, len), 0);
    const int id = CDF_def_char_var("id");
    // A record dimension, then a string-length dimension, in that order.
    ASSERT_EQ(CDF_set_shape(2, time, len), 0);
    const int name = CDF_def_char_var("name");
    const int height = CDF_def_var("height", CDF_DOUBLE, 1, sta);
    for (int v : {temp, count, flag, level, code, id, name, height}) ASSERT_GE(v, 0);
    ASSERT_EQ(CDF_end_def(), 0);

    // Record 0 one value at a time, record 1 as a block with one fill value.
    const float rec0[] = {280.5f, 281.25f, 279.0f};
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(CDF_set_pos(2, 0, s), 0);
        EXPECT_EQ(CDF_put_float(temp, rec0[s]), 1);
        EXPECT_EQ(CDF_put_long(count, 10L * s), 1);
    }
    const float rec1[] = {282.0f, -9999.0f, 283.5f};
    ASSERT_EQ(CDF_set_range(2, 1, 1, 0, 3), 0);
    EXPECT_EQ(CDF_put_float_array(temp, rec1), 1);

    const signed char flags[] = {-1, 0, 127};
    ASSERT_EQ(CDF_set_range(1, 0, 3), 0);
    EXPECT_EQ(CDF_put_byte_array(flag, flags), 1);
    const char *ids[] = {"KDEN", "KBOS", "PANC"};
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(CDF_set_pos(1, s), 0);
        EXPECT_EQ(CDF_put_short(level, static_cast<short>(-100 * s)), 1);
        EXPECT_EQ(CDF_put_char(code, "ABC"[s]), 1);
        EXPECT_EQ(CDF_put_str(id, ids[s]), 1);
        EXPECT_EQ(CDF_put_float(height, 1609.5f + s), 1);  // a float into a double variable
    }
    // Record 3 from column 0 with the NUL: the shorter second string ends
    // the first, whose tail stays.
    ASSERT_EQ(CDF_set_pos(1, 3), 0);
    EXPECT_EQ(CDF_put_str(name, "abcde"), 1);
    EXPECT_EQ(CDF_put_str(name, "ab"), 1);
    EXPECT_EQ(CDF_close(), 0);

    EXPECT_EQ(ncdump(path), R"(netcdf obs {
dimensions:
	time = UNLIMITED ; // (4 currently)
	station = 3 ;
	id_len = 6 ;
variables:
	float temp(time, station) ;
		temp:long_name = "Temperature" ;
		temp:units = "K" ;
		temp:valid_range = 150.f, 350.5f ;
		temp:_FillValue = -9999.f ;
	int count(time, station) ;
		count:units = "1" ;
		count:valid_range = 0, 1000 ;
		count:_FillValue = -1 ;
	byte flag(station) ;
	short level(station) ;
	char code(station) ;
	char id(station, id_len) ;
	char name(time, id_len) ;
	double height(station) ;

// global attributes:
		:title = "layer test" ;
data:

 temp =
  280.5, 281.25, 279,
  282, _, 283.5,
  _, _, _,
  _, _, _ ;

 count =
  0, 10, 20,
  _, _, _,
  _, _, _,
  _, _, _ ;

 flag = -1, 0, 127 ;

 level = 0, -100, -200 ;

 code = "ABC" ;

 id =
  "KDEN",
  "KBOS",
  "PANC" ;

 name =
  "",
  "",
  "",
  "ab\000de" ;

 height = 1609.5, 1610.5, 1611.5 ;
}
)");
}


// A file of every stored type, made by ncgen from CDL.
const char *const kReadCdl = R"(netcdf obs {
dimensions:
  time = UNLIMITED ;
  station = 3 ;
  id_len = 8 ;
variables:
  float temp(time, station) ;
  double pres(station) ;
  int count(station) ;
  short level(station) ;
  byte flag(station) ;
  char code(station) ;
  char id(station, id_len) ;
  float big(station) ;
  double when ;
  :title = "made by ncgen" ;
  :history = "today" ;
  :version = 5 ;
data:
  temp = 280.5, 281.25, 279, 282, -9999, 283.5 ;
  pres = 1013.25, 850.5, -0.75 ;
  count = 7, -2, 70000 ;
  level = -300, 0, 32767 ;
  flag = -128, 0, 127 ;
  code = "XYZ" ;
  id = "KDEN", "abcdefgh", "" ;
  big = 4294967296, -2.75, 300 ;
  when = 1234567890.5 ;
}
)";

// Opens the ncgen file read-only in a fresh scratch directory.
class CdfRead : public ::testing::Test {
protected:
    void SetUp() override {
        CDF_print_errors(1);
        path_ = ncgen(dir_, "obs", kReadCdl);
        ASSERT_GE(CDF_open(path_.c_str(), 0), 0);
    }
    void TearDown() override { CDF_close(); }
    TempDir dir_;
    std::string path_;
};

TEST_F(CdfRead, DimensionsVariablesAndGlobalAttributes) {
    EXPECT_EQ(CDF_get_dim("station"), 1);
    EXPECT_EQ(CDF_get_dim_size(CDF_get_dim("station")), 3);
    EXPECT_EQ(CDF_get_dim_size(CDF_get_dim("id_len")), 8);
    EXPECT_EQ(CDF_get_dim_size(-1), 2);  // records written
    EXPECT_EQ(CDF_get_var("temp"), 0);
    EXPECT_EQ(CDF_get_var("when"), 8);

    char value[CDF_ATT_LEN];
    EXPECT_EQ(CDF_get_glob_att("title", value), 1);
    EXPECT_STREQ(value, "made by ncgen");
    EXPECT_EQ(CDF_get_glob_att("history", value), 1);  // shorter than the one before
    EXPECT_STREQ(value, "today");
    std::memset(value, 'x', sizeof value);
    EXPECT_EQ(CDF_get_glob_att("version", value), 0);  // not text
    EXPECT_STREQ(value, "");
}

// Guards CDF_get_glob_att against writing a text attribute of CDF_ATT_LEN characters or more past its buffer.
TEST(CdfAttributes, LongGlobalTextStaysWithinTheBuffer) {
    TempDir dir;
    const std::string path = dir / "att.nc";
    const std::string fits(CDF_ATT_LEN - 1, 'a'), full(CDF_ATT_LEN, 'b'), longer(3 * CDF_ATT_LEN, 'c');
    ASSERT_GE(CDF_open(path.c_str(), 1), 0);
    ASSERT_EQ(CDF_put_glob_att("fits", fits.c_str()), 1);
    ASSERT_EQ(CDF_put_glob_att("full", full.c_str()), 1);
    ASSERT_EQ(CDF_put_glob_att("longer", longer.c_str()), 1);
    ASSERT_EQ(CDF_end_def(), 0);
    ASSERT_EQ(CDF_close(), 0);
    ASSERT_GE(CDF_open(path.c_str(), 0), 0);
    const struct {
        const char *name;
        int result;
        std::string text;
    } cases[] = {{"fits", 1, fits}, {"full", 0, ""}, {"longer", 0, ""}};
    for (const auto &c : cases) {
        // A CDF_ATT_LEN buffer with room behind it for the whole attribute,
        // so that a write past the buffer shows in the guard bytes.
        std::string buf(4 * CDF_ATT_LEN, 'x');
        EXPECT_EQ(CDF_get_glob_att(c.name, &buf[0]), c.result) << c.name;
        EXPECT_EQ(std::strlen(buf.c_str()), c.text.size()) << c.name;
        EXPECT_EQ(buf.compare(0, c.text.size(), c.text), 0) << c.name;
        EXPECT_EQ(buf.find_first_not_of('x', CDF_ATT_LEN), std::string::npos) << c.name << ": written past the buffer";
    }
    CDF_close();
}

// Each read, by the caller's type, of each stored type: equal types move
// as they are, others convert (truncating into integers), and a value out
// of the asked type's range is a failure.
TEST_F(CdfRead, ValuesOfEveryTypeConvertToTheAskedType) {
    struct Case {
        const char *var;
        int pos;
        double f, d, l, b;  // CDF_get_float, _double, _long, _byte; -9999 / -1 fail
    };
    const Case cases[] = {
        {"pres", 0, 1013.25, 1013.25, 1013, -1},  // 1013 is no byte
        {"pres", 2, -0.75, -0.75, 0, 0},          // truncated towards zero
        {"count", 1, -2, -2, -2, -2},
        {"count", 2, 70000, 70000, 70000, -1},
        {"level", 0, -300, -300, -300, -1},
        {"level", 2, 32767, 32767, 32767, -1},
        {"flag", 0, -128, -128, -128, -128},
        {"flag", 2, 127, 127, 127, 127},
        {"big", 0, 4294967296, 4294967296, -9999, -1},  // beyond 32 bits
        {"big", 1, -2.75, -2.75, -2, -2},
    };
    for (const auto &c : cases) {
        const int var = CDF_get_var(c.var);
        ASSERT_EQ(CDF_set_pos(1, c.pos), 0);
        EXPECT_EQ(CDF_get_float(var), static_cast<float>(c.f)) << c.var << c.pos;
        EXPECT_EQ(CDF_get_double(var), c.d) << c.var << c.pos;
        EXPECT_EQ(CDF_get_long(var), static_cast<long>(c.l)) << c.var << c.pos;
        EXPECT_EQ(CDF_get_byte(var), static_cast<int>(c.b)) << c.var << c.pos;
    }
    ASSERT_EQ(CDF_set_pos(0), 0);
    EXPECT_EQ(CDF_get_double(CDF_get_var("when")), 1234567890.5);  // a scalar
    EXPECT_EQ(CDF_get_float(CDF_get_var("when")), 1234567890.5f);

    ASSERT_EQ(CDF_set_pos(1, 1), 0);
    EXPECT_EQ(CDF_get_char(CDF_get_var("code")), 'Y');
    // Text and numbers do not mix.
    EXPECT_EQ(CDF_get_char(CDF_get_var("flag")), ' ');
    EXPECT_EQ(CDF_get_float(CDF_get_var("code")), -9999.0f);
}

TEST_F(CdfRead, BlocksConvertToTheAskedType) {
    float temp[6] = {};
    ASSERT_EQ(CDF_set_range(2, 0, 2, 0, 3), 0);
    ASSERT_EQ(CDF_get_float_array(CDF_get_var("temp"), temp), 0);
    const float want[] = {280.5f, 281.25f, 279.0f, 282.0f, -9999.0f, 283.5f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(temp[i], want[i]) << i;

    double wide[2] = {};  // floats read as doubles, a window of record 1
    ASSERT_EQ(CDF_set_range(2, 1, 1, 1, 2), 0);
    ASSERT_EQ(CDF_get_double_array(CDF_get_var("temp"), wide), 0);
    EXPECT_EQ(wide[0], -9999.0);
    EXPECT_EQ(wide[1], 283.5);

    float narrow[3] = {};  // doubles read as floats: no more than 3 floats written
    signed char bytes[3] = {};
    ASSERT_EQ(CDF_set_range(1, 0, 3), 0);
    ASSERT_EQ(CDF_get_float_array(CDF_get_var("pres"), narrow), 0);
    EXPECT_EQ(narrow[1], 850.5f);
    ASSERT_EQ(CDF_get_byte_array(CDF_get_var("flag"), bytes), 0);
    EXPECT_EQ(bytes[0], -128);
    EXPECT_EQ(CDF_get_byte_array(CDF_get_var("count"), bytes), -1);  // 70000 is no byte
}

TEST_F(CdfRead, StringsAlongTheLastDimension) {
    const int id = CDF_get_var("id");
    struct Case {
        int pos, len, result;
        const char *text;
    };
    const Case cases[] = {
        {0, 8, 1, "KDEN"},
        {1, 8, 1, "abcdefgh"},   // fills the dimension: no NUL stored
        {1, 3, 1, "abc"},        // at most len characters
        {1, 80, 1, "abcdefgh"},  // a longer buffer takes what the dimension holds
        {2, 8, 1, ""},
        {0, 0, 1, ""},
        {3, 8, 0, ""},           // no such station: the read fails
    };
    for (const auto &c : cases) {
        char str[90];
        std::memset(str, 'x', sizeof str);
        ASSERT_EQ(CDF_set_pos(1, c.pos), 0);
        EXPECT_EQ(CDF_get_str(id, c.len, str), c.result) << c.pos << " " << c.len;
        EXPECT_STREQ(str, c.text) << c.pos << " " << c.len;
        EXPECT_EQ(str[c.len], '\0') << c.pos << " " << c.len;
        EXPECT_EQ(str[c.len + 1], 'x') << "written past len + 1";
    }
}

// --- Failures ----------------------------------------------------------------

// netCDF's own default ends the process on any error; the layer never lets
// it. The default holds only in a process that has not chosen an error
// option, so each case runs in a fresh copy of this program, which does the
// call named by QOR_CDF_FRESH ("call file") before the tests start.
int fresh_call(const std::string &call, const char *file) {
    if (call == "open") return CDF_open(file, 0) == -1;
    if (call == "var") return CDF_open(file, 0) >= 0 && CDF_get_var("nope") == -1;
    if (call == "dim") return CDF_open(file, 0) >= 0 && CDF_get_dim("nope") == -1;
    if (call == "records") return CDF_open(file, 1) >= 0 && CDF_get_dim_size(-1) == -1;
    return false;
}

const bool kFreshRun = [] {
    const char *fresh = std::getenv("QOR_CDF_FRESH");
    if (!fresh) return false;
    const std::string text = fresh;
    const auto blank = text.find(' ');
    const bool done = fresh_call(text.substr(0, blank), text.c_str() + blank + 1);
    std::fflush(nullptr);
    std::_Exit(done ? 0 : 1);
}();

ChildResult run_fresh(const std::string &call, const std::string &file) {
    return run_in_child([&] {
        setenv("QOR_CDF_FRESH", (call + " " + file).c_str(), 1);
        execl("/proc/self/exe", "test_cdf", static_cast<char *>(nullptr));
        return 127;
    });
}

TEST(CdfFailure, ErrorsAreReportedAndNeverEndTheProcess) {
    TempDir dir;
    const std::string nc = ncgen(dir, "obs", kReadCdl);
    struct Case {
        const char *call;
        std::string file;
        const char *message;  // in the report on standard error
    };
    const Case cases[] = {
        {"open", dir / "none.nc", "No such file"},
        {"open", dir.write("text.nc", "QORGRID this is no netCDF file\n"), "Unknown file format"},
        {"var", nc, "Variable not found"},
        {"dim", nc, "Invalid dimension"},
        {"records", dir / "new.nc", "no record dimension"},
    };
    for (const auto &c : cases) {
        const ChildResult r = run_fresh(c.call, c.file);
        EXPECT_EQ(r.status, 0) << c.call << " " << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.call << ": " << r.err;
    }
    // Errors silenced.
    const ChildResult quiet = run_in_child([&] {
        CDF_print_errors(0);
        return CDF_open((dir / "none.nc").c_str(), 0) == -1 ? 0 : 1;
    });
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// Without a file (a failed open) or with variable id -1, every operation
// gives its failure result without calling netCDF, so nothing is reported.
TEST(CdfFailure, NoFileOrNoVariableGivesEachFailureResult) {
    TempDir dir;
    const std::string nc = dir / "w.nc";
    const ChildResult r = run_in_child([&] {
        int failed = 0;
        auto expect = [&](bool ok, const char *what) {
            if (!ok) {
                std::fprintf(stdout, "%s\n", what);
                ++failed;
            }
        };
        auto data_ops = [&](int var, const char *which) {
            float f[1] = {1};
            double d[1] = {1};
            signed char b[1] = {1};
            char str[9] = "xxxxxxxx";
            CDF_set_pos(1, 0);
            expect(CDF_put_float(var, 1) == 0 && CDF_put_long(var, 1) == 0 &&
                       CDF_put_short(var, 1) == 0 && CDF_put_byte(var, 1) == 0 &&
                       CDF_put_char(var, 'a') == 0 && CDF_put_float_array(var, f) == 0 &&
                       CDF_put_byte_array(var, b) == 0 && CDF_put_str(var, "a") == 0,
                   which);
            expect(CDF_put_base_att(var, "n", "u") == 0 && CDF_put_float_range_att(var, 0, 1) == 0 &&
                       CDF_put_long_range_att(var, 0, 1) == 0 && CDF_put_fill_att(var) == 0 &&
                       CDF_put_long_fill_att(var, 0) == 0,
                   which);
            expect(CDF_get_float(var) == -9999.0f && CDF_get_double(var) == -9999.0 &&
                       CDF_get_long(var) == -9999 && CDF_get_byte(var) == -1 &&
                       CDF_get_char(var) == ' ',
                   which);
            expect(CDF_get_float_array(var, f) == -1 && CDF_get_double_array(var, d) == -1 &&
                       CDF_get_byte_array(var, b) == -1,
                   which);
            expect(CDF_get_str(var, 8, str) == 0 && str[0] == '\0', which);
        };
        CDF_print_errors(0);
        expect(CDF_open(nc.c_str(), 0) == -1, "open");
        CDF_print_errors(1);
        expect(CDF_def_dim("d", 1) == -1 && CDF_get_dim("d") == -1 && CDF_get_dim_size(0) == -1 &&
                   CDF_get_dim_size(-1) == -1,
               "dimensions");
        expect(CDF_def_float_var("v") == -1 && CDF_def_var("v", CDF_FLOAT, 0) == -1 &&
                   CDF_get_var("v") == -1 && CDF_end_def() == -1 && CDF_close() == -1,
               "definitions");
        char att[CDF_ATT_LEN] = "x";
        expect(CDF_put_glob_att("a", "b") == 0 && CDF_get_glob_att("a", att) == 0 && att[0] == '\0',
               "global attributes");
        data_ops(0, "no file");
        // An open file, variable id -1.
        expect(CDF_open(nc.c_str(), 1) >= 0, "create");
        data_ops(-1, "no variable");
        return failed;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
}

// A file with a float, a short and a text variable of 3 stations, and a
// record text variable, in data mode.
class CdfWritable : public ::testing::Test {
protected:
    void SetUp() override {
        CDF_print_errors(1);
        path_ = dir_ / "w.nc";
        ASSERT_GE(CDF_open(path_.c_str(), 1), 0);
        const int sta = CDF_def_dim("station", 3);
        const int len = CDF_def_dim("len", 4);
        CDF_set_shape(1, sta);
        temp_ = CDF_def_float_var("temp");
        level_ = CDF_def_short_var("level");
        CDF_set_shape(2, sta, len);
        id_ = CDF_def_char_var("id");
        ASSERT_EQ(CDF_end_def(), 0);
    }
    void TearDown() override { CDF_close(); }
    // The data section of the file as ncdump shows it.
    std::string data() {
        CDF_close();
        const std::string out = ncdump(path_);
        const auto at = out.find("data:");
        return at == std::string::npos ? out : out.substr(at);
    }
    TempDir dir_;
    std::string path_;
    int temp_ = -1, level_ = -1, id_ = -1;
};

// A value out of the stored type's range, or a block holding one, is
// refused and leaves the file as it was; so is text where numbers are stored.
TEST_F(CdfWritable, WritesOutOfRangeChangeNothing) {
    const float block[] = {1, 40000, 3};
    ASSERT_EQ(CDF_set_pos(1, 0), 0);
    EXPECT_EQ(CDF_put_float(level_, 12.75f), 1);  // truncated
    ASSERT_EQ(CDF_set_pos(1, 1), 0);
    EXPECT_EQ(CDF_put_float(level_, 1e6f), 0);
    EXPECT_EQ(CDF_put_long(level_, 40000), 0);
    EXPECT_EQ(CDF_put_long(temp_, 4294967296L), 0);  // beyond 32 bits
    EXPECT_EQ(CDF_put_long_range_att(temp_, 0, 4294967296L), 0);
    EXPECT_EQ(CDF_put_char(level_, 'a'), 0);
    EXPECT_EQ(CDF_put_str(level_, "a"), 0);
    ASSERT_EQ(CDF_set_range(1, 0, 3), 0);
    EXPECT_EQ(CDF_put_float_array(level_, block), 0);
    ASSERT_EQ(CDF_set_pos(1, 2), 0);
    EXPECT_EQ(CDF_put_str(id_, "ABCD"), 0);  // with its NUL longer than the dimension
    EXPECT_EQ(CDF_put_str(id_, "ABC"), 1);
    EXPECT_EQ(data(), R"(data:

 temp = _, _, _ ;

 level = 12, _, _ ;

 id =
  "",
  "",
  "ABC" ;
}
)");
}

// Shapes and positions hold at most 10 dimensions, and a string needs the
// slot after the position: what would run past them is refused, and after
// a refused shape or position nothing uses the one before it.
TEST_F(CdfWritable, ShapesAndPositionsOverTenDimensionsAreRefused) {
    char str[9];
    std::memset(str, 'x', sizeof str);
    EXPECT_EQ(CDF_set_pos(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(CDF_put_str(id_, "A"), 0);
    EXPECT_EQ(CDF_get_str(id_, 8, str), 0);
    EXPECT_EQ(str[0], '\0');

    EXPECT_EQ(CDF_set_shape(11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(CDF_def_float_var("more"), -1);
    EXPECT_EQ(CDF_def_var("more", CDF_FLOAT, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(CDF_set_pos(1, 0), 0);
    EXPECT_EQ(CDF_set_pos(11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(CDF_put_float(temp_, 1), 0);
    EXPECT_EQ(CDF_set_range(-1), -1);
    EXPECT_EQ(CDF_get_float(temp_), -9999.0f);

    // A range of two strings would not fit the buffer of one.
    char one[5];
    ASSERT_EQ(CDF_set_range(1, 0, 2), 0);
    EXPECT_EQ(CDF_get_str(id_, 4, one), 0);
    EXPECT_EQ(one[0], '\0');
    // A string needs exactly one dimension after the position.
    ASSERT_EQ(CDF_set_pos(0), 0);
    EXPECT_EQ(CDF_put_str(id_, "A"), 0);
    ASSERT_EQ(CDF_set_pos(1, 0), 0);
    EXPECT_EQ(CDF_put_str(id_, "A"), 1);
    EXPECT_EQ(CDF_get_str(id_, 4, str), 1);
    EXPECT_STREQ(str, "A");
}

// A variable of more dimensions than a position holds is not read.
TEST(CdfFailure, VariablesOverTenDimensionsAreRefused) {
    TempDir dir;
    const std::string nc = ncgen(dir, "wide", R"(netcdf wide {
dimensions:
  a = 1 ; b = 1 ; c = 1 ; d = 1 ; e = 1 ; f = 1 ; g = 1 ; h = 1 ; i = 1 ; j = 1 ; k = 1 ;
variables:
  float wide(a, b, c, d, e, f, g, h, i, j, k) ;
data:
  wide = 5 ;
}
)");
    CDF_print_errors(0);
    ASSERT_GE(CDF_open(nc.c_str(), 0), 0);
    float v[1] = {};
    ASSERT_EQ(CDF_set_pos(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(CDF_get_float(CDF_get_var("wide")), -9999.0f);
    EXPECT_EQ(CDF_get_float_array(CDF_get_var("wide"), v), -1);
    CDF_close();
}

// Reads that fail inside netCDF report failure, and text buffers stay
// terminated.
TEST_F(CdfRead, FailedReadsReportFailure) {
    CDF_print_errors(0);
    float f[5];
    double d[5];
    signed char b[5];
    char str[9];
    std::memset(str, 'x', sizeof str);
    ASSERT_EQ(CDF_set_range(1, 2, 5), 0);  // past the 3 stations
    EXPECT_EQ(CDF_get_float_array(CDF_get_var("pres"), f), -1);
    EXPECT_EQ(CDF_get_float_array(CDF_get_var("temp"), f), -1);  // and past the records
    EXPECT_EQ(CDF_get_double_array(CDF_get_var("pres"), d), -1);
    EXPECT_EQ(CDF_get_byte_array(CDF_get_var("flag"), b), -1);
    ASSERT_EQ(CDF_set_pos(1, 7), 0);
    EXPECT_EQ(CDF_get_str(CDF_get_var("id"), 8, str), 0);
    EXPECT_STREQ(str, "");
    EXPECT_EQ(CDF_get_float(CDF_get_var("pres")), -9999.0f);
}
}  // namespace
