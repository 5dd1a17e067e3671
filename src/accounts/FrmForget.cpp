#include "accounts/FrmForget.h"

#include "shared/FixedWindow.h"

FrmForget::FrmForget(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmForget"));
    setWindowTitle(QStringLiteral("忘记密码"));
    makeFixedWindow(*this, 6000, 3000);
}
