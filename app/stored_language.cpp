// The stored interface language on its own, so that the command-line program reads it without
// linking the window.

#include "startup.h"

#include "app_i18n.h"

#include <QSettings>

namespace main_startup {

QString stored_language()
{
    const QString value = QSettings(QStringLiteral("Tessaro"), QStringLiteral("DesktopApp"))
                              .value(QStringLiteral("app_language"), app_i18n::DEFAULT_LANGUAGE)
                              .toString();
    return app_i18n::SUPPORTED_LANGUAGES.contains(value) ? value : app_i18n::DEFAULT_LANGUAGE;
}

} // namespace main_startup
