#pragma once

// What an online request needs of Qt Network: reading and writing a connected socket, with TLS
// for HTTPS. It lives in a module of its own (tessaro_net), loaded the first time a TCP
// connection stands, so that a start without one (offline, or the service unreachable) never
// maps Qt Network, the TLS library and what they link, about a MiB and some milliseconds of
// loading. This header is the whole contract between the program and the module,
// in Qt Core types only.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace socket_module {

// A connected socket of the module, read and written through `device()`.
class Stream {
public:
    virtual ~Stream() = default;
    virtual QIODevice *device() = 0;
    // The connection still stands (for HTTPS, also during the handshake).
    virtual bool connected() const = 0;
    virtual bool encrypted() const = 0;
    // The connection ended because the peer closed it (or without a known error).
    virtual bool closed_by_peer() const = 0;
    // Why the connection or the handshake failed.
    virtual QString error_string() const = 0;
};

struct Api {
    // Takes over `descriptor`, a connected TCP socket (it stays the caller's when this fails). For
    // `tls`, starts the client handshake: the peer must show a certificate for `peer_name` (also
    // sent in the handshake) that chains to `trusted_roots` (PEM), or to the system's roots when absent.
    // `read_buffer_bytes` bounds what waits unread in the socket. `changed` runs on the calling
    // thread whenever data arrives, the state changes, an error occurs or the handshake ends.
    // Null, with `error`, when the socket cannot be taken over.
    Stream *(*adopt)(qintptr descriptor, bool tls, const QString &peer_name,
                     const std::optional<QList<QByteArray>> &trusted_roots, qint64 read_buffer_bytes,
                     const std::function<void()> &changed, QString *error);
};

// The module's entry point, by this name.
using EntryPoint = const Api *(*)();
inline constexpr char ENTRY_POINT[] = "tessaro_net_api";

// Loads the module once per process; null, with `error`, when it cannot be loaded.
const Api *load(QString *error);

} // namespace socket_module
