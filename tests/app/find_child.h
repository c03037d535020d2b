#pragma once

// Reaches a page's widget the way the page names it, its object name; a missing name ends the
// test at once with that name.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace testapp {

template <class W> W *child(const QObject &page, const char *name)
{
    W *widget = page.findChild<W *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s named \"%s\"", W::staticMetaObject.className(), name);
    return widget;
}

} // namespace testapp
