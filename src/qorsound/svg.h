// A small writer of standalone SVG pictures: page coordinates in pixels
// (y downward), lines, areas, marks and text styled by class from one style
// sheet, and the plane geometry a plot needs to keep everything on its page:
// clipping lines and areas to a box, thinning points that add nothing, and
// telling whether two labels overlap.
#pragma once

#include <string>
#include <vector>

namespace sound::svg {

struct PagePoint {
    double x, y;
};
using Polyline = std::vector<PagePoint>;

struct Box {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool contains(const PagePoint &p) const;
    bool contains(const Box &b) const;
    bool overlaps(const Box &b) const;
};

// The pieces of a line that lie inside the box (a line that leaves the box
// and comes back gives two pieces).
std::vector<Polyline> clip_line(const Polyline &line, const Box &box);
// The part of an area (a closed polygon) inside the box; empty when none.
Polyline clip_area(const Polyline &area, const Box &box);
// The line without the points that lie within `tolerance` pixels of the
// line through their neighbours; the ends are kept.
Polyline thinned(const Polyline &line, double tolerance);

enum class Anchor { kStart, kMiddle, kEnd };

// The box a one-line text takes on the page, from an estimate of the width
// of its characters (the writer does not measure fonts). `at` is the
// anchor point on the baseline.
Box text_box(const std::string &text, double size, PagePoint at, Anchor anchor);

// Text made fit for XML character data and attribute values: markup
// characters escaped, control characters and bytes that are not UTF-8
// replaced by '?'.
std::string xml_text(const std::string &text);

class Document {
public:
    // style_sheet: CSS rules for the classes the elements name.
    Document(int width, int height, const std::string &style_sheet);

    void polyline(const Polyline &points, const char *cls);
    void polygon(const Polyline &points, const char *cls);
    void line(PagePoint a, PagePoint b, const char *cls);
    void circle(PagePoint centre, double radius, const char *cls);
    void rect(const Box &box, const char *cls);
    // The font comes from the class; a size above 0 replaces its size.
    void text(PagePoint at, const std::string &text, const char *cls, Anchor anchor, double size = 0.0);
    void open_group(const char *cls);
    void close_group();

    std::string finish();

private:
    void points(const Polyline &pts);
    std::string out_;
};

}  // namespace sound::svg
