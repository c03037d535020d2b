#pragma once

// A titled box of the calculator's controls row: the title above a row of widgets.

#include <QFrame>

class ChipFlowLayout;
class QLabel;
class QVBoxLayout;

class GroupPanel : public QFrame {
    Q_OBJECT

public:
    explicit GroupPanel(const QString &title, QWidget *parent = nullptr);

    // Appends `widget` to the panel's row.
    void add_widget(QWidget *widget);

    QVBoxLayout *layout_ = nullptr;
    QLabel *title_label = nullptr;
    // Wraps into further rows where the panel is narrower than its chips.
    ChipFlowLayout *row = nullptr;
};
