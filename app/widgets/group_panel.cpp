#include "widgets/group_panel.h"

#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

GroupPanel::GroupPanel(const QString &title, QWidget *parent) : QFrame(parent)
{
    theme::set_class(this, "GroupBox");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(14, 12, 14, 12);

    title_label = new QLabel(title);
    theme::set_class(title_label, "CardTitle");
    layout_->addWidget(title_label);

    row = new QHBoxLayout;
    layout_->addLayout(row);
}

void GroupPanel::add_widget(QWidget *widget)
{
    row->addWidget(widget);
}
