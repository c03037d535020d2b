#include "pages/deferred_page.h"

void DeferredPage::setVisible(bool visible)
{
    if (visible && !_built) {
        _built = true;
        _build_ui();
        // The page itself was polished with the window, while it had no children; its new
        // widgets are polished here, before its layout first measures them (a widget measured
        // before its style sheet applies keeps a stale minimum size).
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->ensurePolished();
    }
    QWidget::setVisible(visible);
}
