// tcp_system.h: what the shared host lookup (tcp_resolve.cpp) needs of a socket backend.
//
//   startTcpSockets()  the system's sockets ready for use: Winsock's one start-up per
//                      process on Windows, nothing on POSIX. False when they cannot be.
#pragma once

bool startTcpSockets();
