// The loop-window client reading a fuzzed reply stream. A fake peer in this
// process listens on a loopback socket, the client connects through the
// library's socket transport, and the peer sends the input and closes; the
// client then shakes hands (when the first byte says so) and reads replies
// until the stream fails. The message-queue transport reads the same bytes
// as 120-byte message bodies from a private queue.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "qor.h"

namespace {

int listener = -1;
int port = 0;

void listen_once() {
    if (listener >= 0) return;
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(listener, 8) != 0)
        abort();
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
}

void read_socket_stream(const uint8_t *data, size_t size, bool handshake) {
    listen_once();
    MQ_settype(1);
    MQ_offset(port - 1);
    MQ_timeout(5);
    if (MQ_open(1) != 1) abort();
    int peer = accept(listener, nullptr, nullptr);
    if (peer < 0) abort();
    if (size && send(peer, data, size, MSG_NOSIGNAL) < 0) abort();
    shutdown(peer, SHUT_WR);
    char item[200];
    int conn = 3;
    if (handshake) conn = MQ_connect(1);
    // Every read takes at least one byte or fails at the end of the stream.
    for (size_t n = 0; n <= size; n++) MQ_get(1, conn, item);
    close(peer);
    MQ_del(1);
}

void read_queue(const uint8_t *data, size_t size) {
    int qid = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    if (qid < 0) return;
    struct {
        long mtype;
        char mtext[124];
    } msg;
    int sent = 0;
    for (size_t at = 0; at + 1 <= size && sent < 32; at += 121, sent++) {
        msg.mtype = 3;
        std::memset(msg.mtext, 0, sizeof msg.mtext);
        std::memcpy(msg.mtext, data + at + 1, std::min<size_t>(120, size - at - 1));
        msgsnd(qid, &msg, 120, IPC_NOWAIT);
    }
    MQ_settype(0);
    MQ_timeout(5);
    char item[200];
    for (int n = 0; n < sent; n++) MQ_get(qid, 3, item);
    msgctl(qid, IPC_RMID, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0: read_socket_stream(data + 1, size - 1, false); break;
    case 1: read_socket_stream(data + 1, size - 1, true); break;
    default: read_queue(data + 1, size - 1); break;
    }
    return 0;
}
