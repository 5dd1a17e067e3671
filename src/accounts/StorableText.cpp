/*
 * Lets a text pass silently unless it holds U+0000, which is refused with a message naming its
 * box.
 */
#include "accounts/StorableText.h"

#include "shared/MessageBox.h"

bool storableText(QWidget* parent, const QString& boxName, const QString& text)
{
    if (!text.contains(QChar(0)))
        return true;
    MessageBox::information(parent, boxName + QStringLiteral("中含有空字符(U+0000),请删除后重新输入!"));
    return false;
}
