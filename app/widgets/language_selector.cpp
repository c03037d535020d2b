#include "widgets/language_selector.h"

#include "app_i18n.h"

#include <QComboBox>

namespace language_selector {

void fill(QComboBox *combo, const QString &current)
{
    for (const QString &code : app_i18n::SUPPORTED_LANGUAGES)
        combo->addItem(app_i18n::LANGUAGE_NAMES.value(code), code);
    combo->setCurrentIndex(combo->findData(current));
}

} // namespace language_selector
