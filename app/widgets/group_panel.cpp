#include "widgets/group_panel.h"

#include "theme/theme.h"
#include "widgets/chip_flow.h"

#include <QLabel>
#include <QVBoxLayout>

GroupPanel::GroupPanel(const QString &title, QWidget *parent) : QFrame(parent)
{
    theme::set_class(this, "GroupBox");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(14, 12, 14, 12);

    title_label = new QLabel(title);
    theme::set_class(title_label, "CardTitle");
    title_label->setWordWrap(true);
    layout_->addWidget(title_label);

    row = new ChipFlowLayout;
    layout_->addLayout(row);
}

void GroupPanel::add_widget(QWidget *widget)
{
    row->addWidget(widget);
}
