#include "widgets/estimate_marks.h"

#include <QPainter>
#include <QPainterPath>

namespace estimate_marks {

namespace {

constexpr int MARK_SIZE = 10;
constexpr int MARK_GAP = 3;
constexpr int EDGE = 6;

int marks_width(int marks)
{
    const int count = ((marks & Locked) ? 1 : 0) + ((marks & LowMemory) ? 1 : 0);
    return count == 0 ? 0 : count * MARK_SIZE + (count - 1) * MARK_GAP;
}

// A padlock in a 10 x 10 square at `origin`.
void paint_lock(QPainter *painter, const QPointF &origin)
{
    const QColor colour = QColor::fromRgba(LOCK_COLOUR);
    painter->setPen(QPen(colour, 1.4));
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(QRectF(origin + QPointF(2.5, 0.7), QSizeF(5, 6)), 0, 180 * 16);
    painter->drawLine(origin + QPointF(2.5, 3.7), origin + QPointF(2.5, 4.5));
    painter->drawLine(origin + QPointF(7.5, 3.7), origin + QPointF(7.5, 4.5));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(QRectF(origin + QPointF(1, 4.5), QSizeF(8, 5.5)), 1.2, 1.2);
}

// A downward arrow: the figure is lower than the machine would give with enough memory.
void paint_low_memory(QPainter *painter, const QPointF &origin)
{
    const QColor colour = QColor::fromRgba(LOW_MEMORY_COLOUR);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRect(QRectF(origin + QPointF(3.5, 0.5), QSizeF(3, 4.5)));
    QPainterPath head;
    head.moveTo(origin + QPointF(0.5, 4.5));
    head.lineTo(origin + QPointF(9.5, 4.5));
    head.lineTo(origin + QPointF(5, 9.8));
    head.closeSubpath();
    painter->drawPath(head);
}

} // namespace

void Delegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int marks = index.data(MARK_ROLE).toInt();
    if (marks == 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect cell = option.rect;
    qreal x = cell.right() - EDGE - marks_width(marks) + 1;
    const qreal y = cell.top() + (cell.height() - MARK_SIZE) / 2.0;
    if (marks & Locked) {
        paint_lock(painter, QPointF(x, y));
        x += MARK_SIZE + MARK_GAP;
    }
    if (marks & LowMemory)
        paint_low_memory(painter, QPointF(x, y));
    painter->restore();
}

QSize Delegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for the widest marks on both sides, so the centred figure never meets them.
    const int marks = index.data(MARK_ROLE).toInt();
    if (marks != 0)
        size.rwidth() += 2 * (marks_width(Locked | LowMemory) + EDGE);
    return size;
}

} // namespace estimate_marks
