#pragma once

// The About page: the product's name, version and description, and a link to its web site.

#include "app_context.h"

#include <QWidget>

class AboutTab : public QWidget {
    Q_OBJECT

public:
    AboutTab(const QString &lang, const AppContextPtr &context, QWidget *parent = nullptr);
};
