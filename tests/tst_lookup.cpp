// Both lookups end to end: a scanned ISBN typed into the main window, the request as the loopback
// server received it byte for byte, the waits and the give-up, the reply recorded or not, and what
// the user is shown. The window may be closed, or a second ISBN scanned, while a lookup waits.
#include "support/LookupFixture.h"
#include "support/Ports.h"
#include "support/TestMain.h"

#include "platform/grid/FlexGrid.h"
#include "shared/PubVar.h"
#include "shared/Settings.h"
#include "shared/TimeLate.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <sys/resource.h>

using loopback::Reply;
using loopback::Request;

namespace {

const QString kOne = QStringLiteral("接口一");
const QString kTwo = QStringLiteral("接口二");

// What one request gets, scripted per ISBN: the ISBN as interface one's query or two's body has it.
QByteArray isbnOf(const Request& r)
{
    return r.path == "/isbn/query" ? r.body.mid(5) : r.queryValue("isbn");
}

}  // namespace

class TestLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interfaceOneRequest_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("digits") << "9787020024759" << QByteArray("9787020024759");
        QTest::newRow("empty (button)") << "" << QByteArray("");
        QTest::newRow("blank and ampersand") << "978 70&2" << QByteArray("978%2070&2");
        QTest::newRow("quotation mark") << "97870'2" << QByteArray("97870'2");
    }

    void interfaceOneRequest()
    {
        QFETCH(QString, isbn);
        QFETCH(QByteArray, sent);
        LookupFixture f(kOne);
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        f.click(isbn);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(f.server().requestCount(), 1);
        const Request r = f.server().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        const QRegularExpression target(QStringLiteral("^/2218-1\\?isbn=(.*)&showapi_appid=10001&showapi_timestamp=(\\d{14})"
                                                       "&showapi_sign=0123456789abcdef0123456789abcdef$"));
        const QRegularExpressionMatch m = target.match(QString::fromLatin1(r.target));
        QVERIFY2(m.hasMatch(), r.target.constData());
        QCOMPARE(m.captured(1).toLatin1(), sent);
        const QDateTime stamp = QDateTime::fromString(m.captured(2), QStringLiteral("yyyyMMddHHmmss"));
        QVERIFY2(stamp >= before && stamp <= after, qPrintable(m.captured(2)));
        // The one header the lookup sets, among the transport's own.
        loopback::HeaderList own;
        for (const loopback::Header& h : r.headers) {
            static const QList<QByteArray> transport = {"host", "connection", "accept-encoding", "accept-language",
                                                        "user-agent", "content-length"};
            if (!transport.contains(h.first.toLower()))
                own.append(h);
        }
        QCOMPARE(own, (loopback::HeaderList{{"Content-Type", "application/json;charset=utf-8"}}));
        QCOMPARE(r.body, QByteArray());
        QVERIFY(r.header("Content-Length").isEmpty() || r.header("Content-Length") == "0");

        // Recorded under the ISBN as the lookup received it, at the top of the grid.
        QCOMPARE(f.books(), (QList<QStringList>{{isbn, "样书", "1"}}));
        QCOMPARE(f.main().gridIsbns(), QStringList{isbn});
        QCOMPARE(f.main().totalPanel(), QStringLiteral("全部图书: 1"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void interfaceTwoRequest_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::newRow("digits") << "9787020024759";
        QTest::newRow("empty (button)") << "";
        QTest::newRow("blank and ampersand") << "978 70&2=书";
    }

    void interfaceTwoRequest()
    {
        QFETCH(QString, isbn);
        LookupFixture f(kTwo);
        f.click(isbn);
        QCOMPARE(f.server().requestCount(), 1);
        const Request r = f.server().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/isbn/query"));
        QVERIFY(!r.hasQuery);
        const QByteArray host = "127.0.0.1:" + QByteArray::number(f.server().port());
        QCOMPARE(r.headers.mid(0, 5), (loopback::HeaderList{{"Authorization", "Appcode fedcba9876543210fedcba9876543210"},
                                                             {"Host", host},
                                                             {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                                                             {"X-Ca-Key", "20240001"},
                                                             {"X-Ca-Stage", "RELEASE"}}));
        QCOMPARE(r.body, "isbn=" + isbn.toUtf8());
        QCOMPARE(f.books(), (QList<QStringList>{{isbn, "样书", "1"}}));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Interface two's reply: title trimmed, author introduction left empty, other fields as sent.
    void interfaceTwoFields()
    {
        LookupFixture f(kTwo);
        f.server().setReply(Reply::json(LookupFixture::bookReplyTwo(QStringLiteral("  围城  "), R"(,"keyword":" 小说 ")")));
        f.enter(QStringLiteral("9787020024759"));
        QCOMPARE(f.folder().rows(QStringLiteral("select 名称, 作者简介, 关键词, 页数 from MainData")),
                 (QList<QStringList>{{"围城", "", " 小说 ", "359"}}));
    }

    // The reply is read however long it takes within the give-up, and never after it.
    void replyDelay_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("after 3 s") << 3000 << true;
        QTest::newRow("after 6 s") << 6000 << false;
    }

    void replyDelay()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, recorded);
        LookupFixture f(kOne);
        f.server().setReply(Reply::json(LookupFixture::bookReplyOne(QStringLiteral("迟到的书"))).after(delayMs));
        QElapsedTimer clock;
        clock.start();
        f.enter(QStringLiteral("9787020024759"));
        const qint64 took = clock.elapsed();
        QCOMPARE(f.books().size(), recorded ? 1 : 0);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(f.main().Text1()->text(), QString());
        if (!recorded) {
            QVERIFY2(took > 4500 && took < 6000, qPrintable(QString::number(took)));  // 0.5 s + more than 4
            QTest::qWait(delayMs - int(took) + 300);  // the late reply falls due: nothing happens
            QCOMPARE(f.books().size(), 0);
            QVERIFY(MessageBox::shown().isEmpty());
        }
    }

    // Every ending of a lookup at either interface, with what the user sees.
    void endings_data()
    {
        QTest::addColumn<QString>("dataInterface");
        QTest::addColumn<QString>("reply");  // "refused" for a port where nothing listens
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");    // the start of the one box, or empty for none
        QTest::addColumn<bool>("recorded");
        for (const QString& i : {kOne, kTwo}) {
            const bool one = i == kOne;
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", one ? "one" : "two", name); };
            const QString book = QString::fromUtf8(one ? LookupFixture::bookReplyOne(QStringLiteral("书"))
                                                       : LookupFixture::bookReplyTwo(QStringLiteral("书")));
            row("refused") << i << "refused" << 200 << "查询图书信息失败: 服务器拒绝连接" << false;
            row("not JSON") << i << "<html>502 Bad Gateway</html>" << 502 << "查询图书信息失败: 数据接口的回复不是有效的数据。" << false;
            row("empty reply") << i << "" << 200 << "" << false;
            row("found test fails") << i << (one ? R"({"showapi_res_code":-1,"showapi_res_error":"余额不足","showapi_fee_num":0})"
                                                 : R"({"code":201,"msg":"查询无结果","data":null})")
                                    << 200 << "" << false;
            row("path breaks") << i << (one ? R"({"showapi_fee_num":1,"showapi_res_body":{"datas":[]}})"
                                            : R"({"msg":"成功","data":{"details":"none"}})")
                               << 200 << "查询图书信息失败: 数据接口的回复中没有图书资料。" << false;
            row("book with status 500") << i << book << 500 << "" << true;
            row("JSON array") << i << "[1,2]" << 200 << "" << false;
            row("broken off") << i << "broken" << 200 << "查询图书信息失败: 连接在回复途中断开" << false;
        }
    }

    void endings()
    {
        QFETCH(QString, dataInterface);
        QFETCH(QString, reply);
        QFETCH(int, status);
        QFETCH(QString, box);
        QFETCH(bool, recorded);
        LookupFixture f(dataInterface);
        f.folder().addBook(QStringLiteral("HELD"), 2, QStringLiteral("2026-01-01 08:00:00"));
        f.window().RefreshBookGrid();
        f.window().ShowBookTotal();
        if (reply == QLatin1String("refused")) {
            const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
            settings().interface1.endpoint = dead;
            settings().interface2.endpoint = dead;
        } else if (reply == QLatin1String("broken")) {
            // A book's reply cut off in the middle of its body, as a broken connection leaves it.
            Reply broken;
            broken.rawResponse = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n" +
                                 LookupFixture::bookReplyTwo(QStringLiteral("书")).left(40);
            broken.closeAfter = true;
            f.server().setReply(broken);
        } else {
            f.server().setReply(Reply::json(reply.toUtf8(), status));
        }
        f.enter(QStringLiteral("9787020024759"));

        const QStringList boxes = MessageBox::shownTexts();
        if (box.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().startsWith(box), qPrintable(boxes.first()));
        }
        QCOMPARE(f.books().size(), recorded ? 2 : 1);
        QCOMPARE(f.main().gridIsbns().size(), recorded ? 2 : 1);
        QCOMPARE(f.main().totalPanel(), recorded ? QStringLiteral("全部图书: 3") : QStringLiteral("全部图书: 2"));
        QCOMPARE(f.main().Text1()->text(), QString());
    }

    // Interface two's synchronous request is given up 30 s after its send, however steadily the
    // service goes on sending; the lookup then ends like any failed request.
    void interfaceTwoGivesUpATrickle()
    {
        LookupFixture f(kTwo);
        f.server().setReply(Reply::json(LookupFixture::bookReplyTwo(QStringLiteral("慢书"))).trickled(200));
        QElapsedTimer clock;
        clock.start();
        f.enter(QStringLiteral("9787020024759"));
        QVERIFY2(clock.elapsed() >= 30000 && clock.elapsed() < 32000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("查询图书信息失败: 连接服务器超时")});
        QCOMPARE(f.books().size(), 0);
        QCOMPARE(f.main().Text1()->text(), QString());
    }

    // The copies box is read when the book is recorded, after the waits.
    void copiesReadAtRecording_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("stored");  // empty: refused with a box
        QTest::addColumn<QString>("box");
        QTest::newRow("3.5") << "3.5" << "4" << "";
        QTest::newRow("emptied") << "" << "1" << "";
        QTest::newRow("0") << "0" << "0" << "";
        QTest::newRow("negative") << "-2" << "-2" << "";
        QTest::newRow("no number") << "两本" << "" << "复本必须是数字!";
        QTest::newRow("beyond 32 bits") << "3000000000" << "" << "复本超出允许的范围!";
    }

    void copiesReadAtRecording()
    {
        QFETCH(QString, copies);
        QFETCH(QString, stored);
        QFETCH(QString, box);
        LookupFixture f(kOne);
        QTimer::singleShot(200, &f.window(), [&] { f.main().Text2()->setText(copies); });  // during the wait
        f.enter(QStringLiteral("9787020024759"));
        QCOMPARE(MessageBox::shownTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(f.folder().scalar(QStringLiteral("select 复本 from MainData")), stored);
    }

    void furtherCopiesThroughALookup()
    {
        LookupFixture f(kTwo);
        f.folder().addBook(QStringLiteral("9787020024759"), 3, QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("原书名"));
        f.folder().addBook(QStringLiteral("NEWER"), 1, QStringLiteral("2026-02-01 08:00:00"));
        f.window().RefreshBookGrid();
        f.main().Text2()->setText(QStringLiteral("2"));
        f.enter(QStringLiteral("9787020024759"));
        QCOMPARE(f.books(), (QList<QStringList>{{"9787020024759", "原书名", "5"}, {"NEWER", "书名NEWER", "1"}}));
        QCOMPARE(f.folder().scalar(QStringLiteral("select 录入时间 from MainData where 复本 = 5")),
                 QStringLiteral("2026-01-01 08:00:00"));
        QCOMPARE(f.main().gridIsbns(), (QStringList{"NEWER", "9787020024759"}));
        QCOMPARE(f.main().totalPanel(), QStringLiteral("全部图书: 6"));
    }

    // The main window closed during each of a lookup's waits: the lookup ends quietly, records
    // nothing and shows nothing; the window object lives on.
    void windowClosedDuringWait_data()
    {
        QTest::addColumn<QString>("dataInterface");
        QTest::addColumn<int>("replyMs");
        QTest::addColumn<int>("closeMs");
        QTest::newRow("one, first wait") << kOne << 0 << 200;
        QTest::newRow("one, readiness poll") << kOne << 2000 << 1000;
        QTest::newRow("one, second wait") << kOne << 0 << 600;
        QTest::newRow("two, first wait") << kTwo << 0 << 200;
        QTest::newRow("two, second wait") << kTwo << 0 << 600;
    }

    void windowClosedDuringWait()
    {
        QFETCH(QString, dataInterface);
        QFETCH(int, replyMs);
        QFETCH(int, closeMs);
        LookupFixture f(dataInterface);
        f.server().setReply(Reply::json(dataInterface == kOne ? LookupFixture::bookReplyOne(QStringLiteral("书"))
                                                              : LookupFixture::bookReplyTwo(QStringLiteral("书")))
                                .after(replyMs));
        QTimer::singleShot(closeMs, &f.window(), [&] { f.window().close(); });
        f.enter(QStringLiteral("9787020024759"));
        QVERIFY(!f.window().isVisible());
        QCOMPARE(PubVar::BookDb.State(), db::adStateClosed);
        QCOMPARE(f.books().size(), 0);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(f.main().Text1()->text(), QString());
    }

    // A second scan while the first lookup waits runs a lookup of its own inside the first one's
    // wait; both books are recorded, the first one last.
    void secondScanDuringWait()
    {
        LookupFixture f(kOne);
        f.server().setHandler([](const Request& r) {
            const bool first = isbnOf(r) == "FIRST";
            return Reply::json(LookupFixture::bookReplyOne(QString::fromLatin1(isbnOf(r)))).after(first ? 1200 : 100);
        });
        QStringList boxDuringSecond;
        QTimer::singleShot(300, &f.window(), [&] {
            f.enter(QStringLiteral("SECOND"));
            boxDuringSecond.append(f.main().Text1()->text());
        });
        f.enter(QStringLiteral("FIRST"));
        QCOMPARE(f.server().requestCount(), 2);
        QCOMPARE(f.books(), (QList<QStringList>{{"FIRST", "FIRST", "1"}, {"SECOND", "SECOND", "1"}}));
        QCOMPARE(f.main().gridIsbns(), (QStringList{"FIRST", "SECOND"}));
        QCOMPARE(f.main().totalPanel(), QStringLiteral("全部图书: 2"));
        QCOMPARE(boxDuringSecond, QStringList{QString()});
        QCOMPARE(f.main().Text1()->text(), QString());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // The same ISBN scanned twice at once: two recordings that never interleave, one row.
    void sameIsbnTwiceAtOnce()
    {
        LookupFixture f(kTwo);
        QTimer::singleShot(100, &f.window(), [&] { f.enter(QStringLiteral("TWICE")); });
        f.enter(QStringLiteral("TWICE"));
        QCOMPARE(f.books(), (QList<QStringList>{{"TWICE", "样书", "2"}}));
    }

    // WaitSeconds returns only after strictly more than the given time, running events meanwhile,
    // and with its test first: a zero wait runs none.
    void waitSeconds()
    {
        bool fired = false;
        QTimer::singleShot(100, [&] { fired = true; });
        QElapsedTimer clock;
        clock.start();
        WaitSeconds(0.3);
        QVERIFY(clock.nsecsElapsed() > 300'000'000);
        QVERIFY(fired);

        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        WaitSeconds(0);
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    // The program quitting during a lookup (its last window closed inside the application's event
    // loop): every event loop is then told to end, and the lookup must end with it rather than
    // spin through its waits until the give-up.
    void applicationQuitsDuringLookup()
    {
        LookupFixture f(kOne);
        f.server().setReply(Reply::json(LookupFixture::bookReplyOne(QStringLiteral("书"))).after(4000));
        QTimer::singleShot(0, &f.window(), [&] { f.enter(QStringLiteral("9787020024759")); });
        QTimer::singleShot(800, &f.window(), [&] { f.window().close(); });  // during the poll
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer clock;
        clock.start();
        QApplication::exec();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const auto cpuMs = [](const rusage& u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
        };
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(cpuMs(after) - cpuMs(before) < 1000, qPrintable(QString::number(cpuMs(after) - cpuMs(before))));
        QCOMPARE(f.books().size(), 0);
    }
};

SHELFWICK_TEST_MAIN(TestLookup)
#include "tst_lookup.moc"
