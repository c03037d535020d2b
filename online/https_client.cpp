#include "https_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <limits>
#include <memory>

namespace https {

namespace {

enum class Method { Get, Head, Post };

// The exchange is cut this long before its deadline, which leaves time to close the connection
// and its thread (a few milliseconds, a few tens at worst here), so the caller is back by then.
constexpr qint64 CLOSING_MS = 100;

// Errors below 200 are those of the connection itself (refused, closed, name lookup, time
// limit, TLS, redirect refused, aborted); 301 and 399 mean no valid HTTP answer was read. The
// other codes only mirror an HTTP status, whose answer and body are still there. So does a 407
// from the server itself: we use no proxy, and it is a 4xx answer like any other.
bool transport_failed(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::ProxyAuthenticationRequiredError && status == 407)
        return false;
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolFailure;
}

Response exchange(Method method, const QUrl &url, const QByteArray &payload, const Options &options, Body body_mode)
{
    Response response;
    const bool bounded = !options.deadline.isForever();
    if (bounded && options.deadline.remainingTime() <= CLOSING_MS)
        return response;
    QNetworkAccessManager manager;
    QNetworkRequest request = make_request(url, options, method == Method::Get);
    std::unique_ptr<QNetworkReply> reply;
    switch (method) {
    case Method::Get:
        reply.reset(manager.get(request));
        break;
    case Method::Head:
        reply.reset(manager.head(request));
        break;
    case Method::Post:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply.reset(manager.post(request, payload));
        break;
    }

    qint64 received = 0;
    bool oversized = false;
    bool headers_in = false;
    QEventLoop loop;
    QNetworkReply *r = reply.get();
    // Qt stops reading from the socket while this much is waiting, so memory stays bounded.
    r->setReadBufferSize(MAX_BODY_BYTES + 1);
    auto too_large = [&](qint64 size) {
        if (size <= MAX_BODY_BYTES)
            return false;
        oversized = true;
        r->abort();
        return true;
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
        // Redirect answers that are being followed are not the answer.
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (method == Method::Get && status >= 300 && status < 400 && r->hasRawHeader(QByteArrayLiteral("Location")))
            return;
        if (body_mode == Body::Ignore) {
            // The status is all that counts: nothing the server sends after it can hold us. The
            // reply is dropped unfinished, which ends the transfer (aborting it here would
            // report a second error for a 4xx or 5xx status).
            headers_in = true;
            loop.quit();
            return;
        }
        // A declared length over the bound ends the exchange before any of it is read.
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (method != Method::Head && length.isValid())
            too_large(length.toLongLong());
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        if (oversized || headers_in)
            return;
        const QByteArray chunk = r->readAll();
        received += chunk.size();
        if (body_mode == Body::Read)
            response.body += chunk;
        too_large(received);
    });
    // The time limit: one wait for the connection (name lookup, TCP and the TLS handshake), then
    // a fresh one for each piece of data. Qt's transfer timeout would make the handshake and the
    // wait for the first answer share a single limit.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(options.timeout_ms);
    QObject::connect(&limit, &QTimer::timeout, r, [r] { r->abort(); });
    const auto progress = [&limit] {
        if (limit.isActive())
            limit.start();
    };
    QObject::connect(r, &QNetworkReply::encrypted, &limit, progress);
    QObject::connect(r, &QNetworkReply::redirected, &limit, progress);
    QObject::connect(r, &QNetworkReply::uploadProgress, &limit, progress);
    QObject::connect(r, &QNetworkReply::metaDataChanged, &limit, progress);
    QObject::connect(r, &QNetworkReply::downloadProgress, &limit, progress);
    QObject::connect(r, &QNetworkReply::finished, &limit, &QTimer::stop);
    // The bound on the whole exchange, kept to the millisecond.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, r, [r] { r->abort(); });
    QObject::connect(r, &QNetworkReply::finished, &bound, &QTimer::stop);
    if (!r->isFinished()) {
        limit.start();
        if (bounded)
            bound.start(
                int(qBound<qint64>(0, options.deadline.remainingTime() - CLOSING_MS, std::numeric_limits<int>::max())));
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!r->isFinished() && !headers_in)
            loop.exec();
    }

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (headers_in) {
        // The status arrived; the rest was never waited for.
        response.answered = true;
    } else if (!oversized && status.isValid() && !transport_failed(r->error(), status.toInt())) {
        if (body_mode == Body::Read)
            response.body += r->readAll();
        response.answered = response.body.size() <= MAX_BODY_BYTES;
    }
    if (response.answered)
        response.status = status.toInt();
    else
        response.body.clear();
    return response;
}

} // namespace

QNetworkRequest make_request(const QUrl &url, const Options &options, bool follow_redirects)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, follow_redirects
                                                                       ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                       : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Naming an encoding keeps Qt from asking for gzip and inflating the answer by itself.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setSslConfiguration(ssl_configuration(options.trusted_roots));
    return request;
}

QSslConfiguration ssl_configuration(const std::optional<QList<QSslCertificate>> &trusted_roots)
{
    // The default configuration carries the system's roots (loaded on demand on Windows); only
    // a caller that names its own roots replaces them.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (trusted_roots)
        ssl.setCaCertificates(*trusted_roots);
    return ssl;
}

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
