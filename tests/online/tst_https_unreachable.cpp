// A service that cannot be reached costs no TLS and no network module: the TCP connection is made
// first, with the platform's sockets, and the module with Qt Network and the TLS library (loaded
// once for the whole process) only for a connection that stands. Its own process, so that nothing
// else has loaded them before.

#include "https_client.h"
#include "https_stream.h"
#include "tls_server.h"

#include <QFile>
#include <QtTest>

namespace {

// Whether the process has the TLS library and the network module loaded (both or neither);
// absent where this cannot be told.
std::optional<bool> tls_library_loaded()
{
#ifdef Q_OS_LINUX
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray mapped = maps.readAll();
    const bool tls = mapped.contains("libssl");
    const bool module = mapped.contains("libtessaro_net");
    if (tls != module)
        qWarning("TLS library loaded: %d, network module loaded: %d", tls, module);
    return tls || module;
#else
    return std::nullopt;
#endif
}

} // namespace

class TestHttpsUnreachable : public QObject {
    Q_OBJECT

private slots:
    void unreachable_service_loads_no_tls();
    void reachable_service_is_spoken_to_over_tls();
};

void TestHttpsUnreachable::unreachable_service_loads_no_tls()
{
    if (!tls_library_loaded())
        QSKIP("the loaded libraries cannot be listed here");
    QVERIFY(!*tls_library_loaded());
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/api/app-version").arg(testnet::closed_port()));

    https::Options options;
    options.trusted_roots = QList<QByteArray>();
    QVERIFY(!https::get(url, options, https::Body::Read).answered);
    QVERIFY(!https::head(url, options).answered);
    QVERIFY(!https::post_json(url, "{}", options, https::Body::Ignore).answered);
    https::StreamOptions stream;
    stream.trusted_roots = QList<QByteArray>();
    const https::StreamResult streamed = https::stream_get(
        url, stream, [](const https::StreamHead &) { return true; }, [](const char *, qint64) { return true; });
    QVERIFY(!streamed.answered);
    QVERIFY(!streamed.error.isEmpty());

    QVERIFY(!*tls_library_loaded());
}

void TestHttpsUnreachable::reachable_service_is_spoken_to_over_tls()
{
    // The same calls against a server that is there: the connection is handed to TLS, the
    // certificate checked, and the answer read.
    const testnet::TestPki pki = testnet::TestPki::create();
    QVERIFY2(pki.error.isEmpty(), qPrintable(pki.error));
    testnet::TlsServer server(pki.server_certificate, pki.server_key);
    QVERIFY(server.listening());
    server.answer("GET", "/api/app-version", testnet::Answer::json(200, R"({"latest_version":"1.0.0"})"));
    https::Options options;
    options.trusted_roots = QList<QByteArray>{pki.ca.toPem()};
    const https::Response answer =
        https::get(QUrl(server.base_url() + QStringLiteral("/api/app-version")), options, https::Body::Read);
    QVERIFY(answer.answered);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray(R"({"latest_version":"1.0.0"})"));

    // A root that signed nothing here: the handshake is refused, nothing is read.
    options.trusted_roots = QList<QByteArray>{pki.other_ca.toPem()};
    QVERIFY(!https::get(QUrl(server.base_url() + QStringLiteral("/api/app-version")), options, https::Body::Read)
                 .answered);
    QCOMPARE(server.requests().size(), 1);

    if (tls_library_loaded())
        QVERIFY(*tls_library_loaded());
}

QTEST_GUILESS_MAIN(TestHttpsUnreachable)
#include "tst_https_unreachable.moc"
