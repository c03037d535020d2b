// The program's real start-up in a process of its own, with every online call pointed at a
// loopback service that this process serves, and the settings store in a folder of the caller's.
// Used by the exit tests, the start-up benchmark and the screenshot script; never by users.
//
//   tessaro_harness --settings DIR [--accept-terms] [--no-ping] [--lang CODE] [--stall]
//                   [--quit-when-shown] [--close-after MS] [--screenshot FILE] [--shot-delay MS]
//                   [--tab N] [--slow-worker MS] [--closed-service] [--machine desktop|desktop-igpu]
//                   [--latest VERSION] [--download-url URL] [--activate]
//
// --closed-service points the window at a loopback port where nothing listens, without a
// server or a certificate authority in this process (a lighter start, for the benchmark).
// --slow-worker MS adds a page whose worker is busy for MS milliseconds.
// --machine desktop: detection reads a typical gaming desktop instead of this machine (whose
// platform may offer nothing but the sample inventory); desktop-igpu: the same desktop whose
// processor graphics is listed first, which matches no GPU record.
// --latest makes the service name that version (newer ones show the Updates page's download
// link); --download-url adds the address the answer offers for it.
//
// Prints "shown" on standard output when the main window is first shown.

#include "fixture_page.h"
#include "loopback_service.h"
#include "machine_inventory.h"
#include "startup.h"
#include "tessaro_app.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string settings;
    bool accept_terms = false;
    bool no_ping = false;
    std::string lang;
    bool stall = false;
    bool activate = false;
    bool quit_when_shown = false;
    int close_after_ms = -1;
    std::string screenshot;
    int shot_delay_ms = 1500;
    int tab = -1;
    int slow_worker_ms = 0;
    bool closed_service = false;
    std::string machine;
    std::string latest;
    std::string download_url;
};

bool parse(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--settings" && has_value)
            o->settings = argv[++i];
        else if (a == "--accept-terms")
            o->accept_terms = true;
        else if (a == "--no-ping")
            o->no_ping = true;
        else if (a == "--lang" && has_value)
            o->lang = argv[++i];
        else if (a == "--stall")
            o->stall = true;
        else if (a == "--activate")
            o->activate = true;
        else if (a == "--quit-when-shown")
            o->quit_when_shown = true;
        else if (a == "--close-after" && has_value)
            o->close_after_ms = std::atoi(argv[++i]);
        else if (a == "--screenshot" && has_value)
            o->screenshot = argv[++i];
        else if (a == "--shot-delay" && has_value)
            o->shot_delay_ms = std::atoi(argv[++i]);
        else if (a == "--tab" && has_value)
            o->tab = std::atoi(argv[++i]);
        else if (a == "--closed-service")
            o->closed_service = true;
        else if (a == "--slow-worker" && has_value)
            o->slow_worker_ms = std::atoi(argv[++i]);
        else if (a == "--machine" && has_value &&
                 (std::strcmp(argv[i + 1], "desktop") == 0 || std::strcmp(argv[i + 1], "desktop-igpu") == 0))
            o->machine = argv[++i];
        else if (a == "--latest" && has_value)
            o->latest = argv[++i];
        else if (a == "--download-url" && has_value)
            o->download_url = argv[++i];
        else
            return false;
    }
    return !o->settings.empty();
}

std::unique_ptr<testapp::LoopbackService> service;

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: tessaro_harness --settings DIR [options] (see the source)\n");
        return 2;
    }
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(options.settings));
    {
        QSettings store(QStringLiteral("Tessaro"), QStringLiteral("DesktopApp"));
        if (options.accept_terms)
            store.setValue(QStringLiteral("eula_accepted_v2"), true);
        if (options.no_ping)
            store.setValue(QStringLiteral("send_usage_ping"), false);
        if (!options.lang.empty())
            store.setValue(QStringLiteral("app_language"), QString::fromStdString(options.lang));
    }

    const auto make_context = [&options]() -> AppContextPtr {
        std::shared_ptr<AppContext> context;
        if (options.closed_service) {
            context = testapp::LoopbackService::closed_context();
        } else {
            service = std::make_unique<testapp::LoopbackService>();
            if (!service->ok()) {
                std::fprintf(stderr, "no loopback service: %s\n", qPrintable(service->error()));
                std::exit(3);
            }
            if (options.stall)
                service->stall();
            context = service->context();
        }
        if (options.slow_worker_ms > 0) {
            const int ms = options.slow_worker_ms;
            context->extra_page = [ms](const QString &, const AppContextPtr &c) -> QWidget * {
                return new testapp::FixturePage(c, ms);
            };
        }
        if (!options.machine.empty()) {
            testapp::Machine machine = testapp::Machine::gaming_desktop();
            if (options.machine == "desktop-igpu")
                machine.adapters.insert(machine.adapters.begin(), "AMD Radeon(TM) Graphics");
            context->make_inventory_source = testapp::source_of(machine);
        }
        if (service && !options.latest.empty()) {
            QJsonObject answer{{QStringLiteral("latest_version"), QString::fromStdString(options.latest)}};
            if (!options.download_url.empty())
                answer.insert(QStringLiteral("download_url"), QString::fromStdString(options.download_url));
            service->server().answer("GET", testapp::LoopbackService::VERSION_PATH,
                                     testnet::Answer::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        }
        return context;
    };
    const auto on_shown = [&options](TessaroApp &window) {
        std::printf("shown\n");
        std::fflush(stdout);
        // The server goes while the application object still exists: its thread releases its
        // sockets through the event machinery.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { service.reset(); });
        // Without a window manager (a bare X server) nothing else makes the window active.
        if (options.activate)
            window.activateWindow();
        if (options.tab >= 0 && window.tabs)
            window.tabs->setCurrentIndex(options.tab);
        if (options.quit_when_shown)
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        if (options.close_after_ms >= 0)
            QTimer::singleShot(options.close_after_ms, &window, [&window] { window.close(); });
        if (!options.screenshot.empty())
            QTimer::singleShot(options.shot_delay_ms, &window, [&window, &options] {
                // The picture shows the status dot in its lit phase.
                window._blink_timer->stop();
                window._blink_visible = false;
                window._toggle_blink();
                window.grab().save(QString::fromStdString(options.screenshot));
                window.close();
            });
    };
    return main_startup::start(argc > 0 ? 1 : 0, argv, make_context, on_shown);
}
