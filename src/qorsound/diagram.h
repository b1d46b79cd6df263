// Drawing a sounding as a picture: the thermodynamic diagrams (skew T,
// Stüve, emagram, tephigram) and the hodograph, each a standalone SVG page.
//
// Every point on the page is placed by the library's map transforms: a
// domain of the diagram's layout code, whose fields hold the diagram's data
// ranges, is installed with MAP_domain, and each point goes through
// MAP_tran; the plane the transform gives is then scaled onto the chart
// area of the page.
#pragma once

#include <string>
#include <vector>

#include "analysis.h"
#include "qorgrd.h"
#include "sounding.h"

namespace sound {

// How a diagram's second data coordinate is given in its domain.
enum class SecondAxis {
    kPressure,      // pressure in mb (the first coordinate is temperature in °C)
    kTheta,         // potential temperature in K (tephigram)
    kWindSpeed,     // the hodograph: the plane itself, in knots
};

// One kind of diagram.
struct DiagramKind {
    const char *name;    // on the command line: --diagram=NAME
    const char *title;   // shown on the page
    int layout;          // projection code of the layout
    SecondAxis axis;
    float temp_min;      // temperature at the chart's bottom-left (°C)
    float temp_span;     // temperatures across the chart's bottom (°C)
};

const std::vector<DiagramKind> &diagram_kinds();
// The kind of that name, or null.
const DiagramKind *find_diagram_kind(const std::string &name);
// The names, as "skewt, stuve, ...".
std::string diagram_kind_names();

// Where a diagram goes: the layout's domain, the chart area on the page (in
// pixels, y downward) that MAP_set_view is given, and the range of pressure
// the chart spans.
struct Chart {
    Domain domain;
    MAP_limits view;
    float bottom_pressure, top_pressure;  // thermodynamic diagrams
};

// The chart of a kind for a sounding (its surface pressure sets the
// bottom of the chart; its winds set the hodograph's range).
Chart chart_for(const DiagramKind &kind, const Sounding &sounding, const Analysis &analysis);

struct DiagramResult {
    std::string svg;      // the page; empty when nothing could be drawn
    std::string problem;  // why not
};

// Draws the diagram. Leaves the chart's domain installed as the current map
// domain.
DiagramResult draw_diagram(const DiagramKind &kind, const Sounding &sounding, const Analysis &analysis);

}  // namespace sound
