#include "shared/PasswordBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>

namespace {

// A line edit answers that it takes input methods whatever its attributes say; this answers no.
class InputMethodOff : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod)
            return true;
        if (event->type() == QEvent::InputMethodQuery) {
            // The box answers everything else as usual.
            watched->event(event);
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, false);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void makePasswordBox(QLineEdit& box, QChar mask)
{
    box.setEchoMode(QLineEdit::Password);
    // The mask through the box's own sheet, so that it holds under any skin.
    box.setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(mask.unicode()));
    // Under a skin applied before the box was made, the box takes its own rule only once polished
    // and reads the mask only on a style change: give it both now.
    box.ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(&box, &styleChange);
    box.setAttribute(Qt::WA_InputMethodEnabled, false);
    box.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                            Qt::ImhNoAutoUppercase);
    box.installEventFilter(new InputMethodOff(&box));
}
