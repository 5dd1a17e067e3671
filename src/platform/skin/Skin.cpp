/*
 * Reads the whole sheet before touching the application, so a failed open or read leaves the
 * current look unchanged.
 */
#include "platform/skin/Skin.h"

#include <QApplication>
#include <QFile>

namespace skin {

void SkinH_AttachEx(const QString& skinFile)
{
    QFile file(skinFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray sheet = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    qApp->setStyleSheet(QString::fromUtf8(sheet));
}

}  // namespace skin
