/*
 * Implements the SVG writer and the page geometry it needs. Lines are clipped segment by segment
 * with Liang-Barsky and the in-box parts are stitched into pieces. Areas are clipped against the
 * four box edges in turn, Douglas-Peucker thins polylines, and label boxes are estimated from
 * character counts. Document builds its markup in out_: the constructor writes the head, each
 * drawing call appends one element with coordinates at one decimal, and finish returns the text
 * with the closing tag.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sound::svg {

namespace {

// Average advance of a character of the sans-serif faces, in ems: a little
// more than that of digits and lower-case letters, so that estimated boxes
// hold the real text.
constexpr double kCharWidth = 0.62;

// Exact equality: used only to drop a point that repeats the one before it in a clipped piece.
bool same(const PagePoint &a, const PagePoint &b) { return a.x == b.x && a.y == b.y; }

// The part [t0, t1] of the segment a-b that lies in the box (Liang-Barsky);
// false when none does.
bool clip_segment(const PagePoint &a, const PagePoint &b, const Box &box, double &t0, double &t1) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For edge k, the point at parameter t is inside when t*p[k] <= q[k]. Example: a=(0,0),
    // b=(10,0), left 2, right 5 give t=0.2 entering and t=0.5 leaving, so the result is [0.2,
    // 0.5].
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    t0 = 0.0;
    t1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this edge is either wholly outside it (q<0) or not limited by it.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the segment enters across this edge, which raises t0; a positive p
        // means it leaves, which lowers t1.
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

PagePoint along(const PagePoint &a, const PagePoint &b, double t) {
    // The ends are returned unchanged, so a fully inside segment keeps its exact points and same()
    // can match them.
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// One edge of the clipping box for the area clipper: which side of it is
// inside, and where a segment crosses it.
struct Edge {
    bool (*inside)(const PagePoint &, const Box &);
    double (*coordinate)(const PagePoint &);  // the coordinate the edge bounds
    double (*value)(const Box &);
};

// Order is left, right, top, bottom; clip_area clips against each edge in this order.
const Edge kEdges[] = {
    {[](const PagePoint &p, const Box &b) { return p.x >= b.left; }, [](const PagePoint &p) { return p.x; },
     [](const Box &b) { return b.left; }},
    {[](const PagePoint &p, const Box &b) { return p.x <= b.right; }, [](const PagePoint &p) { return p.x; },
     [](const Box &b) { return b.right; }},
    {[](const PagePoint &p, const Box &b) { return p.y >= b.top; }, [](const PagePoint &p) { return p.y; },
     [](const Box &b) { return b.top; }},
    {[](const PagePoint &p, const Box &b) { return p.y <= b.bottom; }, [](const PagePoint &p) { return p.y; },
     [](const Box &b) { return b.bottom; }},
};

Polyline clip_to_edge(const Polyline &in, const Edge &edge, const Box &box) {
    Polyline out;
    for (std::size_t k = 0; k < in.size(); ++k) {
        // The index wraps to the first point, so the input is treated as a closed ring.
        const PagePoint &a = in[k], &b = in[(k + 1) % in.size()];
        const bool a_in = edge.inside(a, box), b_in = edge.inside(b, box);
        if (a_in) out.push_back(a);
        if (a_in != b_in) {
            const double ca = edge.coordinate(a), cb = edge.coordinate(b);
            // The crossing's fraction along a-b comes from the bounded coordinate: for left=0,
            // a=(-2,0) and b=(2,4), t=0.5 gives (0,2). A crossing implies ca differs from cb.
            out.push_back(along(a, b, (edge.value(box) - ca) / (cb - ca)));
        }
    }
    return out;
}

double distance_to_line(const PagePoint &p, const PagePoint &a, const PagePoint &b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // A zero-length base falls back to the distance from its point.
    if (len == 0.0) return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product's magnitude divided by the base length gives the perpendicular distance.
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / len;
}

// Marks the points of line[first..last] that must stay (Douglas-Peucker).
void keep_needed(const Polyline &line, std::size_t first, std::size_t last, double tolerance,
                 std::vector<bool> &keep) {
    // An explicit stack of spans replaces recursion, so long lines do not deepen the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        // Starting at -1 means a span with no interior points never passes a tolerance of 0 or
        // more, so that span ends.
        double worst = -1.0;
        std::size_t at = a;
        for (std::size_t k = a + 1; k < b; ++k) {
            const double d = distance_to_line(line[k], line[a], line[b]);
            if (d > worst) worst = d, at = k;
        }
        if (worst > tolerance) {
            keep[at] = true;
            spans.push_back({a, at});
            spans.push_back({at, b});
        }
    }
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    // A small negative such as -0.04 rounds to "-0.0" and is written as "0.0".
    if (s == "-0.0") s = "0.0";
    return s;
}

// Length of a valid UTF-8 sequence starting at text[k], or 0.
std::size_t utf8_length(const std::string &text, std::size_t k) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(k);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 would only start overlong forms and are refused; `min` catches overlong 3- and
    // 4-byte forms.
    if (c >= 0xC2 && c <= 0xDF) n = 2, code = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, code = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, code = c & 0x07, min = 0x10000;
    else return 0;
    // A sequence cut short by the end of the text is not valid.
    if (k + n > text.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(k + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(k + i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // Noncharacters U+FFFE and U+FFFF are not allowed in XML.
    if (code == 0xFFFE || code == 0xFFFF) return 0;
    return n;
}

const char *anchor_name(Anchor anchor) {
    static const char *const kNames[] = {"start", "middle", "end"};
    // Indexed by enumerator order, which must stay kStart, kMiddle, kEnd.
    return kNames[static_cast<int>(anchor)];
}

}  // namespace

bool Box::contains(const PagePoint &p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }

bool Box::contains(const Box &b) const {
    return b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom;
}

bool Box::overlaps(const Box &b) const {
    // Strict comparisons mean boxes that only touch do not overlap.
    return left < b.right && b.left < right && top < b.bottom && b.top < bottom;
}

std::vector<Polyline> clip_line(const Polyline &line, const Box &box) {
    std::vector<Polyline> pieces;
    // A single point gives a piece only when it lies inside.
    if (line.size() == 1 && box.contains(line[0])) pieces.push_back(line);
    // A segment extends the last piece only when the previous segment ended inside and this one
    // starts at its first point (t0 == 0).
    bool open = false;  // the last piece ends at the previous point
    for (std::size_t k = 1; k < line.size(); ++k) {
        double t0 = 0.0, t1 = 0.0;
        if (!clip_segment(line[k - 1], line[k], box, t0, t1)) {
            open = false;
            continue;
        }
        const PagePoint a = along(line[k - 1], line[k], t0), b = along(line[k - 1], line[k], t1);
        if (!open || t0 > 0.0) pieces.push_back({a});
        // A clipped part that collapses to its start adds no repeated point.
        if (!same(pieces.back().back(), b)) pieces.back().push_back(b);
        // Leaving the box mid-segment (t1 < 1) makes the next inside part start a new piece.
        open = t1 == 1.0;
    }
    return pieces;
}

Polyline clip_area(const Polyline &area, const Box &box) {
    Polyline out = area;
    for (const Edge &edge : kEdges) {
        // Once nothing is left, the remaining edges are skipped.
        if (out.empty()) break;
        out = clip_to_edge(out, edge, box);
    }
    // Fewer than three points enclose no area.
    return out.size() >= 3 ? out : Polyline{};
}

Polyline thinned(const Polyline &line, double tolerance) {
    // With two points or fewer there is nothing between the ends to drop.
    if (line.size() <= 2) return line;
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    keep_needed(line, 0, line.size() - 1, tolerance, keep);
    Polyline out;
    for (std::size_t k = 0; k < line.size(); ++k)
        if (keep[k]) out.push_back(line[k]);
    return out;
}

Box text_box(const std::string &text, double size, PagePoint at, Anchor anchor) {
    double chars = 0.0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) chars += 1.0;
    const double width = chars * kCharWidth * size;
    // Example: "1000" at size 10 is 4*0.62*10 = 24.8 wide; anchored at the middle at x=100, it
    // starts at 87.6.
    const double left = anchor == Anchor::kStart ? at.x : anchor == Anchor::kMiddle ? at.x - width / 2 : at.x - width;
    // From the ascent of capitals and digits to just below the baseline.
    return {left, at.y - 0.78 * size, left + width, at.y + 0.22 * size};
}

std::string xml_text(const std::string &text) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c >= 0x80) {
            const std::size_t n = utf8_length(text, k);
            // A non-ASCII byte is copied only as part of a whole valid sequence. A bad byte
            // becomes one '?' and only that byte is passed, so the next byte is checked afresh.
            out += n ? text.substr(k, n) : "?";
            k += n ? n : 1;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Control bytes and DEL become '?', since XML 1.0 allows only tab, newline and carriage
        // return among them.
        default: out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
        }
        ++k;
    }
    return out;
}

Document::Document(int width, int height, const std::string &style_sheet) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // The viewBox equals the size, so one user unit is one pixel. The style sheet is inserted as
    // given, inside the style element.
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n<style>\n" + style_sheet + "</style>\n";
}

void Document::points(const Polyline &pts) {
    out_ += " points=\"";
    for (std::size_t k = 0; k < pts.size(); ++k) {
        if (k) out_ += ' ';
        out_ += number(pts[k].x) + "," + number(pts[k].y);
    }
    out_ += "\"";
}

void Document::polyline(const Polyline &pts, const char *cls) {
    // A polyline needs two points; with fewer, nothing is written.
    if (pts.size() < 2) return;
    // Class names are written as given, so callers pass plain attribute text.
    out_ += std::string("<polyline class=\"") + cls + "\"";
    points(pts);
    out_ += "/>\n";
}

void Document::polygon(const Polyline &pts, const char *cls) {
    // A polygon needs three points; with fewer, nothing is written.
    if (pts.size() < 3) return;
    out_ += std::string("<polygon class=\"") + cls + "\"";
    points(pts);
    out_ += "/>\n";
}

void Document::line(PagePoint a, PagePoint b, const char *cls) {
    out_ += std::string("<line class=\"") + cls + "\" x1=\"" + number(a.x) + "\" y1=\"" + number(a.y) + "\" x2=\"" +
            number(b.x) + "\" y2=\"" + number(b.y) + "\"/>\n";
}

void Document::circle(PagePoint centre, double radius, const char *cls) {
    out_ += std::string("<circle class=\"") + cls + "\" cx=\"" + number(centre.x) + "\" cy=\"" + number(centre.y) +
            "\" r=\"" + number(radius) + "\"/>\n";
}

void Document::rect(const Box &box, const char *cls) {
    out_ += std::string("<rect class=\"") + cls + "\" x=\"" + number(box.left) + "\" y=\"" + number(box.top) +
            "\" width=\"" + number(box.width()) + "\" height=\"" + number(box.height()) + "\"/>\n";
}

void Document::text(PagePoint at, const std::string &text, const char *cls, Anchor anchor, double size) {
    out_ += std::string("<text class=\"") + cls + "\" x=\"" + number(at.x) + "\" y=\"" + number(at.y) +
            "\" text-anchor=\"" + anchor_name(anchor) + "\"";
    // With a size of 0 or less, the font size comes from the class in the style sheet.
    if (size > 0.0) out_ += " style=\"font-size:" + number(size) + "px\"";
    out_ += ">" + xml_text(text) + "</text>\n";
}

// Each group needs a matching close_group before finish; nothing counts open groups.
void Document::open_group(const char *cls) { out_ += std::string("<g class=\"") + cls + "\">\n"; }

void Document::close_group() { out_ += "</g>\n"; }

// out_ is not changed, so finish returns the closing tag on a copy of the text.
std::string Document::finish() { return out_ + "</svg>\n"; }

}  // namespace sound::svg
