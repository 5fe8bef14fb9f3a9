// tcp.h: outgoing TCP connections that never block the caller, for the sync editor link.
//
// Kept apart from platform.h: only the director uses it, and a platform without it still
// builds the show. Every call returns at once; a connection is made in the background
// and polled once a frame.
//
//   plat_tcp_resolve(host, port, &address)  looks the host up (this one may wait on the
//                               resolver: call it once, before the frame loop). IPv4
//                               or IPv6: the first IPv4 address the resolver gives, else
//                               its first address.
//   plat_tcp_connect(address)   starts a connection; a handle, or -1 when no socket
//                               could be made or the connection was refused at once.
//   plat_tcp_connected(handle)  1 once the connection stands, 0 while it is still being
//                               made, -1 when it failed (nobody listening, unreachable).
//   plat_tcp_send(handle, bytes, n)     bytes taken (possibly fewer than n, 0 when the
//                               socket's buffer is full), or -1 when the connection is gone.
//   plat_tcp_receive(handle, buffer, capacity)  bytes read; 0 when none are waiting;
//                               kPlatTcpClosed when the peer closed; -1 on an error.
//   plat_tcp_close(handle)      closes the connection (a handle of -1 is fine).
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatTcpAddress {
    unsigned char bytes[128];  // the resolved socket address
    uint32_t length;
};

constexpr long kPlatTcpClosed = -2;

bool plat_tcp_resolve(const char* host, int port, PlatTcpAddress* address);
int plat_tcp_connect(const PlatTcpAddress& address);
int plat_tcp_connected(int handle);
long plat_tcp_send(int handle, const void* bytes, size_t count);
long plat_tcp_receive(int handle, void* buffer, size_t capacity);
void plat_tcp_close(int handle);
