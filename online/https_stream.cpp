#include "https_stream.h"

#include "https_client.h"
#include "https_stream_parse.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

#include <limits>
#include <vector>

namespace https {

namespace {

// The status line and headers of one answer, and a chunked body's trailers: nothing a download
// server sends comes near it, and a server that never ends them is cut off here.
constexpr qint64 MAX_HEAD_BYTES = 64 * 1024;
// A chunk's size line, extensions included.
constexpr qint64 MAX_CHUNK_LINE_BYTES = 4096;
// What Qt Network sent as the user agent: some download hosts refuse requests without one.
const char USER_AGENT[] = "Mozilla/5.0";

using detail::Framing;
using detail::Step;

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One connection and its bounded waits. Every wait runs a local event loop on the calling thread,
// where the socket reads, decrypts and buffers; nothing else runs there meanwhile.
class Connection {
public:
    Connection(const StreamOptions &options) : _timeout_ms(options.timeout_ms)
    {
        _limit.setSingleShot(true);
        // One timer for all waits: it is restarted only when it fires early, not for every wait.
        QObject::connect(&_limit, &QTimer::timeout, &_loop, [this] {
            const qint64 left = _timeout_ms - _quiet.elapsed();
            if (left > 0) {
                _limit.start(int(left));
                return;
            }
            _timed_out = true;
            _loop.quit();
        });
        const auto wake = [this] { _loop.quit(); };
        QObject::connect(&_socket, &QSslSocket::readyRead, &_loop, wake);
        QObject::connect(&_socket, &QSslSocket::encrypted, &_loop, wake);
        QObject::connect(&_socket, &QSslSocket::stateChanged, &_loop, wake);
        QObject::connect(&_socket, &QSslSocket::errorOccurred, &_loop, wake);
        QObject::connect(&_socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), &_loop,
                         [this](const QList<QSslError> &errors) {
                             for (const QSslError &e : errors)
                                 _ssl_errors.append(e.errorString());
                         });
        _socket.setSslConfiguration(ssl_configuration(options.trusted_roots));
        // The socket stops reading from the network while this much waits in it. The head must fit.
        _socket.setReadBufferSize(qMax(options.read_buffer_bytes, 2 * MAX_HEAD_BYTES));
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection() { _socket.abort(); }

    bool timed_out() const { return _timed_out; }
    const QString &error() const { return _error; }

    // Connects (the TLS handshake included, for HTTPS) and sends the GET of `url`.
    bool open(const QUrl &url)
    {
        const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const quint16 port = quint16(url.port(secure ? 443 : 80));
        if (secure)
            _socket.connectToHostEncrypted(url.host(), port);
        else
            _socket.connectToHost(url.host(), port);
        start_wait();
        while (!(secure ? _socket.isEncrypted() : _socket.state() == QAbstractSocket::ConnectedState)) {
            if (_timed_out)
                return fail(QStringLiteral("no connection within %1 ms").arg(_timeout_ms));
            if (_socket.state() == QAbstractSocket::UnconnectedState)
                return fail(_ssl_errors.isEmpty() ? _socket.errorString() : _ssl_errors.join(QStringLiteral("; ")));
            _loop.exec();
        }

        QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (url.port() >= 0)
            host += ':' + QByteArray::number(url.port());
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + USER_AGENT +
                                   "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
        if (_socket.write(request) != request.size())
            return fail(QStringLiteral("sending the request failed: %1").arg(_socket.errorString()));
        return true;
    }

    // Reads the status line and headers of the final answer, past any interim (1xx) ones.
    bool read_head(StreamHead &head, Framing &framing)
    {
        qint64 budget = MAX_HEAD_BYTES;
        detail::HeadParser parser;
        for (;;) {
            QByteArray line;
            if (!read_line(line, budget, QStringLiteral("the answer's head")))
                return false;
            const Step step = parser.feed(line);
            if (step == Step::Failed)
                return fail(parser.error());
            if (step == Step::Done)
                break;
        }
        head.status = parser.head().status;
        head.headers = parser.head().headers;
        head.content_length = parser.head().content_length;
        framing = parser.head().framing;
        return true;
    }

    // Hands the body to `on_body` in pieces of at most `buffer`'s size. False when it ended
    // early, or `stopped` when the callback refused it.
    bool read_body(Framing framing, qint64 length, std::vector<char> &buffer,
                   const std::function<bool(const char *, qint64)> &on_body, bool &stopped)
    {
        switch (framing) {
        case Framing::None:
            return true;
        case Framing::Length:
            return read_bytes(length, buffer, on_body, stopped);
        case Framing::Close:
            return read_bytes(std::numeric_limits<qint64>::max(), buffer, on_body, stopped);
        case Framing::Chunked:
            for (;;) {
                QByteArray line;
                qint64 cap = MAX_CHUNK_LINE_BYTES;
                if (!read_line(line, cap, QStringLiteral("a chunk's size line")))
                    return false;
                const qint64 size = detail::chunk_size(line);
                if (size < 0)
                    return fail(QStringLiteral("the chunk size \"%1\" is not a number")
                                    .arg(QString::fromLatin1(line.left(64))));
                if (size == 0)
                    break;
                if (!read_bytes(size, buffer, on_body, stopped))
                    return false;
                cap = MAX_CHUNK_LINE_BYTES;
                if (!read_line(line, cap, QStringLiteral("the end of a chunk")))
                    return false;
                if (!line.isEmpty())
                    return fail(QStringLiteral("a chunk does not end where its size says"));
            }
            // The trailer fields are read and dropped.
            detail::Fields trailers;
            qint64 budget = MAX_HEAD_BYTES;
            return read_fields(trailers, budget, QStringLiteral("the answer's trailer"));
        }
        return false;
    }

private:
    bool fail(const QString &text)
    {
        if (_error.isEmpty())
            _error = text;
        return false;
    }

    void start_wait()
    {
        _quiet.restart();
        if (!_limit.isActive())
            _limit.start(_timeout_ms);
    }

    // Waits for data beyond what the socket holds now. False when the connection ended, failed
    // or the wait passed the time limit.
    bool more()
    {
        if (_timed_out || _socket.state() != QAbstractSocket::ConnectedState)
            return false;
        const qint64 before = _socket.bytesAvailable();
        start_wait();
        do
            _loop.exec();
        while (!_timed_out && _socket.state() == QAbstractSocket::ConnectedState && _socket.bytesAvailable() <= before);
        return _socket.bytesAvailable() > before;
    }

    // Why no more data came, as a failure of reading `what`.
    bool ended(const QString &what)
    {
        if (_timed_out)
            return fail(QStringLiteral("no data from the server for %1 ms").arg(_timeout_ms));
        if (_socket.error() != QAbstractSocket::RemoteHostClosedError &&
            _socket.error() != QAbstractSocket::UnknownSocketError)
            return fail(QStringLiteral("reading %1 failed: %2").arg(what, _socket.errorString()));
        return fail(QStringLiteral("the connection closed in the middle of %1").arg(what));
    }

    // One line, its CRLF (or bare LF) taken off; `budget` is what it may take, and what is left.
    bool read_line(QByteArray &line, qint64 &budget, const QString &what)
    {
        while (!_socket.canReadLine()) {
            if (_socket.bytesAvailable() >= budget)
                return fail(QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(budget));
            if (!more() && !_socket.canReadLine())
                return ended(what);
        }
        line = _socket.readLine(budget + 1);
        if (!line.endsWith('\n') || line.size() > budget)
            return fail(QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(budget));
        budget -= line.size();
        line = detail::without_line_end(line);
        return true;
    }

    // Header fields up to the empty line that ends them.
    bool read_fields(detail::Fields &fields, qint64 &budget, const QString &what)
    {
        for (;;) {
            QByteArray line;
            if (!read_line(line, budget, what))
                return false;
            QString error;
            switch (detail::add_field_line(fields, line, what, error)) {
            case Step::More:
                break;
            case Step::Done:
                return true;
            case Step::Failed:
                return fail(error);
            }
        }
    }

    // `size` bytes (or everything up to the end of the connection, for the largest size) to
    // `on_body`.
    bool read_bytes(qint64 size, std::vector<char> &buffer, const std::function<bool(const char *, qint64)> &on_body,
                    bool &stopped)
    {
        const bool to_close = size == std::numeric_limits<qint64>::max();
        const qint64 piece = qint64(buffer.size());
        while (size > 0) {
            if (_socket.bytesAvailable() <= 0 && !more() && _socket.bytesAvailable() <= 0) {
                if (to_close && !_timed_out &&
                    (_socket.error() == QAbstractSocket::RemoteHostClosedError ||
                     _socket.error() == QAbstractSocket::UnknownSocketError))
                    return true;
                return ended(QStringLiteral("the body"));
            }
            const qint64 got = _socket.read(buffer.data(), qMin(size, piece));
            if (got < 0)
                return ended(QStringLiteral("the body"));
            if (got == 0)
                continue;
            size -= got;
            if (!on_body(buffer.data(), got)) {
                stopped = true;
                return false;
            }
        }
        return true;
    }

    const int _timeout_ms;
    QEventLoop _loop;
    QTimer _limit;
    QElapsedTimer _quiet; // since the present wait began
    bool _timed_out = false;
    QStringList _ssl_errors;
    QString _error;
    // Last: destroyed first, while the loop it wakes still exists.
    QSslSocket _socket;
};

} // namespace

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
        Connection connection(options);
        StreamHead head;
        Framing framing = Framing::None;
        if (!connection.open(current) || !connection.read_head(head, framing)) {
            result.timed_out = connection.timed_out();
            result.error = connection.error();
            return result;
        }
        const QByteArray location = head.header("Location");
        if (is_redirect(head.status) && !location.isEmpty()) {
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
        if (!connection.read_body(framing, head.content_length, buffer, on_body, result.stopped) && !result.stopped) {
            result.timed_out = connection.timed_out();
            result.error = connection.error();
        }
        return result;
    }
}

} // namespace https
