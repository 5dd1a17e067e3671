#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message to the user goes through here: the information box (title "信息提示", OK) and the
// one Yes/No question. Tests switch on recording: boxes are then not shown but recorded, and
// answered from a queue (or by the box's default button).
class MessageBox {
public:
    enum Button { Ok, Yes, No };

    struct Shown {
        QString title;
        QString text;
        bool question = false;
    };

    static void information(QWidget* parent, const QString& text);
    // Yes is the default button.
    static Button question(QWidget* parent, const QString& text);

    static const QString& title();

    // --- test hooks ---
    static void startRecording();
    static void stopRecording();
    static void setNextAnswer(Button answer);
    // Runs while the box would be open, before it is answered.
    static void setOnShown(std::function<void(const Shown&)> callback);
    static QList<Shown> shown();
    static QStringList shownTexts();
    static void clearShown();
};
