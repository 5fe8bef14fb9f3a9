// loopback_socket.h: the scripted sync editor's end of a loopback connection, in the calls
// POSIX sockets and Winsock share (select, recv, send); only the names of the headers and
// of close differ. Handles are ints; -1 is none.
#pragma once
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>
using NativeSocket = SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using NativeSocket = int;
#endif

#include <cstddef>
#include <cstdint>

// A socket listening on 127.0.0.1 at a port the system picks; -1 when none could be made.
// `backlog` connections wait for an accept (0: the system's least, so that further
// connections stay half made).
inline int listenOnLoopback(uint16_t* port, int backlog = 4) {
#ifdef _WIN32
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return -1;
#endif
    const int listener = int(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(NativeSocket(listener), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(NativeSocket(listener), backlog) != 0 || getsockname(NativeSocket(listener), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return listener;
}

// Whether a read (or, on a listener, an accept) would not wait.
inline bool socketReadable(int handle) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(NativeSocket(handle), &readable);
    timeval now{0, 0};
    return select(handle + 1, &readable, nullptr, nullptr, &now) == 1;
}

inline int acceptConnection(int listener) { return int(accept(NativeSocket(listener), nullptr, nullptr)); }

inline long socketRead(int handle, char* buffer, size_t capacity) { return recv(NativeSocket(handle), buffer, int(capacity), 0); }

inline long socketWrite(int handle, const char* bytes, size_t count) { return send(NativeSocket(handle), bytes, int(count), 0); }

inline void closeSocket(int handle) {
#ifdef _WIN32
    closesocket(NativeSocket(handle));
#else
    close(handle);
#endif
}
