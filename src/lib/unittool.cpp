// Unit conversion through the unit file, and unit labels.
//
// A unit text is an optional numeric prefix and a bare unit name ("10^-3_kg",
// "100_Pa", "-m", "K"). Prefixes are understood here; every relation between
// bare names (a scale and an offset) comes from the unit file "units.lup" in
// the file_path directory. The last pair looked up in the file is
// remembered, because grid programs convert whole fields between one pair.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "internal.h"
#include "qor.h"
#include "qorresrc.h"

namespace {

using qor::iequals;
using qor::kDebugC;
using qor::kDebugD;

constexpr float kMissing = QOR_MISSING;
constexpr char kUnitFile[] = "units.lup";
constexpr std::size_t kUnitTextMax = UNIT_TEXT_MAX;
// Words of a unit-file entry: two unit names and the conversion.
constexpr std::size_t kFileNameMax = 14;
constexpr std::size_t kConversionMax = 39;

// A linear conversion: (offset + scale x (in_factor x value)) / out_factor,
// in single precision. An identity leaves values as they are.
struct Conversion {
    float in_factor = 1.0f;
    float scale = 1.0f;
    float offset = 0.0f;
    float out_factor = 1.0f;
    bool identity = false;

    float apply(float value) const {
        if (value == kMissing || identity) return value;
        return (offset + scale * (in_factor * value)) / out_factor;
    }
};

// The pair last looked up in the file: the texts as the caller gave them
// (for the quick exact test), the texts with blanks (for the case-blind
// test) and the conversion.
struct Remembered {
    bool set = false;
    std::string given_in, given_out;
    std::string in, out;
    Conversion conversion;
};

struct UnitState {
    Remembered last;
};

UnitState g_units;

// --- Texts and prefixes --------------------------------------------------------

std::string with_blanks(std::string text) {
    for (char &c : text)
        if (c == '_') c = ' ';
    return text;
}

std::string with_underscores(std::string text) {
    for (char &c : text)
        if (c == ' ') c = '_';
    return text;
}

// Length of the decimal number at the start of text: an optional sign,
// digits with an optional fraction, an optional exponent. 0 when there is
// none. Only this plain form is a number here: "inf", "nan" or "0x1p3" are
// names.
std::size_t scan_number(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    const std::size_t before_exponent = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) i = before_exponent;
    }
    return i;
}

// The number scanned at the start of text, finite in single precision.
std::optional<float> read_number(std::string_view text, std::size_t length) {
    double x = 0.0;
    if (!qor::parse_double(text.substr(0, length), x)) return std::nullopt;
    const float f = static_cast<float>(x);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

enum class PrefixForm { kNone, kPower, kNumber, kNegation };

struct Prefix {
    PrefixForm form = PrefixForm::kNone;
    float base = 1.0f;      // a of a^b, or the plain factor
    float exponent = 1.0f;  // b of a^b
    float factor = 1.0f;
    std::size_t length = 0;  // characters before the bare name
    std::string name;
};

// Splits a unit text (blanks, not '_') into prefix factor and bare name:
// "a^b name", "a name" (the blank optional), "-name", or all name. Nothing
// when a prefix is not a finite number.
std::optional<Prefix> read_prefix(std::string_view text) {
    Prefix p;
    const std::size_t n = scan_number(text);
    if (n > 0) {
        const std::optional<float> a = read_number(text, n);
        if (!a) return std::nullopt;
        p.form = PrefixForm::kNumber;
        p.base = p.factor = *a;
        std::size_t i = n;
        if (i < text.size() && text[i] == '^') {
            const std::string_view power = text.substr(i + 1);
            if (const std::size_t m = scan_number(power); m > 0) {
                const std::optional<float> b = read_number(power, m);
                if (!b) return std::nullopt;
                p.form = PrefixForm::kPower;
                p.exponent = *b;
                p.factor = static_cast<float>(std::pow(static_cast<double>(p.base), static_cast<double>(*b)));
                if (!std::isfinite(p.factor)) return std::nullopt;
                i += 1 + m;
            }
        }
        while (i < text.size() && text[i] == ' ') ++i;
        p.length = i;
    } else if (!text.empty() && text[0] == '-') {
        p.form = PrefixForm::kNegation;
        p.factor = -1.0f;
        p.length = 1;
    }
    p.name = std::string(text.substr(p.length));
    return p;
}

// The traces of a recognised prefix of the input ("I") or output ("O")
// unit; the output's power form also shows the prefix and name lengths and
// the whole text.
void trace_prefix(const char *side, const Prefix &p, const std::string &text) {
    switch (p.form) {
    case PrefixForm::kPower:
        if (side[0] == 'O')
            MESS_print(kDebugC, "OSC^: %f^%f %f %s %d %d %s\n", p.base, p.exponent, p.factor, p.name.c_str(),
                       static_cast<int>(p.length), static_cast<int>(p.name.size()), text.c_str());
        else
            MESS_print(kDebugC, "%sSC^: %f^%f %f %s\n", side, p.base, p.exponent, p.factor, p.name.c_str());
        break;
    case PrefixForm::kNumber:
        MESS_print(kDebugC, "%sSC: %f %s\n", side, p.factor, p.name.c_str());
        break;
    case PrefixForm::kNegation:
        MESS_print(kDebugC, "%sSC-: %f %s\n", side, p.factor, p.name.c_str());
        break;
    case PrefixForm::kNone:
        break;
    }
}

// --- The unit file -------------------------------------------------------------

// One white-space separated word of at most `max` characters; a longer word
// is read to its end and marked, so that entries stay aligned. `ended_line`
// tells whether the word ended its line (or the file).
struct Word {
    std::string text;
    bool too_long = false;
    bool ended_line = false;
};

bool read_word(FILE *fp, std::size_t max, Word &word) {
    int c;
    do c = std::getc(fp);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    word = Word{};
    for (; c != EOF && !std::isspace(c); c = std::getc(fp)) {
        if (word.text.size() < max)
            word.text += static_cast<char>(c);
        else
            word.too_long = true;
    }
    word.ended_line = c == EOF || c == '\n';
    return true;
}

void skip_line(FILE *fp) {
    int c;
    do c = std::getc(fp);
    while (c != EOF && c != '\n');
}

// A conversion word: an optional scale ("*" and a number) followed by an
// optional offset (a sign and a number), such as "*1.8+32", "-273.15" or
// "*0.001". Nothing for anything else ("*abc", "+", "1.8").
std::optional<Conversion> read_conversion(const std::string &word) {
    Conversion c;
    const std::string_view w = word;
    std::size_t i = 0;
    if (i < w.size() && w[i] == '*') {
        const std::size_t n = scan_number(w.substr(1));
        const std::optional<float> scale = n > 0 ? read_number(w.substr(1), n) : std::nullopt;
        if (!scale) return std::nullopt;
        c.scale = *scale;
        i = 1 + n;
        MESS_print(kDebugC, "SC: %f %s\n", c.scale, word.c_str());
    }
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        const std::size_t n = scan_number(w.substr(i));
        const std::optional<float> offset = n > 0 ? read_number(w.substr(i), n) : std::nullopt;
        if (!offset) return std::nullopt;
        c.offset = *offset;
        MESS_print(kDebugC, w[i] == '+' ? "OF: %f %s\n" : "OF-: %f %s\n", c.offset, word.c_str());
        i += n;
    }
    if (i == 0 || i != w.size()) return std::nullopt;
    return c;
}

// Scale and offset of the first usable entry from `in` to `out` (names
// compared ignoring case); scale 1 and offset 0 when there is none. Only
// that direction counts: the reverse entry is another entry. Entries with
// a word too long or a conversion not understood are skipped with a trace.
Conversion find_entry(FILE *fp, const std::string &in, const std::string &out) {
    Word first, second, third;
    while (read_word(fp, kFileNameMax, first)) {
        if (first.text[0] == '#') {
            if (!first.ended_line) skip_line(fp);
            continue;
        }
        if (!read_word(fp, kFileNameMax, second) || !read_word(fp, kConversionMax, third)) break;
        if (first.too_long || second.too_long || third.too_long) {
            MESS_print(kDebugC, "units file: entry %s... %s... %s... skipped: a word is too long\n",
                       qor::escaped(first.text).c_str(), qor::escaped(second.text).c_str(),
                       qor::escaped(third.text).c_str());
            continue;
        }
        if (!iequals(first.text, in) || !iequals(second.text, out)) continue;
        const std::optional<Conversion> c = read_conversion(third.text);
        if (!c) {
            MESS_print(kDebugC, "units file: entry %s %s %s skipped: conversion not understood\n",
                       first.text.c_str(), second.text.c_str(), qor::escaped(third.text).c_str());
            continue;
        }
        MESS_print(kDebugC, "%s %s %s %f %f\n", first.text.c_str(), second.text.c_str(), third.text.c_str(),
                   c->scale, c->offset);
        return *c;
    }
    return Conversion{};
}

// Looks the bare names up in the unit file; nothing when it cannot be
// opened.
std::optional<Conversion> look_up(const std::string &in, const std::string &out) {
    char name[FILE_NAME_LEN] = "";
    FILE_add_path(RES_get("file_path"), kUnitFile, name);
    qor::Stream fp = qor::open_stream(name, "r", qor::resource_origin("file_path"), "unit file");
    if (!fp) {
        MESS_print(kDebugD, "Unable to open units file: %s\n", qor::escaped(name).c_str());
        return std::nullopt;
    }
    return find_entry(fp.get(), in, out);
}

// --- Resolving a pair ------------------------------------------------------------

// A caller's unit text with '_' as blanks; nothing when it is too long.
std::optional<std::string> unit_text(const char *given) {
    if (!given) return std::string();
    const std::string_view text(given);
    if (text.size() > kUnitTextMax) {
        MESS_print(kDebugC, "Unit text longer than %d characters: %s\n", UNIT_TEXT_MAX,
                   qor::escaped(qor::cut(given, kUnitTextMax + 10)).c_str());
        return std::nullopt;
    }
    return with_blanks(std::string(text));
}

// The conversion from iunit to ounit, through the remembered pair or the
// unit file; nothing when a text is unusable or the file cannot be opened.
// Remembers a pair looked up in the file.
std::optional<Conversion> resolve(const char *iunit, const char *ounit) {
    const std::optional<std::string> in = unit_text(iunit);
    const std::optional<std::string> out = unit_text(ounit);
    if (!in || !out) return std::nullopt;
    if (iequals(*in, *out) || (!in->empty() && out->empty())) return Conversion{1, 1, 0, 1, true};

    Remembered &last = g_units.last;
    if (last.set && iequals(*in, last.in) && iequals(*out, last.out)) return last.conversion;

    const std::optional<Prefix> ip = read_prefix(*in);
    const std::optional<Prefix> op = read_prefix(*out);
    if (!ip || !op) return std::nullopt;
    trace_prefix("I", *ip, *in);
    trace_prefix("O", *op, *out);
    if (op->factor == 0.0f) return std::nullopt;

    const std::string in_name = with_underscores(ip->name);
    const std::string out_name = with_underscores(op->name);
    if (iequals(in_name, out_name)) return Conversion{ip->factor, 1, 0, op->factor, false};

    std::optional<Conversion> found = look_up(in_name, out_name);
    if (!found) return std::nullopt;
    found->in_factor = ip->factor;
    found->out_factor = op->factor;
    last = Remembered{true, iunit ? iunit : "", ounit ? ounit : "", *in, *out, *found};
    return found;
}

// Fields are converted in blocks of a fixed size with vector instructions
// where the compiler offers them: four values at a time, the arithmetic of
// Conversion::apply in the same order (so the same results), each missing
// value put back afterwards. Written out because the compiler will not
// vectorise a division that a missing value skips.
constexpr long kBlock = 16;

#if defined(__GNUC__) || defined(__clang__)
typedef float Lanes __attribute__((vector_size(16)));
constexpr long kLanes = sizeof(Lanes) / sizeof(float);

void convert_block(const Conversion &c, float *values) {
    for (long j = 0; j < kBlock; j += kLanes) {
        Lanes v;
        std::memcpy(&v, values + j, sizeof v);
        const Lanes r = (c.offset + c.scale * (c.in_factor * v)) / c.out_factor;
        const Lanes out = v == kMissing ? v : r;
        std::memcpy(values + j, &out, sizeof out);
    }
}
#else
void convert_block(const Conversion &c, float *values) {
    for (long j = 0; j < kBlock; ++j) values[j] = c.apply(values[j]);
}
#endif

// --- Labels ------------------------------------------------------------------------

struct Label {
    std::string name;
    std::string units;
};

// "name (units)": the text before the first '(' without trailing blanks,
// and the text after it up to the next ')'. A label beginning with '(' has
// neither.
Label split_label(const char *str) {
    const std::string_view text(str);
    Label label;
    const std::size_t open = text.find('(');
    if (open == 0) return label;
    if (open == std::string_view::npos) {
        label.name = std::string(text);
    } else {
        label.name = std::string(text.substr(0, open));
        const std::string_view rest = text.substr(open + 1);
        label.units = std::string(rest.substr(0, rest.find(')')));
    }
    while (!label.name.empty() && label.name.back() == ' ') label.name.pop_back();
    return label;
}

}  // namespace

extern "C" float UNIT_cvt(float value, const char *iunit, const char *ounit) {
    if (value == kMissing) return kMissing;
    // The remembered pair as the caller wrote it last time: no copying.
    const Remembered &last = g_units.last;
    if (last.set && iunit && ounit && std::strcmp(iunit, last.given_in.c_str()) == 0 &&
        std::strcmp(ounit, last.given_out.c_str()) == 0)
        return last.conversion.apply(value);
    try {
        const std::optional<Conversion> c = resolve(iunit, ounit);
        return c ? c->apply(value) : kMissing;
    } catch (...) {
        return kMissing;
    }
}

extern "C" int UNIT_cvt_array(float *values, long n, const char *iunit, const char *ounit) {
    if (n < 0 || (n > 0 && !values)) return -1;
    std::optional<Conversion> c;
    try {
        c = resolve(iunit, ounit);
    } catch (...) {
        return -1;
    }
    if (!c) return -1;
    if (c->identity) return 0;
    long i = 0;
    for (; i + kBlock <= n; i += kBlock) convert_block(*c, values + i);
    for (; i < n; ++i) values[i] = c->apply(values[i]);
    return 0;
}

extern "C" int UNIT_scale(const char *in, float scale, const char *mstr, char *out) {
    if (!out) return -1;
    out[0] = '\0';
    if (!in || !mstr) return -1;
    try {
        const std::optional<std::string> text = unit_text(in);
        if (!text) return -1;
        const std::optional<Prefix> p = read_prefix(*text);
        if (!p) return -1;
        switch (p->form) {
        case PrefixForm::kPower:
            MESS_print(kDebugC, "SC-ISC^: %e^%f %f %s\n", p->base, p->exponent, p->factor, p->name.c_str());
            break;
        case PrefixForm::kNumber:
            MESS_print(kDebugC, "SC-ISC: %e %s\n", p->factor, p->name.c_str());
            break;
        case PrefixForm::kNegation:
            MESS_print(kDebugC, "SC-ISC-: %e %s\n", p->factor, p->name.c_str());
            break;
        case PrefixForm::kNone:
            break;
        }
        const float product = p->factor * scale;
        char label[UNIT_LABEL_LEN];
        std::snprintf(label, sizeof label, "%.0e %s%s", product, p->name.c_str(), mstr);
        qor::copy_text(out, UNIT_LABEL_LEN, label);
        MESS_print(kDebugC, "SC: %s %e = %e = %s %s = %s\n", in, scale, product, p->name.c_str(), mstr, out);
        return 0;
    } catch (...) {
        out[0] = '\0';
        return -1;
    }
}

extern "C" int UNIT_parse(const char *str, char *var, char *units) {
    if (var) var[0] = '\0';
    if (units) units[0] = '\0';
    if (!str || !var || !units) return -1;
    try {
        const Label label = split_label(str);
        qor::copy_text(var, UNIT_PART_LEN, label.name);
        qor::copy_text(units, UNIT_PART_LEN, label.units);
        MESS_print(kDebugC, "%s = %s %s\n", str, var, units);
        return 0;
    } catch (...) {
        return -1;
    }
}

extern "C" int UNIT_change(char *str, const char *units) {
    if (!str || !units) return -1;
    try {
        const Label label = split_label(str);
        MESS_print(kDebugC, "%s = %s %s\n", str, label.name.c_str(), label.units.c_str());
        const std::string changed = label.name + " (" + units + ")";
        std::memcpy(str, changed.c_str(), changed.size() + 1);
        return 0;
    } catch (...) {
        return -1;
    }
}
