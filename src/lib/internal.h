// What the library's own modules share and programs do not see: named
// message types, the one splitter, the one bounded copy, the one case-blind
// comparison, checked number reading, escaping of outside text for messages,
// and the one owner of an open stream with the one way a file name is opened.
//
// Every module uses these rather than a private copy, so that a rule (how
// empty items split, how a pipe is closed, when a command may run) is stated
// once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "qor.h"

namespace qor {

// --- Message types ---------------------------------------------------------
// The groups of qor.h, and the four sub-levels of the debug group: a trace at
// kDebugA shows with "debug,a", one at kDebugD only with the full "debug".
inline constexpr M_type kPrint = M_PRINT;
inline constexpr M_type kError = M_ERROR;
inline constexpr M_type kWarn = M_WARN;
inline constexpr M_type kMess = M_MESS;
inline constexpr M_type kDebugA = M_DEBUG & M_SUB_A;  // 0x10000000
inline constexpr M_type kDebugB = M_DEBUG & M_SUB_B;  // 0x20000000
inline constexpr M_type kDebugC = M_DEBUG & M_SUB_C;  // 0x40000000
inline constexpr M_type kDebugD = M_DEBUG & M_SUB_D;  // 0x80000000

// --- Text ------------------------------------------------------------------

// Copies at most size - 1 bytes of text into out and terminates it; writes
// nothing when out is null or size is 0. Gives the number of bytes copied.
std::size_t copy_text(char *out, std::size_t size, std::string_view text);

// At most max bytes of a text that may be null (null gives "").
std::string cut(const char *text, std::size_t max);

// True when text and its terminator fit into size bytes.
inline bool fits(std::string_view text, std::size_t size) { return text.size() < size; }

// Splits a list at a delimiter, the suite's one rule: trailing delimiters
// are dropped, every other delimiter separates two items (which may be
// empty), an empty text has no item and a text of delimiters only is one
// empty item. So "a,,b" gives three items, "a,b," two and ",a" two.
std::vector<std::string> split(std::string_view text, char delim);

// The words of a text, separated by runs of white space (blanks, tabs,
// line ends); no empty words.
std::vector<std::string> words(std::string_view text);

// Case-blind comparison of ASCII letters, whatever the locale says.
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view text, std::string_view prefix);

// Reads a whole text as a decimal integer within [min, max]; false (out
// untouched) for anything else: no digits, trailing characters, overflow.
// Leading blanks are allowed.
bool parse_long(std::string_view text, long min, long max, long &out);
// The same for a finite floating-point number.
bool parse_double(std::string_view text, double &out);

// Reads a decimal integer at p as scanf's "%d" does (leading white space, a
// sign, digits), at most `width` characters of sign and digits (0: any
// number), and moves p past what it read. False when there are no digits or
// the number does not fit an int: out is then untouched.
bool scan_int(const char *&p, int &out, int width = 0);

// Outside text made safe to show: control bytes and DEL become \n, \t, \r or
// \xNN, a backslash stays as it is. Bytes of 128 and above pass unchanged.
std::string escaped(std::string_view text);

// --- Streams and file names ------------------------------------------------

// Where a file name came from. A command pipe ("|command") runs only for a
// name the user typed: on the command line, in the environment, or in the
// program's own call of FILE_open. Names read from defaults files, region
// and location files, any other file, or a loop window are data, and a pipe
// among them is refused.
enum class Origin { kUser, kData };

// One open stream and how it is closed: a file with fclose, a command pipe
// with pclose, the standard streams only flushed (they belong to the
// process). Moving hands the stream on; the destructor closes it.
class Stream {
public:
    enum class Kind { kNone, kFile, kPipe, kStandard };

    Stream() = default;
    Stream(FILE *fp, Kind kind) : fp_(fp), kind_(fp ? kind : Kind::kNone) {}
    Stream(Stream &&other) noexcept : fp_(other.fp_), kind_(other.kind_) { other.forget(); }
    Stream &operator=(Stream &&other) noexcept;
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    ~Stream() { close(); }

    FILE *get() const { return fp_; }
    explicit operator bool() const { return fp_ != nullptr; }
    Kind kind() const { return kind_; }
    bool is_pipe() const { return kind_ == Kind::kPipe; }
    bool is_standard() const { return kind_ == Kind::kStandard; }

    // Closes as the kind requires; 0 when all went well (a pipe's command
    // ended with status 0, a file's buffered data was written), else -1.
    int close();
    // Gives up ownership without closing.
    FILE *release();

private:
    void forget() {
        fp_ = nullptr;
        kind_ = Kind::kNone;
    }
    FILE *fp_ = nullptr;
    Kind kind_ = Kind::kNone;
};

// Opens a file name by the suite's conventions (standard-stream names, "|"
// command pipes, "~user" paths, directories created for writing). Every
// descriptor it makes is close-on-exec. A pipe whose name has Origin::kData
// is refused with one warning naming `source` (such as "defaults file
// ./.qordef" or "region file qor.reg") and how to allow it; the result is
// then an empty stream. Every module opens names through this function.
Stream open_stream(const char *name, const char *access, Origin origin, const char *source);

// The weaker of two origins: a name made of parts (a directory from one
// resource and a file name from another) is only as trusted as its least
// trusted part.
inline Origin weaker(Origin a, Origin b) { return a == Origin::kUser ? b : a; }

// Where the current value of a stored resource came from: kUser when the
// command line, the environment or the program's own call (RES_new,
// RES_put) set it; kData when a defaults file or a loop window did, or when
// the resource is not stored.
Origin resource_origin(const char *name);
// The same source as a text for messages: "the command line", "the
// environment", "defaults file ./.qordef", "loop window 3", "the program".
std::string resource_source(const char *name);

// A loop window stopped answering: says "Queue not responding!!" and ends
// the program with status 7.
[[noreturn]] void window_not_responding();

// --- Entries of the C interface ------------------------------------------------

// Runs the body of a C entry point; an exception (memory running out) ends
// the call with the operation's failure result instead of crossing into C.
template <class R, class Body> R guarded(R failure, Body &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// --- Operations that take the origin of their text -----------------------------
// The public operations call these with Origin::kUser (the program's own
// call); the library calls them with the origin of the text's source.

// Message settings, as MESS_set_str: a log file named "|command" runs only
// for a user's setting.
int mess_set_str(const char *str, Origin origin, const char *source);
// Opens a defaults file, as DEF_open: a "|command" name runs only when it
// came from the user.
int def_open(const char *filename, Origin origin, const char *source);
// The name of the defaults file open now (a directory's file resolved).
std::string def_file_name();
// The position of a location, as CTY_get_loc: the location file's name has
// the origin given (the city_file and file_path resources their own).
int cty_get_loc(const char *city_file, const char *id, float *lat, float *lon, Origin origin,
                const char *source);
// The abbreviations of the built-in regions, comma-separated, with or
// without the last ("var", whose centre is asked for).
std::string builtin_region_list(bool with_last);
// A domain text, as DOM_decode: file names inside it (fi:FILE, FILE:REGION,
// id:FILE:ID) have the text's origin.
int domain_decode(const char *str, Domain *domain, Origin origin, const char *source);

}  // namespace qor
