#include "shared/TimeLate.h"

#include "platform/events/EventWait.h"

#include <QElapsedTimer>

#include <cmath>

void WaitSeconds(double seconds)
{
    QElapsedTimer clock;  // monotonic
    clock.start();
    const qint64 limitNs = static_cast<qint64>(std::llround(seconds * 1e9));
    while (clock.nsecsElapsed() <= limitNs) {
        const qint64 remainingNs = limitNs - clock.nsecsElapsed();
        // Wake just past the deadline: the test above is "strictly more".
        const int remainingMs = static_cast<int>(std::max<qint64>(remainingNs / 1000000 + 1, 1));
        if (!events::runEventsFor(remainingMs))
            return;  // the application is quitting
    }
}
