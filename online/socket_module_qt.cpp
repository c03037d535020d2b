// The module tessaro_net: connected sockets of Qt Network, plain or with TLS (`socket_module.h`).

#include "socket_module.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

#include <memory>

#ifdef _WIN32
#define TESSARO_NET_EXPORT extern "C" __declspec(dllexport)
#else
#define TESSARO_NET_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

class QtStream : public socket_module::Stream {
public:
    explicit QtStream(std::unique_ptr<QTcpSocket> socket) : _socket(std::move(socket)) {}
    ~QtStream() override { _socket->abort(); }

    QIODevice *device() override { return _socket.get(); }
    bool connected() const override { return _socket->state() == QAbstractSocket::ConnectedState; }
    bool encrypted() const override
    {
        const auto *tls = qobject_cast<const QSslSocket *>(_socket.get());
        return tls && tls->isEncrypted();
    }
    bool closed_by_peer() const override
    {
        return _socket->error() == QAbstractSocket::RemoteHostClosedError ||
               _socket->error() == QAbstractSocket::UnknownSocketError;
    }
    QString error_string() const override
    {
        return _ssl_errors.isEmpty() ? _socket->errorString() : _ssl_errors.join(QStringLiteral("; "));
    }

    QStringList _ssl_errors;

private:
    std::unique_ptr<QTcpSocket> _socket;
};

// The TLS settings of every connection: the peer verified against `trusted_roots`, or the
// system's roots when absent.
QSslConfiguration ssl_configuration(const std::optional<QList<QByteArray>> &trusted_roots)
{
    // The default configuration carries the system's roots (loaded on demand on Windows); only
    // a caller that names its own roots replaces them.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (trusted_roots) {
        QList<QSslCertificate> roots;
        for (const QByteArray &pem : *trusted_roots)
            roots += QSslCertificate::fromData(pem, QSsl::Pem);
        ssl.setCaCertificates(roots);
    }
    return ssl;
}

socket_module::Stream *adopt(qintptr descriptor, bool tls, const QString &peer_name,
                             const std::optional<QList<QByteArray>> &trusted_roots, qint64 read_buffer_bytes,
                             const std::function<void()> &changed, QString *error)
{
    std::unique_ptr<QTcpSocket> socket;
    QSslSocket *secure = nullptr;
    if (tls) {
        auto owned = std::make_unique<QSslSocket>();
        secure = owned.get();
        socket = std::move(owned);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    auto stream = std::make_unique<QtStream>(std::move(socket));
    auto *device = static_cast<QAbstractSocket *>(stream->device());
    QObject::connect(device, &QAbstractSocket::readyRead, device, changed);
    QObject::connect(device, &QAbstractSocket::stateChanged, device, changed);
    QObject::connect(device, &QAbstractSocket::errorOccurred, device, changed);
    device->setReadBufferSize(read_buffer_bytes);
    if (secure) {
        QtStream *s = stream.get();
        QObject::connect(secure, &QSslSocket::encrypted, secure, changed);
        QObject::connect(secure, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), secure,
                         [s](const QList<QSslError> &errors) {
                             for (const QSslError &e : errors)
                                 s->_ssl_errors.append(e.errorString());
                         });
        secure->setSslConfiguration(ssl_configuration(trusted_roots));
        // The name the certificate must carry and the handshake names (SNI): the address's
        // host, as a connection by name would have it.
        secure->setPeerVerifyName(peer_name);
    }
    if (!device->setSocketDescriptor(descriptor)) {
        *error = device->errorString();
        return nullptr;
    }
    if (secure)
        secure->startClientEncryption();
    return stream.release();
}

const socket_module::Api API{adopt};

} // namespace

TESSARO_NET_EXPORT const socket_module::Api *tessaro_net_api()
{
    return &API;
}
