// Plot labels: six texts around a plot (three above, three below), one per
// overlay drawn on it. Later overlays either keep their own labels or, in
// appending mode, add their text to the base overlay's label; label patterns
// expand the plot's date and forecast hour.
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "internal.h"
#include "qor.h"

namespace {

// Keeps one global table of plot labels, six positions by six overlays, and fills it from callers'
// texts and from patterns. PLT_init_labels clears the texts and offsets, and PLT_set_overlay,
// PLT_next_overlay and PLT_set_label_type choose which overlay the position setters write and
// whether they copy into it or append to overlay 0. PLT_next_overlay records how long each
// overlay-0 label is at that moment, and appends start from that offset, so within one overlay a
// new addition replaces the previous one while earlier overlays' additions stay. PLT_label_format
// expands % codes from the date and forecast hour stored by PLT_label_date and PLT_label_for_time.
constexpr int kPositions = 6;
constexpr int kOverlays = 6;
constexpr int kLastOverlay = kOverlays - 1;
// Appending keeps the base label and its additions below this length.
constexpr std::size_t kAppendLimit = 60;

enum Position { kUpLeft, kUpCenter, kUpRight, kLowLeft, kLowCenter, kLowRight };

struct LabelState {
    // Indexed as label[position][overlay]; in appending mode only overlay 0 collects the text of
    // later overlays.
    char label[kPositions][kOverlays][PLT_LABEL_LEN];
    // Per position: the length of the overlay-0 label when the current
    // overlay began, where appended text goes.
    int label_ind[kPositions];
    int overlay;
    int over_base;
    int num_over;
    int lab_type;  // negative: later overlays append to the base label
    Date date;
    long fhour;
};

LabelState g_labels{};

bool valid_position(int lab) { return lab >= 0 && lab < kPositions; }
bool valid_overlay(int over) { return over >= 0 && over < kOverlays; }

// Indices above 5 become 5, and num_over only grows to cover the result; a negative index passes
// through, after which the position setters write nothing.
int capped_overlay(int ind) {
    if (ind > kLastOverlay) ind = kLastOverlay;
    if (g_labels.num_over < ind) g_labels.num_over = ind;
    return ind;
}

// A position's label: appended in appending mode past the base overlay,
// else the current overlay's own.
int set_position(Position lab, const char *str) {
    const LabelState &s = g_labels;
    // With a negative overlay neither branch runs and 0 comes back without any label changing.
    if (s.lab_type < 0 && s.overlay > 0) return PLT_label_strcat(lab, str);
    if (s.overlay >= 0) return PLT_label_strcpy(lab, str);
    return 0;
}

// --- Label patterns ---------------------------------------------------------

int forecast_code(long fhour) {
    // A forecast hour outside the int range becomes QOR_MISSING instead of being truncated.
    return (fhour < INT_MIN || fhour > INT_MAX) ? QOR_MISSING : static_cast<int>(fhour);
}

std::string date_label(Date date) {
    char text[40];  // what DATE_make_label writes
    DATE_make_label(&date, text);
    return text;
}

std::string valid_label(const LabelState &s) {
    char text[DATE_LABEL_FOR_LEN];
    DATE_make_label_valid_time(forecast_code(s.fhour), &s.date, text);
    return text;
}

std::string fhour_label(const LabelState &s, int flag) {
    char text[DATE_FHOUR_LEN];
    return DATE_fhour_label(text, forecast_code(s.fhour), flag);
}

std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%2.2d", value);
    return text;
}

struct LabelCode {
    char code;
    std::string (*text)(LabelState &);
};

// Each code's function builds its text from the state it is given; the numeric fields are padded
// to two digits, so a month of 3 gives "03" and a year of 2007 gives "07".
constexpr LabelCode kLabelCodes[] = {
    {'D', [](LabelState &s) { return date_label(s.date); }},
    {'V', [](LabelState &s) { return valid_label(s); }},
    {'W',
     [](LabelState &s) {
         s.date.hour = QOR_MISSING;  // the plot's date keeps it
         return valid_label(s);
     }},
    {'y', [](LabelState &s) { return two_digits(s.date.year % 100); }},
    {'m', [](LabelState &s) { return two_digits(s.date.month); }},
    {'d', [](LabelState &s) { return two_digits(s.date.day); }},
    {'h', [](LabelState &s) { return two_digits(s.date.hour); }},
    {'n', [](LabelState &s) { return two_digits(s.date.min); }},
    {'b', [](LabelState &s) { return std::string(DATE_month(s.date.month)).substr(0, 3); }},
    {'f', [](LabelState &s) { return fhour_label(s, 0); }},
    {'F', [](LabelState &s) { return fhour_label(s, 1); }},
    {'%', [](LabelState &) { return std::string("%"); }},
};

// A linear search; an unknown character gives null, and PLT_label_format then drops both the "%"
// and that character.
const LabelCode *label_code(char c) {
    for (const LabelCode &l : kLabelCodes)
        if (l.code == c) return &l;
    return nullptr;
}

}  // namespace

extern "C" int PLT_init_labels(void) {
    LabelState &s = g_labels;
    std::memset(s.label, 0, sizeof s.label);
    std::memset(s.label_ind, 0, sizeof s.label_ind);
    s.num_over = 0;
    return 0;
}

extern "C" int PLT_set_num_overlay(int ind) {
    LabelState &s = g_labels;
    // A negative value sets the count outright to its magnitude, with INT_MIN mapped to INT_MAX
    // because negating it would overflow; a non-negative value only raises the count.
    if (ind < 0)
        s.num_over = ind == INT_MIN ? INT_MAX : -ind;
    else if (ind > s.num_over)
        s.num_over = ind;
    return 0;
}

extern "C" int PLT_set_overlay(int ind) {
    g_labels.overlay = capped_overlay(ind);
    return 0;
}

extern "C" int PLT_set_overlay_base(int ind) {
    g_labels.over_base = capped_overlay(ind);
    return 0;
}

extern "C" int PLT_get_overlay_base(void) { return g_labels.over_base; }

extern "C" int PLT_next_overlay(void) {
    LabelState &s = g_labels;
    // Overlay 5 is the last: the call returns -1 and changes nothing.
    if (s.overlay >= kLastOverlay) return -1;
    ++s.overlay;
    // The label type moves one step away from zero with each overlay and keeps its sign, so a type
    // of 0 stays 0.
    if (s.lab_type > 0) ++s.lab_type;
    if (s.lab_type < 0) --s.lab_type;
    for (int lab = 0; lab < kPositions; ++lab)
        s.label_ind[lab] = static_cast<int>(std::strlen(s.label[lab][0]));
    if (s.num_over < s.overlay) s.num_over = s.overlay;
    return s.overlay;
}

extern "C" int PLT_get_num_over(void) { return g_labels.num_over; }
extern "C" int PLT_get_label_type(void) { return g_labels.lab_type; }

extern "C" int PLT_set_label_type(int val) {
    g_labels.lab_type = val;
    return 0;
}

extern "C" int PLT_label_strcpy(int lab, const char *str) {
    LabelState &s = g_labels;
    if (!valid_position(lab) || !valid_overlay(s.overlay)) return -1;
    // A text longer than a label keeps what fits.
    qor::copy_text(s.label[lab][s.overlay], PLT_LABEL_LEN, qor::cut(str, PLT_LABEL_LEN));
    return 0;
}

extern "C" int PLT_label_strcat(int lab, const char *str) {
    LabelState &s = g_labels;
    if (!valid_position(lab) || !str) return -1;
    // The addition goes after a separating space at the recorded offset, overwriting whatever
    // followed it; offset plus text must stay below 60, so a 50-character base takes at most 9
    // characters, ending with the NUL at index 60.
    const std::size_t len = strnlen(str, kAppendLimit);
    const std::size_t at = static_cast<std::size_t>(s.label_ind[lab]);
    if (len + at >= kAppendLimit) return -1;
    char *base = s.label[lab][0];
    base[at] = ' ';
    std::memcpy(base + at + 1, str, len);
    base[at + 1 + len] = '\0';
    return 0;
}

extern "C" const char *PLT_get_label(int lab, int over) {
    // The pointer is into the global table, so its text changes with later label calls.
    if (!valid_position(lab) || !valid_overlay(over)) return nullptr;
    return g_labels.label[lab][over];
}

extern "C" int PLT_label_up_left(const char *str) { return set_position(kUpLeft, str); }
extern "C" int PLT_label_up_center(const char *str) { return set_position(kUpCenter, str); }
extern "C" int PLT_label_up_right(const char *str) { return set_position(kUpRight, str); }
extern "C" int PLT_label_low_left(const char *str) { return set_position(kLowLeft, str); }
extern "C" int PLT_label_low_center(const char *str) { return set_position(kLowCenter, str); }
extern "C" int PLT_label_low_right(const char *str) { return set_position(kLowRight, str); }

extern "C" int PLT_label_date(const Date *datim) {
    if (!datim) return -1;
    g_labels.date = *datim;
    return 0;
}

extern "C" int PLT_label_for_time(long val) {
    g_labels.fhour = val;
    return 0;
}

extern "C" int PLT_label_format(const char *form, char *str) {
    if (!form || !str) return -1;
    try {
        std::string out;
        // The length is checked before each character, so one expansion can run past
        // PLT_FORMAT_LEN; the final copy is given PLT_FORMAT_LEN as the size of str.
        for (std::size_t i = 0; form[i] && out.size() < PLT_FORMAT_LEN; ++i) {
            const char c = form[i];
            // An underscore stands for a space: "%d_%b" with day 5 and month 3 gives "05 "
            // followed by the first three characters of DATE_month(3).
            if (c == '_') {
                out += ' ';
            } else if (c != '%') {
                out += c;
            } else if (form[i + 1]) {  // a lone "%" at the end is dropped
                if (const LabelCode *code = label_code(form[++i])) out += code->text(g_labels);
            }
        }
        qor::copy_text(str, PLT_FORMAT_LEN, out);
        return 0;
    } catch (const std::exception &) {
        str[0] = '\0';
        return -1;
    }
}
