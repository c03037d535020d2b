#pragma once

// A row of option chips that goes on in a second row where the width runs out, instead of
// widening the window: long chip texts (Russian, Spanish) keep the window at its design width.

#include <QLayout>
#include <QList>

class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(int spacing = 6, QWidget *parent = nullptr);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rows within `rect` (only measures unless `apply`); the height used.
    int _arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _spacing;
};
