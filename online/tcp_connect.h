#pragma once

// The plain TCP connection of an online request, made with the platform's own sockets: a service
// that cannot be reached (no network, no name, a closed port) is told apart without Qt Network
// and TLS, which are loaded only once a connection stands (`socket_module.h`).

#include <QString>
#include <QtGlobal>

namespace tcp_connect {

struct Result {
    qintptr descriptor = -1; // a connected socket, owned by the caller; -1 on failure
    bool timed_out = false;  // the lookup or the connection took longer than allowed
    QString error;           // why there is no connection
};

// Looks up `host` (a name in its ASCII form, or an address) and connects to `port` on the first
// of its addresses that answers, all within `timeout_ms`. A lookup that outlasts the time is left
// to end on its own thread.
Result connect(const QString &host, quint16 port, int timeout_ms);

// Closes a socket that nobody took over.
void close(qintptr descriptor);

} // namespace tcp_connect
