// String and line utilities: in-place editing, classification, splitting,
// case-blind comparison, bounded copying, number formatting, choosing a menu
// entry and reading text files one line at a time.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "internal.h"
#include "qor.h"

namespace {

// Case rules cover the ASCII letters only, whatever the locale says.
int ascii_lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
int ascii_upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Control characters and bytes outside ASCII read as blanks on a line.
bool is_blankish(unsigned char c) { return c <= ' ' || c >= 128; }

// Removes every character for which drop() holds; the rest closes up.
template <class Pred> void remove_if_in_place(char *str, Pred drop) {
    char *out = str;
    for (const char *in = str; *in; ++in)
        if (!drop(static_cast<unsigned char>(*in))) *out++ = *in;
    *out = '\0';
}

void trim_trailing(char *str, char c) {
    size_t n = std::strlen(str);
    while (n > 0 && str[n - 1] == c) --n;
    str[n] = '\0';
}

// Hands one malloc'd copy of `text` and the references into it to the
// caller as a parsed array; argv[0] is the copy's start, so freeing argv[0]
// and argv releases everything. A null entry closes the array.
int hand_out(const std::string &text, const std::vector<size_t> &starts, int *argc, char ***argv) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    char **refs = static_cast<char **>(std::malloc((starts.size() + 1) * sizeof(char *)));
    if (!copy || !refs) {
        std::free(copy);
        std::free(refs);
        return -1;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    for (size_t i = 0; i < starts.size(); ++i) refs[i] = copy + starts[i];
    refs[starts.size()] = nullptr;
    *argc = static_cast<int>(starts.size());
    *argv = refs;
    return 0;
}

void clear_parsed(int *argc, char ***argv) {
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
}

// Splits into command words: the first word runs to the first blank; later
// words are separated by runs of blanks, and a word that opens with a double
// quote runs to the next double quote with its blanks. Words are cut out of
// `text` by writing zero bytes into it.
std::vector<size_t> command_words(std::string &text) {
    std::vector<size_t> starts{0};
    size_t i = text.find(' ');
    if (i == std::string::npos) return starts;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && text[i] == ' ') text[i++] = '\0';
        if (i >= n) break;
        if (text[i] == '"') {
            starts.push_back(i + 1);
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) break;
            text[close] = '\0';
            i = close + 1;
        } else {
            starts.push_back(i);
            while (i < n && text[i] != ' ') ++i;
        }
    }
    return starts;
}

int split_command(std::string text, int *argc, char ***argv) {
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (text.empty()) return -1;
    std::vector<size_t> starts = command_words(text);
    return hand_out(text, starts, argc, argv);
}

// Reads up to len bytes that are not a newline, as the scan set "%[^\n]"
// does: a newline that stops the read stays in the stream. Gives the count
// read, or -1 when the stream ends before a byte could be read.
int read_field(FILE *fp, char *out, int len) {
    int n = 0;
    while (n < len) {
        int c = std::getc(fp);
        if (c == EOF) {
            if (n == 0) {
                out[0] = '\0';
                return -1;
            }
            break;
        }
        if (c == '\n') {
            std::ungetc(c, fp);
            break;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n;
}

// One line: the newline that ended the previous read (or an empty line) is
// stepped over once before reading again, so an empty line at the very start
// of a stream is skipped and a final newline makes no extra empty line.
// Gives the count of bytes read, 0 for an empty line, -1 at the end.
int read_line(FILE *fp, char *out, int len) {
    if (!fp || !out) return -1;
    if (len < 1) {
        out[0] = '\0';
        return -1;
    }
    int n = read_field(fp, out, len);
    if (n != 0) return n;
    std::getc(fp);  // the newline read_field left in the stream
    return read_field(fp, out, len);
}

}  // namespace

extern "C" int fill_string(char *str, char tar, char fill) {
    if (!str) return 0;
    for (char *p = str; *p; ++p)
        if (*p == tar) *p = fill;
    return 0;
}

extern "C" int strip_string(char *str, char tar) {
    if (!str) return 0;
    remove_if_in_place(str, [tar](unsigned char c) { return c == static_cast<unsigned char>(tar); });
    return 0;
}

extern "C" int wsstrip_string(char *str) {
    if (!str) return 1;
    remove_if_in_place(str, [](unsigned char c) { return c == '\n' || c == '\r'; });
    return 1;
}

extern "C" int wstrim_string(char *str) {
    if (!str) return 1;
    wsstrip_string(str);
    trim_trailing(str, ' ');
    return 1;
}

extern "C" int trim_string(char *str) {
    if (str) trim_trailing(str, ' ');
    return 0;
}

extern "C" int trim_cr_string(char *str) {
    if (str) trim_trailing(str, '\r');
    return 0;
}

extern "C" int strip_spaces(char *str) {
    if (!str) return 0;
    trim_trailing(str, ' ');
    char *out = str;
    for (const char *in = str; *in; ++in)
        if (!(*in == ' ' && out > str && out[-1] == ' ')) *out++ = *in;
    *out = '\0';
    return 0;
}

extern "C" int strip_escape(char *str) {
    if (!str) return 0;
    char *out = str;
    for (const char *in = str; *in; ++in) {
        if (*in == '\\') {
            if (!*++in) break;
        }
        *out++ = *in;
    }
    *out = '\0';
    return 0;
}

extern "C" int shift_string(char *str, int n) {
    if (!str) return 0;
    const size_t len = std::strlen(str);
    // A count beyond the length empties the text instead of reaching outside it.
    if (n < 0) {
        size_t drop = std::min(len, static_cast<size_t>(-static_cast<long>(n)));
        std::memmove(str, str + drop, len - drop + 1);
    } else {
        str[len - std::min(len, static_cast<size_t>(n))] = '\0';
    }
    return 0;
}

extern "C" int up_string(char *str) {
    if (!str || !*str) return 0;
    for (char *p = str; *p; ++p) *p = static_cast<char>(ascii_upper(static_cast<unsigned char>(*p)));
    return 1;
}

extern "C" int low_string(char *str) {
    if (!str || !*str) return 0;
    for (char *p = str; *p; ++p) *p = static_cast<char>(ascii_lower(static_cast<unsigned char>(*p)));
    return 1;
}

extern "C" int clean_line(char *str) {
    if (!str || !*str) return 0;
    size_t n = std::strlen(str);
    while (n > 0 && static_cast<unsigned char>(str[n - 1]) < ' ') --n;
    str[n] = '\0';
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(str[i]);
        if (c < ' ' || c >= 128) str[i] = ' ';
    }
    return 1;
}

extern "C" int string_is_float(const char *str) {
    if (!str || !*str) return 0;
    return std::strpbrk(str, ".E") != nullptr;
}

extern "C" int string_is_alpha(const char *str) {
    if (!str || !*str) return 0;
    for (const char *p = str; *p; ++p)
        if (!std::isalpha(static_cast<unsigned char>(*p))) return 0;
    return 1;
}

extern "C" int string_is_num(const char *str) {
    if (!str || !*str) return 0;
    const char *p = (*str == '-') ? str + 1 : str;
    for (; *p; ++p)
        if (!is_digit(static_cast<unsigned char>(*p))) return 0;
    return 1;
}

extern "C" int string_is_num_len(const char *str, int len) {
    if (!str || !*str) return 0;
    // The terminating zero is not a digit, so a short text stops the loop.
    for (int i = 0; i < len; ++i)
        if (!is_digit(static_cast<unsigned char>(str[i]))) return 0;
    return 1;
}

extern "C" int string_is_blank(const char *str) {
    if (!str) return 1;
    for (const char *p = str; *p; ++p)
        if (!is_blankish(static_cast<unsigned char>(*p))) return 0;
    return 1;
}

extern "C" char *create_string(const char *str) {
    if (!str) return nullptr;
    size_t n = std::strlen(str) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy) std::memcpy(copy, str, n);
    return copy;
}

extern "C" char *create_strcat(const char *oldstr, const char *delim, const char *string) {
    return qor::guarded<char *>(nullptr, [&]() -> char * {
        if (!string) return nullptr;
        std::string joined = std::string(oldstr ? oldstr : "") + (delim ? delim : "") + string;
        return create_string(joined.c_str());
    });
}

extern "C" int parse_string(const char *str, char delim, int *argc, char ***argv) {
    clear_parsed(argc, argv);
    if (!str || !*str || !argc || !argv) return -1;
    try {
        // The fields are cut out of one copy of the text: every field but
        // the last is followed by the delimiter's place, now a zero byte.
        const std::vector<std::string> fields = qor::split(str, delim);
        std::string text;
        std::vector<size_t> starts;
        for (const std::string &field : fields) {
            starts.push_back(text.size());
            text += field;
            text += '\0';
        }
        if (!text.empty()) text.pop_back();
        return hand_out(text, starts, argc, argv);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

extern "C" int parse_command(const char *str, int *argc, char ***argv) {
    return qor::guarded<int>(-1, [&]() -> int {
        clear_parsed(argc, argv);
        if (!str || !*str || !argc || !argv) return -1;
        return split_command(std::string(str + std::strspn(str, " ")), argc, argv);
    });
}

extern "C" int parse_command_line(const char *command, const char *string, int *argc, char ***argv) {
    return qor::guarded<int>(-1, [&]() -> int {
        clear_parsed(argc, argv);
        if (!string || !argc || !argv) return -1;
        if (!command) command = "";
        if (!*command && !*string) return -1;
        // The command goes in front unchanged; only the arguments lose their
        // leading blanks.
        std::string text = std::string(command) + " " + (string + std::strspn(string, " "));
        return split_command(std::move(text), argc, argv);
    });
}

extern "C" int free_parsed_array(int argc, char **argv) {
    if (argc == 0 || !argv) return 0;
    std::free(argv[0]);
    std::free(argv);
    return 0;
}

extern "C" int stricmp(const char *s1, const char *s2) {
    if (!s1 || !s2) return 1;
    const unsigned char *a = reinterpret_cast<const unsigned char *>(s1);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(s2);
    while (*a && ascii_lower(*a) == ascii_lower(*b)) ++a, ++b;
    return ascii_lower(*a) - ascii_lower(*b);
}

extern "C" int strnicmp(const char *s1, const char *s2, int n) {
    if (!s1 || !s2) return 1;
    if (n <= 0) return 0;  // no characters compared: equal
    const unsigned char *a = reinterpret_cast<const unsigned char *>(s1);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(s2);
    for (int i = 0; i < n - 1 && *a && ascii_lower(*a) == ascii_lower(*b); ++i) ++a, ++b;
    return ascii_lower(*a) - ascii_lower(*b);
}

extern "C" int searchstr(char *const *array, int n, const char *str) {
    if (!array || !str) return 0;
    for (int i = 0; i < n; ++i)
        if (array[i] && stricmp(array[i], str) == 0) return 1;
    return 0;
}

extern "C" char *strlstr(const char *s1, const char *s2) {
    if (!s1 || !s2) return nullptr;
    const size_t n1 = std::strlen(s1), n2 = std::strlen(s2);
    if (n2 == 0) return n1 ? const_cast<char *>(s1 + n1 - 1) : nullptr;
    for (size_t i = n1 >= n2 ? n1 - n2 + 1 : 0; i-- > 0;)
        if (std::memcmp(s1 + i, s2, n2) == 0) return const_cast<char *>(s1 + i);
    return nullptr;
}

extern "C" int strntcpy(char *str1, const char *str2, int n) {
    if (!str1) return 1;
    // Never reads past the end of str2: a shorter source gives the same
    // text as copying n bytes would, without touching what lies beyond it.
    size_t count = (str2 && n > 0) ? strnlen(str2, static_cast<size_t>(n)) : 0;
    if (count) std::memcpy(str1, str2, count);
    str1[count] = '\0';
    return 1;
}

extern "C" int strmcat(char *s1, const char *s2, int m) {
    if (!s1 || !s2) return 0;
    size_t have = std::strlen(s1);
    if (m < 0 || have >= static_cast<size_t>(m)) return 0;
    size_t add = strnlen(s2, static_cast<size_t>(m) - have);
    std::memcpy(s1 + have, s2, add);
    s1[have + add] = '\0';
    return 1;
}

// One integer of a set_num format, held to what a field width or a count of
// digits can sensibly be.
static int format_number(const char *&p) {
    while (*p == ' ') ++p;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return 0;
    p = end;
    return static_cast<int>(std::clamp(v, 0L, 99L));
}

extern "C" char *set_num(char *str, const char *format, float x) {
    if (!str) return str;
    int width = 0, digits = 0, least = 0;
    if (format) {
        // "%d.%d.%d": field width, significant digits, least decimals.
        const char *p = format;
        int *parts[] = {&width, &digits, &least};
        for (int *part : parts) {
            *part = format_number(p);
            if (*p != '.') break;
            ++p;
        }
    }
    double v = std::fabs(x) < 0.00001f ? 0.0 : x;
    int order = 2;
    if (v != 0.0 && std::isfinite(v)) order = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    if (width <= 0) width = digits + 1;
    if (width > 9) width = 9;
    int decimals = digits - (order + 1);
    if (decimals < least) decimals = least;
    // A negative precision is no number format, and a huge one only pads
    // zeros into the caller's text; with at most 20 decimals the largest
    // float (39 digits) and its sign fit QOR_SET_NUM_SIZE.
    decimals = std::max(0, std::min(decimals, 20));
    if (width < decimals) width = decimals;
    std::snprintf(str, QOR_SET_NUM_SIZE, "%*.*f", width, decimals, v);
    return str;
}

extern "C" int chk_arg(const char *arg, const char *const *items, int num_items) {
    if (!arg) return QOR_MISSING;
    for (int i = 0; items && i < num_items; ++i)
        if (items[i] && stricmp(items[i], arg) == 0) return i;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(arg, &end, 10);
    if (end == arg || errno == ERANGE) return QOR_MISSING;
    return (v >= 1 && v <= num_items) ? static_cast<int>(v) : QOR_MISSING;
}

extern "C" int fgetline(FILE *fp, char *out) { return read_line(fp, out, 160); }

extern "C" int fskipline(FILE *fp) {
    if (!fp) return -1;
    int c = std::getc(fp);
    if (c == EOF) return -1;
    while (c != '\n' && c != EOF) c = std::getc(fp);
    return 0;
}

extern "C" int fgetnline(FILE *fp, char *out, int len) { return read_line(fp, out, len); }

extern "C" int fgetstring(FILE *fp, char *out, int len) {
    int n = read_line(fp, out, len);
    return n > 0 ? 1 : n;
}

extern "C" int fget_rawstring(FILE *fp, char *out, int len) {
    int result = fgetstring(fp, out, len);
    if (result < 0) return result;
    for (size_t i = std::strlen(out); i-- > 0;) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == '\r')
            out[i] = '\0';
        else if (is_blankish(c))
            out[i] = ' ';
    }
    return result;
}

// --- Shared text helpers of the library's modules ---------------------------

namespace qor {

std::size_t copy_text(char *out, std::size_t size, std::string_view text) {
    if (!out || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    if (n) std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

std::string cut(const char *text, std::size_t max) {
    if (!text) return {};
    return std::string(text, strnlen(text, max));
}

std::vector<std::string> split(std::string_view text, char delim) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    const std::size_t last = text.find_last_not_of(delim);
    // A text of delimiters only is one empty item.
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delim, start);
        if (at == std::string_view::npos) break;
        items.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    items.emplace_back(text.substr(start));
    return items;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

bool parse_long(std::string_view text, long min, long max, long &out) {
    const std::string s(text);
    const char *begin = s.c_str();
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool parse_double(std::string_view text, double &out) {
    const std::string s(text);
    const char *begin = s.c_str();
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool scan_int(const char *&p, int &out, int width) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char *start = p;
    const char *limit = width > 0 ? p + width : nullptr;
    auto room = [&](const char *q) { return !limit || q < limit; };
    bool negative = false;
    if (room(p) && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long v = 0;
    bool digits = false, overflow = false;
    while (room(p) && is_digit(static_cast<unsigned char>(*p))) {
        digits = true;
        if (v <= INT_MAX) v = v * 10 + (*p - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) overflow = true;
        ++p;
    }
    if (!digits) {
        p = start;
        return false;
    }
    if (negative) v = -v;
    if (overflow || v > INT_MAX || v < INT_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= ' ' && c != 0x7f) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace qor
