#include "catalogue/ReadinessPoll.h"

#include "platform/events/EventWait.h"
#include "platform/http/XmlHttpRequest.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace catalogue {

bool ReadinessPoll::waitUntilComplete(http::XmlHttpRequest& request)
{
    // The whole-second readings are counted from the start's place within its second on the
    // monotonic clock: the same seconds as the wall clock's, but a clock set back or forward
    // meanwhile cannot stretch or cut the wait.
    const qint64 withinSecondMs = QDateTime::currentMSecsSinceEpoch() % 1000;
    QElapsedTimer clock;
    clock.start();
    const qint64 giveUpAtMs = kGiveUpSeconds * 1000 - withinSecondMs;

    for (;;) {
        if (request.readyState() == http::XmlHttpRequest::Complete)
            return true;
        const qint64 leftMs = giveUpAtMs - clock.elapsed();
        if (leftMs <= 0)
            return false;
        if (!events::runEventsUntil(static_cast<int>(leftMs), &request, &http::XmlHttpRequest::readyStateChanged))
            return request.readyState() == http::XmlHttpRequest::Complete;  // the application is quitting
    }
}

}  // namespace catalogue
