#include "https_connection.h"

#include "tcp_connect.h"

#include <limits>

namespace https::detail {

namespace {

// The status line and headers of one answer, and a chunked body's trailers: nothing a server of
// ours sends comes near it, and a server that never ends them is cut off here.
constexpr qint64 MAX_HEAD_BYTES = 64 * 1024;
// A chunk's size line, extensions included.
constexpr qint64 MAX_CHUNK_LINE_BYTES = 4096;
// What Qt Network sent as the user agent: some download hosts refuse requests without one.
const char USER_AGENT[] = "Mozilla/5.0";

} // namespace

QByteArray request_bytes(const QByteArray &method, const QUrl &url, const Fields &fields, const QByteArray &body)
{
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
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + USER_AGENT +
                         "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    for (const auto &field : fields)
        request += field.first + ": " + field.second + "\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

QByteArray field(const Fields &fields, const QByteArray &name)
{
    for (const auto &f : fields)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return f.second;
    return QByteArray();
}

Redirect redirect_of(const Head &head, const QUrl &current, int redirects, int max_redirects)
{
    Redirect redirect;
    const int s = head.status;
    const QByteArray location = field(head.headers, "Location");
    if ((s != 301 && s != 302 && s != 303 && s != 307 && s != 308) || location.isEmpty())
        return redirect;
    redirect.next = current.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
    if (redirects >= max_redirects)
        redirect.error = QStringLiteral("more than %1 redirects").arg(max_redirects);
    else if (!redirect.next.isValid())
        redirect.error = QStringLiteral("the redirect to \"%1\" is no address").arg(QString::fromUtf8(location));
    else if (current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
             redirect.next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        // Never from an encrypted connection to a plain one.
        redirect.error =
            QStringLiteral("the redirect to %1 leaves HTTPS").arg(redirect.next.toDisplayString(QUrl::RemoveUserInfo));
    redirect.follow = redirect.error.isEmpty();
    return redirect;
}

Connection::Connection(const std::optional<QList<QByteArray>> &trusted_roots, int timeout_ms,
                       qint64 read_buffer_bytes, QDeadlineTimer deadline)
    : _trusted_roots(trusted_roots), _timeout_ms(timeout_ms),
      // The head must fit.
      _read_buffer_bytes(qMax(read_buffer_bytes, 2 * MAX_HEAD_BYTES)), _deadline(deadline)
{
    _limit.setSingleShot(true);
    _limit.setTimerType(Qt::PreciseTimer);
    // One timer for all waits: it is restarted only when it fires early, not for every wait.
    QObject::connect(&_limit, &QTimer::timeout, &_loop, [this] {
        const qint64 left = time_left();
        if (left > 0) {
            _limit.start(int(left));
            return;
        }
        _timed_out = true;
        _loop.quit();
    });
}

Connection::~Connection() = default;

bool Connection::fail(const QString &text)
{
    if (_error.isEmpty())
        _error = text;
    return false;
}

qint64 Connection::time_left() const
{
    const qint64 left = _timeout_ms - _quiet.elapsed();
    return _deadline.isForever() ? left : qMin(left, _deadline.remainingTime());
}

void Connection::start_wait()
{
    _quiet.restart();
    if (!_limit.isActive())
        _limit.start(int(qMax<qint64>(0, time_left())));
}

// Runs the loop until `done` holds, the socket is closed or a wait passes its limit. The limit
// is not restarted: it covers everything until `done`.
bool Connection::wait_until(const std::function<bool()> &done)
{
    while (!done()) {
        if (_timed_out || time_left() <= 0) {
            _timed_out = true;
            return false;
        }
        if (!_stream->connected())
            return false;
        _loop.exec();
    }
    return true;
}

bool Connection::open(const QUrl &url, const QByteArray &request)
{
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if ((!secure && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) || url.host().isEmpty())
        return fail(QStringLiteral("%1 is not an HTTP address").arg(url.toDisplayString()));
    start_wait();
    if (!connect_to(url, secure))
        return false;
    if (_socket->write(request) != request.size())
        return fail(QStringLiteral("sending the request failed: %1").arg(_socket->errorString()));
    return true;
}

bool Connection::connect_to(const QUrl &url, bool secure)
{
    const QString host = url.host(QUrl::FullyEncoded);
    const tcp_connect::Result tcp =
        tcp_connect::connect(host, quint16(url.port(secure ? 443 : 80)), int(qMax<qint64>(0, time_left())));
    if (tcp.descriptor == -1) {
        _timed_out = tcp.timed_out;
        if (_timed_out)
            return fail(QStringLiteral("no connection within %1 ms").arg(_timeout_ms));
        return fail(tcp.error);
    }
    QString error;
    const socket_module::Api *module = socket_module::load(&error);
    socket_module::Stream *stream =
        module ? module->adopt(tcp.descriptor, secure, url.host(), _trusted_roots, _read_buffer_bytes,
                               [this] { _loop.quit(); }, &error)
               : nullptr;
    if (!stream) {
        tcp_connect::close(tcp.descriptor);
        return fail(error);
    }
    _stream.reset(stream);
    _socket = _stream->device();
    if (!secure || wait_until([this] { return _stream->encrypted(); }))
        return true;
    if (_timed_out)
        return fail(QStringLiteral("no connection within %1 ms").arg(_timeout_ms));
    return fail(_stream->error_string());
}

bool Connection::read_head(Head &head)
{
    qint64 budget = MAX_HEAD_BYTES;
    HeadParser parser;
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
    head = parser.head();
    return true;
}

bool Connection::read_body(Framing framing, qint64 length, std::vector<char> &buffer,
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
            const qint64 size = chunk_size(line);
            if (size < 0)
                return fail(
                    QStringLiteral("the chunk size \"%1\" is not a number").arg(QString::fromLatin1(line.left(64))));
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
        {
            // The trailer fields are read and dropped.
            Fields trailers;
            qint64 budget = MAX_HEAD_BYTES;
            return read_fields(trailers, budget, QStringLiteral("the answer's trailer"));
        }
    }
    return false;
}

// Waits for data beyond what the socket holds now. False when the connection ended, failed or
// the wait passed its limit.
bool Connection::more()
{
    if (_timed_out || !_stream->connected())
        return false;
    const qint64 before = _socket->bytesAvailable();
    start_wait();
    do {
        if (time_left() <= 0) {
            _timed_out = true;
            break;
        }
        _loop.exec();
    } while (!_timed_out && _stream->connected() &&
             _socket->bytesAvailable() <= before);
    return _socket->bytesAvailable() > before;
}

// Why no more data came, as a failure of reading `what`.
bool Connection::ended(const QString &what)
{
    if (_timed_out)
        return fail(QStringLiteral("no data from the server for %1 ms").arg(_timeout_ms));
    if (!_stream->closed_by_peer())
        return fail(QStringLiteral("reading %1 failed: %2").arg(what, _stream->error_string()));
    return fail(QStringLiteral("the connection closed in the middle of %1").arg(what));
}

// One line, its CRLF (or bare LF) taken off; `budget` is what it may take, and what is left.
bool Connection::read_line(QByteArray &line, qint64 &budget, const QString &what)
{
    while (!_socket->canReadLine()) {
        if (_socket->bytesAvailable() >= budget)
            return fail(QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(budget));
        if (!more() && !_socket->canReadLine())
            return ended(what);
    }
    line = _socket->readLine(budget + 1);
    if (!line.endsWith('\n') || line.size() > budget)
        return fail(QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(budget));
    budget -= line.size();
    line = without_line_end(line);
    return true;
}

// Header fields up to the empty line that ends them.
bool Connection::read_fields(Fields &fields, qint64 &budget, const QString &what)
{
    for (;;) {
        QByteArray line;
        if (!read_line(line, budget, what))
            return false;
        QString error;
        switch (add_field_line(fields, line, what, error)) {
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
bool Connection::read_bytes(qint64 size, std::vector<char> &buffer,
                            const std::function<bool(const char *, qint64)> &on_body, bool &stopped)
{
    const bool to_close = size == std::numeric_limits<qint64>::max();
    const qint64 piece = qint64(buffer.size());
    while (size > 0) {
        if (_socket->bytesAvailable() <= 0 && !more() && _socket->bytesAvailable() <= 0) {
            if (to_close && !_timed_out && _stream->closed_by_peer())
                return true;
            return ended(QStringLiteral("the body"));
        }
        const qint64 got = _socket->read(buffer.data(), qMin(size, piece));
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

} // namespace https::detail
