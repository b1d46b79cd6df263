// mess: every text the suite writes for a person goes through MESS_print,
// which filters it by the process-wide message level and sends it to the
// terminal, an optional log file and an optional copy file, pausing the
// terminal every screenful when asked to.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "mess_internal.h"
#include "qor.h"

namespace {

constexpr M_type kDefaultLevel = 0x000FFFFF; // every group up to "out2"
constexpr M_type kErrorBits = M_ERROR;
constexpr M_type kWarnBits = M_WARN;
constexpr int kDefaultMaxLines = 22;
constexpr std::size_t kFileNameSize = 160; // 159 characters and the end

// Terminal and log modes (mess_out).
constexpr int kOutTimed = -1;    // terminal, log lines prefixed with the time
constexpr int kOutFileOnly = 0;  // log only
constexpr int kOutNormal = 1;    // terminal and log
constexpr int kOutPerMessage = 2; // terminal, log file reopened for each message

// Paging modes.
constexpr int kPageNever = 0;
constexpr int kPageOnRequest = 1; // only where a caller holds the screen
constexpr int kPageAuto = 2;

// Plain data only, so that the state needs no constructor at start-up and
// stays usable from exit handlers.
struct MessState {
    M_type level = kDefaultLevel;
    int explicit_sets = 0;
    int out = kOutNormal;
    int page = kPageOnRequest;
    int lines = 0;
    int max_lines = kDefaultMaxLines;
    qor::Stream copy;
    qor::Stream log;
    char log_name[kFileNameSize] = {};
    char filename[kFileNameSize] = {};
    // Where the per-message log file's name came from.
    qor::Origin filename_origin = qor::Origin::kUser;
    // The first destination that could not be opened or written, and why;
    // empty while every message reached all of its destinations.
    char failure[1024] = {};
};

MessState state;

// Remembers the first failure, for MESS_failure and the program's status.
void note_failure(const char *destination, int err) {
    if (state.failure[0]) return;
    std::snprintf(state.failure, sizeof state.failure, "%s: %s", destination, std::strerror(err));
}

// Writes a whole text to a stream; false (errno kept) when it could not be.
// A command that has ended does not end the program with SIGPIPE: the
// write fails, and the other destinations still get the message.
bool write_all(const qor::Stream &stream, const char *data, std::size_t size) {
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const bool pipe = stream.is_pipe();
    if (pipe) sigaction(SIGPIPE, &ignore, &previous);
    errno = 0;
    const bool ok = std::fwrite(data, 1, size, stream.get()) == size && std::fflush(stream.get()) == 0;
    const int err = errno;
    if (pipe) sigaction(SIGPIPE, &previous, nullptr);
    errno = err;
    return ok;
}

// The log destination's name for messages: "log file NAME" or "log command
// NAME".
std::string destination_name(const char *name) {
    return std::string(name[0] == '|' ? "log command " : "log file ") + qor::escaped(name);
}

// Every bit below the highest set bit is set as well.
M_type fill_down(M_type value) {
    if (value == 0) return 0;
    M_type top = 1U << 31;
    while ((value & top) == 0) top >>= 1;
    return value | (top - 1);
}

std::string format_message(const char *format, va_list ap) {
    va_list measure;
    va_copy(measure, ap);
    int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size <= 0) return std::string();
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, ap);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

void write_log(const qor::Stream &log, const std::string &text, const char *name) {
    std::string line;
    if (state.out == kOutTimed) {
        char now[32] = {};
        DATE_get_current_str(now);
        now[sizeof now - 1] = '\0';
        line = std::string(now) + " -- ";
    }
    line += text;
    if (!write_all(log, line.data(), line.size())) note_failure(destination_name(name).c_str(), errno);
}

// Flushing the other stream first keeps the order of interleaved output
// when standard output and standard error go to one file.
void write_terminal(FILE *fp, const char *data, std::size_t size) {
    std::fflush(fp == stderr ? stdout : stderr);
    errno = 0;
    if (std::fwrite(data, 1, size, fp) != size || (fp == stderr && std::fflush(stderr) != 0))
        note_failure(fp == stderr ? "standard error" : "standard output", errno ? errno : EIO);
}

bool is_error_or_warning(M_type type) { return (type & (kErrorBits | kWarnBits)) != 0; }

int count_newlines(const char *text) {
    int n = 0;
    for (const char *p = text; *p; ++p)
        if (*p == '\n') ++n;
    return n;
}

// The log file opened for each message; a name longer than the limit is
// refused, never cut into the name of another file.
void copy_filename(const std::string &name, qor::Origin origin) {
    state.filename[0] = '\0';
    if (!qor::fits(name, sizeof state.filename)) {
        state.out = kOutNormal;
        note_failure("log file", ENAMETOOLONG);
        MESS_print(qor::kWarn, "Log file name longer than %d characters: not used\n",
                   static_cast<int>(sizeof state.filename - 1));
        return;
    }
    qor::copy_text(state.filename, sizeof state.filename, name);
    state.filename_origin = origin;
}

// --- Message settings: the comma-separated items of MESS_set_str ------------


// File items: the keyword, one separator character of any kind, the name.
struct FileItem {
    const char *keyword;
    const char *access; // null: the name is kept and opened per message
    int out;
};

constexpr FileItem kFileItems[] = {
    {"@fi", "a", kOutTimed},
    {"+fi", "a", kOutNormal},
    {"-fi", "w", kOutNormal},
    {"dfi", nullptr, kOutPerMessage},
    {"fi", "a", kOutFileOnly},
};

struct LevelWord {
    const char *word;
    M_type value;
};

constexpr LevelWord kLevelWords[] = {
    {"none", 0},          {"print", M_PRINT}, {"error", M_ERROR}, {"warn", M_WARN},
    {"mess", M_MESS},     {"out1", M_OUT1},   {"out2", M_OUT2},   {"out3", M_OUT3},
    {"out4", M_OUT4},     {"debug", M_DEBUG},
};

struct SubLevel {
    char letter;
    M_type mask;
};

constexpr SubLevel kSubLevels[] = {
    {'a', M_SUB_A}, {'b', M_SUB_B}, {'c', M_SUB_C}, {'d', M_SUB_D},
};

// Opens a log destination. One that cannot be opened is said on standard
// error, with the reason, and the messages stay on the terminal.
void apply_file_item(const FileItem &item, const std::string &text, qor::Origin origin,
                     const char *source) {
    std::size_t name_start = std::strlen(item.keyword) + 1;
    std::string name = text.size() > name_start ? text.substr(name_start) : std::string();
    state.log.close();
    state.out = item.out;
    if (item.access == nullptr) {
        copy_filename(name, origin);
        return;
    }
    errno = 0;
    state.log = qor::open_stream(name.c_str(), item.access, origin, source);
    if (state.log) {
        qor::copy_text(state.log_name, sizeof state.log_name, name);
        return;
    }
    const int err = errno ? errno : EINVAL;
    state.out = kOutNormal;
    // A command refused for where it came from was said already; it is no
    // failure of the program's output.
    if (err == EPERM && name[0] == '|') return;
    note_failure(destination_name(name.c_str()).c_str(), err);
    MESS_print(qor::kWarn, "Cannot open %s: %s; messages go to the terminal\n",
               destination_name(name.c_str()).c_str(), std::strerror(err));
}

bool apply_file_items(const std::string &text, qor::Origin origin, const char *source) {
    for (const FileItem &item : kFileItems) {
        if (qor::istarts_with(text, item.keyword)) {
            apply_file_item(item, text, origin, source);
            return true;
        }
    }
    return false;
}

// "line=N": a screenful of N lines; no number, or one below 1, gives 22.
void apply_line_item(const std::string &text) {
    long n = text.size() > 5 ? std::strtol(text.c_str() + 5, nullptr, 10) : 0;
    state.max_lines = n <= 0 ? kDefaultMaxLines : n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

M_type level_word_value(const std::string &word) {
    for (const LevelWord &lw : kLevelWords)
        if (qor::istarts_with(word, lw.word)) return lw.value;
    return 0;
}

// An upper-case letter at the end cuts nothing: only a, b, c and d count.
M_type cut_to_sub_level(M_type value, char last) {
    for (const SubLevel &sub : kSubLevels)
        if (last == sub.letter) return value & sub.mask;
    return value;
}

void apply_level_item(const std::string &text) {
    char sign = text.empty() ? '\0' : text[0];
    std::string word = (sign == '+' || sign == '-') ? text.substr(1) : text;
    M_type value = level_word_value(word);
    if (!text.empty()) value = cut_to_sub_level(value, text.back());
    if (sign == '+')
        state.level |= value;
    else if (sign == '-')
        state.level &= ~value;
    else
        state.level = fill_down(value);
}

void apply_item(const std::string &text, qor::Origin origin, const char *source) {
    if (apply_file_items(text, origin, source)) return;
    if (stricmp(text.c_str(), "nopage") == 0) {
        state.page = kPageNever;
    } else if (stricmp(text.c_str(), "page") == 0) {
        state.page = kPageAuto;
    } else if (qor::istarts_with(text, "line")) {
        apply_line_item(text);
    } else {
        apply_level_item(text);
    }
}

} // namespace

namespace {

// Sends one formatted message to every destination.
int print_message(M_type type, const char *format, va_list ap) {
    const std::string text = format_message(format, ap);
    if (state.copy && !write_all(state.copy, text.data(), text.size())) note_failure("copy file", errno);
    if (state.out == kOutPerMessage) {
        errno = 0;
        qor::Stream once = qor::open_stream(state.filename, "a", state.filename_origin, "the message setting");
        if (once)
            write_log(once, text, state.filename);
        else
            note_failure(destination_name(state.filename).c_str(), errno ? errno : EINVAL);
    } else if (state.log) {
        write_log(state.log, text, state.log_name);
    }
    if (state.out == kOutFileOnly) return 0;

    write_terminal(is_error_or_warning(type) ? stderr : stdout, text.data(), text.size());
    if (state.page == kPageAuto) {
        state.lines += count_newlines(format);
        if (state.lines > state.max_lines) MESS_hold(type, "Press return to continue\n");
    }
    return 1;
}

}  // namespace

extern "C" int MESS_print(M_type type, const char *format, ...) {
    if (!MESS_check(type) || format == nullptr) return 0;
    va_list ap;
    va_start(ap, format);
    const int result = qor::guarded(0, [&] { return print_message(type, format, ap); });
    va_end(ap);
    return result;
}

extern "C" int MESS_hold(M_type type, const char *mess) {
    if (!MESS_check(type) || state.out == kOutFileOnly || FLAG_batch() || state.page == kPageNever)
        return 0;
    bool both = (type & kErrorBits) != 0 && (type & kWarnBits) != 0;
    FILE *fp = both ? stderr : stdout;
    if (mess != nullptr) write_terminal(fp, mess, std::strlen(mess));
    std::fflush(fp);
    // At the end of input there is nobody to wait for: go on.
    std::getchar();
    state.lines = 0;
    return 0;
}

extern "C" int MESS_print_prog(const char *string) {
    MESS_print(M_MESS, "      %s (Ver %s)\n\n", string ? string : "", QOR_version());
    return 0;
}

// Codes up to 4 are explicit settings and are counted; codes of 16 and more
// are defaults that yield to any explicit setting; the 10s act uncounted.
extern "C" int MESS_set(int oper, M_type level) {
    if (oper <= 4) ++state.explicit_sets;
    if (oper >= 16 && state.explicit_sets != 0) return 0;
    switch (oper) {
    case 0: case 10: case 20: state.level = fill_down(level); break;
    case 1: case 11: case 21: state.level |= level; break;
    case -1: case 9: case 19: state.level &= ~level; break;
    default: break;
    }
    return 0;
}

extern "C" int MESS_set_str(const char *str) {
    // The program's own call: a log command it names runs.
    return qor::mess_set_str(str, qor::Origin::kUser, "the program");
}

namespace qor {

int mess_set_str(const char *str, Origin origin, const char *source) {
    return guarded(-1, [&] {
        ++state.explicit_sets;
        for (const std::string &item : split(str ? str : "", ',')) apply_item(item, origin, source);
        return 0;
    });
}

}  // namespace qor

extern "C" M_type MESS_get(void) { return state.level; }

extern "C" int MESS_check(M_type level) { return (level & state.level) != 0 ? 1 : 0; }

extern "C" int MESS_check_set(void) { return state.explicit_sets; }

extern "C" int MESS_get_max_lines(void) { return state.max_lines; }

extern "C" int MESS_set_page(int val) {
    state.page = val;
    return 0;
}

extern "C" int MESS_set_out(int val) {
    state.out = val;
    return 0;
}

extern "C" int MESS_file(const char *filename, const char *access) {
    state.copy.close();
    state.copy = qor::open_stream(filename, access, qor::Origin::kUser, "the program");
    return state.copy ? 0 : -1;
}

extern "C" int MESS_flush(void) {
    for (FILE *fp : {stdout, stderr}) {
        errno = 0;
        if (std::fflush(fp) != 0 || std::ferror(fp))
            note_failure(fp == stdout ? "standard output" : "standard error", errno ? errno : EIO);
    }
    return state.failure[0] ? -1 : 0;
}

extern "C" const char *MESS_failure(void) { return state.failure[0] ? state.failure : nullptr; }

extern "C" int MESS_file_close(void) {
    state.copy.close();
    return 0;
}

// Callers' titles and prompts are printed as they stand: a '%' in them is
// an ordinary character, never a conversion.
void print_own_format(const char *text) { MESS_print(M_PRINT, "%s", text); }
