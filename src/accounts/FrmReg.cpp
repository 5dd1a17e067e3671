#include "accounts/FrmReg.h"

#include "shared/FixedWindow.h"

FrmReg::FrmReg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmReg"));
    setWindowTitle(QStringLiteral("新用户注册"));
    makeFixedWindow(*this, 6000, 3000);
}
