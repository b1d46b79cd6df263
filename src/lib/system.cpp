// system: the suite's process services: version and exit, the console
// prompts with their in-line commands "set" and "exit", sleeping and elapsed
// time, and a small list of child processes with the operations that start
// programs or functions in the foreground or the background.
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "internal.h"
#include "mess_internal.h"
#include "qor.h"
#include "qorresrc.h"

extern char **environ;

namespace {

constexpr const char *kVersion = "5.60.4-LINUX-X11";

constexpr int kLineSize = 80;       // an answer line: 79 characters and the end
constexpr int kWordMax = 19;        // the word of QOR_promptl and of a set name
constexpr int kWordBufferSize = 81; // the buffer QOR_promptl allocates
constexpr M_type kSetListing = M_MESS & M_SUB_D;

constexpr int kMaxProcs = 10;
constexpr std::size_t kProcNameSize = 15;   // 14 characters and the end
constexpr std::size_t kRedirectNameSize = 70; // 69 characters and the end

constexpr int kRunChangeDir = 1;
constexpr int kRunBackground = 2;

constexpr int kChildRedirectFailed = 1;
constexpr int kChildExecFailed = 2;

struct ProcItem {
    int index;
    char name[kProcNameSize];
    int id; // -1: a free entry
};

// Plain data only: no constructor runs at start-up.
struct SystemState {
    ProcItem procs[kMaxProcs] = {};
    int num_proc = 0;
    char proc_infile[kRedirectNameSize] = {};
    char proc_outfile[kRedirectNameSize] = {};
    timeval start = {};
    timeval current = {};
    float elapse = 0.0f;
};

SystemState state;


bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool valid_proc(int proc) { return proc >= 0 && proc < kMaxProcs; }

// --- Prompts -------------------------------------------------------------------

// Nobody is left to answer: asking again would loop for ever.
[[noreturn]] void end_of_input() {
    MESS_print(M_ERROR, "\nEnd of input\n");
    QOR_exit(1);
}

// Shows the prompt and reads one answer line of at most 79 characters (the
// rest of a longer line stays for the next read), without line ends and
// trailing blanks.
std::string read_answer(const char *prompt) {
    if (prompt) print_own_format(prompt);
    std::fflush(stdout);
    char buf[kLineSize];
    if (std::fgets(buf, sizeof buf, stdin) == nullptr) end_of_input();
    std::string line(buf);
    line.erase(std::remove_if(line.begin(), line.end(),
                              [](char c) { return c == '\r' || c == '\n'; }),
               line.end());
    while (!line.empty() && is_blank(line.back())) line.pop_back();
    return line;
}

// The first blank-separated word of a line, cut to max characters, as a
// "%Ns" scan reads it; empty when the line holds no word.
std::string first_word(const std::string &line, std::size_t max) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto begin = std::find_if_not(line.begin(), line.end(), space);
    auto end = std::find_if(begin, line.end(), space);
    std::string word(begin, end);
    if (word.size() > max) word.resize(max);
    return word;
}

// A command, or a line that holds something other than the answer asked
// for, asks again; an empty line does not.
bool ask_again(const char *command_text, bool converted, const std::string &line) {
    int command = QOR_set_command(command_text);
    return command == 1 || (!converted && !line.empty());
}

char *allocate_answer(std::size_t size) {
    char *str = static_cast<char *>(std::malloc(size));
    if (str) str[0] = '\0';
    return str;
}

// "set name=value" stores a resource; "set" alone lists them all.
void run_set_command(const char *string) {
    const char *p = string;
    while (*p && !is_blank(*p)) ++p;
    while (is_blank(*p)) ++p;
    std::string name;
    for (; *p && *p != '=' && !is_blank(*p); ++p)
        if (name.size() < static_cast<std::size_t>(kWordMax)) name += *p;
    while (*p == '=' || is_blank(*p)) ++p;
    if (!name.empty()) {
        RES_put(name.c_str(), p);
        return;
    }
    MESS_print(kSetListing, "Set resources\n");
    RES_list();
    MESS_print(kSetListing, "\n");
}

// --- Child processes -----------------------------------------------------------

// Puts the named file in place of descriptor fd.
bool redirect(int fd, const char *name, int flags) {
    int opened = open(name, flags, 0666);
    if (opened < 0) return false;
    if (opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
    return true;
}

void set_child_streams(bool background) {
    const char *infile = state.proc_infile[0] ? state.proc_infile : nullptr;
    const char *outfile = state.proc_outfile[0] ? state.proc_outfile : nullptr;
    if (background && !infile) infile = "/dev/null";
    if (infile && !redirect(STDIN_FILENO, infile, O_RDONLY)) _exit(kChildRedirectFailed);
    if (outfile && !redirect(STDOUT_FILENO, outfile, O_WRONLY | O_CREAT | O_TRUNC))
        _exit(kChildRedirectFailed);
    if (background) setpgid(0, 0);
}

[[noreturn]] void exec_child(const char *filename, char *const argv[], char *const env[],
                             int flag) {
    signal(SIGINT, SIG_DFL);
    if (flag & kRunChangeDir) {
        if (chdir(filename) != 0) { /* staying where we are is acceptable */ }
    }
    set_child_streams((flag & kRunBackground) != 0);
    char *const fallback[] = {const_cast<char *>(filename), nullptr};
    if (env) environ = const_cast<char **>(env);
    execvp(filename, argv ? argv : fallback);
    std::fprintf(stderr, "Running %s: %s\n", filename, std::strerror(errno));
    _exit(kChildExecFailed);
}

// Waits for child pid alone (the program's other children are its own
// business). The result is the child's exit status, or -1 when it was
// killed by a signal or there was nothing to wait for.
int wait_for(pid_t pid) {
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Background children that have ended leave the list, so that their
// entries can be used again.
void reap_background() {
    for (ProcItem &item : state.procs) {
        if (item.id <= 0) continue;
        int status = 0;
        const pid_t r = waitpid(item.id, &status, WNOHANG);
        // ECHILD: not a child of ours (any more); it counts as ended once
        // no such process exists.
        const bool gone = r < 0 && errno == ECHILD && kill(item.id, 0) != 0 && errno == ESRCH;
        if (r == item.id || gone) {
            item.id = -1;
            item.name[0] = '\0';
        }
    }
}

// An entry is free when it holds no process: -1 after QOR_clr_proc, or the
// 0 every entry starts with (no process has the number 0).
bool is_free(const ProcItem &item) { return item.id == -1 || item.id == 0; }

bool has_free_entry() {
    for (const ProcItem &item : state.procs)
        if (is_free(item)) return true;
    return false;
}

// Buffered output is written before a fork so that the child does not
// write it a second time.
pid_t fork_flushed() {
    std::fflush(nullptr);
    return fork();
}

// The 23rd field of the status line, the virtual memory size. The program
// name in field 2 is parenthesised and may hold blanks, so counting starts
// after its closing parenthesis.
unsigned long long vsize_from_stat(const std::string &line) {
    constexpr int kVsizeField = 23;
    std::size_t close_paren = line.rfind(')');
    std::size_t pos = close_paren == std::string::npos ? 0 : close_paren + 1;
    int field = close_paren == std::string::npos ? 1 : 3;
    const char *p = line.c_str() + pos;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (field == kVsizeField) return std::strtoull(p, nullptr, 10);
        while (*p && *p != ' ') ++p;
        ++field;
    }
    return 0;
}

} // namespace

// --- Version and exit ------------------------------------------------------------

extern "C" const char *QOR_version(void) { return kVersion; }

extern "C" int QOR_print_version(int argc, char *const *argv, const char *program) {
    for (int i = 1; argv && i < argc; ++i) {
        if (!argv[i] || std::strcmp(argv[i], "--version") != 0) continue;
        std::printf("%s %s\n", program ? program : "", kVersion);
        QOR_exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    return 0;
}

extern "C" void QOR_exit(int status) { std::exit(status); }

extern "C" int QOR_get_pid(void) { return static_cast<int>(getpid()); }

// --- Prompts -------------------------------------------------------------------

extern "C" int QOR_set_command(const char *string) {
    return qor::guarded<int>(0, [&]() -> int {
        if (string == nullptr) return 0;
        if (strnicmp(string, "set", 3) == 0) {
            run_set_command(string);
            return 1;
        }
        if (strnicmp(string, "exit", 4) == 0) QOR_exit(0);
        return 0;
    });
}

// An empty line keeps the buffer's previous word, which still goes to the
// command check.
extern "C" char *QOR_promptl(const char *prompt, char *str) {
    return qor::guarded<char *>(static_cast<char *>(nullptr), [&]() -> char * {
        if (str == nullptr && (str = allocate_answer(kWordBufferSize)) == nullptr) return nullptr;
        for (;;) {
            std::string line = read_answer(prompt);
            std::string word = first_word(line, kWordMax);
            bool converted = !word.empty();
            if (converted) std::memcpy(str, word.c_str(), word.size() + 1);
            if (!ask_again(str, converted, line)) return str;
        }
    });
}

extern "C" char *QOR_prompts(const char *prompt, char *str, int length) {
    return qor::guarded<char *>(static_cast<char *>(nullptr), [&]() -> char * {
        // A buffer of ours holds at least two characters (one and the end); the
        // caller's buffer holds `length` and no more is written to it.
        const bool own = str == nullptr;
        if (own && length <= 1) length = 2;
        if (own && (str = allocate_answer(static_cast<std::size_t>(length) + 1)) == nullptr)
            return nullptr;
        const std::size_t room = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (room == 1) str[0] = '\0';
        for (;;) {
            std::string line = read_answer(prompt);
            const bool converted = !first_word(line, 1).empty();
            if (converted && room > 0) {
                const std::string word = first_word(line, room - 1);
                std::memcpy(str, word.c_str(), word.size() + 1);
            }
            if (!ask_again(line.c_str(), converted, line)) return str;
        }
    });
}

extern "C" float QOR_promptf(const char *prompt) {
    return qor::guarded<float>(0.0f, [&]() -> float {
        for (;;) {
            std::string line = read_answer(prompt);
            char *end = nullptr;
            float value = std::strtof(line.c_str(), &end);
            bool converted = end != line.c_str();
            if (!ask_again(line.c_str(), converted, line)) return converted ? value : 0.0f;
        }
    });
}

// A number beyond the range of int gives the nearest int.
extern "C" int QOR_promptd(const char *prompt) {
    return qor::guarded<int>(0, [&]() -> int {
        for (;;) {
            std::string line = read_answer(prompt);
            char *end = nullptr;
            long value = std::strtol(line.c_str(), &end, 10);
            bool converted = end != line.c_str();
            if (!ask_again(line.c_str(), converted, line))
                return converted ? static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)) : 0;
        }
    });
}

// --- Time ----------------------------------------------------------------------

extern "C" int QOR_sleep(float secs) {
    if (!(secs > 0.0f)) return -1;
    state.elapse += secs;
    // Whole microseconds, truncated; a wait of more than a year is capped.
    constexpr double kMaxMicros = 366.0 * 24 * 3600 * 1e6;
    double micros = std::min(std::floor(static_cast<double>(secs) * 1000000.0), kMaxMicros);
    long long us = static_cast<long long>(micros);
    timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    return 0;
}

extern "C" int QOR_init_time(void) {
    gettimeofday(&state.start, nullptr);
    state.elapse = 0.0f;
    return 0;
}

// A clock reading that falls exactly on a whole second gives the total
// slept through QOR_sleep instead of the measured time.
extern "C" float QOR_elapse_time(void) {
    gettimeofday(&state.current, nullptr);
    const timeval &now = state.current;
    const timeval &start = state.start;
    double result;
    if (now.tv_usec < start.tv_usec)
        result = static_cast<double>(now.tv_sec - 1 - start.tv_sec) +
                 static_cast<double>(now.tv_usec + 1000000 - start.tv_usec) / 1000000.0;
    else
        result = static_cast<double>(now.tv_sec - start.tv_sec) +
                 static_cast<double>(now.tv_usec - start.tv_usec) / 1000000.0;
    if (now.tv_usec == 0) return state.elapse;
    return static_cast<float>(result);
}

// --- Child processes -----------------------------------------------------------

extern "C" int QOR_run(const char *filename, char *const argv[], char *const env[], int flag) {
    if (filename == nullptr) return -1;
    if (flag & kRunBackground) {
        reap_background();
        if (!has_free_entry()) return 0;
    }
    pid_t pid = fork_flushed();
    if (pid < 0) return -1;
    if (pid == 0) exec_child(filename, argv, env, flag);
    if (flag & kRunBackground) return QOR_add_proc(pid, argv && argv[0] ? argv[0] : filename);
    const int status = wait_for(pid);
    reap_background();
    return status;
}

extern "C" int QOR_run_func(int (*func)(int), int arg) {
    if (func == nullptr) return -1;
    pid_t pid = fork_flushed();
    if (pid < 0) return -1;
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        int result = func(arg);
        std::fflush(nullptr);
        _exit(result);
    }
    return wait_for(pid);
}

extern "C" int QOR_back_proc(void) {
    pid_t pid = fork_flushed();
    if (pid < 0) return 0;
    if (pid > 0) QOR_exit(0);
    signal(SIGINT, SIG_DFL);
    int null_dev = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_dev < 0) return 0;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null_dev, fd);
    if (null_dev > STDERR_FILENO) close(null_dev);
    setpgid(0, 0);
    return 1;
}

extern "C" int QOR_set_infile(const char *name) {
    qor::copy_text(state.proc_infile, sizeof state.proc_infile, name ? name : "");
    return 1;
}

extern "C" int QOR_set_outfile(const char *name) {
    qor::copy_text(state.proc_outfile, sizeof state.proc_outfile, name ? name : "");
    return 1;
}

extern "C" int QOR_add_proc(int pid, const char *name) {
    for (int proc = 0; proc < kMaxProcs; ++proc) {
        ProcItem &item = state.procs[proc];
        if (!is_free(item)) continue;
        item.id = pid;
        qor::copy_text(item.name, sizeof item.name, name ? name : "");
        if (proc >= state.num_proc) ++state.num_proc;
        return proc;
    }
    return -1;
}

extern "C" int QOR_numproc(void) { return state.num_proc; }

extern "C" int QOR_proc(int pid) {
    for (int proc = 0; proc < kMaxProcs; ++proc)
        if (state.procs[proc].id == pid) return proc;
    return -1;
}

extern "C" int QOR_proc_id(int proc) { return valid_proc(proc) ? state.procs[proc].id : -1; }

extern "C" const char *QOR_proc_name(int proc) {
    return valid_proc(proc) ? state.procs[proc].name : nullptr;
}

extern "C" int QOR_set_proc(int proc, int value) {
    if (!valid_proc(proc)) return -1;
    state.procs[proc].id = value;
    return 0;
}

extern "C" int QOR_clr_proc(int proc) {
    if (!valid_proc(proc)) return -1;
    state.procs[proc].id = -1;
    state.procs[proc].name[0] = '\0';
    return 0;
}

extern "C" int QOR_chk_proc(int proc) {
    if (!valid_proc(proc) || state.procs[proc].id < 0) return 0;
    if (kill(state.procs[proc].id, 0) == 0) return 1;
    QOR_clr_proc(proc);
    return 0;
}

extern "C" int QOR_get_virt_mem(void) {
    return qor::guarded<int>(0, [&]() -> int {
        char path[32];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(getpid()));
        qor::Stream fp = qor::open_stream(path, "r", qor::Origin::kUser, "the process status");
        if (!fp) return 0;
        std::string line;
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, fp.get())) > 0) line.append(buf, n);
        unsigned long long bytes = vsize_from_stat(line);
        return bytes > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
    });
}
