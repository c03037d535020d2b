#pragma once

// A connected socket passed from one owner to another: the plain TCP connection is made first, and
// only a connection that stands is handed to the TLS socket, so that the TLS library is loaded
// (several MiB, and time) only when there is somebody to talk to.

#include <QtGlobal>

namespace socket_handoff {

// A second descriptor of the same open socket, owned by the caller and not inherited by processes
// it starts; -1 when none could be made. Closing the first one leaves the connection open.
qintptr duplicate(qintptr descriptor);

// Closes a descriptor made by duplicate() that nobody took over.
void close(qintptr descriptor);

} // namespace socket_handoff
