/*
 * Reads a sounding from a stream or a string in two stages. split_lines cuts the input into lines
 * capped at kLineMax characters, with at most kMaxLines lines. parse_lines chooses the layout from
 * the first %RAW% line or PRES HGHT TEMP DWPT header, and that layout's reader turns each data
 * line into a Row holding the level and its 1-based line number. Readers record problems and keep
 * going, so one pass can list many. finish runs only on a clean read: it checks the sounding as a
 * whole and copies the rows into the Sounding, starting at the first row with a temperature. A
 * result that has problems carries no levels.
 */
#include "sounding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sound {

namespace {

constexpr float kMissing = QOR_MISSING;

// One input line, cut at kLineMax characters.
struct Line {
    std::string text;
    // Set when characters past kLineMax were dropped; readers report the line instead of parsing
    // the cut text.
    bool too_long = false;
};

// The six fields of a level, their names in the two layouts, and the range
// a value must lie in.
using Field = float UPA_level::*;
struct FieldRule {
    Field field;
    const char *listing_name;  // column of the fixed-column listing
    const char *raw_name;      // column of the %RAW% layout
    const char *unit;
    double min, max;
    // Both bounds are inclusive unless min_open is set. For pressure this means 0 is rejected and
    // 1100 is accepted.
    bool min_open;  // the minimum itself is out of range
};
// The order matters: read_raw_line takes the k-th comma value with kFields[k], so it must match
// the %RAW% column order.
const FieldRule kFields[] = {
    {&UPA_level::p, "PRES", "LEVEL", "mb", 0.0, 1100.0, true},
    {&UPA_level::h, "HGHT", "HGHT", "m", -1000.0, 60000.0, false},
    {&UPA_level::t, "TEMP", "TEMP", "C", -150.0, 70.0, false},
    {&UPA_level::td, "DWPT", "DWPT", "C", -150.0, 70.0, false},
    {&UPA_level::dir, "DRCT", "WDIR", "degrees", 0.0, 360.0, false},
    {&UPA_level::spd, "SKNT", "WSPD", "knots", 0.0, 300.0, false},
};
// Must equal the number of kFields entries, since the %RAW% reader loops and counts values by it.
constexpr int kNumFields = 6;

// Carriage return counts as blank, so lines ending in CRLF trim cleanly.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool is_blank(const std::string &s) { return trimmed(s).empty(); }

bool is_dashes(const std::string &s) {
    const std::string t = trimmed(s);
    return !t.empty() && t.find_first_not_of('-') == std::string::npos;
}

std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !blank(s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Reads a whole text as a finite number.
bool to_number(const std::string &text, double &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "12abc" fails. "inf" and "nan" parse but fail the isfinite
    // test.
    return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(value);
}

std::string quoted(const std::string &text) { return "\"" + printable(text) + "\""; }

std::string number_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Reads a field's text into the level: blank or -9999 is missing.
void read_value(const std::string &text, const FieldRule &rule, const char *name, long line, UPA_level &level,
                std::vector<Problem> &problems) {
    const std::string t = trimmed(text);
    if (t.empty()) return;
    double v = 0.0;
    if (!to_number(t, v)) {
        problems.push_back({line, std::string(name) + " value " + quoted(t) + " is not a number"});
        return;
    }
    // The missing marker is tested before the range, so it is accepted even in fields whose range
    // excludes it.
    if (v == QOR_MISSING) return;
    if (v < rule.min || v > rule.max || (rule.min_open && v == rule.min)) {
        problems.push_back({line, std::string(name) + " " + number_text(v) + " " + rule.unit + " is out of range (" +
                                      (rule.min_open ? "above " : "") + number_text(rule.min) + " to " +
                                      number_text(rule.max) + ")"});
        return;
    }
    // Writes through the member pointer into the field this rule describes.
    level.*rule.field = static_cast<float>(v);
}

struct Row {
    UPA_level level;
    long line;
};

void add_row(std::vector<Row> &rows, const UPA_level &level, long line) { rows.push_back({level, line}); }

// Every field starts missing, so a blank or absent cell leaves that field missing.
UPA_level missing_level() { return {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing}; }

std::string bounded_title(const std::string &text) {
    std::string t = trimmed(text);
    if (t.size() > kTitleMax) t.resize(kTitleMax);
    return t;
}

// --- The fixed-column listing ----------------------------------------------

// A column of the listing: its name ends the column, which begins after the
// previous name.
struct Column {
    // A column runs from the end of the previous header name to the end of its own name, so values
    // sit right-aligned under their names. For the header "   PRES   HGHT", PRES is [0,7) and HGHT
    // is [7,14).
    std::size_t begin, end;  // [begin, end)
    const FieldRule *rule;   // null: a column that is read but not kept
    std::string name;
};

bool is_listing_header(const std::string &text) {
    const std::vector<std::string> w = words(text);
    // PRES must be the first word; HGHT, TEMP and DWPT may appear anywhere, and at least four
    // words are needed.
    if (w.size() < 4 || w[0] != "PRES") return false;
    for (const char *needed : {"HGHT", "TEMP", "DWPT"})
        if (std::find(w.begin(), w.end(), needed) == w.end()) return false;
    return true;
}

std::vector<Column> listing_columns(const std::string &header) {
    std::vector<Column> cols;
    std::size_t begin = 0, i = 0;
    while (i < header.size()) {
        while (i < header.size() && blank(header[i])) ++i;
        std::size_t j = i;
        while (j < header.size() && !blank(header[j])) ++j;
        if (j > i) {
            Column c{begin, j, nullptr, header.substr(i, j - i)};
            for (const FieldRule &f : kFields)
                if (c.name == f.listing_name) c.rule = &f;
            cols.push_back(c);
            begin = j;
        }
        i = j;
    }
    return cols;
}

bool starts_like_text(const std::string &s) {
    const std::string t = trimmed(s);
    // Matches a units line such as "hPa m C", and any text block that follows the data.
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '<');
}

// The shape of a listing line: no value ends inside a column cut short by
// the line's end, none runs into the next column. An empty text when it is
// sound.
std::string shape_problem(const std::string &text, const std::vector<Column> &cols) {
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const Column &c = cols[k];
        // A line that stops before a column begins simply has no values for the remaining columns.
        if (text.size() <= c.begin) break;
        // A non-blank character both at a column's start and just before it means one value
        // crosses the boundary.
        if (k > 0 && !blank(text[c.begin]) && !blank(text[c.begin - 1]))
            return "the values of the " + cols[k - 1].name + " and " + c.name + " columns run together";
        // A line that ends inside a column while that column has text suggests the value was cut
        // off.
        if (text.size() < c.end && !is_blank(text.substr(c.begin)))
            return "the line ends inside the " + c.name + " column: truncated?";
    }
    const std::size_t end = cols.empty() ? 0 : cols.back().end;
    if (text.size() > end && !is_blank(text.substr(end)))
        return "text after the last column: " + quoted(trimmed(text.substr(end)));
    return "";
}

// One data line of the listing; false when it has a problem (recorded).
bool read_listing_line(const std::string &text, long line, const std::vector<Column> &cols, UPA_level &level,
                       std::vector<Problem> &problems) {
    // The level is reset first so values from the previous line cannot carry over.
    level = missing_level();
    const std::string shape = shape_problem(text, cols);
    if (!shape.empty()) {
        problems.push_back({line, shape});
        return false;
    }
    // Problems found before this line are not this line's; only new ones decide the result.
    const std::size_t before = problems.size();
    for (const Column &c : cols) {
        if (text.size() <= c.begin) break;
        const std::string cell = text.substr(c.begin, c.end - c.begin);
        if (c.rule) {
            read_value(cell, *c.rule, c.rule->listing_name, line, level, problems);
            continue;
        }
        double v = 0.0;
        const std::string t = trimmed(cell);
        // Unkept columns must still hold numbers or be blank.
        if (!t.empty() && !to_number(t, v)) problems.push_back({line, c.name + " value " + quoted(t) + " is not a number"});
    }
    return problems.size() == before;
}

void read_listing(const std::vector<Line> &lines, std::size_t header, ReadResult &r, std::vector<Row> &rows) {
    // The title is the first line before the header that is neither blank nor a dash rule.
    for (std::size_t i = 0; i < header; ++i) {
        if (!is_blank(lines[i].text) && !is_dashes(lines[i].text)) {
            r.sounding.title = bounded_title(lines[i].text);
            break;
        }
    }
    const std::vector<Column> cols = listing_columns(lines[header].text);
    std::size_t i = header + 1;
    // The units line and the rules under the header.
    while (i < lines.size() &&
           (is_blank(lines[i].text) || is_dashes(lines[i].text) || starts_like_text(lines[i].text)))
        ++i;
    for (; i < lines.size(); ++i) {
        const Line &l = lines[i];
        // Data ends at the first blank, dash or text line; nothing after it is read.
        if (is_blank(l.text) || is_dashes(l.text) || starts_like_text(l.text)) break;
        const long number = static_cast<long>(i) + 1;
        // A line that is too long is reported, and reading continues so later problems are listed
        // as well.
        if (l.too_long) {
            r.problems.push_back({number, "longer than " + std::to_string(kLineMax) + " characters"});
            continue;
        }
        UPA_level level;
        if (read_listing_line(l.text, number, cols, level, r.problems)) add_row(rows, level, number);
    }
    // This is reported only when nothing else was, so it does not pile onto an earlier, more
    // specific problem.
    if (rows.empty() && r.problems.empty())
        r.problems.push_back({static_cast<long>(header) + 1, "no levels under the PRES HGHT TEMP DWPT header"});
}

// --- The %TITLE% / %RAW% / %END% layout --------------------------------------

void read_raw_line(const std::string &text, long line, std::vector<Row> &rows, std::vector<Problem> &problems) {
    int argc = 0;
    char **argv = nullptr;
    parse_string(text.c_str(), ',', &argc, &argv);
    // Exactly six comma-separated values are required; fewer usually means a truncated line.
    if (argc != kNumFields) {
        problems.push_back({line, argc < kNumFields
                                      ? std::to_string(argc) + " of the 6 values LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD: truncated?"
                                      : std::to_string(argc) + " values where LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD are 6"});
        // The split array is freed on this early return as well as on the normal path below.
        free_parsed_array(argc, argv);
        return;
    }
    UPA_level level = missing_level();
    const std::size_t before = problems.size();
    for (int k = 0; k < kNumFields; ++k) {
        const std::string value = argv[k];
        // Unlike the listing, a blank value here is an error; a missing value must be written
        // explicitly.
        if (is_blank(value))
            problems.push_back({line, std::string("no ") + kFields[k].raw_name + " value (-9999 marks a missing one)"});
        else
            read_value(value, kFields[k], kFields[k].raw_name, line, level, problems);
    }
    free_parsed_array(argc, argv);
    if (problems.size() == before) add_row(rows, level, line);
}

void read_raw(const std::vector<Line> &lines, std::size_t raw, ReadResult &r, std::vector<Row> &rows) {
    for (std::size_t i = 0; i < raw; ++i) {
        // The title is the first non-blank line after %TITLE%, looked for only above the %RAW%
        // line.
        if (trimmed(lines[i].text) != "%TITLE%") continue;
        for (std::size_t j = i + 1; j < raw; ++j) {
            if (!is_blank(lines[j].text)) {
                r.sounding.title = bounded_title(lines[j].text);
                break;
            }
        }
        break;
    }
    std::size_t i = raw + 1;
    for (; i < lines.size(); ++i) {
        const Line &l = lines[i];
        const long number = static_cast<long>(i) + 1;
        if (trimmed(l.text) == "%END%") break;
        // Blank lines inside the %RAW% section are skipped rather than ending it.
        if (is_blank(l.text)) continue;
        if (l.too_long) {
            r.problems.push_back({number, "longer than " + std::to_string(kLineMax) + " characters"});
            continue;
        }
        read_raw_line(l.text, number, rows, r.problems);
    }
    // Running off the end without reaching %END% means the section never closed; the problem is
    // placed on the last line.
    if (i == lines.size())
        r.problems.push_back({static_cast<long>(lines.size()),
                              "no %END% line after the %RAW% section: the input is truncated"});
    else if (rows.empty() && r.problems.empty())
        r.problems.push_back({static_cast<long>(raw) + 1, "no levels between %RAW% and %END%"});
}

// --- Checks of the sounding as a whole ---------------------------------------------

std::string mb(float p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f mb", p);
    return buf;
}

void check_levels(const std::vector<Row> &rows, ReadResult &r) {
    const Row *prev = nullptr;
    const Row *prev_h = nullptr;
    for (const Row &row : rows) {
        const UPA_level &l = row.level;
        // A row without a pressure never becomes prev, so the next row is compared with the last
        // row that had one.
        if (l.p == kMissing) {
            r.problems.push_back({row.line, "no pressure"});
            continue;
        }
        if (prev && l.p == prev->level.p) {
            r.problems.push_back({row.line, "pressure " + mb(l.p) + " again (line " + std::to_string(prev->line) +
                                                "): each level once"});
        } else if (prev && l.p > prev->level.p) {
            r.problems.push_back({row.line, "pressure " + mb(l.p) + " is not below the " + mb(prev->level.p) +
                                                " of line " + std::to_string(prev->line) +
                                                ": levels go from the ground up"});
        }
        if (l.h != kMissing) {
            // Heights are compared only among rows that have one: heights 100, missing, 90 report
            // the 90 against the 100.
            if (prev_h && l.h <= prev_h->level.h)
                r.problems.push_back({row.line, "height " + number_text(l.h) + " m is not above the " +
                                                    number_text(prev_h->level.h) + " m of line " +
                                                    std::to_string(prev_h->line)});
            prev_h = &row;
        }
        prev = &row;
    }
}

void finish(std::vector<Row> &rows, ReadResult &r) {
    // rows[UPA_MAX_LEVELS] is the first row over the limit, so its line is the one named. The
    // level checks still run so their problems are listed too.
    if (rows.size() > static_cast<std::size_t>(UPA_MAX_LEVELS))
        r.problems.push_back({rows[UPA_MAX_LEVELS].line,
                              "more than " + std::to_string(UPA_MAX_LEVELS) + " levels: a sounding has at most " +
                                  std::to_string(UPA_MAX_LEVELS)});
    check_levels(rows, r);
    if (!r.problems.empty()) return;
    std::size_t first = 0;
    while (first < rows.size() && rows[first].level.t == kMissing) ++first;
    if (first == rows.size()) {
        r.problems.push_back({0, "no level has a temperature"});
        return;
    }
    // Counted from the first row with a temperature: rows of winds followed by a single
    // temperature row give one level, which is too few.
    if (rows.size() - first < 2) {
        r.problems.push_back({rows[first].line, "only one level: a sounding needs two or more"});
        return;
    }
    for (std::size_t k = first; k < rows.size(); ++k) {
        r.sounding.levels.push_back(rows[k].level);
        r.sounding.lines.push_back(rows[k].line);
    }
}

ReadResult parse_lines(const std::vector<Line> &lines) {
    ReadResult r;
    std::size_t at = 0;
    for (; at < lines.size(); ++at) {
        // A line that was cut short cannot be trusted as a header or marker.
        if (lines[at].too_long) continue;
        if (trimmed(lines[at].text) == "%RAW%") {
            r.layout = Layout::kRaw;
            break;
        }
        if (is_listing_header(lines[at].text)) {
            r.layout = Layout::kListing;
            break;
        }
    }
    std::vector<Row> rows;
    if (r.layout == Layout::kRaw) {
        read_raw(lines, at, r, rows);
    } else if (r.layout == Layout::kListing) {
        read_listing(lines, at, r, rows);
    } else {
        bool empty = true;
        // The input is "empty" when every line is blank and none was cut, which includes having no
        // lines at all.
        for (const Line &l : lines) empty = empty && !l.too_long && is_blank(l.text);
        r.problems.push_back({0, empty ? "the input is empty"
                                       : "no sounding found: neither a listing headed PRES HGHT TEMP DWPT nor a "
                                         "%RAW% section"});
        return r;
    }
    // Whole-sounding checks would only add noise on top of line problems, so they run only on a
    // clean read.
    if (r.problems.empty()) finish(rows, r);
    return r;
}

// The input's lines, each cut at kLineMax characters; a problem in r when
// there are more than kMaxLines.
template <class Next>
std::vector<Line> split_lines(Next next, ReadResult &r) {
    std::vector<Line> lines;
    Line line;
    bool open = false;  // a last line without its newline
    for (int c; (c = next()) != EOF;) {
        if (c != '\n') {
            open = true;
            // Characters past kLineMax are dropped, but the line still runs to its newline, so the
            // next line starts in the right place.
            if (line.text.size() < kLineMax)
                line.text += static_cast<char>(c);
            else
                line.too_long = true;
            continue;
        }
        lines.push_back(std::move(line));
        line = Line();
        open = false;
        // Checked as each line completes; on the line after kMaxLines the lines are discarded and
        // the problem alone is returned.
        if (static_cast<long>(lines.size()) > kMaxLines) {
            r.problems.push_back({kMaxLines + 1, "more than " + std::to_string(kMaxLines) + " lines"});
            return {};
        }
    }
    // Keeps a last line that has no newline after it.
    if (open) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::string printable(const std::string &text) {
    std::string out = text;
    // Control bytes and DEL become '?'; bytes of 0x80 and above are kept, so UTF-8 text survives.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

ReadResult read_sounding(std::FILE *fp) {
    ReadResult r;
    const std::vector<Line> lines = split_lines([fp] { return std::fgetc(fp); }, r);
    // The stream's error flag is read after EOF, since fgetc returns EOF for both end of input and
    // a failed read.
    if (r.problems.empty() && std::ferror(fp)) r.problems.push_back({0, std::string("cannot read: ") + std::strerror(errno)});
    return r.problems.empty() ? parse_lines(lines) : r;
}

ReadResult parse_sounding(const std::string &text) {
    ReadResult r;
    std::size_t at = 0;
    const std::vector<Line> lines =
        split_lines([&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }, r);
    return r.problems.empty() ? parse_lines(lines) : r;
}

}  // namespace sound
