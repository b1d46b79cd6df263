#include "diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "qor.h"
#include "qorupa.h"
#include "report.h"
#include "svg.h"

namespace sound {

namespace {

using svg::Anchor;
using svg::Box;
using svg::Document;
using svg::PagePoint;
using svg::Polyline;

constexpr float kMissing = QOR_MISSING;
constexpr float kKelvin = 273.15f;

bool present(float v) { return v != kMissing; }

// --- The page ------------------------------------------------------------------

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 1000;
const Box kPage = {0.0, 0.0, kPageWidth, kPageHeight};
// Everything drawn keeps this far from the page's edge.
const Box kPrintable = {6.0, 6.0, kPageWidth - 6.0, kPageHeight - 6.0};

// Chart areas (x_min, x_max, y_min, y_max in pixels from the top left). A
// thermodynamic diagram leaves room for the isobar labels at its left, the
// wind column at its right, and the isotherm labels, legend and indices
// below; a hodograph is square.
const MAP_limits kThermoArea = {64.0f, 684.0f, 66.0f, 830.0f};
const MAP_limits kHodoArea = {50.0f, 750.0f, 62.0f, 762.0f};

// Pressures a thermodynamic diagram spans; a surface above the usual bottom
// moves the bottom down, to at most kLowestBottom.
constexpr float kBottomPressure = 1050.0f;
constexpr float kLowestBottom = 1100.0f;
constexpr float kTopPressure = 100.0f;

// The tephigram's range of potential temperature is chosen so that its
// isobars run level across the chart where the air is this warm (K).
constexpr float kLevelIsobars = 255.0f;

const std::vector<DiagramKind> kKinds = {
    // name    title                    layout axis                   temperatures at the bottom
    {"skewt", "Skew T-log p diagram", 40, SecondAxis::kPressure, -30.0f, 90.0f},
    {"stuve", "Stüve diagram", 41, SecondAxis::kPressure, -100.0f, 145.0f},
    {"ema", "Emagram", 42, SecondAxis::kPressure, -100.0f, 145.0f},
    {"teph", "Tephigram", 43, SecondAxis::kTheta, -28.0f, 74.0f},
    {"hodo", "Hodograph", 23, SecondAxis::kWindSpeed, 0.0f, 0.0f},
};

// --- Styles ----------------------------------------------------------------------

// The style of each class of element; a text class has its font size
// here, which also serves to estimate where its texts reach.
struct Style {
    const char *selector;
    int font_size;  // pixels; 0: none of its own
    const char *rule;
};

const Style kStyles[] = {
    {"text", 0, "font-family:'DejaVu Sans',Verdana,Arial,sans-serif;fill:#222"},
    {".page", 0, "fill:#fff;stroke:none"},
    {".frame", 0, "fill:none;stroke:#333;stroke-width:1.2"},
    {".title", 16, "font-weight:bold"},
    {".subtitle", 12, "fill:#444"},
    {".legend", 12, ""},
    {".table-label", 12, "fill:#555"},
    {".table-value", 13, "font-weight:bold"},
    // Background lines: thin and pale, so that the sounding stands out.
    {".isobar", 0, "fill:none;stroke:#9e9e9e;stroke-width:0.9"},
    {".isotherm", 0, "fill:none;stroke:#a3b3c4;stroke-width:0.9"},
    {".isotherm-zero", 0, "fill:none;stroke:#3b78c4;stroke-width:1.3"},
    {".dry-adiabat", 0, "fill:none;stroke:#e8a050;stroke-width:0.8"},
    {".moist-adiabat", 0, "fill:none;stroke:#7dbb7d;stroke-width:0.8;stroke-dasharray:6 3"},
    {".mixing-ratio", 0, "fill:none;stroke:#a98fd6;stroke-width:0.9;stroke-dasharray:2 3"},
    {".label", 11, "paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round"},
    {".label-isobar", 0, "fill:#555"},
    {".label-isotherm", 0, "fill:#4f6a86"},
    {".label-dry-adiabat", 0, "fill:#b8741c"},
    {".label-moist-adiabat", 0, "fill:#3d8a3d"},
    {".label-mixing-ratio", 0, "fill:#7256a8"},
    // The sounding.
    {".positive-area", 0, "fill:#e34a33;fill-opacity:0.28;stroke:none"},
    {".negative-area", 0, "fill:#3182bd;fill-opacity:0.25;stroke:none"},
    {".temperature", 0, "fill:none;stroke:#d7191c;stroke-width:2.8;stroke-linejoin:round;stroke-linecap:round"},
    {".dew-point", 0, "fill:none;stroke:#1a9641;stroke-width:2.8;stroke-linejoin:round;stroke-linecap:round"},
    {".parcel", 0, "fill:none;stroke:#222;stroke-width:1.6;stroke-dasharray:7 4"},
    {".parcel-moisture", 0, "fill:none;stroke:#222;stroke-width:1;stroke-dasharray:2 3"},
    {".mark", 0, "fill:none;stroke:#222;stroke-width:1.3"},
    {".mark-label", 12, "font-weight:bold;paint-order:stroke;stroke:#fff;stroke-width:3px"},
    {".barb", 0, "fill:none;stroke:#222;stroke-width:1.3;stroke-linecap:round"},
    {".pennant", 0, "fill:#222;stroke:#222;stroke-width:0.8;stroke-linejoin:round"},
    // The hodograph.
    {".ring", 0, "fill:none;stroke:#b5b5b5;stroke-width:0.9"},
    {".axis", 0, "fill:none;stroke:#8a8a8a;stroke-width:1"},
    {".ring-label", 11, "fill:#666;paint-order:stroke;stroke:#fff;stroke-width:3px"},
    {".helicity-area", 0, "fill:#fdae61;fill-opacity:0.3;stroke:none"},
    {".band-0", 0, "fill:none;stroke:#d7191c;stroke-width:3;stroke-linejoin:round;stroke-linecap:round"},
    {".band-1", 0, "fill:none;stroke:#1a9641;stroke-width:3;stroke-linejoin:round;stroke-linecap:round"},
    {".band-2", 0, "fill:none;stroke:#e6a100;stroke-width:3;stroke-linejoin:round;stroke-linecap:round"},
    {".band-3", 0, "fill:none;stroke:#2c7bb6;stroke-width:3;stroke-linejoin:round;stroke-linecap:round"},
    {".band-unknown", 0, "fill:none;stroke:#888;stroke-width:3;stroke-dasharray:6 3"},
    {".height-label", 11, "font-weight:bold;paint-order:stroke;stroke:#fff;stroke-width:3px"},
    {".storm", 0, "fill:#fff;stroke:#222;stroke-width:1.8"},
    {".storm-label", 12, "paint-order:stroke;stroke:#fff;stroke-width:3px"},
};

std::string style_sheet() {
    std::string css;
    for (const Style &s : kStyles) {
        css += std::string(s.selector) + "{";
        if (s.font_size) css += "font-size:" + std::to_string(s.font_size) + "px;";
        css += std::string(s.rule) + "}\n";
    }
    return css;
}

// The font size of a text class (the first of the classes it names).
double font_size(const char *cls) {
    const std::string first = "." + std::string(cls).substr(0, std::strcspn(cls, " "));
    for (const Style &s : kStyles)
        if (first == s.selector && s.font_size) return s.font_size;
    return 12.0;
}

// --- The chart on the page ---------------------------------------------------------

Box box_of(const MAP_limits &area) { return {area.x_min, area.y_min, area.x_max, area.y_max}; }

// The installed layout: data values through MAP_tran onto its plane, and the
// plane's extent scaled onto the chart area (the plane's y upward, the
// page's downward).
class Plane {
public:
    explicit Plane(const Chart &chart) : box_(box_of(chart.view)) {
        MAP_set_view(&chart.view);
        MAP_domain(&chart.domain);
        MAP_get_limits(&limits_);
    }

    const Box &box() const { return box_; }

    // False when the layout cannot place the point.
    bool place(float a, float b, PagePoint &out) const {
        float x = kMissing, y = kMissing;
        if (MAP_tran(a, b, &x, &y) != 1 || !std::isfinite(x) || !std::isfinite(y)) return false;
        out.x = box_.left + (x - limits_.x_min) * box_.width() / (limits_.x_max - limits_.x_min);
        out.y = box_.bottom - (y - limits_.y_min) * box_.height() / (limits_.y_max - limits_.y_min);
        return std::isfinite(out.x) && std::isfinite(out.y);
    }

private:
    Box box_;
    MAP_limits limits_{};
};

// Labels placed so far; a new one goes only where it overlaps none.
class Labels {
public:
    bool take(const Box &b, const Box &within) {
        if (!within.contains(b)) return false;
        for (const Box &used : used_)
            if (used.overlaps(b)) return false;
        used_.push_back(b);
        return true;
    }

private:
    std::vector<Box> used_;
};

// A text placed when it fits: inside `within` and clear of the labels so
// far. False when it did not fit.
bool label(Document &doc, Labels &labels, const Box &within, PagePoint at, const std::string &text,
           const char *cls, Anchor anchor) {
    if (!labels.take(svg::text_box(text, font_size(cls), at, anchor), within)) return false;
    doc.text(at, text, cls, anchor);
    return true;
}

std::string format(const char *fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// --- Thermodynamic diagrams -------------------------------------------------------

// A point of a thermodynamic diagram: temperature (°C) and pressure (mb).
struct Thermo {
    float temp, pres;
};

// The page lines through a run of diagram points; a point the layout cannot
// place, or that is missing, breaks the line.
std::vector<Polyline> page_lines(const Plane &plane, const std::vector<Thermo> &points) {
    std::vector<Polyline> lines(1);
    for (const Thermo &t : points) {
        PagePoint p{};
        if (present(t.temp) && present(t.pres) && plane.place(t.temp, t.pres, p)) {
            lines.back().push_back(p);
        } else if (!lines.back().empty()) {
            lines.emplace_back();
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// The pieces of the lines inside the chart.
std::vector<Polyline> clipped(const std::vector<Polyline> &lines, const Box &box) {
    std::vector<Polyline> out;
    for (const Polyline &l : lines)
        for (Polyline &piece : svg::clip_line(l, box)) out.push_back(std::move(piece));
    return out;
}

// Pressures from `bottom` up to `top`, evenly spaced in log-pressure.
std::vector<float> pressures_up(float bottom, float top, int steps) {
    std::vector<float> p;
    const double a = std::log(bottom), b = std::log(top);
    for (int k = 0; k <= steps; ++k) p.push_back(static_cast<float>(std::exp(a + (b - a) * k / steps)));
    p.back() = top;
    return p;
}

// The families of background lines: what each line holds constant, how it
// is traced, and where its labels go. The values reach beyond every chart
// (its temperatures move with the surface); what falls outside is cut.
enum class Trace { kAcrossTemperature, kUpPressure };
// Edges of the chart where a family's lines are labelled outside the chart,
// where they meet the edge.
enum Edges : unsigned { kNoEdge = 0, kLeftEdge = 1, kBottomEdge = 2, kTopEdge = 4 };
// Where a line's label goes inside the chart when no edge took it: at the
// line's far end wherever that is, only when the line ends inside the
// chart, or nowhere.
enum class Inside { kFarEnd, kEndInChart, kNone };

struct Family {
    const char *cls;
    const char *label_cls;
    std::vector<float> values;
    Trace trace;
    float top;  // the highest pressure the lines reach (mb); 0: beyond the chart's top
    Thermo (*point)(float value, float along);
    const char *label_format;
    unsigned edges;    // Edges
    Inside inside;
    float label_step;  // only values that are multiples of this are labelled; 0: all
    const char *legend;  // null: not in the legend
};

Thermo isobar(float p, float t) { return {t, p}; }
Thermo isotherm(float t, float p) { return {t, p}; }
Thermo dry_adiabat(float theta, float p) { return {temp_on_dryad(theta, p) - kKelvin, p}; }
// Saturated adiabats are named by their wet-bulb potential temperature (°C),
// the temperature at which they cross 1000 mb.
Thermo moist_adiabat(float theta_w, float p) {
    const float theta_e = thetae_on_satad(theta_w + kKelvin, 1000.0f);
    const float t = temp_on_satad(theta_e, p);
    return {t > 0.0f ? t - kKelvin : kMissing, p};
}
Thermo mixing_ratio(float w, float p) {
    const float t = temp_on_mixrat(w, p);
    return {t > 0.0f ? t - kKelvin : kMissing, p};
}

std::vector<float> steps(float first, float last, float step) {
    std::vector<float> v;
    for (float x = first; x <= last + step / 2; x += step) v.push_back(x);
    return v;
}

const std::vector<Family> &families() {
    static const std::vector<Family> kFamilies = {
        {"isobar", "label label-isobar",
         {1000.0f, 925.0f, 850.0f, 700.0f, 600.0f, 500.0f, 400.0f, 300.0f, 250.0f, 200.0f, 150.0f, 100.0f},
         Trace::kAcrossTemperature, 0.0f, isobar, "%.0f", kLeftEdge, Inside::kFarEnd, 0.0f, nullptr},
        {"isotherm", "label label-isotherm", [] {
             std::vector<float> v = steps(-160.0f, 80.0f, 10.0f);
             v.erase(std::find(v.begin(), v.end(), 0.0f));
             return v;
         }(),
         Trace::kUpPressure, 0.0f, isotherm, "%.0f", kBottomEdge | kTopEdge, Inside::kNone, 0.0f, "isotherms °C"},
        {"isotherm-zero", "label label-isotherm", {0.0f}, Trace::kUpPressure, 0.0f, isotherm, "%.0f",
         kBottomEdge | kTopEdge, Inside::kNone, 0.0f, nullptr},
        {"dry-adiabat", "label label-dry-adiabat", steps(200.0f, 520.0f, 10.0f), Trace::kUpPressure, 0.0f,
         dry_adiabat, "%.0f", kNoEdge, Inside::kFarEnd, 20.0f, "dry adiabats K"},
        {"moist-adiabat", "label label-moist-adiabat", steps(-16.0f, 36.0f, 4.0f), Trace::kUpPressure, 200.0f,
         moist_adiabat, "%.0f", kNoEdge, Inside::kEndInChart, 0.0f, "saturated adiabats θw °C"},
        {"mixing-ratio", "label label-mixing-ratio", {0.4f, 1.0f, 2.0f, 4.0f, 7.0f, 10.0f, 16.0f, 24.0f},
         Trace::kUpPressure, 600.0f, mixing_ratio, "%g", kNoEdge, Inside::kEndInChart, 0.0f, "mixing ratio g/kg"},
    };
    return kFamilies;
}

// A line of a family, traced beyond the chart on every side it may leave
// by (the tephigram's edges are not isobars), to be clipped to the chart.
std::vector<Thermo> trace(const Family &f, float value, const Chart &chart) {
    std::vector<Thermo> pts;
    if (f.trace == Trace::kAcrossTemperature) {
        for (float t = -200.0f; t <= 100.0f; t += 1.0f) pts.push_back(f.point(value, t));
    } else {
        const float top = f.top > 0.0f ? f.top : 0.5f * chart.top_pressure;
        for (float p : pressures_up(1.2f * chart.bottom_pressure, top, 200)) pts.push_back(f.point(value, p));
    }
    return pts;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.5; }

// Labels a line outside the chart where it meets one of its family's
// edges; failing that, inside the chart at its far end.
void label_line(Document &doc, Labels &labels, const Box &box, const Family &f, const std::vector<Polyline> &pieces,
                const std::string &text) {
    bool placed = false;
    const auto outside = [&](PagePoint at, Anchor anchor) {
        placed = label(doc, labels, kPrintable, at, text, f.label_cls, anchor) || placed;
    };
    for (const PagePoint &e : {pieces.front().front(), pieces.back().back()}) {
        if ((f.edges & kBottomEdge) && near(e.y, box.bottom))
            outside({e.x, box.bottom + 14.0}, Anchor::kMiddle);
        else if ((f.edges & kTopEdge) && near(e.y, box.top))
            outside({e.x, box.top - 5.0}, Anchor::kMiddle);
        else if ((f.edges & kLeftEdge) && near(e.x, box.left))
            outside({box.left - 5.0, e.y + 4.0}, Anchor::kEnd);
    }
    if (placed || f.inside == Inside::kNone) return;
    const PagePoint end = pieces.back().back();
    const bool on_edge = near(end.x, box.left) || near(end.x, box.right) || near(end.y, box.top) ||
                         near(end.y, box.bottom);
    if (on_edge && f.inside == Inside::kEndInChart) return;
    PagePoint at{end.x, end.y - 4.0};
    Anchor anchor = Anchor::kMiddle;
    if (near(end.x, box.left)) {
        at = {end.x + 3.0, end.y + 4.0};
        anchor = Anchor::kStart;
    } else if (near(end.x, box.right)) {
        at = {end.x - 3.0, end.y + 4.0};
        anchor = Anchor::kEnd;
    } else if (near(end.y, box.top)) {
        at = {end.x, end.y + 13.0};
    }
    label(doc, labels, box, at, text, f.label_cls, anchor);
}

void draw_background(Document &doc, Labels &labels, const Plane &plane, const Chart &chart) {
    for (const Family &f : families()) {
        doc.open_group(f.cls);
        for (float value : f.values) {
            const std::vector<Polyline> pieces = clipped(page_lines(plane, trace(f, value, chart)), plane.box());
            if (pieces.empty()) continue;
            for (const Polyline &piece : pieces) doc.polyline(svg::thinned(piece, 0.2), f.cls);
            if (f.label_step == 0.0f || std::fmod(value, f.label_step) == 0.0f)
                label_line(doc, labels, plane.box(), f, pieces, format(f.label_format, value));
        }
        doc.close_group();
    }
}

// The surface parcel's path: dry-adiabatic to the condensation level, then
// along the saturated adiabat of its ascent.
struct Ascent {
    bool ok = false;
    PARCEL_params params{};
    float theta = kMissing;  // potential temperature of the dry ascent (K)
    float bottom = kMissing, top = kMissing;  // pressures it spans (mb)

    float temp(float p) const {
        const float k = p >= params.plcl ? temp_on_dryad(theta, p) : temp_on_satad(params.Satad, p);
        return k > 0.0f ? k - kKelvin : kMissing;
    }
};

Ascent surface_ascent(const Sounding &s, const Analysis &a, const Chart &chart) {
    Ascent asc;
    asc.params = a.surface_parcel;
    const PARCEL_params &pp = asc.params;
    if (!present(pp.plcl) || !present(pp.tlcl) || pp.plcl <= 0.0f || !present(a.surface.t)) return asc;
    asc.theta = pot_temp(pp.tlcl, pp.plcl);
    asc.bottom = a.surface.p;
    // The ascent goes as far as the sounding has temperatures.
    float top = asc.bottom;
    for (const UPA_level &l : s.levels)
        if (present(l.t)) top = l.p;
    asc.top = std::max(top, chart.top_pressure);
    asc.ok = asc.theta > 0.0f && asc.top < asc.bottom;
    return asc;
}

std::vector<Thermo> ascent_path(const Ascent &asc) {
    std::vector<Thermo> pts;
    for (float p : pressures_up(asc.bottom, asc.top, 240)) pts.push_back({asc.temp(p), p});
    return pts;
}

// The environment's temperature at a pressure, from the library's
// interpolation (linear in log-pressure).
float environment_temp(const Sounding &s, float p) {
    UPA_level e;
    UPA_interp(s.levels.data(), static_cast<int>(s.levels.size()), UPA_COORD_PRESSURE, p, &e);
    return e.t;
}

// The areas between the parcel's path and the environment, each marked
// positive (the parcel warmer) or negative.
struct Area {
    bool positive;
    std::vector<Thermo> parcel_side, environment_side;  // both from the bottom up
    float mid_pressure() const {
        return 0.5f * (parcel_side.front().pres + parcel_side.back().pres);
    }
};

std::vector<Area> buoyancy_areas(const Sounding &s, const Ascent &asc) {
    struct Sample {
        float p, tp, te;
    };
    std::vector<Sample> samples;
    for (float p : pressures_up(asc.bottom, asc.top, 400)) samples.push_back({p, asc.temp(p), environment_temp(s, p)});
    std::vector<Area> areas;
    Area *open = nullptr;
    const auto add = [&](float p, float tp, float te, bool positive) {
        if (!open || open->positive != positive) {
            areas.push_back({positive, {}, {}});
            open = &areas.back();
        }
        open->parcel_side.push_back({tp, p});
        open->environment_side.push_back({te, p});
    };
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const Sample &b = samples[k];
        if (!present(b.tp) || !present(b.te)) {
            open = nullptr;
            continue;
        }
        const float d = b.tp - b.te;
        if (k > 0 && open) {
            const Sample &a = samples[k - 1];
            const float da = a.tp - a.te;
            if ((da > 0.0f) != (d > 0.0f) && da != d) {
                // Both areas meet where the paths cross.
                const float f = da / (da - d);
                const float p = static_cast<float>(std::exp(std::log(a.p) + f * (std::log(b.p) - std::log(a.p))));
                const float t = a.tp + f * (b.tp - a.tp);
                add(p, t, t, da > 0.0f);
                add(p, t, t, d > 0.0f);
            }
        }
        add(b.p, b.tp, b.te, d > 0.0f);
    }
    return areas;
}

// Which areas count as the parcel's energies do: every positive area, and
// the negative ones below the level of free convection (all of them when the
// parcel never becomes buoyant).
bool counted(const Area &area, const PARCEL_params &pp) {
    if (area.positive) return true;
    return pp.lfc <= 0.0f || area.mid_pressure() > pp.lfc;
}

constexpr int kIsobarSteps = 40;

void draw_areas(Document &doc, const Plane &plane, const Sounding &s, const Ascent &asc) {
    doc.open_group("buoyancy");
    for (const Area &area : buoyancy_areas(s, asc)) {
        if (!counted(area, asc.params) || area.parcel_side.size() < 2) continue;
        // The outline: up the parcel's path, along the isobar at the top
        // (curved on a tephigram), down the environment.
        std::vector<Thermo> ring = area.parcel_side;
        const Thermo top_parcel = area.parcel_side.back(), top_environment = area.environment_side.back();
        for (int k = 1; k < kIsobarSteps; ++k) {
            const float f = static_cast<float>(k) / kIsobarSteps;
            ring.push_back({top_parcel.temp + f * (top_environment.temp - top_parcel.temp), top_parcel.pres});
        }
        ring.insert(ring.end(), area.environment_side.rbegin(), area.environment_side.rend());
        for (const Polyline &outline : page_lines(plane, ring)) {
            const Polyline inside = svg::clip_area(outline, plane.box());
            doc.polygon(svg::thinned(inside, 0.2), area.positive ? "positive-area" : "negative-area");
        }
    }
    doc.close_group();
}

// The sounding's own curve of one field, broken where the field is missing.
std::vector<Thermo> environment(const Sounding &s, float UPA_level::*field) {
    std::vector<Thermo> pts;
    for (const UPA_level &l : s.levels) pts.push_back({l.*field, l.p});
    return pts;
}

// A curve of the sounding: its levels joined where they follow each other
// with values, a lone level between gaps as a dot.
void draw_curve(Document &doc, const Plane &plane, const std::vector<Thermo> &points, const char *cls) {
    for (const Polyline &l : clipped(page_lines(plane, points), plane.box())) {
        if (l.size() == 1)
            doc.circle(l.front(), 2.0, cls);
        else
            doc.polyline(l, cls);
    }
}

void draw_environment(Document &doc, const Plane &plane, const Sounding &s) {
    draw_curve(doc, plane, environment(s, &UPA_level::td), "dew-point");
    draw_curve(doc, plane, environment(s, &UPA_level::t), "temperature");
}

void draw_parcel(Document &doc, const Plane &plane, const Sounding &s, const Ascent &asc) {
    for (const Polyline &l : clipped(page_lines(plane, ascent_path(asc)), plane.box()))
        doc.polyline(svg::thinned(l, 0.2), "parcel");
    // The parcel's moisture: its mixing ratio from the surface dew point up
    // to the condensation level.
    const float td = s.levels.front().td;
    if (!present(td)) return;
    const float w = mix_ratio(td + kKelvin, asc.bottom);
    std::vector<Thermo> pts;
    for (float p : pressures_up(asc.bottom, asc.params.plcl, 40)) pts.push_back(mixing_ratio(w, p));
    for (const Polyline &l : clipped(page_lines(plane, pts), plane.box()))
        doc.polyline(svg::thinned(l, 0.2), "parcel-moisture");
}

// The parcel's levels: condensation, free convection, equilibrium.
struct LevelMark {
    const char *name;
    float pres;
};

void draw_marks(Document &doc, Labels &labels, const Plane &plane, const Ascent &asc) {
    const PARCEL_params &pp = asc.params;
    const LevelMark marks[] = {{"LCL", pp.plcl}, {"LFC", pp.lfc}, {"EL", pp.el}};
    doc.open_group("levels");
    for (const LevelMark &m : marks) {
        if (!present(m.pres) || m.pres <= 0.0f) continue;
        PagePoint at{};
        if (!plane.place(asc.temp(m.pres), m.pres, at) || !plane.box().contains(at)) continue;
        // The name beside a short tick, moved up or down where another
        // label stands.
        const PagePoint end{std::min(at.x + 26.0, plane.box().right), at.y};
        for (double shift : {0.0, 12.0, -12.0, 24.0, -24.0}) {
            if (!label(doc, labels, plane.box(), {end.x + 3.0, at.y + 4.0 + shift}, m.name, "mark-label",
                       Anchor::kStart))
                continue;
            doc.line(at, end, "mark");
            if (shift != 0.0) doc.line(end, {end.x, at.y + shift}, "mark");
            break;
        }
    }
    doc.close_group();
}

// --- Wind barbs --------------------------------------------------------------------

constexpr double kStaff = 30.0;    // length of a barb's staff
constexpr double kFeather = 12.0;  // length of a full feather
constexpr double kBarbGap = 18.0;  // least vertical distance between two barbs

// A wind barb at `at`: the staff points to where the wind comes from, with a
// pennant for each 50 knots, a feather for each 10 and a half feather for 5
// on its clockwise side; a circle for calm.
void draw_barb(Document &doc, PagePoint at, float dir, float spd) {
    int knots = static_cast<int>(std::lround(spd / 5.0f)) * 5;
    if (knots == 0) {
        doc.circle(at, 4.0, "barb");
        return;
    }
    const double a = dir * 0.017453292519943334;
    const PagePoint d{std::sin(a), -std::cos(a)};  // along the staff, outward
    const PagePoint n{-d.y, d.x};                   // the feathers' side
    const auto pt = [&](double along, double out) {
        return PagePoint{at.x + d.x * along + n.x * out, at.y + d.y * along + n.y * out};
    };
    // The staff grows for the strongest winds, so that every mark has room.
    const double staff = std::max(kStaff, 7.0 * (knots / 50) + 4.5 * (knots % 50 / 10) + 6.0);
    doc.line(at, pt(staff, 0.0), "barb");
    double pos = staff;
    for (; knots >= 50; knots -= 50, pos -= 7.0)
        doc.polygon({pt(pos, 0.0), pt(pos - 7.0, 0.0), pt(pos, kFeather)}, "pennant");
    if (pos < staff) pos -= 2.0;
    for (; knots >= 10; knots -= 10, pos -= 4.5) doc.line(pt(pos, 0.0), pt(pos + 3.0, kFeather), "barb");
    if (knots >= 5) {
        if (pos == staff) pos -= 4.5;  // a lone half feather stands off the end
        doc.line(pt(pos, 0.0), pt(pos + 1.5, kFeather / 2), "barb");
    }
}

void draw_barbs(Document &doc, const Plane &plane, const Sounding &s) {
    const double column = plane.box().right + 54.0;
    double last_y = 1e9;
    doc.open_group("winds");
    for (const UPA_level &l : s.levels) {
        if (!present(l.dir) || !present(l.spd)) continue;
        const float t = present(l.t) ? l.t : environment_temp(s, l.p);
        PagePoint at{};
        if (!present(t) || !plane.place(t, l.p, at)) continue;
        if (at.y > plane.box().bottom || at.y < plane.box().top || last_y - at.y < kBarbGap) continue;
        draw_barb(doc, {column, at.y}, l.dir, l.spd);
        last_y = at.y;
    }
    doc.close_group();
}

// --- Title, legend and indices ------------------------------------------------------

void draw_title(Document &doc, const std::string &title, const std::string &subtitle) {
    const std::string text = title.empty() ? "Sounding" : title;
    const double room = kPrintable.width() - 8.0;
    const double size = font_size("title");
    const double width = svg::text_box(text, size, {0, 0}, Anchor::kStart).width();
    doc.text({kPage.width() / 2, 24.0}, text, "title", Anchor::kMiddle, width > room ? size * room / width : 0.0);
    doc.text({kPage.width() / 2, 43.0}, subtitle, "subtitle", Anchor::kMiddle);
}

struct LegendItem {
    const char *cls;  // the line's class; an area when `area` is set
    const char *text;
    bool area;
};

// One row of legend items from `left`, each a short line or patch and its text.
void draw_legend_row(Document &doc, double left, double y, const std::vector<LegendItem> &items) {
    double x = left;
    for (const LegendItem &item : items) {
        if (item.area)
            doc.rect({x, y - 9.0, x + 24.0, y + 2.0}, item.cls);
        else
            doc.line({x, y - 4.0}, {x + 24.0, y - 4.0}, item.cls);
        doc.text({x + 30.0, y}, item.text, "legend", Anchor::kStart);
        x += 30.0 + svg::text_box(item.text, font_size("legend"), {0, 0}, Anchor::kStart).width() + 22.0;
    }
}

struct Cell {
    const char *key;  // the index's key in the analysis table
    const char *label;
};

// The indices as a table of `columns` columns below `top`.
void draw_table(Document &doc, const Analysis &a, const std::vector<Cell> &cells, double top, int columns) {
    const double width = (kPrintable.width() - 20.0) / columns;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Entry *e = find_entry(cells[k].key);
        if (!e) continue;
        const double x = kPrintable.left + 10.0 + width * static_cast<double>(k % columns);
        const double y = top + 20.0 * static_cast<double>(k / columns);
        doc.text({x, y}, std::string(cells[k].label), "table-label", Anchor::kStart);
        doc.text({x + width - 16.0, y}, shown_value(*e, a), "table-value", Anchor::kEnd);
    }
}

const std::vector<Cell> kThermoCells = {
    {"surface_cape", "CAPE"}, {"surface_cin", "CIN"},       {"lifted_index", "Lifted index"},
    {"k_index", "K index"},   {"total_totals", "Total totals"}, {"precip_water", "Precip. water"},
    {"helicity_total", "SRH 0-3 km"}, {"surface_lcl", "LCL"},
};

const std::vector<Cell> kHodoCells = {
    {"helicity_total", "SRH 0-3 km"},    {"energy_helicity", "EHI 0-2 km"}, {"bulk_richardson", "BRN"},
    {"mean_wind_dir", "0-6 km mean wind"}, {"mean_wind_spd", "its speed"},  {"bulk_richardson_shear", "BRN shear"},
};

std::string thermo_subtitle(const DiagramKind &kind, const Sounding &s) {
    const UPA_level &sfc = s.levels.front();
    std::string text = std::string(kind.title) + " · surface parcel from " + format("%.0f mb", sfc.p);
    if (present(sfc.t)) text += format(", %.1f °C", sfc.t);
    if (present(sfc.td)) text += format(" / dew point %.1f °C", sfc.td);
    return text;
}

bool drawable_thermo(const Sounding &s, const Chart &chart) {
    int n = 0;
    for (const UPA_level &l : s.levels)
        n += present(l.t) && l.p <= chart.bottom_pressure && l.p >= chart.top_pressure;
    return n >= 2;
}

DiagramResult draw_thermo(const DiagramKind &kind, const Sounding &s, const Analysis &a) {
    const Chart chart = chart_for(kind, s, a);
    if (!drawable_thermo(s, chart))
        return {"", "no levels to draw: a " + std::string(kind.title) + " needs two levels with a temperature between " +
                        format("%.0f", chart.bottom_pressure) + " and " + format("%.0f", chart.top_pressure) + " mb"};
    const Plane plane(chart);
    Document doc(kPageWidth, kPageHeight, style_sheet());
    doc.rect(kPage, "page");
    Labels labels;
    draw_background(doc, labels, plane, chart);
    const Ascent asc = surface_ascent(s, a, chart);
    if (asc.ok) draw_areas(doc, plane, s, asc);
    draw_environment(doc, plane, s);
    if (asc.ok) {
        draw_parcel(doc, plane, s, asc);
        draw_marks(doc, labels, plane, asc);
    }
    doc.rect(plane.box(), "frame");
    draw_barbs(doc, plane, s);
    draw_title(doc, s.title, thermo_subtitle(kind, s));

    const double y = plane.box().bottom + 42.0;
    draw_legend_row(doc, kPrintable.left + 10.0, y,
                    {{"temperature", "temperature", false},
                     {"dew-point", "dew point", false},
                     {"parcel", "surface parcel", false},
                     {"positive-area", "CAPE", true},
                     {"negative-area", "CIN", true}});
    std::vector<LegendItem> lines;
    for (const Family &f : families())
        if (f.legend) lines.push_back({f.cls, f.legend, false});
    draw_legend_row(doc, kPrintable.left + 10.0, y + 22.0, lines);
    draw_table(doc, a, kThermoCells, y + 58.0, 4);
    return {doc.finish(), ""};
}

// --- Hodograph ---------------------------------------------------------------------

// Height bands above the surface, each with its colour.
struct Band {
    float top;  // m above the surface
    const char *cls;
    const char *legend;
};

const Band kBands[] = {
    {3000.0f, "band-0", "0-3 km"},
    {6000.0f, "band-1", "3-6 km"},
    {9000.0f, "band-2", "6-9 km"},
    {1e9f, "band-3", "above 9 km"},
};
const Band kUnknownBand = {kMissing, "band-unknown", "height unknown"};

const Band &band_of(float height) {
    if (!present(height)) return kUnknownBand;
    for (const Band &b : kBands)
        if (height < b.top) return b;
    return kBands[std::size(kBands) - 1];
}

// Rings every 10 knots on a small hodograph, 20 on a larger one, 40 on a
// very large one.
float ring_step(float radius) { return radius <= 60.0f ? 10.0f : radius <= 160.0f ? 20.0f : 40.0f; }

// The hodograph's radius: the next ring beyond the strongest wind and the
// storm motion.
float hodo_radius(const Sounding &s, const Analysis &a) {
    float top = 20.0f;
    for (const UPA_level &l : s.levels)
        if (present(l.dir) && present(l.spd)) top = std::max(top, l.spd);
    if (present(a.storm.spd)) top = std::max(top, a.storm.spd);
    const float step = ring_step(top + 5.0f);
    return step * (std::floor(top / step) + 1.0f);
}

// A wind's vector on the hodograph: the layout takes the direction the
// vector points to and its length.
bool place_vector(const Plane &plane, float u, float v, PagePoint &out) {
    float dir = kMissing, len = kMissing;
    if (vect2polar(u, v, &dir, &len) != 0) return false;
    return plane.place(dir, len, out);
}

// One level of the hodograph: its wind as a vector and its height above the
// surface (missing when unknown).
struct HodoLevel {
    float u, v, height;
};

std::vector<HodoLevel> hodo_levels(const Sounding &s) {
    const int n = static_cast<int>(s.levels.size());
    const auto height = [&](const UPA_level &l) {
        if (present(l.h)) return l.h;
        UPA_level e;
        UPA_interp(s.levels.data(), n, UPA_COORD_PRESSURE, l.p, &e);
        return e.h;
    };
    const float ground = height(s.levels.front());
    std::vector<HodoLevel> out;
    for (const UPA_level &l : s.levels) {
        HodoLevel h{kMissing, kMissing, kMissing};
        if (present(l.dir) && present(l.spd)) wind2vect(l.dir, l.spd, &h.u, &h.v);
        const float z = height(l);
        if (present(z) && present(ground)) h.height = z - ground;
        out.push_back(h);
    }
    return out;
}

// The hodograph's trace in runs of one band each: split where the trace
// crosses a band's top, broken where a wind is missing.
struct Run {
    const Band *band;
    Polyline points;
    std::vector<float> heights;
};

struct Node {
    PagePoint at;
    float height;
};

std::vector<Run> hodo_runs(const Plane &plane, const std::vector<HodoLevel> &levels) {
    std::vector<Run> runs;
    bool joined = false;  // the last run ends where the next segment starts
    const auto segment = [&](const Node &a, const Node &b) {
        const Band &band = band_of(a.height);
        if (!joined || runs.back().band != &band) runs.push_back({&band, {a.at}, {a.height}});
        runs.back().points.push_back(b.at);
        runs.back().heights.push_back(b.height);
        joined = true;
    };
    const HodoLevel *prev = nullptr;
    Node last{};
    for (const HodoLevel &l : levels) {
        Node node{{}, l.height};
        if (!present(l.u) || !place_vector(plane, l.u, l.v, node.at)) {
            prev = nullptr;
            joined = false;
            continue;
        }
        if (!prev) {
            // A level on its own until the next one joins it.
            runs.push_back({&band_of(l.height), {node.at}, {l.height}});
            joined = true;
        } else {
            if (present(prev->height) && present(l.height)) {
                for (const Band &b : kBands) {
                    if (!(prev->height < b.top && b.top <= l.height)) continue;
                    const float f = (b.top - prev->height) / (l.height - prev->height);
                    Node cut{{}, b.top};
                    if (!place_vector(plane, prev->u + f * (l.u - prev->u), prev->v + f * (l.v - prev->v), cut.at))
                        continue;
                    segment(last, cut);
                    last = cut;
                }
            }
            segment(last, node);
        }
        prev = &l;
        last = node;
    }
    return runs;
}

void draw_rings(Document &doc, Labels &labels, const Plane &plane, float radius, float step, float label_dir) {
    doc.open_group("rings");
    for (float r = step; r <= radius + step / 2; r += step) {
        std::vector<PagePoint> ring;
        for (int d = 0; d <= 360; d += 2) {
            PagePoint p{};
            if (plane.place(static_cast<float>(d), r, p)) ring.push_back(p);
        }
        for (const Polyline &l : svg::clip_line(ring, plane.box())) doc.polyline(svg::thinned(l, 0.1), "ring");
    }
    for (float d = 0.0f; d < 360.0f; d += 90.0f) {
        PagePoint a{}, b{};
        if (plane.place(0.0f, 0.0f, a) && plane.place(d, radius, b)) doc.line(a, b, "axis");
    }
    for (float r = step; r < radius + step / 2; r += step) {
        PagePoint p{};
        if (plane.place(label_dir, r, p))
            label(doc, labels, plane.box(), {p.x, p.y + 4.0}, format("%.0f kt", r), "ring-label", Anchor::kMiddle);
    }
    doc.close_group();
}

// The ring labels go along the diagonal with the fewest winds near it.
float quiet_diagonal(const std::vector<HodoLevel> &levels) {
    const float diagonals[] = {225.0f, 135.0f, 315.0f, 45.0f};
    int counts[4] = {0, 0, 0, 0};
    for (const HodoLevel &l : levels) {
        if (!present(l.u)) continue;
        const int quadrant = (l.u >= 0.0f ? 0 : 1) + (l.v >= 0.0f ? 0 : 2);
        // Quadrants in the order of the diagonals: (+,+) 45, (-,+) 315, (+,-) 135, (-,-) 225.
        static const int kDiagonalOf[4] = {3, 2, 1, 0};
        ++counts[kDiagonalOf[quadrant]];
    }
    return diagonals[std::min_element(counts, counts + 4) - counts];
}

// The area the storm-relative winds of the lowest 3 km sweep: the storm
// motion and the trace up to 3 km.
void draw_helicity_area(Document &doc, const Plane &plane, const std::vector<Run> &runs, const PagePoint &storm) {
    Polyline area{storm};
    for (const Run &r : runs) {
        if (r.band != &kBands[0]) continue;
        area.insert(area.end(), r.points.begin(), r.points.end());
    }
    if (area.size() >= 3) doc.polygon(svg::clip_area(area, plane.box()), "helicity-area");
}

// The surface and the bands' tops, marked and named where the trace passes them.
void draw_height_labels(Document &doc, Labels &labels, const Plane &plane, const std::vector<Run> &runs) {
    std::vector<float> done;
    for (const Run &r : runs) {
        for (std::size_t k = 0; k < r.points.size(); ++k) {
            const float h = r.heights[k];
            const bool boundary = h == 0.0f || std::any_of(std::begin(kBands), std::end(kBands),
                                                           [h](const Band &b) { return b.top == h; });
            if (!boundary || std::find(done.begin(), done.end(), h) != done.end()) continue;
            done.push_back(h);
            const PagePoint p = r.points[k];
            doc.circle(p, 3.0, r.band->cls);
            const std::string text = format("%.0f km", h / 1000.0f);
            const struct {
                double dx, dy;
                Anchor anchor;
            } places[] = {{6.0, -5.0, Anchor::kStart}, {-6.0, -5.0, Anchor::kEnd}, {6.0, 14.0, Anchor::kStart},
                          {-6.0, 14.0, Anchor::kEnd}};
            for (const auto &pl : places)
                if (label(doc, labels, plane.box(), {p.x + pl.dx, p.y + pl.dy}, text, "height-label", pl.anchor))
                    break;
        }
    }
}

std::string storm_text(const Analysis &a) { return format("%03.0f°", a.storm.dir) + format(" %.0f kt", a.storm.spd); }

// The trace, band by band; a run of one level (between missing winds) is a
// dot. True when some of it has no known height.
bool draw_trace(Document &doc, const std::vector<Run> &runs) {
    bool unknown = false;
    doc.open_group("winds");
    for (const Run &r : runs) {
        if (r.points.size() == 1)
            doc.circle(r.points.front(), 3.0, r.band->cls);
        else
            doc.polyline(r.points, r.band->cls);
        unknown = unknown || r.band == &kUnknownBand;
    }
    doc.close_group();
    return unknown;
}

void draw_storm(Document &doc, Labels &labels, const Plane &plane, const PagePoint &storm, const Analysis &a) {
    doc.circle(storm, 5.0, "storm");
    const std::string text = "storm motion " + storm_text(a);
    // Below and to the right of the mark, else to the left.
    if (!label(doc, labels, plane.box(), {storm.x + 9.0, storm.y + 16.0}, text, "storm-label", Anchor::kStart))
        label(doc, labels, plane.box(), {storm.x - 9.0, storm.y + 16.0}, text, "storm-label", Anchor::kEnd);
}

void draw_hodo_key(Document &doc, const Analysis &a, double y, bool unknown, bool storm_placed) {
    std::vector<LegendItem> items;
    for (const Band &b : kBands) items.push_back({b.cls, b.legend, false});
    if (unknown) items.push_back({kUnknownBand.cls, kUnknownBand.legend, false});
    if (storm_placed) items.push_back({"helicity-area", "0-3 km helicity", true});
    draw_legend_row(doc, kPrintable.left + 10.0, y, items);
    const bool has_storm = present(a.storm.dir) && present(a.storm.spd);
    doc.text({kPrintable.left + 10.0, y + 24.0},
             has_storm ? "Storm motion " + storm_text(a) + " (" + storm_source(a) + ")"
                       : std::string("Storm motion missing (no 0-6 km mean wind)"),
             "legend", Anchor::kStart);
    draw_table(doc, a, kHodoCells, y + 56.0, 3);
}

DiagramResult draw_hodograph(const DiagramKind &kind, const Sounding &s, const Analysis &a) {
    const std::vector<HodoLevel> levels = hodo_levels(s);
    int winds = 0;
    for (const HodoLevel &l : levels) winds += present(l.u);
    if (winds < 2) return {"", "no levels to draw: a hodograph needs two levels with a wind direction and speed"};
    const Chart chart = chart_for(kind, s, a);
    const Plane plane(chart);
    const float radius = chart.domain.dx / 2.0f;
    Document doc(kPageWidth, kPageHeight, style_sheet());
    doc.rect(kPage, "page");
    Labels labels;
    draw_rings(doc, labels, plane, radius, ring_step(radius), quiet_diagonal(levels));

    const std::vector<Run> runs = hodo_runs(plane, levels);
    float su = kMissing, sv = kMissing;
    PagePoint storm{};
    const bool storm_placed = wind2vect(a.storm.dir, a.storm.spd, &su, &sv) == 0 && place_vector(plane, su, sv, storm);
    if (storm_placed) draw_helicity_area(doc, plane, runs, storm);
    const bool unknown = draw_trace(doc, runs);
    draw_height_labels(doc, labels, plane, runs);
    if (storm_placed) draw_storm(doc, labels, plane, storm, a);
    doc.rect(plane.box(), "frame");
    draw_title(doc, s.title, std::string(kind.title) + " · wind vectors in knots, coloured by height above the surface");
    draw_hodo_key(doc, a, plane.box().bottom + 36.0, unknown, storm_placed);
    return {doc.finish(), ""};
}

// A surface colder or warmer than the chart's usual range moves the range
// by tens of degrees, so that the surface stays 5 degrees inside it.
float surface_shift(const DiagramKind &kind, const Sounding &s) {
    const float t = s.levels.empty() ? kMissing : s.levels.front().t;
    if (!present(t)) return 0.0f;
    const float low = kind.temp_min + 5.0f, high = kind.temp_min + kind.temp_span - 5.0f;
    if (t < low) return -10.0f * std::ceil((low - t) / 10.0f);
    if (t > high) return 10.0f * std::ceil((t - high) / 10.0f);
    return 0.0f;
}

}  // namespace

const std::vector<DiagramKind> &diagram_kinds() { return kKinds; }

const DiagramKind *find_diagram_kind(const std::string &name) {
    for (const DiagramKind &k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

std::string diagram_kind_names() {
    std::string names;
    for (const DiagramKind &k : kKinds) names += (names.empty() ? "" : ", ") + std::string(k.name);
    return names;
}

Chart chart_for(const DiagramKind &kind, const Sounding &s, const Analysis &a) {
    Chart c{};
    DOM_init(&c.domain);
    c.domain.proj = kind.layout;
    c.domain.nx = c.domain.ny = 2;
    if (kind.axis == SecondAxis::kWindSpeed) {
        const float r = hodo_radius(s, a);
        c.view = kHodoArea;
        c.domain.clat = c.domain.clon = -r;
        c.domain.dx = c.domain.dy = 2.0f * r;
        c.bottom_pressure = c.top_pressure = kMissing;
        return c;
    }
    c.view = kThermoArea;
    c.top_pressure = kTopPressure;
    const float surface = s.levels.empty() ? kMissing : s.levels.front().p;
    c.bottom_pressure = kBottomPressure;
    if (present(surface) && surface + 5.0f > kBottomPressure)
        c.bottom_pressure = std::min(kLowestBottom, 10.0f * std::ceil((surface + 5.0f) / 10.0f));
    const float temp_min = kind.temp_min + surface_shift(kind, s);
    c.domain.clat = temp_min;
    c.domain.dx = kind.temp_span;
    if (kind.axis == SecondAxis::kPressure) {
        c.domain.clon = c.bottom_pressure;
        c.domain.dy = c.top_pressure - c.bottom_pressure;
    } else {
        // The span of log-theta makes a degree across the chart as long as
        // the log-theta of a degree at kLevelIsobars, so that isobars run
        // level there. The chart's bottom edge then runs along
        // log-theta = log(theta_min) + (T - temp_min) / kLevelIsobars; the
        // bottom isobar bows above it, and theta_min is chosen so that it
        // touches the edge at its colder or its warmer end, whichever is
        // lower, and stays inside between them.
        const float aspect = (c.view.y_max - c.view.y_min) / (c.view.x_max - c.view.x_min);
        const float stretch = kind.temp_span / kLevelIsobars;
        const float theta = std::min(pot_temp(temp_min + kKelvin, c.bottom_pressure),
                                     pot_temp(temp_min + kind.temp_span + kKelvin, c.bottom_pressure) *
                                         std::exp(-stretch));
        c.domain.clon = theta;
        c.domain.dy = theta * (std::exp(aspect * stretch) - 1.0f);
    }
    return c;
}

DiagramResult draw_diagram(const DiagramKind &kind, const Sounding &sounding, const Analysis &analysis) {
    if (sounding.levels.empty()) return {"", "no levels to draw"};
    return kind.axis == SecondAxis::kWindSpeed ? draw_hodograph(kind, sounding, analysis)
                                               : draw_thermo(kind, sounding, analysis);
}

}  // namespace sound
