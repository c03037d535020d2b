#include "https_stream.h"

#include "https_connection.h"

#include <vector>

namespace https {

QByteArray StreamHead::header(const QByteArray &name) const
{
    return detail::field(headers, name);
}

StreamResult stream_get(const QUrl &url, const StreamOptions &options,
                        const std::function<bool(const StreamHead &)> &on_head,
                        const std::function<bool(const char *, qint64)> &on_body)
{
    StreamResult result;
    std::vector<char> buffer(size_t(qMax<qint64>(options.piece_bytes, 1)));
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        detail::Connection connection(options.trusted_roots, options.timeout_ms, options.read_buffer_bytes);
        detail::Head parsed;
        if (!connection.open(current, detail::request_bytes("GET", current)) || !connection.read_head(parsed)) {
            result.timed_out = connection.timed_out();
            result.error = connection.error();
            return result;
        }
        const detail::Redirect redirect = detail::redirect_of(parsed, current, redirects, options.max_redirects);
        if (!redirect.error.isEmpty()) {
            result.error = redirect.error;
            return result;
        }
        if (redirect.follow) {
            current = redirect.next;
            continue;
        }
        StreamHead head;
        head.status = parsed.status;
        head.headers = parsed.headers;
        head.content_length = parsed.content_length;
        head.url = current;
        result.answered = true;
        if (!on_head(head)) {
            result.stopped = true;
            return result;
        }
        if (!connection.read_body(parsed.framing, head.content_length, buffer, on_body, result.stopped) && !result.stopped) {
            result.timed_out = connection.timed_out();
            result.error = connection.error();
        }
        return result;
    }
}

} // namespace https
