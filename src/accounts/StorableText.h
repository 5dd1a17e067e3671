#pragma once

#include <QString>

class QWidget;

// Whether the account database can take a box's text exactly: its drivers end a text at U+0000,
// so such a text would be compared or stored cut short. For one holding U+0000 shows
// "<box>中含有空字符(U+0000),请删除后重新输入!" and returns false, before anything is sent.
// Every other character, control characters included, goes as typed.
bool storableText(QWidget* parent, const QString& boxName, const QString& text);
