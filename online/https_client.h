#pragma once

// A small blocking HTTPS client for the online services: HTTP/1.1, one request per connection, on
// one socket of the calling thread that waits on a local event loop, so it belongs on a worker
// thread (or a short-lived thread of its own). Certificates are always verified, and every request
// asks for the body as it is (Accept-Encoding: identity); a compressed answer is taken as it comes,
// never inflated.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QUrl>

#include <optional>

namespace https {

// Answers that are read are kept in memory; anything larger counts as unusable.
inline constexpr qint64 MAX_BODY_BYTES = 1024 * 1024;

struct Options {
    // Bounds the wait for the connection and, separately, each wait for data; not the exchange.
    int timeout_ms = 4000;
    // Trusted roots (PEM); absent means the system's.
    std::optional<QList<QByteArray>> trusted_roots;
    // The caller has its response back by then, whatever the server does. The limit above
    // restarts with every piece of data, so alone it lets a server that keeps sending hold the
    // caller for as long as it likes.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
};

enum class Body {
    Ignore, // the answer counts once its status line and headers are in; the body is not read
    Read,   // the body is read into memory, up to MAX_BODY_BYTES
};

struct Response {
    // True when an HTTP answer arrived: a status line and headers and, when the body is read,
    // all of the body within the bound. False for every failure on the way.
    bool answered = false;
    int status = 0;
    QByteArray body;
};

// GET follows redirects (never from HTTPS to plain HTTP) and gives the final answer.
Response get(const QUrl &url, const Options &options, Body body);
// HEAD does not follow redirects: the first answer counts.
Response head(const QUrl &url, const Options &options);
// POST of a JSON body, sent with the JSON media type. Redirects are not followed.
Response post_json(const QUrl &url, const QByteArray &json, const Options &options, Body body);

} // namespace https
