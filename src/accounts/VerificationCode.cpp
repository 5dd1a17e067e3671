/*
 * Draws new codes and judges typed ones against the held code and number, with a different message
 * for each refusal.
 */
#include "accounts/VerificationCode.h"

#include "shared/MessageBox.h"

#include <QRandomGenerator>

QString MakeVerificationCode()
{
    const quint32 n = QRandomGenerator::system()->bounded(1000000u);
    // The bound itself is excluded, so n is at most 999999; padding to width 6 turns 42 into
    // 000042.
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

bool typedCodeAccepted(QWidget* parent, const VerificationCode& held, const QString& typedCode, const QString& number)
{
    if (typedCode.isEmpty()) {
        MessageBox::information(parent, QStringLiteral("请输入验证码!"));
        return false;
    }
    if (!held.accepts(typedCode, number)) {
        MessageBox::information(parent, QStringLiteral("验证码输入错误,请重新输入!"));
        return false;
    }
    return true;
}
