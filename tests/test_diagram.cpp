// qorsound's diagrams: every kind drawn from every shipped sounding is
// well-formed SVG (xmllint), keeps every element on its page and uses the
// layout the kind stands for; the sounding's curves lie exactly where the
// library's transforms put its levels, with gaps where values are missing;
// a sounding that gives no picture leaves no file.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis.h"
#include "diagram.h"
#include "qorgrd.h"
#include "sounding.h"
#include "support.h"
#include "svg.h"

namespace {

using sound::svg::PagePoint;

constexpr double kPageWidth = 800.0, kPageHeight = 1000.0;
// Coordinates are written with one decimal.
constexpr double kWritten = 0.051;

// --- Reading back what was drawn ------------------------------------------------

struct Element {
    std::string name;
    std::map<std::string, std::string> attr;
    std::string text;  // of a <text>
};

// The elements of an SVG that this program wrote (double-quoted attributes,
// no comments); the style sheet's text is passed over.
std::vector<Element> elements(const std::string &svg) {
    std::vector<Element> out;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        if (svg[at + 1] == '/' || svg[at + 1] == '?') continue;
        const std::size_t end = svg.find('>', at);
        const std::string tag = svg.substr(at + 1, end - at - 1);
        Element e;
        std::size_t k = tag.find_first_of(" /");
        e.name = tag.substr(0, k);
        while ((k = tag.find('=', k)) != std::string::npos) {
            const std::size_t name_start = tag.rfind(' ', k) + 1;
            const std::size_t value_end = tag.find('"', k + 2);
            e.attr[tag.substr(name_start, k - name_start)] = tag.substr(k + 2, value_end - k - 2);
            k = value_end;
        }
        if (e.name == "text") e.text = svg.substr(end + 1, svg.find("</text>", end) - end - 1);
        out.push_back(e);
    }
    return out;
}

double num(const Element &e, const char *name) { return std::stod(e.attr.at(name)); }

std::vector<PagePoint> points(const Element &e) {
    std::vector<PagePoint> pts;
    const std::string &text = e.attr.at("points");
    for (std::size_t k = 0; k < text.size();) {
        std::size_t comma = text.find(',', k), space = text.find(' ', comma);
        if (space == std::string::npos) space = text.size();
        pts.push_back({std::stod(text.substr(k, comma - k)), std::stod(text.substr(comma + 1, space - comma - 1))});
        k = space + 1;
    }
    return pts;
}

bool on_page(double x, double y) { return x >= 0.0 && x <= kPageWidth && y >= 0.0 && y <= kPageHeight; }

// What is wrong with where an element lies; empty when it lies on the page.
// A text's extent is estimated generously (0.62 em a character).
std::string off_page(const Element &e) {
    const auto at = [&](double x, double y) {
        return on_page(x, y) ? std::string() : "<" + e.name + "> at " + std::to_string(x) + "," + std::to_string(y);
    };
    if (e.name == "polyline" || e.name == "polygon") {
        for (const PagePoint &p : points(e))
            if (std::string s = at(p.x, p.y); !s.empty()) return s;
        return "";
    }
    if (e.name == "line") return at(num(e, "x1"), num(e, "y1")) + at(num(e, "x2"), num(e, "y2"));
    if (e.name == "circle") {
        const double r = num(e, "r");
        return at(num(e, "cx") - r, num(e, "cy") - r) + at(num(e, "cx") + r, num(e, "cy") + r);
    }
    if (e.name == "rect")
        return at(num(e, "x"), num(e, "y")) + at(num(e, "x") + num(e, "width"), num(e, "y") + num(e, "height"));
    if (e.name == "text") {
        double size = 13.0;
        if (e.attr.count("style")) size = std::stod(e.attr.at("style").substr(std::string("font-size:").size()));
        double chars = 0.0;
        for (unsigned char c : e.text) chars += (c & 0xC0) != 0x80;
        const double w = 0.62 * size * chars, x = num(e, "x"), y = num(e, "y");
        const std::string &anchor = e.attr.at("text-anchor");
        const double left = anchor == "start" ? x : anchor == "middle" ? x - w / 2 : x - w;
        return at(left, y - size) + at(left + w, y);
    }
    return "";
}

bool has_class(const Element &e, const std::string &cls) {
    return e.attr.count("class") && e.attr.at("class") == cls;
}

// The polylines of a class, in the order drawn.
std::vector<std::vector<PagePoint>> lines_of(const std::vector<Element> &all, const std::string &cls) {
    std::vector<std::vector<PagePoint>> out;
    for (const Element &e : all)
        if (e.name == "polyline" && has_class(e, cls)) out.push_back(points(e));
    return out;
}

bool same_point(const PagePoint &a, const PagePoint &b) {
    return std::fabs(a.x - b.x) <= kWritten && std::fabs(a.y - b.y) <= kWritten;
}

// --- What the library's transforms give --------------------------------------------

// The chart's domain installed as the current map domain, and the map of
// its plane onto the chart area of the page.
class Expected {
public:
    explicit Expected(const sound::Chart &chart) : view_(chart.view) {
        MAP_set_view(&chart.view);
        MAP_domain(&chart.domain);
        MAP_get_limits(&limits_);
    }
    PagePoint at(float a, float b) const {
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(MAP_tran(a, b, &x, &y), 1);
        return {view_.x_min + (x - limits_.x_min) * (view_.x_max - view_.x_min) / (limits_.x_max - limits_.x_min),
                view_.y_max - (y - limits_.y_min) * (view_.y_max - view_.y_min) / (limits_.y_max - limits_.y_min)};
    }

private:
    MAP_limits view_, limits_{};
};

// The page points of the levels that have both values, split where a level
// lacks one.
std::vector<std::vector<PagePoint>> expected_runs(const Expected &ex, const std::vector<UPA_level> &levels,
                                                  float UPA_level::*a, float UPA_level::*b,
                                                  float (*first)(float) = [](float v) { return v; }) {
    std::vector<std::vector<PagePoint>> runs(1);
    for (const UPA_level &l : levels) {
        if (l.*a == QOR_MISSING || l.*b == QOR_MISSING) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        runs.back().push_back(ex.at(first(l.*a), l.*b));
    }
    if (runs.back().empty()) runs.pop_back();
    return runs;
}

float opposite(float dir) { return std::fmod(dir + 180.0f, 360.0f); }

// Whether the points of `want` appear, in order, among those of `have`.
bool in_order(const std::vector<PagePoint> &want, const std::vector<PagePoint> &have) {
    std::size_t k = 0;
    for (const PagePoint &p : have)
        if (k < want.size() && same_point(want[k], p)) ++k;
    return k == want.size();
}

std::vector<PagePoint> joined(const std::vector<std::vector<PagePoint>> &runs) {
    std::vector<PagePoint> all;
    for (const auto &r : runs) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// The hodograph's trace: its band-coloured lines in the order drawn.
std::vector<std::vector<PagePoint>> trace_of(const std::vector<Element> &all) {
    std::vector<std::vector<PagePoint>> out;
    for (const Element &e : all)
        if (e.name == "polyline" && e.attr.at("class").rfind("band-", 0) == 0) out.push_back(points(e));
    return out;
}

sound::Sounding shipped(const std::string &name) {
    const char *share = std::getenv("QOR_SHARE");
    std::FILE *fp = std::fopen((std::string(share ? share : "share/qor") + "/soundings/" + name).c_str(), "r");
    EXPECT_NE(fp, nullptr) << name;
    if (!fp) return {};
    sound::ReadResult r = sound::read_sounding(fp);
    std::fclose(fp);
    EXPECT_TRUE(r.problems.empty()) << name;
    return r.sounding;
}

struct Drawn {
    sound::Sounding sounding;
    sound::Analysis analysis;
    sound::DiagramResult result;
    std::vector<Element> all;
};

Drawn draw(const std::string &kind_name, const sound::Sounding &s) {
    const sound::DiagramKind *kind = sound::find_diagram_kind(kind_name);
    EXPECT_NE(kind, nullptr) << kind_name;
    Drawn d{s, sound::analyse(s.levels, nullptr), {}, {}};
    d.result = sound::draw_diagram(*kind, d.sounding, d.analysis);
    d.all = elements(d.result.svg);
    return d;
}

void expect_well_formed(const std::string &svg) {
    if (std::string(XMLLINT).empty()) GTEST_SKIP() << "xmllint not found (libxml2-utils)";
    TempDir dir;
    Program p;
    p.args = {XMLLINT, "--noout", dir.write("d.svg", svg)};
    const ChildResult r = run_program(p);
    EXPECT_EQ(r.status, 0) << r.err;
}

sound::Sounding parsed(const std::string &text) {
    sound::ReadResult r = sound::parse_sounding(text);
    EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].text);
    return r.sounding;
}

// --- The shipped soundings, every kind --------------------------------------------

struct Case {
    const char *kind;
    int layout;  // the library's layout code the kind is drawn with
    const char *sounding;
};

class Shipped : public ::testing::TestWithParam<Case> {};

TEST_P(Shipped, WellFormedOnThePageAndOnTheLibrarysTransforms) {
    const Case &c = GetParam();
    const Drawn d = draw(c.kind, shipped(c.sounding));
    ASSERT_FALSE(d.result.svg.empty()) << d.result.problem;
    const sound::Chart chart = sound::chart_for(*sound::find_diagram_kind(c.kind), d.sounding, d.analysis);
    EXPECT_EQ(chart.domain.proj, c.layout);

    for (const Element &e : d.all) EXPECT_EQ(off_page(e), "") << e.name;
    const Expected ex(chart);
    if (std::string(c.kind) == "hodo") {
        // Each level's wind vector, in height order, on the trace.
        const auto want = expected_runs(ex, d.sounding.levels, &UPA_level::dir, &UPA_level::spd, opposite);
        EXPECT_TRUE(in_order(joined(want), joined(trace_of(d.all))));
    } else {
        // The environment's curves go exactly through the levels.
        const auto temp = lines_of(d.all, "temperature");
        ASSERT_EQ(temp.size(), 1u);
        const auto want = expected_runs(ex, d.sounding.levels, &UPA_level::t, &UPA_level::p);
        ASSERT_EQ(want.size(), 1u);
        ASSERT_EQ(temp[0].size(), want[0].size());
        for (std::size_t k = 0; k < want[0].size(); ++k)
            EXPECT_TRUE(same_point(temp[0][k], want[0][k]))
                << "level " << k << ": " << temp[0][k].x << "," << temp[0][k].y << " against " << want[0][k].x
                << "," << want[0][k].y;
        EXPECT_EQ(lines_of(d.all, "dew-point").size(), 1u);
        // The parcel is drawn, with its areas where it has energies, and
        // its levels are marked.
        EXPECT_FALSE(lines_of(d.all, "parcel").empty());
        int positive = 0, negative = 0;
        for (const Element &e : d.all) {
            positive += e.name == "polygon" && has_class(e, "positive-area");
            negative += e.name == "polygon" && has_class(e, "negative-area");
        }
        EXPECT_EQ(positive > 0, d.analysis.surface_parcel.Bplus > 0.0f);
        EXPECT_EQ(negative > 0, d.analysis.surface_parcel.Bminus > 0.0f);
        EXPECT_NE(d.result.svg.find(">LCL</text>"), std::string::npos);
    }
    expect_well_formed(d.result.svg);
}

std::vector<Case> shipped_cases() {
    const Case kinds[] = {{"skewt", 40, ""}, {"stuve", 41, ""}, {"ema", 42, ""}, {"teph", 43, ""}, {"hodo", 23, ""}};
    std::vector<Case> cases;
    for (const Case &k : kinds)
        for (const char *s : {"capped_severe.txt", "stable_winter.txt", "moist_tropical.txt"})
            cases.push_back({k.kind, k.layout, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Diagram, Shipped, ::testing::ValuesIn(shipped_cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string s = info.param.sounding;
                             return std::string(info.param.kind) + "_" + s.substr(0, s.find('.'));
                         });

// --- Missing values ------------------------------------------------------------------

// Level 800 mb has nothing; 900 and 500 mb no dew point; 600 mb no wind.
const std::string kGappy = R"(%TITLE%
 gaps
%RAW%
1000, 100, 20, 12, 180, 10
900, 1000, 14, -9999, 200, 20
800, 2000, -9999, -9999, -9999, -9999
700, 3000, 2, -8, 240, 35
600, 4200, -5, -15, -9999, -9999
500, 5600, -15, -9999, 260, 50
%END%
)";

TEST(DiagramGaps, MissingValuesBreakTheCurvesAndNeverDrawToZero) {
    for (const char *kind : {"skewt", "teph"}) {
        SCOPED_TRACE(kind);
        const Drawn d = draw(kind, parsed(kGappy));
        ASSERT_FALSE(d.result.svg.empty()) << d.result.problem;
        const Expected ex(sound::chart_for(*sound::find_diagram_kind(kind), d.sounding, d.analysis));
        // Temperature: 1000-900 and 700-500 mb, two lines through the levels.
        const auto temp = lines_of(d.all, "temperature");
        const auto want = expected_runs(ex, d.sounding.levels, &UPA_level::t, &UPA_level::p);
        ASSERT_EQ(temp.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(temp[k].size(), want[k].size());
            for (std::size_t i = 0; i < want[k].size(); ++i) EXPECT_TRUE(same_point(temp[k][i], want[k][i]));
        }
        // Dew point: 1000 mb alone (a dot), and 700-600 mb.
        const auto dew = lines_of(d.all, "dew-point");
        ASSERT_EQ(dew.size(), 1u);
        EXPECT_EQ(dew[0].size(), 2u);
        int dots = 0;
        for (const Element &e : d.all) dots += e.name == "circle" && has_class(e, "dew-point");
        EXPECT_EQ(dots, 1);
        expect_well_formed(d.result.svg);
    }

    // The hodograph does not join 700 to 500 mb across the missing wind.
    const Drawn h = draw("hodo", parsed(kGappy));
    ASSERT_FALSE(h.result.svg.empty()) << h.result.problem;
    const Expected ex(sound::chart_for(*sound::find_diagram_kind("hodo"), h.sounding, h.analysis));
    const PagePoint at700 = ex.at(opposite(240.0f), 35.0f), at500 = ex.at(opposite(260.0f), 50.0f);
    for (const auto &line : trace_of(h.all))
        for (std::size_t k = 1; k < line.size(); ++k)
            EXPECT_FALSE(same_point(line[k - 1], at700) && same_point(line[k], at500));
    for (const Element &e : h.all) EXPECT_EQ(off_page(e), "") << e.name;
}

// A title with markup characters, control characters and bytes that are not
// UTF-8 still gives well-formed SVG, and shows its text.
TEST(DiagramText, TitleIsEscaped) {
    std::string text = kGappy;
    text.replace(text.find(" gaps"), 5, " <b>a & \"b\" \x01\xff\xc3\xa9");
    const Drawn d = draw("skewt", parsed(text));
    ASSERT_FALSE(d.result.svg.empty());
    EXPECT_NE(d.result.svg.find(">&lt;b&gt;a &amp; &quot;b&quot; ??\xc3\xa9</text>"), std::string::npos);
    expect_well_formed(d.result.svg);
}

// --- The plane geometry the pages rely on ---------------------------------------------

TEST(DiagramClipping, LinesAndAreasAreCutAtTheChartsEdges) {
    const sound::svg::Box box{0.0, 0.0, 10.0, 10.0};
    // In, out through the right edge, back in through the top.
    const auto pieces = sound::svg::clip_line({{5, 5}, {15, 5}, {15, -5}, {5, 5}}, box);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(same_point(pieces[0].front(), {5, 5}) && same_point(pieces[0].back(), {10, 5}));
    EXPECT_TRUE(same_point(pieces[1].front(), {10, 0}) && same_point(pieces[1].back(), {5, 5}));
    // A line that passes by is not drawn.
    EXPECT_TRUE(sound::svg::clip_line({{-5, -5}, {-5, 20}}, box).empty());
    // A triangle half out: what is left lies in the box and keeps its corner
    // inside.
    const auto area = sound::svg::clip_area({{5, 5}, {20, 5}, {5, 20}}, box);
    ASSERT_GE(area.size(), 4u);
    for (const PagePoint &p : area) EXPECT_TRUE(box.contains(p));
    EXPECT_TRUE(same_point(area[0], {5, 5}));
}

// --- The program ----------------------------------------------------------------------

TEST(DiagramProgram, WritesThePictureOrNothing) {
    TempDir dir;
    const std::string sounding = std::string(std::getenv("QOR_SHARE")) + "/soundings/capped_severe.txt";
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), QORSOUND_PATH);
        Program p;
        p.args = args;
        p.env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path()};
        p.dir = dir.path();
        return run_program(p);
    };
    // A picture to the file named, nothing on standard output.
    ChildResult r = run({"--diagram=teph", "-o", "t.svg", sounding});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir / "t.svg").rfind("<?xml", 0), 0u);
    // The report, too, goes where -o says.
    r = run({"-o", "r.txt", sounding});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "r.txt"), run({sounding}).out);
    // Nothing to draw: no file is made.
    dir.write("high.txt", "%RAW%\n90, 17000, -60, -80, 270, 30\n50, 20500, -55, -85, 270, 20\n%END%\n");
    r = run({"--diagram=skewt", "-o", "none.svg", "high.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.svg"));
}

}  // namespace
