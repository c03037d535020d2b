#include "loopback_service.h"

#include "version.h"

namespace testapp {

const QByteArray LoopbackService::VERSION_PATH = "/api/app-version";
const QByteArray LoopbackService::PING_PATH = "/api/app-ping";
const QByteArray LoopbackService::CONTACT_PATH = "/api/contact";

LoopbackService::LoopbackService() : pki_(testnet::TestPki::create())
{
    if (!pki_.error.isEmpty()) {
        error_ = pki_.error;
        return;
    }
    server_ = std::make_unique<testnet::TlsServer>(pki_.server_certificate, pki_.server_key);
    server_->answer("GET", VERSION_PATH,
                    testnet::Answer::json(200, QByteArray(R"({"latest_version":")") + version::APP_VERSION + "\"}"));
    server_->answer("POST", PING_PATH, testnet::Answer::json(200, R"({"ok":true})"));
    server_->answer("POST", CONTACT_PATH, testnet::Answer::json(200, R"({"ok":true})"));
    server_->answer("HEAD", "/", testnet::Answer::html(200));
    server_->answer("GET", "/", testnet::Answer::html(200));
}

std::shared_ptr<TestContext> LoopbackService::context() const
{
    auto context = std::make_shared<TestContext>();
    if (server_)
        context->service =
            telemetry::Service::at(server_->base_url(), server_->base_url() + QStringLiteral("/"), {pki_.ca.toPem()});
    return context;
}

std::shared_ptr<TestContext> LoopbackService::closed_context()
{
    auto context = std::make_shared<TestContext>();
    const QString closed = QStringLiteral("https://127.0.0.1:%1").arg(testnet::closed_port());
    context->service = telemetry::Service::at(closed, closed + QStringLiteral("/"), {});
    return context;
}

void LoopbackService::stall()
{
    testnet::Answer silent;
    silent.silent = true;
    for (const char *method : {"GET", "HEAD", "POST"})
        for (const QByteArray &path : {VERSION_PATH, PING_PATH, CONTACT_PATH, QByteArray("/")})
            server_->answer(method, path, silent);
}

} // namespace testapp
