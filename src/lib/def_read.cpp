// def_read: the defaults-file reader.
//
// Defaults files are plain "name value" lines, switched on and off by the
// directives DEF/UNDEF/IF/ELIF/ELSE/END that test tags, with entry names that
// are '*' patterns qualified by the program's name or title. The module holds
// one open file, the tags, the condition stack and the program's name and
// title; the tags and the condition stack outlive the file, so a block left
// open at the end of one file governs the files read after it.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"
#include "qor.h"
#include "qorresrc.h"

namespace {

// Sizes of the texts the reader handles (buffer sizes, terminator included).
constexpr std::size_t kNameSize = 30;        // program name and title
constexpr std::size_t kOpenNameSize = 80;    // name given to DEF_open
constexpr std::size_t kLineLen = 249;        // one line of a defaults file
constexpr std::size_t kEntryNameSize = 50;   // DEF_get's and DEF_parse_name's out name
constexpr std::size_t kValueSize = 200;      // DEF_get's and DEF_env's out value
constexpr std::size_t kCmpAbsSize = 40;      // qualified name in DEF_cmp, and a pattern segment
constexpr std::size_t kValidAbsSize = 60;    // qualified name in DEF_valid
constexpr std::size_t kEnvQualSize = 45;     // "qor" + qualified name
constexpr std::size_t kEnvNameSize = 20;     // the key's own name and "qor" + resource
constexpr std::size_t kMaxTags = 10;
constexpr std::size_t kMaxDepth = 10;

// Condition state of one open IF block.
constexpr unsigned char kNotYet = 0;   // no branch taken so far: skipping
constexpr unsigned char kTaken = 1;    // the current branch is taken
constexpr unsigned char kDone = 99;    // an earlier branch was taken: skip to END

// Files in a directory that may hold its defaults, in the order they are tried.
constexpr const char *kDirCandidates[] = {"qor.cfg", ".qordef", "Qor.res"};
constexpr const char *kDefaultFile = ".qordef";

struct DefState {
    qor::Stream file;
    std::string file_name;  // for messages about the open file
    std::string prog_name = "Qor";
    std::string prog_title;
    std::vector<std::string> tags;
    std::array<unsigned char, kMaxDepth> match{};
    // Depth of open IF blocks. It may exceed kMaxDepth: the levels beyond the
    // stack have no stored state and count as not taken, so that their END
    // lines still balance and nothing is written past the stack.
    int num_match = 0;
    bool matches = true;
};

DefState &state() {
    static DefState s;
    return s;
}

// At most size - 1 characters of a text: what a buffer of size holds.
std::string cut(std::string_view text, std::size_t size) {
    return std::string(text.substr(0, size - 1));
}

// ---------------------------------------------------------------------------
// Tags and the condition stack

bool same_tag(std::string_view a, std::string_view b) { return qor::iequals(a, b); }

bool tag_defined(std::string_view name) {
    for (const auto &t : state().tags)
        if (same_tag(t, name)) return true;
    return false;
}

// An eleventh tag is ignored.
bool add_tag(std::string_view name) {
    auto &tags = state().tags;
    if (tags.size() >= kMaxTags) return false;
    tags.emplace_back(name);
    return true;
}

void remove_tag(std::string_view name) {
    auto &tags = state().tags;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (same_tag(*it, name)) {
            tags.erase(it);
            return;
        }
    }
}

void recompute_matches() {
    auto &s = state();
    if (s.num_match > int(kMaxDepth)) {
        s.matches = false;
        return;
    }
    s.matches = true;
    for (int i = 0; i < s.num_match; ++i)
        if (s.match[i] != kTaken) s.matches = false;
}

// The stored state of the innermost block, or null when it lies beyond the
// stack (and so stays not taken whatever its branches say).
unsigned char *top_state() {
    auto &s = state();
    if (s.num_match > int(kMaxDepth)) return nullptr;
    return &s.match[s.num_match - 1];
}

void open_block(bool taken) {
    auto &s = state();
    ++s.num_match;
    if (unsigned char *top = top_state()) *top = taken ? kTaken : kNotYet;
    recompute_matches();
}

bool warn_if_no_block(const char *directive) {
    if (state().num_match > 0) return false;
    MESS_print(qor::kWarn, "DEF_get: %s without an if\n", directive);
    return true;
}

void else_branch() {
    if (warn_if_no_block("else")) return;
    if (unsigned char *top = top_state()) *top = (*top != kNotYet) ? kDone : kTaken;
    recompute_matches();
}

void elif_branch(std::string_view tag) {
    if (warn_if_no_block("elif")) return;
    if (unsigned char *top = top_state())
        *top = (*top != kNotYet) ? kDone : (tag_defined(tag) ? kTaken : kNotYet);
    recompute_matches();
}

void close_block() {
    if (warn_if_no_block("end")) return;
    --state().num_match;
    recompute_matches();
}

// ---------------------------------------------------------------------------
// Lines

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first two blank-separated words of a line; `count` says how many there are.
struct Words {
    int count = 0;
    std::string_view name;
    std::string_view value;
};

std::string_view next_word(std::string_view line, std::size_t &pos) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !is_blank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

Words split_words(std::string_view line) {
    Words w;
    std::size_t pos = 0;
    w.name = next_word(line, pos);
    if (w.name.empty()) return w;
    w.value = next_word(line, pos);
    w.count = w.value.empty() ? 1 : 2;
    return w;
}

// A value opening with a double quote runs to the next quote, or to the end
// of the line, blanks included; an empty pair of quotes stays as it is.
std::string_view quoted_value(std::string_view line, std::string_view value) {
    if (value.empty() || value.front() != '"') return value;
    std::size_t open = std::size_t(value.data() - line.data());
    std::size_t close = line.find('"', open + 1);
    if (close == open + 1) return value;
    return line.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                 : close - open - 1);
}

// Entry names are compared in lower case, without one trailing colon.
std::string entry_name(std::string_view word) {
    std::string name(word);
    low_string(name.data());
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

enum class Directive { None, Def, Undef, If, Elif, Else, End };

struct DirectiveWord {
    const char *word;
    Directive kind;
    bool needs_tag;  // without a tag the line is no directive
};

constexpr DirectiveWord kDirectives[] = {
    {"DEF", Directive::Def, true},    {"UNDEF", Directive::Undef, true},
    {"IF", Directive::If, true},      {"ELIF", Directive::Elif, true},
    {"ELSE", Directive::Else, false}, {"END", Directive::End, false},
};

Directive directive_of(const Words &w) {
    for (const auto &d : kDirectives)
        if (w.name == d.word) return (d.needs_tag && w.count < 2) ? Directive::None : d.kind;
    return Directive::None;
}

// Applies a directive. Returns true when the line is used up; DEF and UNDEF
// lines go on to be read as entries.
bool apply_directive(const Words &w) {
    switch (directive_of(w)) {
    case Directive::Def: add_tag(w.value); return false;
    case Directive::Undef: remove_tag(w.value); return false;
    case Directive::If: open_block(tag_defined(w.value)); return true;
    case Directive::Elif: elif_branch(w.value); return true;
    case Directive::Else: else_branch(); return true;
    case Directive::End: close_block(); return true;
    case Directive::None: return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names and matching

// The name a resource has for this program: program or title, then resource.
std::string qualified_name(std::string_view resrc) {
    const auto &s = state();
    std::string q;
    if (!s.prog_title.empty() && s.prog_title.front() == '+') {
        q = s.prog_name + "." + s.prog_title.substr(1);
    } else {
        q = s.prog_title.empty() ? s.prog_name : s.prog_title;
    }
    q += '.';
    q += resrc;
    return q;
}

// Leftmost match without backtracking: a '*' moves to the first occurrence
// of the text up to the next '*', then the characters must agree one by one.
// A '*' with nothing after it moves nothing, so it never matches a character.
bool pattern_matches(std::string_view pattern, std::string_view abs) {
    std::size_t p = 0, a = 0;
    while (p < pattern.size() && a < abs.size()) {
        if (pattern[p] == '*') {
            ++p;
            std::size_t seg_end = pattern.find('*', p);
            std::string_view segment = pattern.substr(p, seg_end == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : seg_end - p);
            segment = segment.substr(0, kCmpAbsSize - 1);
            std::size_t found = abs.find(segment, a);
            if (found == std::string_view::npos) return false;
            a = found;
            if (p == pattern.size()) return false;
        }
        if (pattern[p] != abs[a]) return false;
        ++p;
        ++a;
    }
    return p == pattern.size() && a == abs.size();
}

// The part of an entry name after its last '.' or '*'.
std::string_view last_component(std::string_view entry, bool &qualified) {
    std::size_t at = entry.find_last_of(".*");
    qualified = at != std::string_view::npos;
    return qualified ? entry.substr(at + 1) : entry;
}

// ---------------------------------------------------------------------------
// Opening

std::string file_in_directory(const std::string &dir) {
    std::string candidate;
    for (const char *file : kDirCandidates) {
        std::vector<char> path(dir.begin(), dir.end());
        path.resize(dir.size() + 2, '\0');  // room for the delimiter
        FILE_add_path_delim(path.data());
        candidate = std::string(path.data()) + file;
        if (FILE_exist(candidate.c_str())) break;
    }
    return candidate;
}

// A defaults file can set any resource, the log file included, and a log
// file named "|command" runs that command; so only files that the running
// user or root owns, and that nobody else may write, are read.
bool trusted(const struct stat &st) {
    bool owner_ok = st.st_uid == getuid() || st.st_uid == 0;
    bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return owner_ok && !others_write;
}

bool is_file_name(const std::string &name) {
    return !FILE_is_stdio(name.c_str()) && name.front() != '|';
}

std::string expanded_name(const std::string &name) {
    if (name.front() != '~') return name;
    char out[FILE_NAME_LEN] = "";
    FILE_add_user_path(name.c_str(), out);
    return out[0] ? std::string(out) : name;
}

void warn_untrusted(const std::string &name, const struct stat &st) {
    const bool owner_ok = st.st_uid == getuid() || st.st_uid == 0;
    MESS_print(qor::kWarn, "Ignoring defaults file %s: %s\n", qor::escaped(name).c_str(),
               owner_ok ? "writable by group or others" : "not owned by you or root");
}

// Only regular files hold defaults: a FIFO or a device would block or
// never end, and the files of /proc and /sys are the system's, not
// settings.
bool is_plain_file(const struct stat &st) { return S_ISREG(st.st_mode); }

bool on_system_file_system(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC);
}

void warn_not_plain(const std::string &name) {
    MESS_print(qor::kWarn, "Ignoring defaults file %s: not a regular file\n", qor::escaped(name).c_str());
}

// Opens a defaults file by name, after the checks a file from the disk
// gets: a regular file of the user or root that nobody else may write.
qor::Stream open_checked(const std::string &name) {
    const std::string path = expanded_name(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (!is_plain_file(st)) {
        warn_not_plain(name);
        return {};
    }
    if (!trusted(st)) {
        warn_untrusted(name, st);
        return {};
    }
    // Opened without waiting (a FIFO put in its place would block), then
    // checked again: the file may have been replaced since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    if (fstat(fd, &st) != 0 || !is_plain_file(st) || on_system_file_system(fd)) {
        ::close(fd);
        warn_not_plain(name);
        return {};
    }
    if (!trusted(st)) {
        ::close(fd);
        warn_untrusted(name, st);
        return {};
    }
    FILE *fp = ::fdopen(fd, "r");
    if (!fp) {
        ::close(fd);
        return {};
    }
    return qor::Stream(fp, qor::Stream::Kind::kFile);
}

// True when a line filled the whole buffer and more of it is still to come:
// such a line is skipped whole, never read in pieces.
bool line_goes_on(FILE *fp, const char *buf) {
    if (std::strlen(buf) < kLineLen) return false;
    const int c = std::getc(fp);
    if (c == EOF) return false;
    std::ungetc(c, fp);
    return c != '\n';
}

}  // namespace

extern "C" int DEF_open(const char *filename) {
    // The program's own call: a "|command" it names runs.
    return qor::def_open(filename, qor::Origin::kUser, "the program");
}

namespace qor {

int def_open(const char *filename, Origin origin, const char *source) {
    return guarded(-1, [&] {
        auto &s = state();
        std::string name = (filename && *filename) ? filename : kDefaultFile;
        s.file.close();
        // A longer name does not fit the reader's name buffer; cutting it
        // would open some other file, so it is not opened at all.
        if (name.size() >= kOpenNameSize) return -1;
        if (FILE_is_dir(name.c_str())) name = file_in_directory(name);
        s.file = is_file_name(name) ? open_checked(name) : open_stream(name.c_str(), "r", origin, source);
        s.file_name = name;
        return s.file ? 0 : -1;
    });
}

std::string def_file_name() { return state().file_name; }

}  // namespace qor

extern "C" int DEF_close(void) {
    // Standard input only stops being read: it stays open for the program.
    state().file.close();
    return 0;
}

extern "C" int DEF_prog(void) {
    return qor::guarded<int>(-1, [&]() -> int {
        char prog[80] = "";
        if (RES_get_progname(prog)) state().prog_name = cut(prog, kNameSize);
        return 0;
    });
}

extern "C" int DEF_name(const char *name) {
    return qor::guarded<int>(-1, [&]() -> int {
        state().prog_title = cut(name ? name : "", kNameSize);
        return 0;
    });
}

extern "C" int DEF_title(const char *title) { return DEF_name(title); }

extern "C" int DEF_clr_tag(void) {
    state().tags.clear();
    return 0;
}

extern "C" int DEF_tag(const char *str) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (!str) return -1;
        return add_tag(str) ? 0 : -1;
    });
}

extern "C" int DEF_get(char *resrc, char *value) {
    return qor::guarded<int>(-1, [&]() -> int {
        auto &s = state();
        if (!resrc || !value || !s.file) return -1;
        char buf[kLineLen + 1];
        for (;;) {
            buf[0] = '\0';
            if (fgetstring(s.file.get(), buf, int(kLineLen)) < 0) return -1;
            buf[kLineLen] = '\0';
            if (line_goes_on(s.file.get(), buf)) {
                MESS_print(qor::kWarn, "DEF_get: Line longer than %d characters skipped in %s\n",
                           static_cast<int>(kLineLen), qor::escaped(s.file_name).c_str());
                fskipline(s.file.get());
                continue;
            }
            std::string_view line(buf);
            if (line.empty() || line.front() == '#') continue;
            Words w = split_words(line);
            if (w.count == 0) continue;
            if (apply_directive(w)) continue;
            if (w.count < 2 || !s.matches) continue;
            qor::copy_text(resrc, kEntryNameSize, entry_name(w.name));
            qor::copy_text(value, kValueSize, quoted_value(line, w.value));
            return 1;
        }
    });
}

extern "C" int DEF_cmp(const char *resrc, const char *string) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!resrc || !string) return 0;
        std::string abs = cut(qualified_name(resrc), kCmpAbsSize);
        return pattern_matches(string, abs) ? 1 : 0;
    });
}

extern "C" int DEF_valid(const char *string) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!string) return 0;
        bool qualified = false;
        std::string resrc = cut(last_component(string, qualified), kNameSize);
        if (!qualified) return 0;
        std::string abs = cut(qualified_name(resrc), kValidAbsSize);
        return pattern_matches(string, abs) ? 1 : 0;
    });
}

extern "C" int DEF_parse_name(const char *str, char *ostr) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!ostr) return 0;
        bool qualified = false;
        qor::copy_text(ostr, kEntryNameSize, last_component(str ? str : "", qualified));
        return 1;
    });
}

extern "C" int DEF_env(const char *resrc, const char *env, char *value) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!resrc || !value) return 0;
        std::string names[] = {
            cut("qor" + qualified_name(resrc), kEnvQualSize),
            (env && *env) ? cut(env, kEnvNameSize) : std::string(),
            cut(std::string("qor") + resrc, kEnvNameSize),
        };
        for (const auto &name : names) {
            if (name.empty()) continue;
            if (const char *found = std::getenv(name.c_str())) {
                qor::copy_text(value, kValueSize, found);
                return 1;
            }
        }
        return 0;
    });
}
