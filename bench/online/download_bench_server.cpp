// The loopback server of the download benchmark, in a process of its own so that its memory does
// not count as the downloader's: answers GET /installer.exe with a generated body of the size
// given (and GET /warm-up.exe with 1 MiB), sent only as fast as the client reads it. Writes the authority's certificate
// to the file given, prints the port, and serves until its standard input closes.
//
//   download_bench_server <body bytes> <ca.pem to write>

#include "tls_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_bench_server <body bytes> <ca.pem>\n");
        return 2;
    }
    const testnet::TestPki pki = testnet::TestPki::create();
    if (!pki.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(pki.error));
        return 1;
    }
    QFile ca(QString::fromLocal8Bit(argv[2]));
    if (!ca.open(QIODevice::WriteOnly) || ca.write(pki.ca.toPem()) <= 0)
        return 1;
    ca.close();
    testnet::TlsServer server(pki.server_certificate, pki.server_key);
    server.answer("GET", "/installer.exe", testnet::Answer::generated(QByteArray(argv[1]).toLongLong()));
    server.answer("GET", "/warm-up.exe", testnet::Answer::generated(1024 * 1024));
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
