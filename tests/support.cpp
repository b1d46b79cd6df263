/*
 * Provides test helpers for scratch directories, reading files, running code or programs in forked
 * children with file-backed standard streams and a time limit, and random message-queue keys and
 * ports. run_in_child and run_program each make a TempDir holding "in", "out" and "err".
 * fork_with_streams wires those files to descriptors 0 to 2 and runs the child's work. finish then
 * polls through wait_child, kills on timeout, and reads both output files back before the TempDir
 * is removed.
 */
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
    char tmpl[] = "/tmp/qor-test-XXXXXX";
    // mkdtemp rewrites the XXXXXX in tmpl in place, so path_ holds the created name.
    if (!mkdtemp(tmpl)) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps removal failures from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &name, const std::string &content, int mode) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), mode);
    return p.string();
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Forks a child with its standard streams from and into the files named and
// its working directory set, that runs `child` (which never returns).
pid_t fork_with_streams(const std::string &in, const std::string &out, const std::string &err,
                        const std::string &dir, const std::function<void()> &child) {
    // Flushing first stops stdio buffers from being copied into the child and written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    int i = open(in.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 126 marks a failed stream or directory setup, apart from 127 for a failed exec or a
    // returning child.
    if (i < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    // A descriptor that open already placed on 0, 1 or 2 is now the stream itself, so only higher
    // ones are closed.
    for (int fd : {i, o, e})
        if (fd > 2) close(fd);
    child();
    _exit(127);
}

[[noreturn]] void exec_program(const Program &p) {
    std::vector<std::string> args = p.args, env = p.env;
    if (!p.argv0.empty()) args[0] = p.argv0;
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    // The path comes from args[0] even when argv[0] was replaced by argv0.
    execve(p.args[0].c_str(), argv.data(), envp.data());
    _exit(127);
}

// Waits for a child to its end, killing it at the time limit.
ChildResult finish(pid_t pid, const std::string &out, const std::string &err, double seconds,
                   Clock::time_point t0) {
    ChildResult r;
    r.status = wait_child(pid, seconds);
    if (r.status < 0) {
        kill(pid, SIGKILL);
        int ws = 0;
        waitpid(pid, &ws, 0);
        // Reports as a SIGKILL death: 128 + 9 = 137.
        r.status = 128 + SIGKILL;
        r.hung = true;
    }
    r.seconds = seconds_since(t0);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

}  // namespace

int wait_child(pid_t pid, double seconds) {
    auto t0 = Clock::now();
    for (;;) {
        int ws = 0;
        // Polls every 2 ms; a child killed by signal 15 gives 143, matching ChildResult's
        // convention.
        if (waitpid(pid, &ws, WNOHANG) == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        if (seconds_since(t0) > seconds) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildResult run_in_child(const std::function<int()> &body, const std::string &input, int seconds) {
    TempDir io;
    io.write("in", input);
    const auto t0 = Clock::now();
    pid_t pid = fork_with_streams(io / "in", io / "out", io / "err", ".", [&] {
        // The child's own alarm fires at `seconds`, before the parent's limit of seconds + 5, so a
        // slow body normally ends by SIGALRM without hung being set.
        alarm(static_cast<unsigned>(seconds));
        int status = body();
        std::fflush(nullptr);
        // _exit skips the copied parent's atexit handlers and destructors, so the flush above is
        // what gets buffered output into "out".
        _exit(status);
    });
    return finish(pid, io / "out", io / "err", seconds + 5, t0);
}

ChildResult run_program(const Program &program) {
    TempDir io;
    io.write("in", program.input);
    const auto t0 = Clock::now();
    pid_t pid = fork_with_streams(io / "in", io / "out", io / "err", program.dir,
                                  [&] { exec_program(program); });
    return finish(pid, io / "out", io / "err", program.seconds, t0);
}

pid_t start_program(const Program &program, const std::string &out, const std::string &err) {
    // The output files are the caller's, so nothing is removed or read back here.
    return fork_with_streams("/dev/null", out, err, program.dir, [&] { exec_program(program); });
}

namespace {

std::mt19937 &rng() {
    // Mixing in the pid keeps processes seeded in the same instant from drawing the same keys.
    static std::mt19937 gen(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    return gen;
}

}  // namespace

// Keys fall in 0x51000000 to 0x51FFFFFE.
int random_key() { return 0x51000000 + static_cast<int>(rng()() % 0x00FFFFFF); }
// Ports fall in 20000 to 59999.
int random_port() { return 20000 + static_cast<int>(rng()() % 40000); }

// Flags of 0 only look a queue up and never create one.
bool queue_exists(int key) { return msgget(key, 0) >= 0; }

void remove_queue_by_key(int key) {
    int id = msgget(key, 0);
    if (id >= 0) msgctl(id, IPC_RMID, nullptr);
}
