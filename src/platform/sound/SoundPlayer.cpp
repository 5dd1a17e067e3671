/*
 * Plays sounds through one shared QSoundEffect, created at the first request for an existing file
 * and reused from then on, so a new request takes over from the sound before it.
 */
#include "platform/sound/SoundPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace sound {
namespace {

// The QPointer turns null when the application deletes the effect, so callers never hold a
// dangling pointer.
QPointer<QSoundEffect>& current()
{
    static QPointer<QSoundEffect> effect;
    return effect;
}

QSoundEffect* effectFor(const QUrl& source)
{
    QPointer<QSoundEffect>& effect = current();
    if (!effect) {
        effect = new QSoundEffect(qApp);
        effect->setObjectName(QStringLiteral("foundSound"));
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [e = effect.data()] {
            if (e->status() == QSoundEffect::Error)
                QApplication::beep();
        });
    }
    // Changing the source starts a load, so a repeated file keeps the one already set.
    if (effect->source() != source) {
        effect->stop();
        effect->setSource(source);
    }
    return effect;
}

}  // namespace

void SoundPlayer::play(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        QApplication::beep();
        return;
    }
    // Loading runs in the background; a play asked for meanwhile starts once the file is loaded.
    effectFor(QUrl::fromLocalFile(file.absoluteFilePath()))->play();
}

QSoundEffect* SoundPlayer::effect()
{
    return current();
}

}  // namespace sound
