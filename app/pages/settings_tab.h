#pragma once

// The Settings page: the interface language (leading to the window's language change) and the
// permission to send the anonymous usage ping.

#include "app_context.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;

class SettingsTab : public QWidget {
    Q_OBJECT

public:
    using LanguageChange = std::function<void(const QString &new_lang)>;

    SettingsTab(const QString &lang, const AppContextPtr &context, LanguageChange on_language_changed,
                QWidget *parent = nullptr);

    // Called with a newly chosen language code; may be empty.
    LanguageChange on_language_changed;
    QComboBox *lang_combo = nullptr;
    QCheckBox *usage_checkbox = nullptr;

    void _on_lang_changed(int index);
    void _on_usage_toggled(bool checked);
};
