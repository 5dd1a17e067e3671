/*
 * Shows modal message boxes or, while recording, notes them down and answers at once. One static
 * recorder holds the mode, the queued answers, the boxes shown and the callback. Tests call
 * startRecording() first: it replaces that whole state, so answers or a callback set earlier are
 * lost.
 */
#include "shared/MessageBox.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct Recorder {
    bool recording = false;
    QList<MessageBox::Button> answers;
    QList<MessageBox::Shown> shown;
    std::function<void(const MessageBox::Shown&)> onShown;
};

Recorder& recorder()
{
    static Recorder r;
    return r;
}

MessageBox::Button record(const MessageBox::Shown& box, MessageBox::Button defaultAnswer)
{
    Recorder& r = recorder();
    r.shown.append(box);
    // The box is already in the list and its answer not yet taken, so the callback can read
    // shown() or queue the answer for this very box.
    if (r.onShown)
        r.onShown(box);
    // Every recorded box takes an answer from the queue when there is one, an information box too.
    return r.answers.isEmpty() ? defaultAnswer : r.answers.takeFirst();
}
}  // namespace

const QString& MessageBox::title()
{
    static const QString text = QStringLiteral("信息提示");
    return text;
}

void MessageBox::information(QWidget* parent, const QString& text)
{
    if (recorder().recording) {
        record({title(), text, false}, Ok);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBox::Button MessageBox::question(QWidget* parent, const QString& text)
{
    if (recorder().recording)
        return record({title(), text, true}, Yes);
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box without choosing Yes counts as No.
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

void MessageBox::startRecording()
{
    recorder() = Recorder{};
    recorder().recording = true;
}

void MessageBox::stopRecording()
{
    recorder() = Recorder{};
}

void MessageBox::setNextAnswer(Button answer)
{
    recorder().answers.append(answer);
}

void MessageBox::setOnShown(std::function<void(const Shown&)> callback)
{
    recorder().onShown = std::move(callback);
}

QList<MessageBox::Shown> MessageBox::shown()
{
    return recorder().shown;
}

QStringList MessageBox::shownTexts()
{
    QStringList texts;
    for (const Shown& box : recorder().shown)
        texts.append(box.text);
    return texts;
}

void MessageBox::clearShown()
{
    recorder().shown.clear();
}
