// Winsock behind tcp.h: non-blocking sockets polled with a zero timeout. A socket's
// handle fits an int: Windows hands out small kernel handle values.
#include "platform/tcp.h"
#include "platform/tcp_system.h"

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>

// Winsock wants one start-up per process before any other call; resolving comes first.
bool startTcpSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

namespace {

bool wouldBlock() {
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

}  // namespace

int plat_tcp_connect(const PlatTcpAddress& address) {
    const auto* socketAddress = reinterpret_cast<const sockaddr*>(address.bytes);
    const SOCKET handle = socket(socketAddress->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET) return -1;
    u_long nonBlocking = 1;
    const BOOL on = TRUE;
    ioctlsocket(handle, FIONBIO, &nonBlocking);
    // commands are a few bytes each
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (connect(handle, socketAddress, int(address.length)) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
        closesocket(handle);  // refused at once
        return -1;
    }
    return int(handle);
}

int plat_tcp_connected(int handle) {
    if (handle < 0) return -1;
    // Winsock reports a connection that failed among the exceptions, not as writable.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(SOCKET(handle), &writable);
    FD_SET(SOCKET(handle), &failed);
    timeval now{0, 0};
    const int ready = select(0, nullptr, &writable, &failed, &now);
    if (ready == 0) return 0;
    if (ready < 0 || FD_ISSET(SOCKET(handle), &failed)) return -1;
    int error = 0;
    int length = sizeof error;
    if (getsockopt(SOCKET(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0)
        return -1;
    return 1;
}

long plat_tcp_send(int handle, const void* bytes, size_t count) {
    const int sent = send(SOCKET(handle), static_cast<const char*>(bytes), int(count), 0);
    if (sent >= 0) return sent;
    return wouldBlock() ? 0 : -1;
}

long plat_tcp_receive(int handle, void* buffer, size_t capacity) {
    const int got = recv(SOCKET(handle), static_cast<char*>(buffer), int(capacity), 0);
    if (got > 0) return got;
    if (got == 0) return kPlatTcpClosed;
    return wouldBlock() ? 0 : -1;
}

void plat_tcp_close(int handle) {
    if (handle >= 0) closesocket(SOCKET(handle));
}
