// The start-up conversation with a loop window, end to end: the test peer
// (mq_peer) serves a channel, the tool runs against it with "-df=#N" in a
// clean environment, and both sides are checked: what the tool printed and
// every message the window received.

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qor.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQueueType = 0;
constexpr int kSocketType = 1;
constexpr int kPeerTaken = 3;
constexpr int kPeerTimeLimit = 124;


// The tool in `dir` with the arguments given; the environment holds PATH
// only.
ChildResult run_tool(const TempDir &dir, std::vector<std::string> args) {
    Program p;
    p.args = {BRENVIK_PATH};
    p.args.insert(p.args.end(), args.begin(), args.end());
    p.env = {"PATH=/usr/bin:/bin"};
    p.dir = dir.path();
    return run_program(p);
}

struct PeerOptions {
    int type = kQueueType;
    bool with_offset = false;         // serve channel 7 at a random offset
    std::string silent;               // "", "all", "handshake" or "flood"
    bool no_newline = false;          // value lines without their "\n"
    std::vector<std::string> table;   // NAME=LINE
    int limit = 60;
};

PeerOptions window_with(std::vector<std::string> table) {
    PeerOptions o;
    o.table = std::move(table);
    return o;
}

PeerOptions silent_window(const std::string &silent, int limit = 60) {
    PeerOptions o;
    o.silent = silent;
    o.limit = limit;
    return o;
}

// The test peer on a channel of its own. Stopped, and its queue removed, at
// the end whatever happens.
class Peer {
public:
    explicit Peer(const PeerOptions &o) : type_(o.type) {
        for (int attempt = 0; attempt < 20 && pid_ < 0; ++attempt) start(o);
    }
    ~Peer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (wait_child(pid_, 5) < 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (type_ == kQueueType) remove_queue_by_key(key());
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    bool running() const { return pid_ > 0; }
    int number() const { return number_; }
    int offset() const { return offset_; }
    int key() const { return offset_ + number_; }
    std::string log() const { return read_file(dir_ / "log"); }
    std::string err() const { return read_file(dir_ / "err"); }
    pid_t pid() const { return pid_; }
    // The peer's exit status once it has ended (-1 while it runs).
    int wait(double seconds) {
        int status = wait_child(pid_, seconds);
        if (status >= 0) pid_ = -1;
        return status;
    }

private:
    void start(const PeerOptions &o) {
        int base = type_ == kQueueType ? random_key() : random_port();
        number_ = o.with_offset ? 7 : base;
        offset_ = o.with_offset ? base - 7 : 0;
        std::vector<std::string> args = {MQ_PEER_PATH, "-k", std::to_string(number_), "-o",
                                         std::to_string(offset_), "-l", dir_ / "log", "-r",
                                         dir_ / "ready", "-t", std::to_string(o.limit)};
        if (type_ == kSocketType) args.push_back("-s");
        if (!o.silent.empty()) args.insert(args.end(), {"-q", o.silent});
        if (o.no_newline) args.push_back("-n");
        args.insert(args.end(), o.table.begin(), o.table.end());
        Program p;
        p.args = args;
        p.env = {"PATH=/usr/bin:/bin"};
        p.dir = dir_.path();
        pid_t pid = start_program(p, dir_ / "out", dir_ / "err");
        auto t0 = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - t0).count() < 10) {
            struct stat st;
            if (stat((dir_ / "ready").c_str(), &st) == 0) {
                pid_ = pid;
                return;
            }
            int status = wait_child(pid, 0);
            if (status >= 0) {
                EXPECT_EQ(status, kPeerTaken) << read_file(dir_ / "err");
                return;  // channel taken: try another
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    TempDir dir_;
    int type_;
    int number_ = -1;
    int offset_ = 0;
    pid_t pid_ = -1;
};

const char *const kQueries =
    "query res help\n"
    "query res batch\n"
    "query res message\n"
    "query res file_path\n"
    "query res variable\n"
    "query res parameter\n"
    "query res value\n";

// The window's values are taken (the last value line wins, '!' lines are
// notes), the tool's own values from earlier in the path are offered to the
// window with "set res", command-line options are sent on (an option without
// a value as an empty text), and "quit" ends the conversation.
TEST(LoopWindow, ValuesComeFromTheWindowAndSettingsGoBack) {
    Peer peer(window_with({"variable=Pmb", "variable=!a note", "variable=Hft"}));
    ASSERT_TRUE(peer.running());
    TempDir dir;
    std::string defaults = dir.write("my.def", "*file_path /data/x\n");
    ChildResult r = run_tool(dir, {"-df=" + defaults + ":#" + std::to_string(peer.number()), "-pa=to=5",
                               "-ba", "1000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" 304.8000 meters\n"), std::string::npos)
        << "1000 taken in the window's units (feet):\n"
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(peer.wait(5), 0) << "the peer ends after quit";
    EXPECT_EQ(peer.log(), std::string("(connect 3)\n") + kQueries +
                              "set res file_path /data/x\n"
                              "set res parameter to=5\n"
                              "set res batch \n"
                              "quit\n");
}

// A '#N' entry with no queue behind it is reported and start-up goes on.
TEST(LoopWindow, MissingWindowIsReportedAndStartUpGoesOn) {
    int key = random_key();
    while (queue_exists(key)) key = random_key();
    TempDir dir;
    std::string n = std::to_string(key);
    ChildResult r = run_tool(dir, {"-df=#" + n, "-va=Hm", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "VUReror window: " + n + " not running or no message queue exists\n");
    EXPECT_NE(r.out.find("0.0000 meters"), std::string::npos) << r.out;
}

// A window that takes the connection and then never answers ends the tool
// through the queue's 20-second guard: warning and status 7, no report.
TEST(LoopWindow, SilentWindowEndsTheToolWithStatus7) {
    Peer peer(silent_window("handshake"));
    ASSERT_TRUE(peer.running());
    TempDir dir;
    ChildResult r = run_tool(dir, {"-df=#" + std::to_string(peer.number()), "-va=Hm", "0"});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "Queue not responding!!\n");
    EXPECT_EQ(r.out.find("meters"), std::string::npos);
    EXPECT_GT(r.seconds, 15);
    EXPECT_LT(r.seconds, 45);
    EXPECT_EQ(peer.log(), std::string("(connect 3)\n") + kQueries);
}

// A window that keeps sending "more to come" lines cannot keep the tool:
// the answer is bounded, and the tool ends with status 7 well within the
// time limit.
TEST(LoopWindow, FloodingWindowEndsTheToolWithStatus7) {
    Peer peer(silent_window("flood"));
    ASSERT_TRUE(peer.running());
    TempDir dir;
    ChildResult r = run_tool(dir, {"-df=#" + std::to_string(peer.number()), "-va=Hm", "0"});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "Queue not responding!!\n");
    EXPECT_EQ(r.out.find("meters"), std::string::npos);
    EXPECT_LT(r.seconds, 30);
}

// A value line without its line end keeps its last character: "Hft", not
// "Hf".
TEST(LoopWindow, ValueWithoutLineEndKeepsItsLastCharacter) {
    PeerOptions o = window_with({"variable=Hft"});
    o.no_newline = true;
    Peer peer(o);
    ASSERT_TRUE(peer.running());
    TempDir dir;
    ChildResult r = run_tool(dir, {"-df=#" + std::to_string(peer.number()), "-ba", "1000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" 304.8000 meters\n"), std::string::npos) << r.out;
}

// A window's answers are data: a log command in them is not run, the
// warning says where it came from, and the rest of the setting applies.
TEST(LoopWindow, CommandFromTheWindowIsNotRun) {
    TempDir dir;
    const std::string marker = dir / "PWNED";
    Peer peer(window_with({"message=print,+fi:|touch " + marker}));
    ASSERT_TRUE(peer.running());
    const std::string n = std::to_string(peer.number());
    ChildResult r = run_tool(dir, {"-df=#" + n, "-va=Hm", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::ifstream(marker).good()) << "the window's command ran";
    EXPECT_EQ(r.err, "Command \"touch " + marker + "\" from loop window " + n +
                         " not run: to allow it, give the setting on the command line or in the "
                         "environment\n");
    EXPECT_EQ(r.out.find("STANDARD ATMOSPHERE"), std::string::npos) << "print level applied";
    EXPECT_NE(r.out.find("0.0000 meters"), std::string::npos) << r.out;
}

// Another user's queue is not a window of ours: the tool warns and goes on
// without it, and nothing of its own is sent there.
TEST(LoopWindow, AnotherUsersQueueIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "making a queue owned by another user needs root";
    int key = random_key();
    while (queue_exists(key)) key = random_key();
    int qid = msgget(key, IPC_CREAT | IPC_EXCL | 0600);
    ASSERT_GE(qid, 0);
    msqid_ds st {};
    ASSERT_EQ(msgctl(qid, IPC_STAT, &st), 0);
    st.msg_perm.uid = 65534;  // nobody
    ASSERT_EQ(msgctl(qid, IPC_SET, &st), 0);
    TempDir dir;
    const std::string n = std::to_string(key);
    ChildResult r = run_tool(dir, {"-df=#" + n, "-va=Hm", "0"});
    msgctl(qid, IPC_STAT, &st);
    const unsigned long sent = st.msg_qnum;
    msgctl(qid, IPC_RMID, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Message queue " + n + " belongs to another user: not used\n"
                     "VUReror window: " + n + " unable to connect\n");
    EXPECT_EQ(sent, 0u) << "nothing is sent to another user's queue";
    EXPECT_NE(r.out.find("0.0000 meters"), std::string::npos) << r.out;
}

// The same conversation through the library's client over both transports,
// with a channel offset: value lines with flag 0, completing messages, and
// nothing but a completion for an unknown resource.
class PeerConversation : public ::testing::TestWithParam<int> {};

TEST_P(PeerConversation, ClientTalksToThePeer) {
    PeerOptions o = window_with({"variable=Hft", "title=two words"});
    o.type = GetParam();
    o.with_offset = true;
    Peer peer(o);
    ASSERT_TRUE(peer.running());
    MQ_settype(GetParam());
    MQ_offset(peer.offset());
    MQ_timeout(5);
    int q = MQ_open(peer.number());
    ASSERT_GE(q, 0);
    ASSERT_EQ(MQ_connect(q), 3);
    alarm(20);  // socket reads are unguarded: never hang the test

    struct Exchange {
        std::string request;
        std::vector<std::pair<int, std::string>> replies;
    } exchanges[] = {
        {"query res variable", {{0, "Hft\n"}, {1, ""}}},
        {"query res title", {{0, "two words\n"}, {1, ""}}},
        {"query res zz", {{1, ""}}},
        {"set res zz 50%", {{1, ""}}},
        {"quit", {{1, ""}}},
    };
    char item[128];
    for (const auto &e : exchanges) {
        SCOPED_TRACE(e.request);
        ASSERT_GE(MQ_put(q, 3, "%s", e.request.c_str()), 0);
        for (const auto &[code, text] : e.replies) {
            EXPECT_EQ(MQ_get(q, 3, item), code);
            EXPECT_EQ(std::string(item), text);
        }
    }
    alarm(0);
    EXPECT_EQ(peer.wait(5), 0);
    EXPECT_EQ(peer.log(),
              "(connect 3)\nquery res variable\nquery res title\nquery res zz\nset res zz 50%\nquit\n");
    MQ_del(q);  // closes the client socket
    MQ_settype(kQueueType);
    MQ_offset(0);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, PeerConversation, ::testing::Values(kQueueType, kSocketType),
                         [](const auto &info) { return info.param == kQueueType ? "Queue" : "Socket"; });

// The peer removes its queue on every way out, so a test that fails or is
// stopped leaves nothing behind.
TEST(LoopWindow, PeerRemovesItsQueueOnEveryWayOut) {
    struct Case {
        const char *how;
        int signal;  // 0: the peer's own time limit
        int status;
    } cases[] = {
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGINT", SIGINT, 128 + SIGINT},
        {"time limit", 0, kPeerTimeLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        Peer peer(silent_window("all", c.signal ? 60 : 1));
        ASSERT_TRUE(peer.running());
        ASSERT_TRUE(queue_exists(peer.key()));
        if (c.signal) kill(peer.pid(), c.signal);
        EXPECT_EQ(peer.wait(10), c.status);
        EXPECT_FALSE(queue_exists(peer.key()));
    }
}

}  // namespace
