#include "widgets/chip_flow.h"

#include <QWidget>

#include <algorithm>

ChipFlowLayout::ChipFlowLayout(int spacing, QWidget *parent) : QLayout(parent), _spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ChipFlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *ChipFlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize ChipFlowLayout::minimumSize() const
{
    // As narrow as the widest chip: the others go to further rows.
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ChipFlowLayout::sizeHint() const
{
    // All chips in one row, as the design shows them where there is room.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? _spacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void ChipFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

int ChipFlowLayout::_arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int row_height = 0;
    for (QLayoutItem *item : _items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += row_height + _spacing;
            row_height = 0;
        }
        if (apply) {
            // Right to left (a mirrored layout) places the row from the right edge.
            QRect place(QPoint(x, y), hint);
            if (parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft)
                place.moveLeft(area.x() + area.right() - place.right());
            item->setGeometry(place);
        }
        x += hint.width() + _spacing;
        row_height = std::max(row_height, hint.height());
    }
    return y + row_height - rect.y() + contentsMargins().bottom();
}
