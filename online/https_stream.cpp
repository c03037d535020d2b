#include "https_stream.h"

#include "https_connection.h"

#include <vector>

namespace https {

QByteArray StreamHead::header(const QByteArray &name) const
{
    for (const auto &field : headers)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return QByteArray();
}

StreamResult stream_get(const QUrl &url, const StreamOptions &options,
                        const std::function<bool(const StreamHead &)> &on_head,
                        const std::function<bool(const char *, qint64)> &on_body)
{
    StreamResult result;
    std::vector<char> buffer(size_t(qMax<qint64>(options.piece_bytes, 1)));
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        const QString scheme = current.scheme().toLower();
        if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || current.host().isEmpty()) {
            result.error = QStringLiteral("%1 is not an HTTP address").arg(current.toDisplayString());
            return result;
        }
        detail::Connection connection(options.trusted_roots, options.timeout_ms, options.read_buffer_bytes);
        detail::Head parsed;
        if (!connection.open(current, detail::request_bytes("GET", current)) || !connection.read_head(parsed)) {
            result.timed_out = connection.timed_out();
            result.error = connection.error();
            return result;
        }
        StreamHead head;
        head.status = parsed.status;
        head.headers = parsed.headers;
        head.content_length = parsed.content_length;
        const QByteArray location = head.header("Location");
        if (detail::is_redirect(head.status) && !location.isEmpty()) {
            const QUrl next = current.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
            if (redirects >= options.max_redirects)
                result.error = QStringLiteral("more than %1 redirects").arg(options.max_redirects);
            else if (!next.isValid())
                result.error = QStringLiteral("the redirect to \"%1\" is no address").arg(QString::fromUtf8(location));
            else if (scheme == QLatin1String("https") && next.scheme().toLower() != QLatin1String("https"))
                // Never from an encrypted connection to a plain one.
                result.error =
                    QStringLiteral("the redirect to %1 leaves HTTPS").arg(next.toDisplayString(QUrl::RemoveUserInfo));
            if (!result.error.isEmpty())
                return result;
            current = next;
            continue;
        }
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
