#pragma once

#include <QDialog>

// Stand-in until the real window arrives: an empty modal window with its caption.
class FrmForget : public QDialog {
    Q_OBJECT

public:
    explicit FrmForget(QWidget* parent = nullptr);
};
