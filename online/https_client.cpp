#include "https_client.h"

#include "https_connection.h"

#include <vector>

namespace https {

namespace {

enum class Method { Get, Head, Post };

// The exchange is cut this long before its deadline, which leaves time to close the connection
// and the caller's thread, so the caller is back by then.
constexpr qint64 CLOSING_MS = 100;
// Redirects a GET follows before it gives up.
constexpr int MAX_REDIRECTS = 50;
// The pieces a body is read in.
constexpr qint64 PIECE_BYTES = 64 * 1024;

Response exchange(Method method, const QUrl &url, const QByteArray &payload, const Options &options, Body body_mode)
{
    Response response;
    QDeadlineTimer deadline = options.deadline;
    if (!deadline.isForever()) {
        if (deadline.remainingTime() <= CLOSING_MS)
            return response;
        deadline = QDeadlineTimer::addNSecs(deadline, -CLOSING_MS * 1000 * 1000);
    }
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        QByteArray request;
        switch (method) {
        case Method::Get:
            request = detail::request_bytes("GET", current);
            break;
        case Method::Head:
            request = detail::request_bytes("HEAD", current);
            break;
        case Method::Post:
            request = detail::request_bytes("POST", current, {{"Content-Type", "application/json"}}, payload);
            break;
        }
        // Qt stops reading from the socket while this much is waiting, so memory stays bounded.
        detail::Connection connection(options.trusted_roots, options.timeout_ms, MAX_BODY_BYTES + 1, deadline);
        detail::Head head;
        if (!connection.open(current, request) || !connection.read_head(head))
            return response;

        // Only a GET follows redirects; the answer that points on is not the answer.
        if (method == Method::Get) {
            const detail::Redirect redirect = detail::redirect_of(head, current, redirects, MAX_REDIRECTS);
            if (!redirect.error.isEmpty())
                return response;
            if (redirect.follow) {
                current = redirect.next;
                continue;
            }
        }

        if (body_mode == Body::Ignore || method == Method::Head) {
            // The status is all that counts: nothing the server sends after it can hold us.
            response.answered = true;
            response.status = head.status;
            return response;
        }
        // A declared length over the bound ends the exchange before any of it is read.
        if (head.framing == detail::Framing::Length && head.content_length > MAX_BODY_BYTES)
            return response;
        QByteArray body;
        bool stopped = false;
        // Made only for a body: an exchange that gets no answer (offline, at every such start)
        // touches none of it.
        std::vector<char> buffer(static_cast<size_t>(PIECE_BYTES));
        const bool whole = connection.read_body(head.framing, head.content_length, buffer,
                                                [&body](const char *data, qint64 size) {
                                                    if (body.size() + size > MAX_BODY_BYTES)
                                                        return false;
                                                    body.append(data, int(size));
                                                    return true;
                                                },
                                                stopped);
        if (!whole)
            return response;
        response.answered = true;
        response.status = head.status;
        response.body = std::move(body);
        return response;
    }
}

} // namespace

Response get(const QUrl &url, const Options &options, Body body)
{
    return exchange(Method::Get, url, QByteArray(), options, body);
}

Response head(const QUrl &url, const Options &options)
{
    return exchange(Method::Head, url, QByteArray(), options, Body::Ignore);
}

Response post_json(const QUrl &url, const QByteArray &json, const Options &options, Body body)
{
    return exchange(Method::Post, url, json, options, body);
}

} // namespace https
