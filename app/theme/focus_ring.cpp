#include "theme/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

namespace theme {

namespace {

const char *const RING_NAME = "_focus_ring";

// Painted over its parent, the focused widget; it takes no input.
class FocusRingWidget : public QWidget {
    Q_OBJECT

public:
    explicit FocusRingWidget(QWidget *target) : QWidget(target)
    {
        setObjectName(QLatin1String(RING_NAME));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow();
    }

    // Around the widget, or around the current tab of a tab bar.
    void follow()
    {
        QWidget *target = parentWidget();
        QRect area = target->rect();
        if (auto *bar = qobject_cast<QTabBar *>(target); bar && bar->currentIndex() >= 0)
            area = bar->tabRect(bar->currentIndex());
        setGeometry(area);
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0xff, 0xc9, 0x4a), 2)); // accent
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        painter.setPen(QPen(QColor(0x20, 0x1a, 0x08), 1)); // text on accent
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
    }
};

class FocusRing : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && !widget->isWindow()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
                    reason == Qt::ActiveWindowFocusReason) {
                    // A window coming back keeps the ring its focus had.
                    if (reason != Qt::ActiveWindowFocusReason || _shown_on != widget)
                        hide_ring();
                } else {
                    show_on(widget);
                }
            }
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
            if (_ring && watched == _shown_on)
                _ring->follow();
            break;
        default:
            break;
        }
        return false;
    }

    void show_on(QWidget *widget)
    {
        hide_ring();
        _shown_on = widget;
        _ring = new FocusRingWidget(widget);
        _ring->show();
        if (auto *bar = qobject_cast<QTabBar *>(widget))
            QObject::connect(bar, &QTabBar::currentChanged, _ring.data(), [ring = _ring.data()] { ring->follow(); });
        QObject::connect(qApp, &QApplication::focusChanged, _ring.data(), [this, widget](QWidget *, QWidget *now) {
            // Focus leaving with the window keeps the ring for its return.
            if (now && now != widget && _shown_on == widget)
                hide_ring();
        });
    }

    void hide_ring()
    {
        if (_ring) {
            _ring->hide();
            _ring->setObjectName(QString());
            _ring->deleteLater();
        }
        _ring = nullptr;
        _shown_on = nullptr;
    }

private:
    QPointer<FocusRingWidget> _ring;
    QPointer<QWidget> _shown_on;
};

} // namespace

void install_focus_ring(QApplication &app)
{
    app.installEventFilter(new FocusRing(&app));
}

QWidget *focus_ring_of(const QWidget *widget)
{
    return widget->findChild<QWidget *>(QLatin1String(RING_NAME), Qt::FindDirectChildrenOnly);
}

} // namespace theme

#include "focus_ring.moc"
