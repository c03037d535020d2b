#include "widgets/hardware_card.h"

#include "theme/theme.h"
#include "widgets/accessibility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {
QLabel *wrapped_label(const QString &text, const char *class_name)
{
    auto *label = new QLabel(text);
    theme::set_class(label, class_name);
    label->setWordWrap(true);
    return label;
}
} // namespace

HardwareCard::HardwareCard(const QString &title, const ui_text::Texts &texts,
                           const std::optional<std::vector<Choice>> &change_options,
                           std::function<void(const QString &id)> callback, QWidget *parent)
    : QFrame(parent), t(texts), on_change(std::move(callback))
{
    theme::set_class(this, "Card");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);

    auto *top = new QHBoxLayout;
    title_label = new QLabel(title);
    theme::set_class(title_label, "CardTitle");
    top->addWidget(title_label);
    top->addStretch();
    if (change_options) {
        change_btn = new QPushButton(t(QStringLiteral("btn_change")));
        theme::set_class(change_btn, "ChangeBtn");
        connect(change_btn, &QPushButton::clicked, this, &HardwareCard::_open_selector);
        top->addWidget(change_btn);
    }
    layout->addLayout(top);

    value_label = wrapped_label(t(QStringLiteral("detecting")), "CardValue");
    sub_label = wrapped_label(QString(), "CardSub");
    badge_label = wrapped_label(QString(), "BadgeRow");
    layout->addWidget(value_label);
    layout->addWidget(sub_label);
    layout->addWidget(badge_label);

    // The selector, with its hundreds of entries, is made when it is first opened: most starts
    // never open it.
    if (change_options)
        _unlisted = *change_options;
    accessibility::describe_card(this);
}

void HardwareCard::set_value(const QString &value_text, const QString &sub_text, const QString &badge_text)
{
    value_label->setText(value_text);
    sub_label->setText(sub_text);
    badge_label->setText(badge_text);
    accessibility::describe_card(this);
}

void HardwareCard::_open_selector()
{
    if (!change_btn)
        return;
    if (!selector) {
        // Below the card's lines, where the list always appears.
        selector = new QComboBox(this);
        selector->addItem(t(QStringLiteral("combo_placeholder")));
        // Behind the placeholder, which stays the current entry: nothing is picked by listing.
        for (const Choice &choice : std::exchange(_unlisted, {}))
            selector->addItem(choice.name, choice.id);
        layout()->addWidget(selector);
        // Connected only now, so filling the list calls nothing.
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HardwareCard::_selector_changed);
        accessibility::describe_card(this);
    }
    selector->show();
}

void HardwareCard::_selector_changed(int index)
{
    if (!selector || index < 0)
        return;
    const QVariant id = selector->itemData(index);
    if (id.isValid() && on_change)
        on_change(id.toString());
}
