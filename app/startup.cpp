#include "startup.h"

#include "app_i18n.h"
#include "calculator.h"
#include "icon_file.h"
#include "pages/eula_dialog.h"
#include "workers/one_shot_worker.h"
#include "resources.h"
#include "startup_trace.h"
#include "tessaro_app.h"
#include "theme/theme.h"
#include "platform/startup_platform.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace main_startup {

namespace {
QSettings store()
{
    return QSettings(QStringLiteral("Tessaro"), QStringLiteral("DesktopApp"));
}
} // namespace

QString stored_language()
{
    const QString value = store().value(QStringLiteral("app_language"), app_i18n::DEFAULT_LANGUAGE).toString();
    return app_i18n::SUPPORTED_LANGUAGES.contains(value) ? value : app_i18n::DEFAULT_LANGUAGE;
}

int run_application(QApplication &app, const AppContextPtr &context, const WindowHook &on_shown)
{
    theme::apply(app);
    startup_trace::mark("theme");

    const QString icon_path = resource_path(QStringLiteral("assets/icon.ico"));
    QIcon icon;
    if (QFileInfo::exists(icon_path)) {
        icon = icon_file::load(icon_path);
        app.setWindowIcon(icon);
    }
    startup_trace::mark("window icon");

    const QString lang = stored_language();
    startup_trace::mark("stored language");

    if (!store().value(QStringLiteral("eula_accepted_v2"), false).toBool()) {
        EulaDialog dialog(lang);
        const int result = dialog.exec();
        if (result != QDialog::Accepted || !dialog.accepted_by_user)
            return 0;
        store().setValue(QStringLiteral("eula_accepted_v2"), true);
    }
    startup_trace::mark("terms");

    auto window = std::make_unique<TessaroApp>(lang, context);
    if (!icon.isNull())
        window->setWindowIcon(icon);
    startup_trace::mark("main window built");
    window->show();
    startup_trace::mark("first show");
    if (on_shown)
        on_shown(*window);
    const int status = app.exec();
    // Timers and pages go with the window; workers are not its children and keep running.
    window.reset();
    return status;
}

int start(int argc, char **argv, const std::function<AppContextPtr()> &make_context, const WindowHook &on_shown)
{
    const QString program_dir = QString::fromStdString(startup_platform::program_dir(argc > 0 ? argv[0] : nullptr));
    set_resource_dir(find_resource_dir(program_dir));

    const calculator::LoadResult loaded = calculator::load_databases(resource_path(QStringLiteral("data")));
    if (!loaded.ok()) {
        const QByteArray line = loaded.error.toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        startup_platform::show_startup_failure("Tessaro", line.toStdString());
        return 1;
    }
    calculator::install(loaded.databases);
    startup_trace::mark("databases");

    // The window's sizes are device-independent pixels: without this the window is tiny on a
    // 150-200 % display.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    static QApplication *app = nullptr; // outlives the return below when workers keep running
    app = new QApplication(argc, argv);
    startup_trace::mark("application object");
    const int status = run_application(*app, make_context(), on_shown);

    if (!OneShotWorker::wait_for_running(EXIT_WAIT_MS)) {
        // A worker still waits on a server or the management service. Leave it, the databases
        // and the application object in place and end the process now.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // Every worker has ended: release them and the application object as usual.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete app;
    app = nullptr;
    return status;
}

} // namespace main_startup
