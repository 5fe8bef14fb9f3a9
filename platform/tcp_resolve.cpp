// Host lookup behind tcp.h: getaddrinfo, the same on every system that has sockets; each
// socket backend (tcp_posix.cpp, tcp_win32.cpp) starts its sockets through startTcpSockets.
#include "platform/tcp.h"
#include "platform/tcp_system.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <cstdio>
#include <cstring>

bool plat_tcp_resolve(const char* host, int port, PlatTcpAddress* address) {
    if (!startTcpSockets()) return false;
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, service, &hints, &found) != 0 || !found) return false;
    // An IPv4 address first when there is one: "localhost" often lists ::1 first, and
    // editors commonly listen on IPv4 only.
    const addrinfo* chosen = found;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
    const bool fits = chosen->ai_addrlen <= sizeof address->bytes;
    if (fits) {
        std::memcpy(address->bytes, chosen->ai_addr, chosen->ai_addrlen);
        address->length = uint32_t(chosen->ai_addrlen);
    }
    freeaddrinfo(found);
    return fits;
}
