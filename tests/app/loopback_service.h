#pragma once

// The product web service on 127.0.0.1 for the application's tests, tools and benchmarks: a
// throw-away certificate authority, the loopback TLS server answering the service's paths, and
// an application context that points every online call of the window at it.

#include "test_context.h"
#include "tls_server.h"

#include <QString>

#include <memory>

namespace testapp {

class LoopbackService {
public:
    // Answers the service's paths: app-version (the running version, no update), app-ping and
    // contact accepted, the home page for HEAD.
    LoopbackService();

    bool ok() const { return server_ && server_->listening(); }
    const QString &error() const { return error_; }
    testnet::TlsServer &server() { return *server_; }

    // A context whose service and fallback probe are this server, trusting only its authority.
    std::shared_ptr<TestContext> context() const;

    // A context whose service and fallback probe are a loopback port where nothing listens: every
    // online call fails at once, and no server or authority is needed.
    static std::shared_ptr<TestContext> closed_context();

    // Every request from now on is read and never answered.
    void stall();

    static const QByteArray VERSION_PATH;
    static const QByteArray PING_PATH;
    static const QByteArray CONTACT_PATH;

private:
    testnet::TestPki pki_;
    std::unique_ptr<testnet::TlsServer> server_;
    QString error_;
};

} // namespace testapp
