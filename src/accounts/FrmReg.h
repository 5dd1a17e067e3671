#pragma once

#include <QDialog>

// Stand-in until the real window arrives: an empty modal window with its caption.
class FrmReg : public QDialog {
    Q_OBJECT

public:
    explicit FrmReg(QWidget* parent = nullptr);
};
