// mqueue: the channel through which a program exchanges resources with a
// running loop window, over System V message queues (the default) or TCP
// stream sockets on the loopback address.
//
// Every message is a code character followed by a text. The code character
// is '0' plus a small signed number: from client to server the client's
// connection number (-1 asks for a new connection), from server to client a
// status (0 = one line of an answer with more to come, anything else
// completes the answer, 2 = handshake reply, -3 = window not running).
//
// A message-queue message always moves a 120-byte body: code character,
// text and NUL, so a text carries at most MQ_TEXT_MAX (118) characters.
// Longer texts are cut to 118 characters by the senders. A socket frame is
// one length byte L followed by L bytes (code character and text, no NUL).
//
// The waits of a client are guarded by SIGALRM in both transports: when a
// window does not answer in time, the program says "Queue not responding!!"
// and ends with status 7 (unless the caller chose another handler), so a
// window that never answers cannot hang a program. The handler itself only
// notes the expiry (or, outside a wait, writes the message and ends the
// process); after each wait the caller's own SIGALRM handler and any alarm
// it had pending are put back.
//
// A client talks only to a queue of its own user: another user's queue
// could feed it settings and read the ones it reports.

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/socket.h>
#include <unistd.h>

#include "internal.h"
#include "qor.h"
#include "qorresrc.h"

namespace {

constexpr M_type kTrace = qor::kDebugD;
constexpr M_type kWarn = qor::kWarn;

constexpr int kBodySize = 120;               // bytes every queue message moves
constexpr int kTextMax = MQ_TEXT_MAX;        // body minus code character and NUL
constexpr int kNumSlots = 25;                // slot i is connection i + 2
constexpr int kFirstConn = 3;                // connections 3..21 are slots 1..19
constexpr int kLastConn = 21;
constexpr int kHandshakeConn = 2;            // message type / slot 0 of handshake replies
constexpr int kClientType = 1;               // message type of everything clients send
constexpr int kHandshakeFlag = 2;
constexpr int kExitNotResponding = 7;
constexpr int kListenBacklog = 100;
constexpr int kFindRange = 50;

// One System V message.
struct mqueuebuf {
    long mtype;
    char mtext[124];
};

struct Channel {
    int type = 0;      // 0 = message queue, 1 = socket
    int offset = 0;    // added to channel numbers for keys and ports
    int timeout = 20;  // seconds a guarded wait may take; 0 = unbounded
    MQ_handler to_func = nullptr;
    // The caller's SIGALRM action and pending alarm before the outermost
    // arming, put back when that guard is lifted.
    struct sigaction top_func {};
    unsigned caller_alarm = 0;
    std::time_t armed_at = 0;
    int guard_depth = 0;
    // The handler the guard runs when it expires, and whether it has expired
    // since the last arming (so a caller's handler that returns ends the
    // wait instead of leaving it polling forever).
    MQ_handler armed = nullptr;
    volatile sig_atomic_t expired = 0;
    volatile sig_atomic_t in_wait = 0;
    int msgqid = -1;
    int conn[kNumSlots] = {};
    int sock1 = -1;  // client: connected socket; server: listening socket
    int sock2 = -1;  // server: the one accepted client socket
};

Channel chan;

bool use_sockets() { return chan.type == 1; }

char code_char(int number) { return static_cast<char>('0' + number); }
int code_number(char code) { return code - '0'; }

// Formats a text and cuts it to what one message carries.
void format_text(char (&text)[kTextMax + 1], const char *format, va_list ap) {
    std::vsnprintf(text, sizeof text, format, ap);
}

// Copies a received text into a caller's item buffer (at least 120
// characters), cut to what one message carries and always terminated.
void copy_item(char *item, const char *text, size_t len) {
    qor::copy_text(item, kTextMax + 1, std::string_view(text, len));
}

// Runs in the signal handler: only what is safe there. During one of the
// channel's own waits the default handler only notes the expiry; the wait
// then ends the program in the ordinary way, with its output flushed.
void on_guard_expiry(int sig) {
    chan.expired = 1;
    MQ_handler h = chan.armed ? chan.armed : MQ_intrp;
    if (h == MQ_intrp && chan.in_wait) return;
    h(sig);
}

// Installs the guard handler with one-shot System V semantics: reset to the
// default action when it runs, not blocked while it runs, and no restart of
// interrupted calls (so a handler that returns breaks a blocking wait).
void install_alarm_handler(MQ_handler h, struct sigaction *previous) {
    chan.armed = h;
    chan.expired = 0;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    // The special dispositions cannot be called through the trampoline.
    if (h == SIG_IGN || h == SIG_DFL) {
        sa.sa_handler = h;
        sa.sa_flags = 0;
    } else {
        sa.sa_handler = on_guard_expiry;
    }
    sigaction(SIGALRM, &sa, previous);
}

bool guard_expired() { return chan.expired != 0; }

void not_responding() { qor::window_not_responding(); }

// One of the channel's waits, guarded from start to end. When the guard
// expires with the default handler, the program ends at the wait's end.
class GuardedWait {
public:
    GuardedWait() {
        ++chan.in_wait;
        MQ_enable_alarm();
    }
    ~GuardedWait() {
        MQ_disable_alarm();
        --chan.in_wait;
    }
    GuardedWait(const GuardedWait &) = delete;
    GuardedWait &operator=(const GuardedWait &) = delete;
    // Ends the program when the window did not answer in time and nobody
    // chose another handler; false when the wait may go on.
    bool expired() const {
        if (!guard_expired()) return false;
        if (chan.armed == nullptr || chan.armed == MQ_intrp) not_responding();
        return true;
    }
};

// ---- socket framing -------------------------------------------------------

void close_socket(int &sock) {
    if (sock >= 0) close(sock);
    sock = -1;
}

// Sends one frame: length byte, code character, text. Returns the bytes
// sent or -1. A peer that has gone away gives -1, not SIGPIPE.
int send_frame(int sock, char code, const char *text) {
    unsigned char frame[2 + kTextMax];
    size_t len = std::strlen(text);
    if (len > static_cast<size_t>(kTextMax)) len = kTextMax;
    frame[0] = static_cast<unsigned char>(1 + len);
    frame[1] = static_cast<unsigned char>(code);
    std::memcpy(frame + 2, text, len);
    int sent = static_cast<int>(send(sock, frame, len + 2, MSG_NOSIGNAL));
    MESS_print(kTrace, "Send: %d %d %d => %s\n", sent, frame[0], code, text);
    return sent;
}

// Reads exactly n bytes; fewer means the peer closed or failed.
ssize_t recv_all(int sock, unsigned char *buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(sock, buf + got, n - got, 0);
        if (r < 0 && errno == EINTR && !guard_expired()) continue;
        if (r <= 0) return r;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// The body of one frame: the whole claimed length is consumed so the stream
// stays in step, whatever the length byte says; the text kept is cut to
// what one message carries.
struct Frame {
    int length = 0;         // the length byte
    int received = 0;       // bytes of the body received
    char code = 0;
    char text[kTextMax + 1] = {};
    size_t text_len = 0;
};

// Reads a frame body of `length` bytes. Returns false when it cannot be had
// (an empty frame, a closed or failed stream).
bool recv_frame_body(int sock, Frame &f) {
    unsigned char body[256];
    if (f.length == 0) return false;
    ssize_t r = recv_all(sock, body, static_cast<size_t>(f.length));
    if (r <= 0 || r < f.length) return false;
    f.received = static_cast<int>(r);
    f.code = static_cast<char>(body[0]);
    f.text_len = static_cast<size_t>(f.length - 1);
    if (f.text_len > static_cast<size_t>(kTextMax)) f.text_len = kTextMax;
    std::memcpy(f.text, body + 1, f.text_len);
    f.text[f.text_len] = '\0';
    return true;
}

// ---- message queue --------------------------------------------------------

// Builds the 120-byte body: code character, text, NUL, zeros.
void fill_body(mqueuebuf &buf, long mtype, char code, const char *text) {
    std::memset(&buf, 0, sizeof buf);
    buf.mtype = mtype;
    buf.mtext[0] = code;
    std::memcpy(buf.mtext + 1, text, strnlen(text, kTextMax));
}

// Receives one message of `mtype` without waiting. A message longer than a
// body is cut instead of blocking the queue; the body is always terminated.
ssize_t receive_body(int msgqid, mqueuebuf &buf, long mtype) {
    std::memset(&buf, 0, sizeof buf);
    ssize_t r = msgrcv(msgqid, &buf, kBodySize, mtype, IPC_NOWAIT | MSG_NOERROR);
    buf.mtext[kBodySize - 1] = '\0';
    return r;
}

int sput_text(int msgqid, int conn_id, int flag, const char *text) {
    if (msgqid < 0 || conn_id < kHandshakeConn || conn_id > kLastConn) return -1;
    int &slot = chan.conn[conn_id - 2];
    if (slot == 0) return -1;
    char code = code_char(flag);
    if (flag < 0) slot = 0;  // the connection's last message

    if (use_sockets()) {
        if (chan.sock2 < 0) return -1;
        return send_frame(chan.sock2, code, text);
    }
    mqueuebuf buf;
    fill_body(buf, conn_id, code, text);
    MESS_print(kTrace, "SPUT:%d:%s:", conn_id, buf.mtext);
    return msgsnd(msgqid, &buf, kBodySize, 0);
}

// A connection request: the lowest free slot becomes the client's
// connection and the reply names it. With all slots taken nothing is sent.
void grant_connection(int msgqid, int *conn_id) {
    for (int i = 1; i <= kLastConn - 2; ++i) {
        if (chan.conn[i] != 0) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%d", i + 2);
        chan.conn[0] = 1;
        sput_text(msgqid, kHandshakeConn, kHandshakeFlag, number);
        chan.conn[0] = 0;
        chan.conn[i] = 1;
        *conn_id = i + 2;
        return;
    }
}

// Handles one received message: a connection request (result 2) or a
// client's message (result 1, its text in item).
int dispatch(int msgqid, int *conn_id, char *item, char code, const char *text, size_t len) {
    item[0] = '\0';
    if (code == code_char(-1)) {
        grant_connection(msgqid, conn_id);
        return 2;
    }
    *conn_id = code_number(code);
    copy_item(item, text, len);
    return 1;
}

int sget_queue(int msgqid, int *conn_id, char *item) {
    *conn_id = -1;
    item[0] = '\0';
    mqueuebuf buf;
    ssize_t r = receive_body(msgqid, buf, kClientType);
    if (r <= 0) return static_cast<int>(r);
    MESS_print(kTrace, "SGET:%s\n", buf.mtext);
    return dispatch(msgqid, conn_id, item, buf.mtext[0], buf.mtext + 1, std::strlen(buf.mtext + 1));
}

int sget_socket(int msgqid, int *conn_id, char *item) {
    if (chan.sock2 < 0) {
        sockaddr_in peer {};
        socklen_t len = sizeof peer;
        int s = accept4(chan.sock1, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
        if (s < 0) {
            MESS_print(kTrace, "Accept failed\n");
            // No client waiting is the usual answer of a poll, not an error
            // worth a line on standard error each time.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) std::perror("accept");
            return -1;
        }
        chan.sock2 = s;
        MESS_print(kTrace, "Connection made from %X on port %d\n", ntohl(peer.sin_addr.s_addr),
                   ntohs(peer.sin_port));
    }
    item[0] = '\0';
    unsigned char length = 0;
    ssize_t r = recv(chan.sock2, &length, 1, 0);
    if (r == 0) {
        MESS_print(kTrace, "Client disconnect\n");
        close_socket(chan.sock2);
        return -1;
    }
    if (r < 0) {
        if (errno != EINTR) close_socket(chan.sock2);
        return -1;
    }
    Frame f;
    f.length = length;
    if (!recv_frame_body(chan.sock2, f)) {
        // A frame cut short leaves the stream out of step: give the client up.
        close_socket(chan.sock2);
        return -1;
    }
    MESS_print(kTrace, "Received: %d %d %d => %s\n", f.received, f.length, f.code, f.text);
    return dispatch(msgqid, conn_id, item, f.code, f.text, f.text_len);
}

int get_queue(int msgqid, int conn_id, char *item) {
    mqueuebuf buf;
    ssize_t r = -1;
    int tries = 0;
    GuardedWait wait;
    for (;;) {
        r = receive_body(msgqid, buf, conn_id);
        int err = errno;
        MESS_print(kTrace, "GET-MSG:%d %d %d %d\n", conn_id, static_cast<int>(r), err, tries);
        bool nothing_yet = r < 0 && (err == ENOMSG || err == EINTR);
        ++tries;
        // Two immediate tries, then short sleeps, then long ones.
        if (tries > 200)
            QOR_sleep(1.0f);
        else if (tries > 2)
            QOR_sleep(0.1f);
        if (!nothing_yet) break;
        if (wait.expired()) break;  // the caller's handler returned
    }
    MESS_print(kTrace, "GET:%s\n", buf.mtext);
    if (r < 0) {
        item[0] = '\0';
        return -1;
    }
    copy_item(item, buf.mtext + 1, std::strlen(buf.mtext + 1));
    return code_number(buf.mtext[0]);
}

int get_socket(char *item) {
    item[0] = '\0';
    unsigned char length = 0;
    Frame f;
    {
        GuardedWait wait;
        ssize_t r;
        while ((r = recv(chan.sock1, &length, 1, 0)) < 0 && errno == EINTR && !guard_expired()) {
        }
        const bool got = r > 0 && (f.length = length, recv_frame_body(chan.sock1, f));
        if (wait.expired() || !got) return -1;
    }
    copy_item(item, f.text, f.text_len);
    MESS_print(kTrace, "Received: %d %d %d => %s\n", f.received, f.length, f.code, f.text);
    return code_number(f.code);
}

// A queue the running user made and owns. Another user's queue, even one
// only its owner may read, is that user's: it could hand out settings and
// collect the ones reported to it.
bool own_queue(int msgqid) {
    msqid_ds status {};
    if (msgctl(msgqid, IPC_STAT, &status) != 0) return false;
    const uid_t me = getuid();
    return status.msg_perm.uid == me && status.msg_perm.cuid == me;
}

int put_text(int msgqid, int conn_id, const char *text) {
    char code = code_char(conn_id);
    if (use_sockets()) {
        return send_frame(chan.sock1, code, text);
    }
    mqueuebuf buf;
    fill_body(buf, kClientType, code, text);
    MESS_print(kTrace, "PUT:%d:%s\n", conn_id, buf.mtext);
    GuardedWait wait;
    int r;
    while ((r = msgsnd(msgqid, &buf, kBodySize, 0)) < 0 && errno == EINTR && !guard_expired()) {
    }
    if (wait.expired()) return -1;
    return r;
}

// The queue key or port of channel `num` (wrapping, never overflowing).
unsigned channel_id(int num) {
    return static_cast<unsigned>(chan.offset) + static_cast<unsigned>(num);
}

sockaddr_in port_address(int num, in_addr_t host) {
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(channel_id(num)));
    addr.sin_addr.s_addr = htonl(host);
    return addr;
}

int open_socket(int num) {
    close_socket(chan.sock1);
    chan.sock1 = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (chan.sock1 < 0) return -1;
    MESS_print(kTrace, "Opened socket\n");
    sockaddr_in addr = port_address(num, INADDR_LOOPBACK);
    if (connect(chan.sock1, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        int err = errno;
        close_socket(chan.sock1);
        errno = err;
        return -1;
    }
    MESS_print(kTrace, "Connected to socket\n");
    return 1;
}

int create_socket(int num) {
    close_socket(chan.sock1);
    close_socket(chan.sock2);
    chan.sock1 = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (chan.sock1 < 0) return -1;
    // Clients connect to the loopback address only; nobody else is served.
    sockaddr_in addr = port_address(num, INADDR_LOOPBACK);
    int r = bind(chan.sock1, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    MESS_print(kTrace, "Socket bind on port: %d - %d\n", static_cast<uint16_t>(channel_id(num)), r);
    if (r < 0) {
        close_socket(chan.sock1);
        return -1;
    }
    r = listen(chan.sock1, kListenBacklog);
    MESS_print(kTrace, "Socket listen...: %d\n", r);
    int on = 1;
    ioctl(chan.sock1, FIONBIO, &on);
    return 1;
}

}  // namespace

extern "C" {

}  // extern "C"

void qor::window_not_responding() {
    MESS_print(kWarn, "Queue not responding!!\n");
    QOR_exit(kExitNotResponding);
}

extern "C" {

int MQ_timeout(int val) {
    chan.timeout = val;
    return 0;
}

int MQ_timeout_func(MQ_handler func) {
    chan.to_func = func;
    return 0;
}

// Safe in a signal handler: one write and _exit.
void MQ_intrp(int) {
    static const char kMessage[] = "Queue not responding!!\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    _exit(kExitNotResponding);
}

int MQ_enable_alarm(void) {
    // Only the outermost guard keeps what the caller had, to put it back.
    const unsigned pending = alarm(0);
    if (chan.guard_depth++ == 0) {
        install_alarm_handler(chan.to_func ? chan.to_func : MQ_intrp, &chan.top_func);
        chan.caller_alarm = pending;
        chan.armed_at = std::time(nullptr);
    } else {
        install_alarm_handler(chan.to_func ? chan.to_func : MQ_intrp, nullptr);
    }
    if (chan.timeout > 0) alarm(static_cast<unsigned>(chan.timeout));
    return 0;
}

int MQ_disable_alarm(void) {
    alarm(0);
    if (chan.guard_depth == 0) return 0;
    if (--chan.guard_depth > 0) return 0;
    // The caller's handler and what was left of its alarm come back; an
    // alarm that fell due meanwhile goes off at once.
    sigaction(SIGALRM, &chan.top_func, nullptr);
    if (chan.caller_alarm > 0) {
        const std::time_t spent = std::time(nullptr) - chan.armed_at;
        const long left = static_cast<long>(chan.caller_alarm) - static_cast<long>(spent);
        alarm(static_cast<unsigned>(left > 0 ? left : 1));
        chan.caller_alarm = 0;
    }
    return 0;
}

int MQ_offset(int ind) {
    chan.offset = ind;
    return 0;
}

int MQ_settype(int ind) {
    chan.type = ind;
    return 0;
}

int MQ_put(int msgqid, int conn_id, const char *format, ...) {
    char text[kTextMax + 1];
    va_list ap;
    va_start(ap, format);
    format_text(text, format, ap);
    va_end(ap);
    return put_text(msgqid, conn_id, text);
}

int MQ_sput(int msgqid, int conn_id, int flag, const char *format, ...) {
    char text[kTextMax + 1];
    va_list ap;
    va_start(ap, format);
    format_text(text, format, ap);
    va_end(ap);
    return sput_text(msgqid, conn_id, flag, text);
}

int MQ_get(int msgqid, int conn_id, char *item) {
    return use_sockets() ? get_socket(item) : get_queue(msgqid, conn_id, item);
}

int MQ_sget(int msgqid, int *conn_id, char *item) {
    if (msgqid < 0) return -1;
    return use_sockets() ? sget_socket(msgqid, conn_id, item) : sget_queue(msgqid, conn_id, item);
}

int MQ_clear(int msgqid, int index) {
    if (use_sockets()) return 0;
    mqueuebuf buf;
    ssize_t r;
    do {
        r = receive_body(msgqid, buf, index);
    } while (r >= 0);
    return static_cast<int>(r);
}

int MQ_open(int num) {
    if (use_sockets()) return open_socket(num);
    // Key 0 is IPC_PRIVATE: msgget would make a fresh queue that no loop
    // window serves (and that nobody removes), and the client would wait on
    // it until the guard expires. No window can be there.
    if (channel_id(num) == static_cast<unsigned>(IPC_PRIVATE)) {
        errno = ENOENT;
        return -1;
    }
    chan.msgqid = msgget(static_cast<key_t>(channel_id(num)), 0);
    if (chan.msgqid < 0) return errno == ENOENT ? -1 : 0;
    if (!own_queue(chan.msgqid)) {
        MESS_print(kWarn, "Message queue %u belongs to another user: not used\n", channel_id(num));
        chan.msgqid = -1;
        errno = EACCES;
        return -1;
    }
    return chan.msgqid;
}

int MQ_create(int num) {
    if (num == -1) return -2;
    if (use_sockets()) return create_socket(num);
    // A queue under IPC_PRIVATE could never be found by a client.
    if (channel_id(num) == static_cast<unsigned>(IPC_PRIVATE)) {
        errno = EINVAL;
        return -1;
    }
    return msgget(static_cast<key_t>(channel_id(num)), IPC_CREAT | IPC_EXCL | 0600);
}

int MQ_del(int msgqid) {
    if (use_sockets()) {
        close_socket(chan.sock2);
        close_socket(chan.sock1);
        return 0;
    }
    if (msgqid >= 0) {
        msqid_ds status;
        msgctl(msgqid, IPC_RMID, &status);
    }
    return 0;
}

int MQ_connect(int msgqid) {
    int uid = static_cast<int>(getuid());
    MQ_clear(msgqid, kHandshakeConn);
    MQ_put(msgqid, -1, "%d", uid);
    MQ_enable_alarm();
    char reply[150];
    int conn = -1;
    if (MQ_get(msgqid, kHandshakeConn, reply) == kHandshakeFlag) {
        // Only a connection number the server can hand out is taken.
        long number = 0;
        if (qor::parse_long(reply, kFirstConn, kLastConn, number)) {
            conn = static_cast<int>(number);
            MQ_clear(msgqid, conn);  // drop what a former client left behind
        }
    }
    MQ_disable_alarm();
    return conn;
}

int MQ_find(int ind) {
    for (int i = 0; i < kFindRange; ++i) {
        if (MQ_open(ind + i) == -1) return ind + i;
        if (use_sockets()) close_socket(chan.sock1);  // only probing
    }
    return -1;
}

int MQ_params(void) {
    int count = 0;
    char **values = nullptr;
    if (RES_getvals("parameter", &count, &values) <= 0 || !values) return 0;
    for (int i = 0; i < count; ++i) {
        const char *v = values[i];
        if (qor::istarts_with(v, "to")) {
            // "to=30": the number starts at the fourth character; a shorter
            // value, or one that is no number of seconds, leaves the limit
            // alone.
            long secs = 0;
            if (std::strlen(v) >= 4 && qor::parse_long(v + 3, 0, INT_MAX, secs))
                chan.timeout = static_cast<int>(secs);
        } else if (qor::iequals(v, "qtype=sock")) {
            chan.type = 1;
        } else if (qor::iequals(v, "qtype=mqueue")) {
            chan.type = 0;
        }
    }
    free_parsed_array(count, values);
    return 0;
}

}  // extern "C"
