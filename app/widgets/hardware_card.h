#pragma once

// One card of the calculator's hardware row: a title, the main value, a second line and a badge
// line. A card built with choices also has a "Change" button that opens a drop-down list of them
// (made and listed when it is first opened); picking an entry hands its id to the card's callback.

#include "widgets/ui_text.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class HardwareCard : public QFrame {
    Q_OBJECT

public:
    struct Choice {
        QString id;
        QString name;
    };

    HardwareCard(const QString &title, const ui_text::Texts &t,
                 const std::optional<std::vector<Choice>> &change_options = std::nullopt,
                 std::function<void(const QString &id)> on_change = {}, QWidget *parent = nullptr);

    // Replaces all three lines; the last two are empty when not given.
    void set_value(const QString &value_text, const QString &sub_text = QString(),
                   const QString &badge_text = QString());

    // Shows the selector, if the card has choices, making it the first time. Nothing hides it again.
    void _open_selector();
    // The selector's current entry changed: its id, if it carries one, goes to the callback.
    void _selector_changed(int index);

    ui_text::Texts t;
    QLabel *title_label = nullptr;
    QPushButton *change_btn = nullptr; // only on a card with choices
    QLabel *value_label = nullptr;
    QLabel *sub_label = nullptr;
    QLabel *badge_label = nullptr;
    std::function<void(const QString &id)> on_change;
    QComboBox *selector = nullptr; // on a card with choices, once it was first opened

private:
    std::vector<Choice> _unlisted; // the choices, until the selector is made
};
