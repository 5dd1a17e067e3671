#pragma once

#include <QChar>

class QLineEdit;

// Makes `box` a password box: each character shows as `mask`, and no input method composes in it
// (the box tells the platform it takes none, and ignores what one might still send).
void makePasswordBox(QLineEdit& box, QChar mask);
