/*
 * Writes an Analysis in one of two forms. write_report prints a title and level summary, then one
 * section per group in kGroups order, formatting each entry with shown_value. write_json writes
 * the same entries as JSON, with null for missing values and no units. Both walk entries(), keep
 * the ones whose group matches, and end in finish, so a failed write anywhere surfaces as a single
 * -1.
 */
#include "report.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sound {

namespace {

constexpr float kMissing = QOR_MISSING;

// This sets the order of the sections in both outputs; an entry whose group is not listed here is
// never written.
const Group kGroups[] = {Group::kStability, Group::kParcel, Group::kWinds};

// A value as a number with the entry's decimals (or significant digits in
// e-notation); a negative zero is written as zero.
std::string number(float v, int decimals) {
    char buf[64];
    // Adding 0.0 turns a float negative zero into positive zero. A negative decimals value asks
    // for -decimals significant digits: with -3 the format is "%.2e", giving for example 1.23e+04.
    const double x = static_cast<double>(v) + 0.0;
    if (decimals < 0)
        std::snprintf(buf, sizeof buf, "%.*e", -decimals - 1, x);
    else
        std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    std::string s = buf;
    // Rounding can still leave a minus on a zero: -0.04 with one decimal prints "-0.0". Every
    // other character lies in "-0.e+", so the sign is dropped and the result is "0.0". "-1.0"
    // keeps its sign because of the 1.
    if (s[0] == '-' && s.find_first_not_of("-0.e+") == std::string::npos) s.erase(0, 1);
    return s;
}


// Pressure always has one decimal; the height is added in whole metres only when present, as in
// "850.0 mb (1457 m)".
std::string level_text(const UPA_level &l) {
    char buf[96];
    std::string s;
    std::snprintf(buf, sizeof buf, "%.1f mb", static_cast<double>(l.p));
    s = buf;
    if (l.h != kMissing) {
        std::snprintf(buf, sizeof buf, " (%.0f m)", static_cast<double>(l.h));
        s += buf;
    }
    return s;
}

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_number(float v, int decimals) { return v == kMissing ? "null" : number(v, decimals); }

// The values stand in one column, two blanks after the longest label.
std::size_t label_width() {
    std::size_t w = 0;
    for (const Entry &e : entries()) w = std::max(w, std::strlen(e.label));
    // Indent, longest label, two blanks: with a longest label of 20 the values start at column 24.
    return 2 + w + 2;
}

// fprintf failures set the stream's error flag, so checking ferror after the flush catches errors
// from every earlier write.
int finish(std::FILE *out) { return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1; }

}  // namespace

std::string shown_value(const Entry &e, const Analysis &a) {
    const float v = e.value(a);
    // Missing is tested first, so the minus_one text never stands in for a missing value.
    if (v == kMissing) return "missing";
    if (v == -1.0f && e.minus_one) return e.minus_one;
    std::string text = number(v, e.decimals);
    if (*e.unit) text += std::string(" ") + e.unit;
    return text;
}

int write_report(std::FILE *out, const Sounding &sounding, const Analysis &a) {
    const std::vector<UPA_level> &lev = sounding.levels;
    if (!sounding.title.empty()) std::fprintf(out, "%s\n", printable(sounding.title).c_str());
    // front() and back() need levels; read_sounding only returns levels when there are two or more
    // and no problems.
    std::fprintf(out, "%zu levels from %s to %s\n", lev.size(), level_text(lev.front()).c_str(),
                 level_text(lev.back()).c_str());
    const std::size_t width = label_width();
    for (Group g : kGroups) {
        std::fprintf(out, "\n%s\n", group_title(g));
        for (const Entry &e : entries()) {
            if (e.group != g) continue;
            std::string line = "  " + std::string(e.label);
            line.resize(width, ' ');
            line += shown_value(e, a);
            std::fprintf(out, "%s\n", line.c_str());
        }
        if (g == Group::kWinds)
            std::fprintf(out, "  (storm motion %s)\n", storm_source(a));
    }
    return finish(out);
}

int write_json(std::FILE *out, const Sounding &sounding, const Analysis &a) {
    const UPA_level &s = a.surface;
    std::fprintf(out, "{\n  \"title\": %s,\n  \"levels\": %zu,\n", json_string(sounding.title).c_str(),
                 sounding.levels.size());
    std::fprintf(out,
                 "  \"surface\": {\"pressure\": %s, \"height\": %s, \"temperature\": %s, \"dew_point\": %s, "
                 "\"direction\": %s, \"speed\": %s},\n",
                 json_number(s.p, 1).c_str(), json_number(s.h, 0).c_str(), json_number(s.t, 1).c_str(),
                 json_number(s.td, 1).c_str(), json_number(s.dir, 0).c_str(), json_number(s.spd, 0).c_str());
    std::fprintf(out, "  \"storm_motion_given\": %s,\n", a.storm_from_option ? "true" : "false");
    bool first_group = true;
    for (Group g : kGroups) {
        // Every group but the first is preceded by ",\n", so the object never has a trailing
        // comma.
        std::fprintf(out, "%s  \"%s\": {\n", first_group ? "" : ",\n", group_key(g));
        first_group = false;
        bool first = true;
        for (const Entry &e : entries()) {
            if (e.group != g) continue;
            std::fprintf(out, "%s    \"%s\": %s", first ? "" : ",\n", e.key, json_number(e.value(a), e.decimals).c_str());
            first = false;
        }
        std::fprintf(out, "\n  }");
    }
    std::fprintf(out, "\n}\n");
    return finish(out);
}

}  // namespace sound
