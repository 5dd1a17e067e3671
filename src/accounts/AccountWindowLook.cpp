/*
 * Applies shared fonts, label styles and button settings to the widgets passed in, and gives a
 * dialog a background picture through an event filter that also swallows Esc.
 */
#include "accounts/AccountWindowLook.h"

#include "shared/Fonts.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace accountlook {
namespace {

class WindowPicture : public QObject {
public:
    // The dialog is the parent and deletes the filter with itself.
    WindowPicture(QDialog& window, const QString& picture) : QObject(&window), m_picture(picture)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the dialog's own events arrive here; child controls paint themselves afterwards, on
        // top of the picture.
        if (event->type() == QEvent::Paint) {
            QPainter painter(static_cast<QWidget*>(watched));
            painter.drawPixmap(0, 0, m_picture);
            // Ends the paint event, so the dialog's own paint handler does not run.
            return true;
        }
        // Reaches the window when no control took it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return false;
    }

private:
    QPixmap m_picture;
};

}  // namespace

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

void removeDefaultButtons(const QList<QPushButton*>& buttons)
{
    for (QPushButton* button : buttons) {
        // Push buttons in a QDialog are auto-default from the start, so clearing only the default
        // flag would still let Enter press one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void setWindowPicture(QDialog& window, const QString& picture)
{
    // Not a leak: the dialog owns the object.
    new WindowPicture(window, picture);
}

}  // namespace accountlook
