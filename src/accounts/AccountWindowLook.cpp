#include "accounts/AccountWindowLook.h"

#include "shared/Fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace accountlook {

void setLayoutFont(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets)
        widget->setFont(simSun(10.5));
}

void setTransparentLabels(const QList<QLabel*>& labels)
{
    for (QLabel* label : labels)
        label->setStyleSheet(QStringLiteral("background: transparent;"));
}

void setRequiredMarks(const QList<QLabel*>& marks)
{
    for (QLabel* mark : marks) {
        mark->setFont(simSun(10.5, true));
        // A sheet of the label's own, so that the program's skin cannot recolour it.
        mark->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    }
}

void makePasswordBox(QLineEdit& box)
{
    box.setEchoMode(QLineEdit::Password);
    box.setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Under the program's skin (an application style sheet) the box takes its own rule only once
    // polished, and reads the character only on a style change: give it both now.
    box.ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(&box, &styleChange);
    box.setAttribute(Qt::WA_InputMethodEnabled, false);
    box.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

void removeDefaultButtons(const QList<QPushButton*>& buttons)
{
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void drawBanner(QWidget& window, const QPixmap& banner)
{
    QPainter painter(&window);
    painter.drawPixmap(0, 0, banner);
}

}  // namespace accountlook
