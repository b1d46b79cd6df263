// File and path services: the standard-stream, command-pipe and ~user name
// conventions, joining directories and names, file tests, opening with
// directory creation, the overwrite question, recognising the suite's data
// files, and the module state the file-naming conventions use.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"
#include "qor.h"
#include "qorresrc.h"

#pragma weak getpwnam
#pragma weak getpwuid

namespace {

constexpr size_t kNameMax = FILE_NAME_LEN - 1;  // expanded names
constexpr size_t kDirMax = 99;                  // directory paths that are created
constexpr size_t kUserMax = 19;                 // user names after '~'
constexpr size_t kKeyMax = 29;                  // key texts
constexpr size_t kTypeMax = 19;                 // type names of the convention file
constexpr size_t kExtMax = 19;
constexpr size_t kExtInfoMax = 39;
using qor::kDebugA;
using qor::kDebugD;

struct NamingConv {
    int late_off = 3600;
    std::string conv, hconv;
    std::string filename;
    int filename_type = 0;
};

struct FileState {
    std::array<std::string, 256> keys;
    bool key_init = false;
    Date set{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING,
             QOR_MISSING, QOR_MISSING, QOR_MISSING, 0};
    NamingConv naming, saved;
    int min_size = 0, rmin_size = 0;
    std::string ext, ext_info;
    int file_type = 0;
    std::vector<FILE *> pipes;  // pipes FILE_open handed out, for FILE_close
};

// Built on first use, so loading the library costs nothing.
FileState &state() {
    static FileState s;
    return s;
}

using qor::cut;


bool is_stdio(const char *name) {
    return name && (!*name || std::strcmp(name, "-") == 0 || stricmp(name, "std") == 0 ||
                    stricmp(name, "stdn") == 0);
}

// The home directory of a user (the running user for an empty name), or ""
// when there is no such user. A program linked with the system's name
// services asks them; a statically linked program (the tool links so, to
// start as fast as a plain C program) has no name services and reads the
// password file itself. getpwnam and getpwuid are weak references, so that
// a static link does not pull the name services in.
std::string home_directory(const std::string &user) {
    if (getpwnam && getpwuid) {
        const struct passwd *pw = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
        return pw && pw->pw_dir ? pw->pw_dir : "";
    }
    std::unique_ptr<FILE, int (*)(FILE *)> db(std::fopen("/etc/passwd", "re"), std::fclose);
    if (!db) return "";
    while (const struct passwd *pw = fgetpwent(db.get())) {
        bool match = user.empty() ? pw->pw_uid == getuid() : user == pw->pw_name;
        if (match) return pw->pw_dir ? pw->pw_dir : "";
    }
    return "";
}

// The ~user convention: the user's home directory replaces "~user"; an
// unknown user (or one whose name is too long to be one) leaves the name
// as it is.
std::string expand_user(const std::string &name) {
    if (name.empty() || name[0] != '~') return name;
    const size_t slash = name.find('/');
    const std::string user = name.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    if (user.size() > kUserMax) return name;
    const std::string home = home_directory(user);
    if (home.empty()) return name;
    return home + (slash == std::string::npos ? "" : name.substr(slash));
}

// The expanded name of a file, or false when it does not fit the limit of
// expanded names (such a name is refused rather than cut, so that a
// different file is never touched).
bool expanded(const char *file, std::string &out) {
    if (!file) return false;
    out = expand_user(file);
    return out.size() <= kNameMax;
}

bool stat_of(const char *file, struct stat &st) {
    std::string name;
    return expanded(file, name) && ::stat(name.c_str(), &st) == 0;
}

template <class Test> int file_test(const char *file, Test test) {
    struct stat st;
    return stat_of(file, st) && test(st.st_mode) ? 1 : 0;
}

// The suite's data files start with a magic word.
struct MagicWord {
    const char *word;
    int type;
};
constexpr MagicWord kMagicWords[] = {
    {"QORSFC", 11}, {"QORUPA", 12}, {"QORRAW", 5}, {"QORGRID", 6}, {"QORMETA", 8}, {"QORIMG", 9},
};

// Reads the first bytes of a file; false when it cannot be opened.
bool read_head(const std::string &file, char (&head)[10]) {
    std::string name;
    if (!expanded(file.c_str(), name)) return false;
    FILE *fp = std::fopen(name.c_str(), "r");
    if (!fp) return false;
    std::fread(head, 1, sizeof head, fp);
    std::fclose(fp);
    return true;
}

// Answers to the overwrite question, by first character.
struct Answer {
    char letter;
    int result;
};
constexpr Answer kAnswersWithAppend[] = {{'y', 1}, {'n', 3}, {'o', 1}, {'u', 3}, {'a', 2}};
constexpr Answer kAnswersNoAppend[] = {{'y', 1}, {'o', 1}};

template <size_t N> int decide(const Answer (&answers)[N], char first) {
    for (const Answer &a : answers)
        if (first == a.letter || first == a.letter - 'a' + 'A') return a.result;
    return 3;
}

int ask_overwrite(const char *filename, const char *choices, int flag) {
    std::string question = std::string(filename) + ": exists overwrite (" + choices + "): ";
    char answer[16] = "";
    const char *reply = QOR_prompts(question.c_str(), answer, 10);
    char first = reply ? reply[0] : '\0';
    return flag == 2 ? decide(kAnswersWithAppend, first) : decide(kAnswersNoAppend, first);
}

// Splits "type:k=text:..." suffixes off a data type name, storing each
// key text; gives the type name that remains.
std::string take_keys(const std::string &type) {
    size_t cut = std::string::npos;
    for (size_t colon = type.find(':'); colon != std::string::npos; colon = type.find(':', colon + 1)) {
        if (colon + 3 > type.size() || type[colon + 2] != '=') continue;
        const char key = type[colon + 1];
        const size_t end = type.find(':', colon + 3);
        const std::string text = type.substr(colon + 3, end == std::string::npos ? std::string::npos : end - colon - 3);
        if (text.empty()) continue;
        FILE_set_key(key, text.c_str());
        MESS_print(kDebugD, "KEY: %c = %s\n", key, text.c_str());
        cut = std::min(cut, colon);
    }
    return type.substr(0, cut);
}

// The naming-convention file: the name_conv resource (else "name_conv") in
// the file_path directory, as trusted as the least trusted of the two.
struct ConventionFile {
    std::string name;
    qor::Origin origin = qor::Origin::kUser;
    std::string source;
};

ConventionFile convention_file() {
    ConventionFile f;
    const char *name = RES_get("name_conv");
    if (name && *name) {
        f.origin = qor::resource_origin("name_conv");
        f.source = qor::resource_source("name_conv") + " (name_conv)";
    } else {
        name = "name_conv";
    }
    if (RES_get("file_path") && qor::resource_origin("file_path") == qor::Origin::kData) {
        f.origin = qor::Origin::kData;
        f.source = qor::resource_source("file_path") + " (file_path)";
    }
    char path[FILE_NAME_LEN];
    if (FILE_add_path(RES_get("file_path"), name, path)) f.name = path;
    return f;
}

// One entry of the convention file: "type conv hconv min_size".
struct ConvLine {
    char type[kTypeMax + 1] = "";
    char conv[FILE_NAME_LEN] = "";
    char hconv[FILE_NAME_LEN] = "";
    int min_size = 0;
};

// The size is read as text and checked, so that no number out of range is
// taken.
bool read_conv_line(const char *line, ConvLine &entry) {
    char size[16] = "";
    const int got = std::sscanf(line, "%19s %159s %159s %15s", entry.type, entry.conv, entry.hconv, size);
    const char *p = size;
    if (got >= 4) qor::scan_int(p, entry.min_size);
    return got >= 1;
}

// Looks the type up in the open convention file; 1 when a line fits.
int match_convention(FILE *fp, const std::string &type) {
    FileState &s = state();
    char line[FILE_NAME_LEN + 1];
    while (fgetnline(fp, line, FILE_NAME_LEN) >= 0) {
        if (line[0] == '#') continue;
        ConvLine entry;
        const bool named = read_conv_line(line, entry);
        s.naming.conv = entry.conv;
        s.naming.hconv = entry.hconv[0] == '-' ? "" : entry.hconv;
        s.min_size = entry.min_size;
        if (!named) continue;
        if (stricmp(entry.type, type.c_str()) == 0) {
            MESS_print(kDebugA, "File name match for: %s\n", type.c_str());
            return 1;
        }
        if (strnicmp(type.c_str(), entry.type, static_cast<int>(std::strlen(entry.type))) == 0) {
            const size_t under = type.rfind('_');
            if (under != std::string::npos) s.ext = cut(type.c_str() + under + 1, kExtMax);
            MESS_print(kDebugA, "File name partial match for: %s-%s ext: %s\n", type.c_str(), entry.type,
                       s.ext.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int FILE_is_stdio(const char *file) { return is_stdio(file) ? 1 : 0; }

extern "C" int FILE_fullpath(const char *filename) {
    return filename && (filename[0] == '/' || filename[0] == '.' || filename[0] == '~') ? 1 : 0;
}

extern "C" int FILE_add_path_delim(char *path) {
    if (!path) return 0;
    size_t n = std::strlen(path);
    if (n > 0 && path[n - 1] != '/') {
        path[n] = '/';
        path[n + 1] = '\0';
    }
    return 0;
}

extern "C" char *FILE_add_path(const char *path, const char *file, char *filename) {
    return qor::guarded<char *>(nullptr, [&]() -> char * {
        if (!filename) return filename;
        if (!file) file = "";
        std::string joined;
        if (is_stdio(file) || FILE_fullpath(file)) {
            joined = file;
        } else {
            joined = path ? path : "";
            if (!joined.empty() && joined.back() != '/') joined += '/';
            joined += file;
        }
        // A joined name that does not fit is refused, never cut into the name
        // of some other file.
        if (joined.size() > kNameMax) {
            filename[0] = '\0';
            return nullptr;
        }
        qor::copy_text(filename, kNameMax + 1, joined);
        return filename;
    });
}

extern "C" int FILE_add_user_path(const char *file, char *filename) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (!filename) return 0;
        qor::copy_text(filename, kNameMax + 1, file ? expand_user(file) : std::string());
        return 0;
    });
}

extern "C" int FILE_exist(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        if (is_stdio(file)) return 1;
        struct stat st;
        return stat_of(file, st) ? 1 : 0;
    });
}

extern "C" int FILE_is_dir(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        return file_test(file, [](mode_t m) { return S_ISDIR(m); });
    });
}

extern "C" int FILE_is_file(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        return file_test(file, [](mode_t m) { return S_ISREG(m); });
    });
}

extern "C" int FILE_is_fifo(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        return file_test(file, [](mode_t m) { return S_ISFIFO(m); });
    });
}

extern "C" int FILE_is_device(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        return file_test(file, [](mode_t m) { return S_ISCHR(m) || S_ISBLK(m); });
    });
}

extern "C" long FILE_size(const char *file) {
    return qor::guarded<long>(-1L, [&]() -> long {
        struct stat st;
        return stat_of(file, st) ? static_cast<long>(st.st_size) : -1;
    });
}

extern "C" long FILE_modtime(const char *file) {
    return qor::guarded<long>(-1L, [&]() -> long {
        struct stat st;
        return stat_of(file, st) ? static_cast<long>(st.st_mtime) : -1;
    });
}

extern "C" int FILE_delete(const char *file) {
    return qor::guarded<int>(-1, [&]() -> int {
        std::string name;
        return expanded(file, name) && ::unlink(name.c_str()) == 0 ? 0 : -1;
    });
}

extern "C" FILE *FILE_open(const char *file, const char *access) {
    return qor::guarded<FILE *>(nullptr, [&]() -> FILE * {
        // The program's own call: its code is the user's hand, so a pipe runs.
        qor::Stream stream = qor::open_stream(file, access, qor::Origin::kUser, "the program");
        if (stream.is_pipe()) state().pipes.push_back(stream.get());
        return stream.release();
    });
}

extern "C" int FILE_close(FILE *fp) {
    if (!fp) return -1;
    if (fp == stdin || fp == stdout || fp == stderr) return std::fflush(fp) == 0 || fp == stdin ? 0 : -1;
    std::vector<FILE *> &pipes = state().pipes;
    auto it = std::find(pipes.begin(), pipes.end(), fp);
    qor::Stream::Kind kind = qor::Stream::Kind::kFile;
    if (it != pipes.end()) {
        pipes.erase(it);
        kind = qor::Stream::Kind::kPipe;
    }
    return qor::Stream(fp, kind).close();
}

extern "C" int FILE_make_dir(char *dir, int flag) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!dir) return 0;
        // No count of trailing components below 0: every component is a directory.
        if (flag < 0) flag = 0;
        fill_string(dir, '\\', '/');
        const char *last = std::strrchr(dir + (dir[0] ? 1 : 0), '/');
        if (last) {
            std::string parent(dir, static_cast<size_t>(last - dir));
            if (FILE_exist(parent.c_str())) return 1;
        }
        int argc = 0;
        char **argv = nullptr;
        if (parse_string(dir, '/', &argc, &argv) != 0) return 0;
        std::string path;
        for (int i = 0; i < argc - flag; ++i) {
            if (argv[i][0]) {
                // Deeper directories than a created path may hold are left to
                // fail when the file itself is opened.
                if (path.size() + std::strlen(argv[i]) + 1 > kDirMax) break;
                path += argv[i];
                path += '/';
                ::mkdir(path.c_str(), 0755);
            } else if (path.empty() || path.back() != '/') {
                path += '/';
            }
        }
        free_parsed_array(argc, argv);
        return 0;
    });
}

extern "C" int FILE_overwrite(const char *filename, int flag) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!filename || is_stdio(filename) || !FILE_exist(filename)) return 1;
        if (FLAG_get(FLAG_SLOT_OVERWRITE) > 0) return FLAG_get(FLAG_SLOT_OVERWRITE);
        if (FLAG_batch()) return 3;
        if (flag == 2) return ask_overwrite(filename, "Y,N,Use,Over,App", flag);
        if (flag == 1) return ask_overwrite(filename, "Y,N,Use,Over", flag);
        return 0;
    });
}

extern "C" int FILE_type(const char *filename) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (!filename) return -1;
        // Read directly rather than through FILE_open: sniffing must not run a
        // command or consume (and close) the standard input.
        char head[10] = {};
        const std::string name = cut(filename, kNameMax);
        if (!read_head(name, head)) {
            const size_t dash = name.find('-');
            if (dash == std::string::npos || !read_head(name.substr(0, dash), head)) return -1;
        }
        for (const MagicWord &m : kMagicWords)
            if (std::strncmp(head, m.word, std::strlen(m.word)) == 0) return m.type;
        return -1;
    });
}

extern "C" int FILE_set_key(char key, const char *str) {
    return qor::guarded<int>(-1, [&]() -> int {
        std::string text = cut(str, kKeyMax);
        std::replace(text.begin(), text.end(), ' ', '_');
        state().keys[static_cast<unsigned char>(key)] = text;
        return 0;
    });
}

extern "C" int FILE_get_key(char key, char *str) {
    if (str) qor::copy_text(str, kKeyMax + 1, state().keys[static_cast<unsigned char>(key)]);
    return 0;
}

extern "C" int FILE_set_time(const Date *date) {
    if (date) state().set = *date;
    return 0;
}

extern "C" int FILE_get_time(Date *date) {
    if (date) *date = state().set;
    return 0;
}

extern "C" int FILE_reset_time(void) {
    Date &d = state().set;
    d.year = d.month = d.day = d.hour = d.min = QOR_MISSING;
    return 0;
}

extern "C" int FILE_set_name_conv(const char *str) {
    return qor::guarded<int>(-1, [&]() -> int {
        NamingConv &n = state().naming;
        if (!str) return 0;
        int late_off = n.late_off;
        char conv[FILE_NAME_LEN] = "", hconv[FILE_NAME_LEN] = "";
        const char *p = str;
        // A text whose offset is no number in range is refused whole.
        if (!qor::scan_int(p, late_off)) return 0;
        n.hconv.clear();
        n.late_off = late_off;
        const int got = std::sscanf(p, "%159s %159s", conv, hconv);
        if (got >= 1) n.conv = conv;
        if (got >= 2) n.hconv = hconv;
        return 0;
    });
}

extern "C" int FILE_get_name_conv(char *str) {
    if (!str) return 0;
    const NamingConv &n = state().naming;
    std::snprintf(str, 340, "%d %s %s", n.late_off, n.conv.c_str(), n.hconv.c_str());
    return 0;
}

extern "C" int FILE_save_name_conv(void) {
    return qor::guarded<int>(-1, [&]() -> int {
        state().saved = state().naming;
        return 0;
    });
}

extern "C" int FILE_restore_name_conv(void) {
    return qor::guarded<int>(-1, [&]() -> int {
        state().naming = state().saved;
        return 0;
    });
}

extern "C" int FILE_set_late_off(int late_off) {
    state().naming.late_off = late_off;
    return 0;
}

extern "C" int FILE_get_late_off(void) { return state().naming.late_off; }

extern "C" int FILE_set_min_size(int size) {
    state().rmin_size = size;
    return 0;
}

extern "C" int FILE_get_min_size(void) {
    const FileState &s = state();
    return s.rmin_size != 0 ? s.rmin_size : s.min_size;
}

extern "C" int FILE_set_filename(const char *name) {
    return qor::guarded<int>(-1, [&]() -> int {
        state().naming.filename = cut(name, kNameMax);
        state().naming.filename_type = 1;
        return 0;
    });
}

extern "C" const char *FILE_get_filename(char *name) {
    const std::string &filename = state().naming.filename;
    if (name) qor::copy_text(name, kNameMax + 1, filename);
    return filename.c_str();
}

extern "C" int FILE_set_type(int type) {
    state().file_type = type;
    return 0;
}

extern "C" int FILE_set_ext_info(const char *info) {
    return qor::guarded<int>(-1, [&]() -> int {
        state().ext_info = cut(info, kExtInfoMax);
        return 0;
    });
}

extern "C" const char *FILE_get_ext_info(void) { return state().ext_info.c_str(); }

extern "C" int FILE_set_name(const char *type) {
    return qor::guarded<int>(0, [&]() -> int {
        FileState &s = state();
        if (!s.key_init) {
            for (std::string &key : s.keys) key.clear();
            s.key_init = true;
        }
        s.naming.filename.clear();
        if (!type) return 0;
        if (stricmp(type, "none") == 0) {
            s.naming.conv.clear();
            return 0;
        }
        if (type[0] == '@') {
            s.naming.conv = cut(type + 1, kNameMax);
            return 1;
        }
        const std::string data_type = take_keys(cut(type, kNameMax));
        const ConventionFile file = convention_file();
        qor::Stream fp;
        if (!file.name.empty()) fp = qor::open_stream(file.name.c_str(), "r", file.origin, file.source.c_str());
        if (!fp) {
            MESS_print(qor::kWarn, "FILE_set_name: No file name convention file: %s\n", file.name.c_str());
            s.naming.conv = data_type;
            return 0;
        }
        MESS_print(kDebugA, "Opening name convention file: %s\n", file.name.c_str());
        s.ext.clear();
        const int found = match_convention(fp.get(), data_type);
        if (found) return 1;
        s.naming.conv = data_type;
        MESS_print(kDebugA, "No file name conversion for: %s\n", data_type.c_str());
        return 0;
    });
}

// --- The one owner of an open stream ----------------------------------------

namespace qor {

Stream &Stream::operator=(Stream &&other) noexcept {
    if (this != &other) {
        close();
        fp_ = other.fp_;
        kind_ = other.kind_;
        other.forget();
    }
    return *this;
}

int Stream::close() {
    FILE *fp = fp_;
    const Kind kind = kind_;
    forget();
    switch (kind) {
    case Kind::kNone:
        return 0;
    case Kind::kStandard:
        return (fp == stdin || std::fflush(fp) == 0) ? 0 : -1;
    case Kind::kPipe:
        return ::pclose(fp) == 0 ? 0 : -1;
    case Kind::kFile:
        break;
    }
    return std::fclose(fp) == 0 ? 0 : -1;
}

FILE *Stream::release() {
    FILE *fp = fp_;
    forget();
    return fp;
}

namespace {

// While it lives, every standard descriptor (0 to 2) that the process
// started without is held by the null device, so that a pipe made meanwhile
// does not take the place of a standard stream.
class HoldStandardDescriptors {
public:
    HoldStandardDescriptors() {
        for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
            if (::fcntl(fd, F_GETFD) != -1) continue;
            const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null_fd < 0) break;
            if (null_fd != fd) {  // descriptors are handed out lowest first
                ::close(null_fd);
                break;
            }
            held_[count_++] = fd;
        }
    }
    ~HoldStandardDescriptors() {
        for (int i = 0; i < count_; ++i) ::close(held_[i]);
    }
    HoldStandardDescriptors(const HoldStandardDescriptors &) = delete;
    HoldStandardDescriptors &operator=(const HoldStandardDescriptors &) = delete;

private:
    int held_[3] = {};
    int count_ = 0;
};

// The open flags of an access text ("r", "w", "a", with "+" and "b").
int open_flags(const char *access) {
    const bool plus = std::strchr(access, '+') != nullptr;
    switch (access[0]) {
    case 'r': return plus ? O_RDWR : O_RDONLY;
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

// Opens a file close-on-exec, so that no program a library user starts
// inherits it, and never on descriptors 0 to 2: when the process started
// with one of the standard streams closed, a file must not take its place
// (a log file on descriptor 1 would receive everything printed twice).
FILE *open_file(const std::string &name, const char *access) {
    const int flags = open_flags(access);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int err = errno;
        ::close(fd);
        if (moved < 0) {
            errno = err;
            return nullptr;
        }
        fd = moved;
    }
    FILE *fp = ::fdopen(fd, access);
    if (!fp) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return fp;
}

}  // namespace

Stream open_stream(const char *file, const char *access, Origin origin, const char *source) {
    if (!file || !access || !*access) return {};
    if (is_stdio(file)) return Stream(access[0] == 'r' ? stdin : stdout, Stream::Kind::kStandard);
    if (file[0] == '|') {
        if (origin != Origin::kUser) {
            // Shown whatever the message level: the level may have been set
            // by the same data.
            const std::string text = "Command \"" + escaped(cut(file + 1, kNameMax)) + "\" from " +
                                     (source ? source : "data") +
                                     " not run: to allow it, give the setting on the command line "
                                     "or in the environment\n";
            if (!MESS_print(kWarn, "%s", text.c_str())) std::fputs(text.c_str(), stderr);
            errno = EPERM;
            return {};
        }
        HoldStandardDescriptors hold;
        return Stream(::popen(file + 1, access[0] == 'r' ? "re" : "we"), Stream::Kind::kPipe);
    }
    std::string name;
    if (!expanded(file, name)) {
        errno = ENAMETOOLONG;
        return {};
    }
    if (access[0] == 'w' || access[0] == 'a') {
        std::replace(name.begin(), name.end(), '\\', '/');
        FILE_make_dir(name.data(), 1);
    }
    return Stream(open_file(name, access), Stream::Kind::kFile);
}

}  // namespace qor
