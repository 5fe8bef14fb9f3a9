// POSIX sockets behind tcp.h: non-blocking sockets polled with a zero timeout.
#include "platform/tcp.h"
#include "platform/tcp_system.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// POSIX sockets behind tcp.h, made non-blocking when created so no call waits. A connection starts
// in plat_tcp_connect, and plat_tcp_connected is polled each frame until it gives 1 or -1; only
// then are send and receive used, and plat_tcp_close ends it. Would-block and interrupted calls
// come back as 0, meaning "try again next frame".
bool startTcpSockets() { return true; }  // nothing to start on POSIX

int plat_tcp_connect(const PlatTcpAddress& address) {
    const auto* socketAddress = reinterpret_cast<const sockaddr*>(address.bytes);
    const int handle = socket(socketAddress->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) return -1;
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // commands are a few bytes each
    // EINPROGRESS is the normal answer for a non-blocking connect: the handshake goes on in the
    // background, and plat_tcp_connected later reports how it ended.
    if (connect(handle, socketAddress, socklen_t(address.length)) != 0 && errno != EINPROGRESS) {
        close(handle);  // refused at once
        return -1;
    }
    return handle;
}

int plat_tcp_connected(int handle) {
    if (handle < 0) return -1;
    pollfd entry{handle, POLLOUT, 0};
    const int ready = poll(&entry, 1, 0);
    if (ready == 0) return 0;
    // An interrupted poll is not a failure; reporting 0 makes the caller poll again next frame.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    int error = 0;
    socklen_t length = sizeof error;
    // A connect that failed also shows as writable, so SO_ERROR tells success from failure.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    return 1;
}

long plat_tcp_send(int handle, const void* bytes, size_t count) {
    // MSG_NOSIGNAL stops a peer that has closed from raising SIGPIPE; send fails with an error
    // instead, which maps to -1.
    const ssize_t sent = send(handle, bytes, count, MSG_NOSIGNAL);
    if (sent >= 0) return long(sent);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long plat_tcp_receive(int handle, void* buffer, size_t capacity) {
    const ssize_t got = recv(handle, buffer, capacity, 0);
    if (got > 0) return long(got);
    // A zero from recv is the peer's orderly close. It maps to kPlatTcpClosed so it is not
    // mistaken for 0, "nothing waiting".
    if (got == 0) return kPlatTcpClosed;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

void plat_tcp_close(int handle) {
    if (handle >= 0) close(handle);
}
