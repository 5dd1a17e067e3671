// The CPU a lookup costs while it waits: one ISBN entry whose reply comes after 1 s, through each
// data interface, served by the loopback HTTP server in this process. CPU time of the whole process
// (getrusage) against the wall time of the entry. Target: at most 5% of one core.
//
// Usage: bench_lookup_cpu [runs]   (default 5)
#include "support/LookupFixture.h"
#include "support/TestMain.h"

#include "shared/MessageBox.h"
#include "shared/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::startRecording();
    quietOffscreenWarnings();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    std::printf("%-10s %10s %10s %10s %8s\n", "interface", "wall", "cpu", "cpu/wall", "recorded");
    for (const QString& name : {QStringLiteral("接口一"), QStringLiteral("接口二")}) {
        LookupFixture f(name);
        const bool one = name == QStringLiteral("接口一");
        f.server().setReply(loopback::Reply::json(one ? LookupFixture::bookReplyOne(QStringLiteral("书"))
                                                      : LookupFixture::bookReplyTwo(QStringLiteral("书")))
                                .after(1000));
        QTest::qWait(200);  // let the window settle
        std::vector<double> walls, cpus, shares;
        for (int run = 0; run < runs; ++run) {
            const double cpuBefore = cpuMs();
            QElapsedTimer wall;
            wall.start();
            f.enter(QStringLiteral("978702002%1").arg(run, 4, 10, QLatin1Char('0')));
            const double w = wall.nsecsElapsed() / 1e6;
            const double c = cpuMs() - cpuBefore;
            walls.push_back(w);
            cpus.push_back(c);
            shares.push_back(c / w);
        }
        std::printf("%-10s %8.0fms %8.1fms %9.2f%% %8d\n", one ? "one" : "two", median(walls), median(cpus),
                    100 * median(shares), int(f.books().size()));
        std::fflush(stdout);
        f.window().close();
    }
    return 0;
}
