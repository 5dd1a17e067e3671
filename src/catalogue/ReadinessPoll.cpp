#include "catalogue/ReadinessPoll.h"

#include "platform/http/XmlHttpRequest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
        QEventLoop loop;
        QObject::connect(&request, &http::XmlHttpRequest::readyStateChanged, &loop, [&loop](int state) {
            if (state == http::XmlHttpRequest::Complete)
                loop.quit();
        });
        QTimer::singleShot(static_cast<int>(leftMs), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        if (loop.exec() < 0)  // the application is quitting: no event loop runs any more
            return request.readyState() == http::XmlHttpRequest::Complete;
    }
}

}  // namespace catalogue
