#pragma once

#include <QEventLoop>
#include <QTimer>

// Every wait of the program: window events run in a local event loop until it is woken, so a wait
// never spins a core.
namespace events {

// Runs events until `sender` emits `signal`, or until timeoutMs have passed (negative: no limit).
// False when the application is quitting: no event loop runs any more then, so a caller that
// simply waited again would spin.
template <typename Sender, typename Signal>
bool runEventsUntil(int timeoutMs, const Sender* sender, Signal signal,
                    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    QEventLoop loop;
    if (sender)
        QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    if (timeoutMs >= 0)
        QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    return loop.exec(flags) >= 0;
}

// Runs events for timeoutMs; false when the application is quitting.
inline bool runEventsFor(int timeoutMs)
{
    return runEventsUntil(timeoutMs, static_cast<const QObject*>(nullptr), &QObject::destroyed);
}

}  // namespace events
