#include "accounts/VerificationCode.h"

#include <QRandomGenerator>

QString MakeVerificationCode()
{
    const quint32 n = QRandomGenerator::system()->bounded(1000000u);
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}
