// The streamed GET against the loopback TLS server: how bodies are framed, and answers broken in
// ways that must end in a bounded failure rather than a wait or an unbounded buffer. The
// installer download's own tests cover the common paths (lengths, redirects, failures of TLS).

#include "https_stream.h"
#include "tls_server.h"

#include <QtTest>

#include <memory>

using testnet::Answer;

Q_DECLARE_METATYPE(testnet::Answer)

namespace {

struct Outcome {
    https::StreamResult result;
    https::StreamHead head;
    QByteArray body;
    int pieces = 0;
};

Answer raw(const QByteArray &bytes, bool stall = false)
{
    Answer a;
    a.raw = bytes;
    a.stall_after_head = stall;
    return a;
}

} // namespace

class TestHttpsStream : public QObject {
    Q_OBJECT

private:
    testnet::TestPki pki;
    std::unique_ptr<testnet::TlsServer> server;

    Outcome get(const QByteArray &path, int timeout_ms = 10000, int max_redirects = 50)
    {
        return get_url(QUrl(server->base_url() + QString::fromLatin1(path)), timeout_ms, max_redirects);
    }
    Outcome get_url(const QUrl &url, int timeout_ms = 10000, int max_redirects = 50)
    {
        https::StreamOptions options;
        options.trusted_roots = QList<QByteArray>{pki.ca.toPem()};
        options.timeout_ms = timeout_ms;
        options.max_redirects = max_redirects;
        Outcome outcome;
        outcome.result = https::stream_get(
            url, options,
            [&](const https::StreamHead &head) {
                outcome.head = head;
                return true;
            },
            [&](const char *data, qint64 size) {
                outcome.body.append(data, int(size));
                ++outcome.pieces;
                return size <= options.piece_bytes;
            });
        return outcome;
    }

private slots:
    void initTestCase()
    {
        pki = testnet::TestPki::create();
        QVERIFY2(pki.error.isEmpty(), qPrintable(pki.error));
        server = std::make_unique<testnet::TlsServer>(pki.server_certificate, pki.server_key);
        QVERIFY(server->listening());
    }

    void bodies_arrive_whole_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("length");

        QByteArray body(1024 * 1024 + 17, Qt::Uninitialized);
        Answer::fill_generated(body.data(), 0, body.size());
        Answer chunked;
        chunked.body = body;
        chunked.chunked = true;
        QTest::newRow("chunks with an extension and a trailer") << chunked << body << qint64(-1);
        Answer trickled = chunked;
        trickled.trickle_pieces = 300;
        trickled.trickle_pause_ms = 1;
        QTest::newRow("chunks split anywhere on the way") << trickled << body << qint64(-1);

        // Every byte on its own: lines and chunk borders arrive in pieces.
        Answer bytewise = raw("HTTP/1.1 100 Continue\r\n\r\n"
                              "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nX-Folded: a\r\n b\r\n\r\n"
                              "5;a=b;c\r\nhello\r\nA \r\n, world!!!\r\n0\r\n\r\n");
        bytewise.trickle_pieces = bytewise.raw.size();
        bytewise.trickle_pause_ms = 1;
        QTest::newRow("an interim answer, then a byte at a time")
            << bytewise << QByteArray("hello, world!!!") << qint64(-1);

        QTest::newRow("repeated equal lengths")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\nContent-Length: 5\r\n\r\nhello and more")
            << QByteArray("hello") << qint64(5);
        QTest::newRow("no content") << raw("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << QByteArray()
                                    << qint64(-1);
    }
    void bodies_arrive_whole()
    {
        QFETCH(Answer, answer);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, length);
        server->answer("GET", "/whole", answer);
        const Outcome got = get("/whole?x=1");
        QVERIFY2(got.result.error.isEmpty(), qPrintable(got.result.error));
        QVERIFY(got.result.answered && !got.result.stopped);
        QCOMPARE(got.body.size(), expected.size());
        QVERIFY(got.body == expected);
        QCOMPARE(got.head.content_length, length);
        if (answer.raw.isEmpty())
            QCOMPARE(got.head.header("Connection"), QByteArray("close"));
        else if (answer.raw.contains("Folded"))
            QCOMPARE(got.head.header("x-folded"), QByteArray("a b"));

        const testnet::Request sent = server->requests().last();
        QCOMPARE(sent.target, QByteArray("/whole?x=1"));
        QCOMPARE(sent.header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(server->port()));
        QCOMPARE(sent.header("Accept-Encoding"), QByteArray("identity"));
        QCOMPARE(sent.header("Connection"), QByteArray("close"));
    }

    // The name is looked up by the socket and checked against the certificate's names.
    void host_names_are_resolved()
    {
        Answer named;
        named.body = "by name";
        server->answer("GET", "/named", named);
        const Outcome got = get_url(QUrl(QStringLiteral("https://localhost:%1/named").arg(server->port())));
        QVERIFY2(got.result.error.isEmpty(), qPrintable(got.result.error));
        QCOMPARE(got.body, QByteArray("by name"));
        QCOMPARE(server->requests().last().header("Host"), "localhost:" + QByteArray::number(server->port()));
    }

    // A certificate from a trusted authority, but for another name: no request is sent.
    void certificates_for_other_names_are_refused()
    {
        testnet::TlsServer elsewhere(pki.elsewhere_certificate, pki.server_key);
        QVERIFY(elsewhere.listening());
        Answer body;
        body.body = "not for you";
        elsewhere.answer("GET", "/file", body);
        for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
            const Outcome got = get_url(QUrl(QStringLiteral("https://%1:%2/file").arg(host).arg(elsewhere.port())));
            QVERIFY(!got.result.answered && !got.result.timed_out);
            QVERIFY(got.body.isEmpty());
            QVERIFY2(got.result.error.contains(QLatin1String("host name")), qPrintable(got.result.error));
        }
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void redirects_resolve_and_stay_bounded()
    {
        server->answer("GET", "/from/here", Answer::redirect(307, "../to/there?q=%C3%A7"));
        Answer there;
        there.body = "arrived";
        server->answer("GET", "/to/there", there);
        const Outcome got = get("/from/here");
        QVERIFY2(got.result.error.isEmpty(), qPrintable(got.result.error));
        QCOMPARE(got.body, QByteArray("arrived"));
        QCOMPARE(got.head.url.path(), QStringLiteral("/to/there"));
        QCOMPARE(server->requests().last().target, QByteArray("/to/there?q=%C3%A7"));

        server->answer("GET", "/loop", Answer::redirect(302, "/loop"));
        const int before = server->requests().size();
        const Outcome loop = get("/loop", 10000, 3);
        QVERIFY(!loop.result.answered);
        QVERIFY2(loop.result.error.contains(QLatin1String("redirects")), qPrintable(loop.result.error));
        QCOMPARE(server->requests().size() - before, 4);
    }

    // Each ends with an error naming the fault; none waits for the time limit, and none buffers
    // more than its bound however much the server sends.
    void broken_answers_fail_bounded_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("reason");

        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("chunk size that is no number")
            << raw(chunked + "zz\r\nabc\r\n0\r\n\r\n") << true << "chunk size";
        QTest::newRow("chunk size beyond any file")
            << raw(chunked + "10000000000000000\r\nabc\r\n0\r\n\r\n") << true << "chunk size";
        QTest::newRow("chunk size missing") << raw(chunked + ";ext\r\nabc\r\n0\r\n\r\n") << true << "chunk size";
        QTest::newRow("chunk longer than its size")
            << raw(chunked + "3\r\nabcdef\r\n0\r\n\r\n") << true << "does not end";
        QTest::newRow("connection closed inside a chunk") << raw(chunked + "10\r\nabc") << true << "closed";
        QTest::newRow("connection closed before the last chunk") << raw(chunked + "3\r\nabc\r\n") << true << "closed";
        QTest::newRow("connection closed before the declared length")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true << "closed";
        QTest::newRow("size line that never ends")
            << raw(chunked + QByteArray(200 * 1024, '1'), true) << true << "longer than";
        QTest::newRow("trailer that never ends")
            << raw(chunked + "0\r\n" + QByteArray("X-More: 0123456789\r\n").repeated(10000), true) << true
            << "longer than";

        QTest::newRow("head that never ends")
            << raw("HTTP/1.1 200 OK\r\n" + QByteArray("X-More: 0123456789\r\n").repeated(10000), true) << false
            << "longer than";
        QTest::newRow("header line that never ends")
            << raw("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(300 * 1024, 'a'), true) << false << "longer than";
        QTest::newRow("lengths that disagree")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!") << false << "length";
        QTest::newRow("length that is no number")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello") << false << "length";
        QTest::newRow("length that is empty")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\nhello") << false << "length";
        QTest::newRow("status beyond the classes of HTTP")
            << raw("HTTP/1.1 959 OK\r\nContent-Length: 5\r\n\r\nhello") << false << "no HTTP status";
        QTest::newRow("status below the interim ones")
            << raw("HTTP/1.1 099 Nearly\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false
            << "no HTTP status";
        QTest::newRow("transfer coding other than chunks")
            << raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n") << false
            << "transfer encoding";
        QTest::newRow("no HTTP at all") << raw("SSH-2.0-OpenSSH_9.2\r\n\r\n") << false << "status line";
        QTest::newRow("header line without a name")
            << raw("HTTP/1.1 200 OK\r\n: value\r\n\r\n") << false << "no header field";
        QTest::newRow("closed in the middle of the head") << raw("HTTP/1.1 200 OK\r\nContent-Le") << false << "closed";
    }
    void broken_answers_fail_bounded()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, answered);
        QFETCH(QString, reason);
        server->answer("GET", "/broken", answer);
        // The limit is far beyond the test's run: a wait for it would show as a failed test.
        const Outcome got = get("/broken", 120000);
        QCOMPARE(got.result.answered, answered);
        QVERIFY(!got.result.timed_out && !got.result.stopped);
        QVERIFY2(got.result.error.contains(reason), qPrintable(got.result.error));
    }

    void silence_times_out()
    {
        Answer stalls = raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true);
        server->answer("GET", "/stalls", stalls);
        const Outcome got = get("/stalls", 300);
        QVERIFY(got.result.answered && got.result.timed_out);
        QCOMPARE(got.body, QByteArray("abc"));

        Answer silent;
        silent.silent = true;
        server->answer("GET", "/silent", silent);
        const Outcome nothing = get("/silent", 300);
        QVERIFY(!nothing.result.answered && nothing.result.timed_out);
    }
};

QTEST_GUILESS_MAIN(TestHttpsStream)
#include "tst_https_stream.moc"
