#pragma once

// The terms-of-use dialog shown at start until the user has accepted it once.

#include <QDialog>

class QCheckBox;
class QPushButton;

class EulaDialog : public QDialog {
    Q_OBJECT

public:
    explicit EulaDialog(const QString &lang, QWidget *parent = nullptr);

    // True only after the continue button was pressed.
    bool accepted_by_user() const { return _accepted_by_user; }

private:
    void _on_checkbox_toggled(bool checked);
    void _on_accept();

    bool _accepted_by_user = false;
    QCheckBox *_checkbox = nullptr;
    QPushButton *_accept_btn = nullptr;
    QPushButton *_reject_btn = nullptr;
};
