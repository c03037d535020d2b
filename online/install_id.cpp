#include "install_id.h"

#include <QSettings>
#include <QUuid>

namespace main_startup {

QString get_or_create_install_id()
{
    QSettings settings(QStringLiteral("Tessaro"), QStringLiteral("DesktopApp"));
    const QString key = QStringLiteral("anonymous_install_id");
    const QString stored = settings.value(key).toString();
    if (!stored.isEmpty())
        return stored;
    // QUuid draws from the system's cryptographically strong generator.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    settings.setValue(key, id);
    settings.sync();
    return id;
}

} // namespace main_startup
