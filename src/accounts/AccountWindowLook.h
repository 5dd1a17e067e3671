#pragma once

#include <QList>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// The look the registration and password-retrieval windows share: "宋体" 10.5 for their labels,
// boxes and big buttons, a red bold "*" beside each box, labels drawn over what lies behind them.
namespace accountlook {

void setLayoutFont(const QList<QWidget*>& widgets);
void setTransparentLabels(const QList<QLabel*>& labels);
void setRequiredMarks(const QList<QLabel*>& marks);
// Enter presses no button: the windows have no default button.
void removeDefaultButtons(const QList<QPushButton*>& buttons);
// The window's picture, drawn unscaled from the top left corner of its client area behind the
// controls; and Esc left alone, as a window without a cancel button does (QDialog would close).
void setWindowPicture(QDialog& window, const QString& picture);

}  // namespace accountlook
