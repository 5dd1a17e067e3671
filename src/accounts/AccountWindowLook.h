#pragma once

#include <QList>

class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QWidget;

// The look the registration and password-retrieval windows share: "宋体" 10.5 for their labels,
// boxes and big buttons, a red bold "*" beside each box, labels drawn over what lies behind them.
namespace accountlook {

void setLayoutFont(const QList<QWidget*>& widgets);
void setTransparentLabels(const QList<QLabel*>& labels);
void setRequiredMarks(const QList<QLabel*>& marks);
// Every character shown as "*", no input method (so nothing typed passes through a composer).
void makePasswordBox(QLineEdit& box);
// Neither Enter nor Esc presses a button: the windows have no default or cancel button.
void removeDefaultButtons(const QList<QPushButton*>& buttons);
// A window picture: drawn unscaled from the top left corner of the client area.
void drawBanner(QWidget& window, const QPixmap& banner);

}  // namespace accountlook
