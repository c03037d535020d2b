#pragma once

// A small HTTPS server on 127.0.0.1 for the online tests. It runs on a thread of its own, so
// clients that block the test's thread still get their answers; it records every request.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>

#include <map>

class QTcpServer;

namespace testnet {

struct Answer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // beyond Content-Length and Connection
    bool silent = false;                          // read the request and never answer
    int delay_ms = 0;                             // pause before the status line
    bool no_length = false;                       // no Content-Length: the body ends at close
    int trickle_pieces = 0;                       // send the body in this many pieces ...
    int trickle_pause_ms = 0;                     // ... with this pause before each one
    int head_pieces = 0;                          // the same for the status line and the
    int head_pause_ms = 0;                        // headers
    bool stall_after_head = false;                // headers, then neither body nor close

    static Answer json(int status, const QByteArray &body)
    {
        Answer a;
        a.status = status;
        a.body = body;
        a.headers = {{"Content-Type", "application/json"}};
        return a;
    }
    static Answer html(int status)
    {
        Answer a;
        a.status = status;
        a.body = "<!DOCTYPE html><html><body><h1>Error</h1></body></html>";
        a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        return a;
    }
    static Answer redirect(int status, const QByteArray &location)
    {
        Answer a;
        a.status = status;
        a.headers = {{"Location", location}};
        return a;
    }
};

struct Request {
    QByteArray method;
    QByteArray target; // as sent, query included
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

class TlsServer {
public:
    TlsServer(const QSslCertificate &certificate, const QSslKey &key);
    ~TlsServer();
    TlsServer(const TlsServer &) = delete;
    TlsServer &operator=(const TlsServer &) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString base_url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

    // The answer for a method and a path (the target without its query). Unknown routes get 404.
    void answer(const QByteArray &method, const QByteArray &path, const Answer &answer);
    QList<Request> requests() const;
    int connections() const;
    // Holds back the server's side of every TLS handshake this long.
    void set_handshake_delay(int ms);
    int handshake_delay() const;

    // Used by the server's own thread.
    Answer answer_for(const Request &request) const;
    void record(const Request &request);
    void count_connection();

private:
    QThread thread_;
    QTcpServer *listener_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    std::map<QPair<QByteArray, QByteArray>, Answer> answers_;
    QList<Request> requests_;
    int connections_ = 0;
    int handshake_delay_ms_ = 0;
};

// `data` in the gzip format, as a server that compresses its answers sends it.
QByteArray gzip(const QByteArray &data);

// A port on 127.0.0.1 where nothing listens.
quint16 closed_port();

// A throw-away certificate authority and a server certificate for 127.0.0.1 signed by it, made
// with the openssl tool; plus a second authority that signed nothing here.
struct TestPki {
    QSslCertificate ca;
    QSslCertificate other_ca;
    QSslCertificate server_certificate;
    QSslKey server_key;
    QString error; // empty when everything was made

    static TestPki create();
};

} // namespace testnet
