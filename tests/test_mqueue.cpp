// The loop-window channel over both transports: message layout and code
// characters, socket framing against hostile length bytes, connection
// slots, time-outs, and client and server talking through the library.
//
// Queue ids, slots and sockets are per-process state: the server side and
// the client side are checked against raw system calls in one process, and
// talk to each other across fork.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "qor.h"
#include "qorresrc.h"
#include "support.h"

namespace {

constexpr int kBody = 120;
constexpr int kQueueType = 0;
constexpr int kSocketType = 1;


// A message queue made by the test as the server, removed at the end
// whatever happens.
struct OwnedQueue {
    int key = -1;
    int qid = -1;
    OwnedQueue() {
        for (int i = 0; i < 100 && qid < 0; ++i) {
            key = random_key();
            qid = MQ_create(key);
        }
    }
    ~OwnedQueue() {
        if (qid >= 0) msgctl(qid, IPC_RMID, nullptr);
    }
    OwnedQueue(const OwnedQueue &) = delete;
    OwnedQueue &operator=(const OwnedQueue &) = delete;
};

// ---- raw message-queue access ----------------------------------------------

struct RawMsg {
    long mtype;
    char mtext[kBody];
};

int raw_send(int qid, long mtype, const std::string &body) {
    RawMsg m {};
    m.mtype = mtype;
    std::memcpy(m.mtext, body.data(), std::min<size_t>(body.size(), kBody));
    return msgsnd(qid, &m, kBody, IPC_NOWAIT);
}

// The whole 120-byte body of one waiting message of `mtype`.
std::optional<std::string> raw_recv(int qid, long mtype) {
    RawMsg m {};
    ssize_t r = msgrcv(qid, &m, kBody, mtype, IPC_NOWAIT);
    if (r < 0) return std::nullopt;
    return std::string(m.mtext, static_cast<size_t>(r));
}

// The text of a body, up to its NUL.
std::string text_of(const std::string &body) { return std::string(body.c_str()); }

// ---- raw sockets -------------------------------------------------------------

int raw_listen(int &port) {
    for (int i = 0; i < 100; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        port = random_port();
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 5) == 0) return fd;
        close(fd);
    }
    return -1;
}

int raw_connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void write_bytes(int fd, const std::string &bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Up to n bytes, waiting at most two seconds for them.
std::string read_bytes(int fd, size_t n) {
    std::string out;
    while (out.size() < n) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break;
        char buf[512];
        ssize_t r = read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

std::string frame(const std::string &body) { return std::string(1, static_cast<char>(body.size())) + body; }

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// ---- a server in a child process ---------------------------------------------

using Serve = std::function<void(int qid)>;

// Serves a fresh channel of the given transport from a forked child; the
// child is killed and its queue removed at the end.
class ServerChild {
public:
    ServerChild(int type, const Serve &serve) : type_(type) {
        for (int attempt = 0; attempt < 50 && pid_ < 0; ++attempt) start(serve);
    }
    ~ServerChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (type_ == kQueueType) remove_queue_by_key(number_);
    }
    ServerChild(const ServerChild &) = delete;
    ServerChild &operator=(const ServerChild &) = delete;
    int number() const { return number_; }
    bool running() const { return pid_ > 0; }

private:
    void start(const Serve &serve) {
        number_ = type_ == kQueueType ? random_key() : random_port();
        int p[2];
        if (pipe(p) != 0) return;
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            signal(SIGALRM, SIG_DFL);
            alarm(30);  // never outlives the test
            MQ_settype(type_);
            MQ_offset(0);
            int qid = MQ_create(number_);
            char ok = qid >= 0 ? 1 : 0;
            if (write(p[1], &ok, 1) != 1 || !ok) _exit(3);
            serve(qid);
            MQ_del(qid);
            _exit(0);
        }
        close(p[1]);
        char ok = 0;
        if (read(p[0], &ok, 1) == 1 && ok) {
            pid_ = pid;
        } else {
            waitpid(pid, nullptr, 0);
        }
        close(p[0]);
    }

    int type_;
    int number_ = -1;
    pid_t pid_ = -1;
};

// Waits (a few seconds at most) until the client has read every reply, so
// removing the queue does not take the last answer with it.
void wait_drained(int qid) {
    msqid_ds st {};
    for (int i = 0; i < 500 && msgctl(qid, IPC_STAT, &st) == 0 && st.msg_qnum > 0; ++i) usleep(10000);
}

// Echo server: every message gets a line (flag 0) naming the connection
// number it arrived from, then its own text back (flag 1). "lines K" gets K
// lines and "end"; "quit" gets a completing message and ends the service.
void echo_server(int qid) {
    char item[256];
    for (;;) {
        int conn = -1;
        int r = MQ_sget(qid, &conn, item);
        if (r != 1) {
            usleep(5000);
            continue;
        }
        std::string text = item;
        if (text == "quit") {
            MQ_sput(qid, conn, 1, "%s", "");
            wait_drained(qid);
            return;
        }
        if (text.rfind("lines ", 0) == 0) {
            int k = std::atoi(text.c_str() + 6);
            for (int i = 1; i <= k; ++i) MQ_sput(qid, conn, 0, "line %d\n", i);
            MQ_sput(qid, conn, 1, "end");
            continue;
        }
        MQ_sput(qid, conn, 0, "%d", conn);
        MQ_sput(qid, conn, 1, "%s", item);
    }
}

// Never reads anything: a window that is there but does not answer.
void silent_server(int) {
    for (;;) pause();
}

// Grants connections and then never answers: a window that goes silent
// after the handshake.
void handshake_only_server(int qid) {
    char item[256];
    for (;;) {
        int conn = -1;
        if (MQ_sget(qid, &conn, item) <= 0) usleep(5000);
    }
}

class MqTest : public ::testing::Test {
protected:
    void SetUp() override {
        MQ_settype(kQueueType);
        MQ_offset(0);
        MQ_timeout(5);  // a failing in-process wait ends this test quickly
        MQ_timeout_func(nullptr);
    }
    void TearDown() override {
        // Connection slots are process state: free every one for the next test.
        MQ_settype(kQueueType);
        if (owned_.qid >= 0)
            for (int c = 3; c <= 21; ++c) MQ_sput(owned_.qid, c, -1, "%s", "");
        MQ_settype(kSocketType);
        MQ_del(1);
        MQ_settype(kQueueType);
        alarm(0);
    }
    OwnedQueue owned_;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ============================================================================
// Message-queue transport: the server side against raw client messages.
// ============================================================================

// Connection requests get the lowest free slot, replies on type 2 carry the
// number; the 20th request while 19 are open gets nothing (no slot 20 or
// write past the table).
TEST_F(MqTest, HandshakeHandsOutSlotsThreeToTwentyOneThenNothing) {
    ASSERT_GE(owned_.qid, 0);
    char item[128];
    for (int expected = 3; expected <= 21; ++expected) {
        ASSERT_EQ(raw_send(owned_.qid, 1, std::string("/0", 3)), 0);
        int conn = 0;
        std::strcpy(item, "stale");
        EXPECT_EQ(MQ_sget(owned_.qid, &conn, item), 2);
        EXPECT_EQ(conn, expected);
        EXPECT_STREQ(item, "");  // the user id is not passed on
        auto reply = raw_recv(owned_.qid, 2);
        ASSERT_TRUE(reply);
        EXPECT_EQ(text_of(*reply), "2" + std::to_string(expected));
    }
    ASSERT_EQ(raw_send(owned_.qid, 1, std::string("/0", 3)), 0);
    int conn = 0;
    EXPECT_EQ(MQ_sget(owned_.qid, &conn, item), 2);
    EXPECT_EQ(conn, -1);
    EXPECT_FALSE(raw_recv(owned_.qid, 0)) << "the 20th request must get no reply";
}

// A negative flag delivers the message and closes the slot; the slot is
// handed out again to the next request.
TEST_F(MqTest, NegativeFlagClosesTheConnection) {
    ASSERT_GE(owned_.qid, 0);
    char item[128];
    int conn = 0;
    raw_send(owned_.qid, 1, std::string("/0", 3));
    ASSERT_EQ(MQ_sget(owned_.qid, &conn, item), 2);
    ASSERT_EQ(conn, 3);
    raw_recv(owned_.qid, 2);

    EXPECT_EQ(MQ_sput(owned_.qid, 3, -3, "not running"), 0);
    auto last = raw_recv(owned_.qid, 3);
    ASSERT_TRUE(last);
    EXPECT_EQ(text_of(*last), "-not running");  // -3 travels as '-'
    EXPECT_EQ(MQ_sput(owned_.qid, 3, 0, "more"), -1);
    EXPECT_FALSE(raw_recv(owned_.qid, 0));

    raw_send(owned_.qid, 1, std::string("/0", 3));
    ASSERT_EQ(MQ_sget(owned_.qid, &conn, item), 2);
    EXPECT_EQ(conn, 3);
}

// Connection numbers outside 3..21 (and closed slots, and a bad queue id)
// are refused without sending; 0 and 1 once indexed before the slot table.
TEST_F(MqTest, SputRefusesConnectionsOutsideTheTable) {
    ASSERT_GE(owned_.qid, 0);
    for (int conn : {INT_MIN, -1, 0, 1, 2, 5, 21, 22, 24, 25, 1000, INT_MAX}) {
        SCOPED_TRACE(conn);
        EXPECT_EQ(MQ_sput(owned_.qid, conn, 1, "x"), -1);
    }
    EXPECT_EQ(MQ_sput(-1, 3, 1, "x"), -1);
    EXPECT_FALSE(raw_recv(owned_.qid, 0)) << "nothing may be sent";
}

// The code character gives the connection number as it comes; the text is
// always terminated and at most 118 characters, even from a body with no
// NUL at all.
TEST_F(MqTest, SgetReadsClientMessages) {
    ASSERT_GE(owned_.qid, 0);
    struct Case {
        std::string body;
        int conn;
        std::string text;
    } cases[] = {
        {std::string("3query res variable", 20), 3, "query res variable"},
        {std::string(":x", 3), 10, "x"},            // 10 is ':'
        {std::string("Equit", 6), 21, "quit"},      // 21 is 'E'
        {"7" + repeat('a', 119), 7, repeat('a', 118)},  // no NUL in the body
    };
    char item[128];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        ASSERT_EQ(raw_send(owned_.qid, 1, c.body), 0);
        int conn = 0;
        std::memset(item, '#', sizeof item);
        EXPECT_EQ(MQ_sget(owned_.qid, &conn, item), 1);
        EXPECT_EQ(conn, c.conn);
        EXPECT_EQ(std::string(item), c.text);
    }
    int conn = 0;
    EXPECT_LE(MQ_sget(owned_.qid, &conn, item), 0) << "nothing waiting";
    EXPECT_EQ(conn, -1);
    EXPECT_EQ(MQ_sget(-1, &conn, item), -1);
}

// ============================================================================
// Message-queue transport: the client side against raw server messages.
// ============================================================================

// The client's connection number travels as '0' + number: -1 is '/',
// 10 to 21 are ':' to 'E'. Everything goes out on message type 1.
TEST_F(MqTest, PutCodeCharacterMapping) {
    ASSERT_GE(owned_.qid, 0);
    int q = MQ_open(owned_.key);
    ASSERT_EQ(q, owned_.qid);
    const char expected[] = "/0123456789:;<=>?@ABCDE";  // -1 .. 21
    for (int conn = -1; conn <= 21; ++conn) {
        SCOPED_TRACE(conn);
        ASSERT_EQ(MQ_put(q, conn, "t%d", conn), 0);
        auto body = raw_recv(owned_.qid, 1);
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)[0], expected[conn + 1]);
        EXPECT_EQ(body->substr(1, body->find('\0') - 1), "t" + std::to_string(conn));
    }
}

// A text of 118 characters fills the body exactly (code, text, NUL); longer
// ones are cut to 118. A "%" in an argument travels literally.
TEST_F(MqTest, PutCutsTextsToTheBody) {
    ASSERT_GE(owned_.qid, 0);
    int q = MQ_open(owned_.key);
    struct Case {
        std::string text;
        std::string sent;
    } cases[] = {
        {repeat('a', 118), repeat('a', 118)},
        {repeat('b', 119), repeat('b', 118)},
        {repeat('c', 400), repeat('c', 118)},
        {"set res title 50%s %d", "set res title 50%s %d"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.size());
        ASSERT_EQ(MQ_put(q, 4, "%s", c.text.c_str()), 0);
        auto body = raw_recv(owned_.qid, 1);
        ASSERT_TRUE(body);
        ASSERT_EQ(body->size(), 120u);
        EXPECT_EQ(text_of(body->substr(1)), c.sent);
        EXPECT_EQ((*body)[1 + c.sent.size()], '\0');
    }
}

// MQ_get reads only its own message type and returns code - '0'; a body
// without NUL still gives a terminated text of at most 118 characters.
TEST_F(MqTest, GetReadsItsOwnType) {
    ASSERT_GE(owned_.qid, 0);
    int q = MQ_open(owned_.key);
    raw_send(owned_.qid, 9, std::string("1other", 7));  // not for connection 7
    struct Case {
        std::string body;
        int code;
        std::string text;
    } cases[] = {
        {std::string("0Hft\n", 6), 0, "Hft\n"},
        {std::string("1", 2), 1, ""},
        {std::string("-", 2), -3, ""},
        {std::string("2" "12", 4), 2, "12"},
        {"E" + repeat('z', 119), 21, repeat('z', 118)},
    };
    char item[128];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 10));
        ASSERT_EQ(raw_send(owned_.qid, 7, c.body), 0);
        std::memset(item, '#', sizeof item);
        EXPECT_EQ(MQ_get(q, 7, item), c.code);
        EXPECT_EQ(std::string(item), c.text);
    }
    EXPECT_TRUE(raw_recv(owned_.qid, 9)) << "another connection's message stays";
}

// A queue that disappears under a waiting client ends the wait with -1 and
// an empty item instead of polling on.
TEST_F(MqTest, GetFailsOnARemovedQueue) {
    OwnedQueue gone;
    ASSERT_GE(gone.qid, 0);
    int q = MQ_open(gone.key);
    msgctl(gone.qid, IPC_RMID, nullptr);
    gone.qid = -1;
    char item[128] = "stale";
    EXPECT_EQ(MQ_get(q, 3, item), -1);
    EXPECT_STREQ(item, "");
}

// MQ_clear drops every waiting message of its type, only of its type, and
// returns -1 at once on an empty queue.
TEST_F(MqTest, ClearDropsOneType) {
    ASSERT_GE(owned_.qid, 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(MQ_clear(owned_.qid, 5), -1);
    EXPECT_LT(seconds_since(t0), 0.5);

    for (int i = 0; i < 3; ++i) raw_send(owned_.qid, 5, "0x");
    raw_send(owned_.qid, 6, "0y");
    EXPECT_EQ(MQ_clear(owned_.qid, 5), -1);
    EXPECT_FALSE(raw_recv(owned_.qid, 5));
    EXPECT_TRUE(raw_recv(owned_.qid, 6));
}

// Open, create, find and remove by channel number, with and without an
// offset.
TEST_F(MqTest, OpenCreateFindDelete) {
    ASSERT_GE(owned_.qid, 0);
    EXPECT_EQ(MQ_create(owned_.key), -1) << "the queue exists";
    EXPECT_EQ(MQ_create(-1), -2);
    EXPECT_EQ(MQ_open(owned_.key), owned_.qid);

    // With the offset at the key, channel 0 is taken; after channel 1 is
    // made too, the first free number is 2 (when nobody else holds it).
    MQ_offset(owned_.key);
    EXPECT_EQ(MQ_open(0), owned_.qid);
    struct Removed {
        int qid;
        ~Removed() {
            if (qid >= 0) msgctl(qid, IPC_RMID, nullptr);
        }
    } next {MQ_create(1)};
    ASSERT_GE(next.qid, 0);
    if (msgget(owned_.key + 2, 0) < 0) {
        EXPECT_EQ(MQ_find(0), 2);
    }
    EXPECT_EQ(MQ_del(next.qid), 0);
    next.qid = -1;
    EXPECT_EQ(MQ_open(1), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(MQ_find(0), 1);
    MQ_offset(0);
}

// Channel 0 at offset 0 is the key IPC_PRIVATE: opening it must not make a
// fresh private queue (left behind, and waited on until the guard expires),
// and a server must not create a queue that no client can find.
TEST_F(MqTest, PrivateKeyIsNoChannel) {
    MQ_offset(0);
    errno = 0;
    EXPECT_EQ(MQ_open(0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(MQ_create(0), -1);
}

// ============================================================================
// Socket transport against raw sockets.
// ============================================================================

// The client writes one frame per message and reads frames whatever their
// length byte claims: at most 118 characters are kept, the rest of the
// frame is consumed so the next one is read in step.
TEST_F(MqTest, SocketClientFraming) {
    int port = 0;
    Fd listener {raw_listen(port)};
    ASSERT_GE(listener.fd, 0);
    MQ_settype(kSocketType);
    ASSERT_EQ(MQ_open(port), 1);
    Fd server {accept(listener.fd, nullptr, nullptr)};
    ASSERT_GE(server.fd, 0);

    EXPECT_EQ(MQ_put(1, 3, "%s", "hi"), 4);
    EXPECT_EQ(read_bytes(server.fd, 4), std::string("\x03" "3hi"));
    EXPECT_EQ(MQ_put(1, 12, "%s", repeat('q', 200).c_str()), 120);
    EXPECT_EQ(read_bytes(server.fd, 120), "\x77<" + repeat('q', 118));

    char item[128];
    struct Case {
        std::string bytes;
        int code;
        std::string text;
    } cases[] = {
        {frame("0abc\n"), 0, "abc\n"},
        {frame("2" "7"), 2, "7"},
        {frame("1" + repeat('x', 254)), 1, repeat('x', 118)},  // L = 255
        {frame("E" + repeat('y', 118)), 21, repeat('y', 118)},
        {frame("-"), -3, ""},
        {std::string(1, '\0'), -1, ""},  // L = 0: no code character
        {frame("1after"), 1, "after"},   // still in step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 10));
        write_bytes(server.fd, c.bytes);
        std::memset(item, '#', sizeof item);
        EXPECT_EQ(MQ_get(1, 3, item), c.code);
        EXPECT_EQ(std::string(item), c.text);
    }
    // A frame cut short by the peer going away, then nothing at all.
    write_bytes(server.fd, "\x10" "0abc");
    close(server.fd);
    server.fd = -1;
    EXPECT_EQ(MQ_get(1, 3, item), -1);
    EXPECT_STREQ(item, "");
    EXPECT_EQ(MQ_get(1, 3, item), -1);
    EXPECT_EQ(MQ_clear(1, 3), 0) << "nothing to drain on a socket";
}

// The server accepts one client at a time, hands out slots as in the queue
// transport, keeps hostile frames from overrunning its buffers, and takes
// the next client after a disconnect.
TEST_F(MqTest, SocketServerFraming) {
    MQ_settype(kSocketType);
    int port = 0, q = -1;
    for (int i = 0; i < 50 && q < 0; ++i) q = MQ_create(port = random_port());
    ASSERT_EQ(q, 1);
    char item[128];
    int conn = 0;
    EXPECT_EQ(MQ_sget(q, &conn, item), -1) << "no client yet";

    Fd client {raw_connect(port)};
    ASSERT_GE(client.fd, 0);
    write_bytes(client.fd, frame("/0"));
    EXPECT_EQ(MQ_sget(q, &conn, item), 2);
    EXPECT_EQ(conn, 3);
    EXPECT_EQ(read_bytes(client.fd, 3), std::string("\x02" "23"));

    struct Case {
        std::string bytes;
        int conn;
        std::string text;
    } cases[] = {
        {frame("3query res help"), 3, "query res help"},
        {frame("3" + repeat('x', 254)), 3, repeat('x', 118)},
        {frame("5ok"), 5, "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 10));
        write_bytes(client.fd, c.bytes);
        std::memset(item, '#', sizeof item);
        EXPECT_EQ(MQ_sget(q, &conn, item), 1);
        EXPECT_EQ(conn, c.conn);
        EXPECT_EQ(std::string(item), c.text);
    }
    EXPECT_EQ(MQ_sput(q, 3, 0, "%s", repeat('v', 150).c_str()), 120);
    EXPECT_EQ(read_bytes(client.fd, 120), "\x77" "0" + repeat('v', 118));
    EXPECT_EQ(MQ_sput(q, 3, -1, "bye"), 5);
    EXPECT_EQ(read_bytes(client.fd, 5), std::string("\x04" "/bye"));
    EXPECT_EQ(MQ_sput(q, 3, 1, "closed"), -1);

    close(client.fd);
    client.fd = -1;
    EXPECT_EQ(MQ_sget(q, &conn, item), -1) << "client disconnect";
    Fd second {raw_connect(port)};
    write_bytes(second.fd, frame("4again"));
    EXPECT_EQ(MQ_sget(q, &conn, item), 1);
    EXPECT_STREQ(item, "again");
    // An empty frame cannot be read in step: the client is given up.
    write_bytes(second.fd, std::string(1, '\0'));
    EXPECT_EQ(MQ_sget(q, &conn, item), -1);
    EXPECT_EQ(MQ_del(q), 0);
    EXPECT_LT(raw_connect(port), 0) << "MQ_del closes the listening socket";
}

// ============================================================================
// Client and server through the library, in two processes.
// ============================================================================

class MqTransportTest : public MqTest, public ::testing::WithParamInterface<int> {};

// A whole conversation: handshake, lines of an answer with flag 0, a
// completing flag, texts at the size limit, a second connection.
TEST_P(MqTransportTest, ConversationThroughTheLibrary) {
    ServerChild server(GetParam(), echo_server);
    ASSERT_TRUE(server.running());
    MQ_settype(GetParam());
    int q = MQ_open(server.number());
    ASSERT_GE(q, GetParam() == kSocketType ? 1 : 0);
    ASSERT_EQ(MQ_connect(q), 3);
    alarm(20);  // socket reads are unguarded: never hang the test

    char item[128];
    auto ask = [&](const std::string &text) {
        ASSERT_GE(MQ_put(q, 3, "%s", text.c_str()), 0);
    };
    struct Case {
        std::string sent;
        std::string echoed;
    } cases[] = {
        {"query res variable", "query res variable"},
        {"value 50%d", "value 50%d"},
        {repeat('m', 118), repeat('m', 118)},
        {repeat('n', 119), repeat('n', 118)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent.substr(0, 20));
        ask(c.sent);
        EXPECT_EQ(MQ_get(q, 3, item), 0);
        EXPECT_STREQ(item, "3");
        EXPECT_EQ(MQ_get(q, 3, item), 1);
        EXPECT_EQ(std::string(item), c.echoed);
    }
    ask("lines 3");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(MQ_get(q, 3, item), 0);
        EXPECT_EQ(std::string(item), "line " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(MQ_get(q, 3, item), 1);
    EXPECT_STREQ(item, "end");

    EXPECT_EQ(MQ_connect(q), 4) << "a second connection gets the next slot";
    ask("quit");
    EXPECT_EQ(MQ_get(q, 3, item), 1);
}

// A window that never answers the handshake ends the client after the time
// limit: warning and status 7, never a hang.
TEST_P(MqTransportTest, SilentWindowEndsClientWithStatus7) {
    ServerChild server(GetParam(), silent_server);
    ASSERT_TRUE(server.running());
    int type = GetParam();
    auto t0 = std::chrono::steady_clock::now();
    ChildResult r = run_in_child([&] {
        MQ_settype(type);
        MQ_timeout(1);
        int q = MQ_open(server.number());
        if (q < 0) return 20;
        MQ_connect(q);
        return 21;
    });
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "Queue not responding!!\n");  // waits on message output
    EXPECT_LT(seconds_since(t0), 6.0);
}

// A window that answers the handshake and then goes silent ends the client
// in both transports: every wait is bounded.
TEST_P(MqTransportTest, WindowSilentAfterTheHandshakeEndsClientWithStatus7) {
    ServerChild server(GetParam(), handshake_only_server);
    ASSERT_TRUE(server.running());
    int type = GetParam();
    auto t0 = std::chrono::steady_clock::now();
    ChildResult r = run_in_child([&] {
        MQ_settype(type);
        MQ_timeout(1);
        int q = MQ_open(server.number());
        if (q < 0) return 20;
        int conn = MQ_connect(q);
        if (conn < 0) return 21;
        char item[128];
        MQ_put(q, conn, "query res variable");
        MQ_get(q, conn, item);
        return 22;
    });
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "Queue not responding!!\n");
    EXPECT_LT(seconds_since(t0), 6.0);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, MqTransportTest, ::testing::Values(kQueueType, kSocketType),
                         [](const auto &info) { return info.param == kQueueType ? "Queue" : "Socket"; });

// Nineteen connections fill the table; the twentieth request gets no reply
// and the client runs into its time limit.
TEST_F(MqTest, TwentiethConnectionGetsNoReply) {
    ServerChild server(kQueueType, echo_server);
    ASSERT_TRUE(server.running());
    ChildResult r = run_in_child([&] {
        MQ_timeout(1);
        int q = MQ_open(server.number());
        for (int expected = 3; expected <= 21; ++expected)
            if (MQ_connect(q) != expected) return expected;
        MQ_connect(q);
        return 99;
    });
    EXPECT_EQ(r.status, 7);
}

// A handler of the caller's own that returns ends the wait with -1 instead
// of leaving the client polling a silent window forever.
TEST_F(MqTest, ReturningTimeoutHandlerEndsTheWait) {
    static volatile sig_atomic_t called = 0;
    auto t0 = std::chrono::steady_clock::now();
    ChildResult r = run_in_child([&] {
        MQ_timeout(1);
        MQ_timeout_func([](int) { called = 1; });
        int q = MQ_open(owned_.key);
        int conn = MQ_connect(q);
        return conn == -1 && called ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(seconds_since(t0), 6.0);
}

// ============================================================================
// Settings.
// ============================================================================

// The guard: a limit of 0 arms no alarm; otherwise the alarm runs for the
// limit. MQ_params reads the limit and the transport from `parameter`; a
// later value wins, and "to" without a number leaves the limit alone.
TEST_F(MqTest, GuardAndParameters) {
    MQ_timeout(0);
    MQ_enable_alarm();
    EXPECT_EQ(alarm(0), 0u);
    MQ_timeout(7);
    MQ_enable_alarm();
    EXPECT_EQ(alarm(0), 7u);

    // Waits on the resource store (RES_put, RES_getvals).
    struct Case {
        const char *value;
        unsigned timeout;
        int clear_result;  // 0 on sockets, -1 on queues
    } cases[] = {
        {"TO=5,QTYPE=SOCK", 5, 0},
        {"to=30,qtype=sock,QTYPE=mqueue,to", 30, -1},
        {"qtype=socket,To:9", 9, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        MQ_settype(kQueueType);
        MQ_timeout(1);
        RES_put("parameter", c.value);
        EXPECT_EQ(MQ_params(), 0);
        EXPECT_EQ(MQ_clear(owned_.qid, 3), c.clear_result);
        MQ_enable_alarm();
        EXPECT_EQ(alarm(0), c.timeout);
    }
}

// Traces go out through the message levels, as the debug group's bit 31.
TEST_F(MqTest, DebugTraces) {
    ASSERT_GE(owned_.qid, 0);
    ChildResult r = run_in_child([&] {
        MESS_set(1, 0x80000000U);
        int q = MQ_open(owned_.key);
        MQ_put(q, 3, "hello");
        MESS_set(-1, 0x80000000U);
        MQ_put(q, 3, "quiet");
        return 0;
    });
    EXPECT_EQ(r.out, "PUT:3:3hello\n");  // waits on message output
}

}  // namespace

namespace {

// The socket server listens on the loopback address only, and a poll with
// no client waiting says nothing on standard error.
TEST(MqSocketServer, ListensOnLoopbackAndPollsQuietly) {
    ChildResult r = run_in_child([] {
        MQ_settype(kSocketType);
        int port = -1;
        for (int i = 0; i < 50 && port < 0; ++i) {
            const int candidate = random_port();
            if (MQ_create(candidate) == 1) port = candidate;
        }
        if (port < 0) return 20;
        char item[128];
        int conn = -1;
        for (int i = 0; i < 20; ++i)
            if (MQ_sget(0, &conn, item) != -1) return 21;
        // The listening socket's local address, as /proc/net/tcp shows it.
        char wanted[64];
        std::snprintf(wanted, sizeof wanted, "0100007F:%04X 00000000:0000 0A", port);
        char any[64];
        std::snprintf(any, sizeof any, "00000000:%04X 00000000:0000 0A", port);
        const std::string table = read_file("/proc/net/tcp");
        const bool loopback = table.find(wanted) != std::string::npos;
        const bool everywhere = table.find(any) != std::string::npos;
        MQ_del(0);
        return loopback && !everywhere ? 0 : 22;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// After a guarded wait the caller's SIGALRM handler and what was left of
// its own alarm are back.
TEST(MqGuard, CallersAlarmSurvivesAWait) {
    OwnedQueue owned;
    ASSERT_GE(owned.qid, 0);
    ChildResult r = run_in_child([&] {
        struct sigaction mine {};
        mine.sa_handler = [](int) {};
        sigemptyset(&mine.sa_mask);
        sigaction(SIGALRM, &mine, nullptr);
        alarm(50);
        MQ_timeout(5);
        const int q = MQ_open(owned.key);
        // A reply is waiting for connection 3: the wait ends at once.
        RawMsg m {};
        m.mtype = 3;
        std::memcpy(m.mtext, "1done", 6);
        if (msgsnd(q, &m, kBody, IPC_NOWAIT) != 0) return 20;
        char item[128];
        if (MQ_get(q, 3, item) != 1) return 21;
        struct sigaction now {};
        sigaction(SIGALRM, nullptr, &now);
        const unsigned left = alarm(0);
        return now.sa_handler == mine.sa_handler && left > 40 && left <= 50 ? 0 : 22;
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
