#pragma once

// Takes over the desktop's opening of addresses for the running test: every address a widget
// hands to QDesktopServices::openUrl is recorded here and nothing is really opened.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace testapp {

class UrlCapture : public QObject {
    Q_OBJECT

public:
    UrlCapture()
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCapture() override
    {
        for (const char *scheme : SCHEMES)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    // Every scheme a link of the program could carry, the refused ones included.
    static constexpr const char *SCHEMES[] = {"https", "http", "file", "javascript", "ms-msdt", "search-ms"};
};

} // namespace testapp
