// mq_peer: a small loop window for the tests, built on the library's own
// server side (MQ_create, MQ_sget, MQ_sput, MQ_del).
//
//   mq_peer -k NUM [-o OFFSET] [-s] [-l LOG] [-r READY] [-q all|handshake]
//           [-t SECONDS] [NAME=LINE ...]
//
//   -k NUM       channel number to serve
//   -o OFFSET    channel offset (MQ_offset)
//   -s           sockets instead of message queues (MQ_settype(1))
//   -l LOG       every message received is appended to LOG, one per line;
//                connection requests appear as "(connect N)", or
//                "(connect refused)" when every slot is taken
//   -r READY     created (holding the pid) once the channel is served
//   -q all       never answer anything, not even a connection request
//   -q handshake answer connection requests only
//   -q flood     answer every "query res" with lines that never end
//   -n           send value lines without their trailing "\n"
//   -t SECONDS   own time limit (default 60), so it never outlives a test
//   NAME=LINE    the window's resources: "query res NAME" is answered with
//                each LINE given for NAME plus "\n" (flag 0), then a
//                completing message (flag 1); an unknown NAME gets only the
//                completing message. "set res ..." and "quit" get a
//                completing message; after "quit" the peer ends.
//
// Exit status: 0 after "quit", 2 for bad usage, 3 when the channel cannot
// be created (taken), 128 + signal when stopped by SIGTERM or SIGINT, 124
// at its own time limit. The channel is removed on every way out.

#include <fcntl.h>
#include <signal.h>
#include <sys/msg.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qor.h"

namespace {

constexpr int kStatusUsage = 2;
constexpr int kStatusTaken = 3;
constexpr int kStatusTimeLimit = 124;
constexpr int kCompleteFlag = 1;

struct Options {
    int number = -1;
    int offset = 0;
    bool sockets = false;
    std::string log;
    std::string ready;
    std::string silent;  // "", "all", "handshake" or "flood"
    bool no_newline = false;
    int limit = 60;
    std::vector<std::pair<std::string, std::string>> table;
};

volatile sig_atomic_t served_qid = -1;

// Removes the channel and ends; called from signal handlers too, so only
// system calls happen here (MQ_del is msgctl or close).
[[noreturn]] void finish(int status) {
    MQ_del(served_qid);
    _exit(status);
}

void on_stop(int sig) { finish(128 + sig); }
void on_time_limit(int) { finish(kStatusTimeLimit); }

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

bool parse(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool has_next = i + 1 < argc;
        if (a == "-k" && has_next) o.number = std::atoi(argv[++i]);
        else if (a == "-o" && has_next) o.offset = std::atoi(argv[++i]);
        else if (a == "-s") o.sockets = true;
        else if (a == "-l" && has_next) o.log = argv[++i];
        else if (a == "-r" && has_next) o.ready = argv[++i];
        else if (a == "-q" && has_next) o.silent = argv[++i];
        else if (a == "-n") o.no_newline = true;
        else if (a == "-t" && has_next) o.limit = std::atoi(argv[++i]);
        else if (a.find('=') != std::string::npos && a[0] != '-')
            o.table.emplace_back(a.substr(0, a.find('=')), a.substr(a.find('=') + 1));
        else return false;
    }
    return o.number >= 0 &&
           (o.silent.empty() || o.silent == "all" || o.silent == "handshake" || o.silent == "flood");
}

void log_line(const std::string &path, const std::string &line) {
    if (path.empty()) return;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    ssize_t r = write(fd, text.data(), text.size());
    (void)r;
    close(fd);
}

// Written under a temporary name and renamed, so a test never sees it half
// made.
void announce_ready(const std::string &path) {
    if (path.empty()) return;
    std::string tmp = path + ".tmp";
    if (FILE *f = std::fopen(tmp.c_str(), "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
        std::rename(tmp.c_str(), path.c_str());
    }
}

void answer_query(int qid, int conn, const Options &o, const std::string &name) {
    if (o.silent == "flood") {
        for (;;) MQ_sput(qid, conn, 0, "%s", "more\n");  // ends by signal or time limit
    }
    for (const auto &[key, line] : o.table)
        if (key == name) MQ_sput(qid, conn, 0, o.no_newline ? "%s" : "%s\n", line.c_str());
    MQ_sput(qid, conn, kCompleteFlag, "%s", "");
}

// Answers one message; returns false after "quit".
bool answer(int qid, int conn, const Options &o, const std::string &text) {
    static const std::string kQuery = "query res ";
    if (o.silent == "handshake") return true;
    if (text.compare(0, kQuery.size(), kQuery) == 0) {
        answer_query(qid, conn, o, text.substr(kQuery.size()));
        return true;
    }
    MQ_sput(qid, conn, kCompleteFlag, "%s", "");
    return text != "quit";
}

// Waits (a few seconds at most) until the client has read every reply, so
// removing the queue does not take the last answer with it.
void wait_drained(int qid, const Options &o) {
    if (o.sockets) return;  // a socket keeps what was sent after closing
    msqid_ds st {};
    for (int i = 0; i < 500 && msgctl(qid, IPC_STAT, &st) == 0 && st.msg_qnum > 0; ++i) usleep(10000);
}

void serve(int qid, const Options &o) {
    char item[256];
    for (;;) {
        int conn = -1;
        int r = MQ_sget(qid, &conn, item);
        if (r == 2) {
            log_line(o.log, conn >= 0 ? "(connect " + std::to_string(conn) + ")" : "(connect refused)");
        } else if (r == 1) {
            log_line(o.log, item);
            if (!answer(qid, conn, o, item)) {
                wait_drained(qid, o);
                return;
            }
        } else {
            usleep(10000);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: mq_peer -k NUM [-o OFFSET] [-s] [-l LOG] [-r READY] "
                     "[-q all|handshake|flood] [-n] [-t SECONDS] [NAME=LINE ...]\n");
        return kStatusUsage;
    }
    install(SIGTERM, on_stop);
    install(SIGINT, on_stop);
    install(SIGHUP, on_stop);
    install(SIGALRM, on_time_limit);
    install(SIGPIPE, SIG_IGN);
    alarm(static_cast<unsigned>(o.limit));

    MQ_settype(o.sockets ? 1 : 0);
    MQ_offset(o.offset);
    // No stop signal may come between making the channel and recording it.
    sigset_t stops, old;
    sigemptyset(&stops);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &old);
    int qid = MQ_create(o.number);
    served_qid = qid;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (qid < 0) {
        std::fprintf(stderr, "mq_peer: cannot create channel %d\n", o.number);
        return kStatusTaken;
    }
    announce_ready(o.ready);

    if (o.silent == "all") {
        for (;;) pause();  // ends by signal or time limit
    }
    serve(qid, o);
    finish(0);
}
