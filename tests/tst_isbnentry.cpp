// The ISBN entry: Enter in the ISBN box and the "查询并保存" button, with the copies tests, the
// dispatch on the current interface and what the ISBN box and the focus are left with. Which lookup
// ran, and with which ISBN, is read from the requests the loopback server received.
#include "support/DatabaseLock.h"
#include "support/LookupFixture.h"
#include "support/TestMain.h"

#include "shared/PubVar.h"

#include <QFile>

using loopback::Request;

class TestIsbnEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entry_data()
    {
        QTest::addColumn<QString>("way");  // "enter" or "button"
        QTest::addColumn<QString>("currentInterface");
        QTest::addColumn<QString>("isbnBox");
        QTest::addColumn<QString>("copiesBox");
        QTest::addColumn<QString>("box");          // the one message, or empty
        QTest::addColumn<QString>("requested");    // "/2218-1 <isbn>", "/isbn/query <isbn>", or empty for none
        QTest::addColumn<QString>("isbnBoxAfter");
        QTest::addColumn<bool>("focusedAfter");    // Text1 has the focus afterwards

        const QString one = QStringLiteral("接口一"), two = QStringLiteral("接口二");
        for (const char* way : {"enter", "button"}) {
            const bool enter = QLatin1String(way) == QLatin1String("enter");
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s: %s", way, name); };
            row("looked up at interface one") << way << one << "9787020024759" << "1" << "" << "/2218-1 9787020024759" << "" << !enter;
            row("looked up at interface two") << way << two << "9787020024759" << "1" << "" << "/isbn/query 9787020024759" << "" << !enter;
            row("blanks around the ISBN") << way << one << "  9787020024759 " << "1" << "" << "/2218-1 9787020024759" << "" << !enter;
            row("copies empty") << way << one << "9787020024759" << "" << "复本不允许为空!" << "" << "9787020024759" << false;
            row("copies blank") << way << one << "9787020024759" << "   " << "复本不允许为空!" << "" << "9787020024759" << false;
            row("copies zero between blanks") << way << one << "9787020024759" << " 0 " << "复本不允许为 0 !" << "" << "9787020024759" << false;
            row("copies two zeros pass") << way << one << "9787020024759" << "00" << "" << "/2218-1 9787020024759" << "" << !enter;
            row("copies negative pass") << way << one << "9787020024759" << "-1" << "" << "/2218-1 9787020024759" << "" << !enter;
            row("empty ISBN, copies empty") << way << one << "" << "" << "复本不允许为空!" << "" << "" << false;
            row("no current interface") << way << "" << "9787020024759" << "1" << "" << "" << "" << !enter;
            if (enter) {
                row("empty ISBN") << way << one << "" << "1" << "" << "" << "" << false;
                row("blank ISBN") << way << one << "   " << "1" << "" << "" << "   " << false;
            } else {
                row("empty ISBN") << way << one << "" << "1" << "" << "/2218-1 " << "" << true;
                row("blank ISBN") << way << two << "   " << "1" << "" << "/isbn/query " << "" << true;
            }
        }
    }

    void entry()
    {
        QFETCH(QString, way);
        QFETCH(QString, currentInterface);
        QFETCH(QString, isbnBox);
        QFETCH(QString, copiesBox);
        QFETCH(QString, box);
        QFETCH(QString, requested);
        QFETCH(QString, isbnBoxAfter);
        QFETCH(bool, focusedAfter);
        LookupFixture f(currentInterface);
        QCOMPARE(PubVar::CurrentInterface, currentInterface);
        f.main().Text2()->setText(copiesBox);
        f.main().Text2()->setFocus();  // so that giving the focus back shows
        if (way == QLatin1String("enter")) {
            f.main().Text1()->setText(isbnBox);
            QTest::keyClick(f.main().Text1(), Qt::Key_Return);
        } else {
            f.click(isbnBox);
        }

        QCOMPARE(MessageBox::shownTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QStringList requests;
        for (const Request& r : f.server().requests())
            requests.append(QString::fromUtf8(r.path + ' ' + (r.path == "/isbn/query" ? r.body.mid(5) : r.queryValue("isbn"))));
        QCOMPARE(requests, requested.isEmpty() ? QStringList() : QStringList{requested});
        QCOMPARE(f.books().size(), requested.isEmpty() ? 0 : 1);
        QCOMPARE(f.main().Text1()->text(), isbnBoxAfter);
        QCOMPARE(QApplication::focusWidget() == f.main().Text1(), focusedAfter);
    }

    // When the load could not open the catalogue, a scan sends nothing and says why in one box.
    void entryWithTheCatalogueClosed_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("isbnBox");
        QTest::addColumn<bool>("boxShown");
        for (const char* way : {"enter", "button"}) {
            QTest::addRow("%s: file missing", way) << way << "missing" << "9787020024759" << true;
            QTest::addRow("%s: file locked", way) << way << "locked" << "9787020024759" << true;
            QTest::addRow("%s: list unreadable", way) << way << "unreadable" << "9787020024759" << true;
        }
        // Enter with an empty ISBN box still stops without a word.
        QTest::newRow("enter: empty ISBN") << "enter" << "missing" << "" << false;
    }

    void entryWithTheCatalogueClosed()
    {
        QFETCH(QString, way);
        QFETCH(QString, damage);
        QFETCH(QString, isbnBox);
        QFETCH(bool, boxShown);
        LookupFixture f(QStringLiteral("接口一"), LookupFixture::LoadLater);
        PubVar::CurrentInterface.clear();  // as at the program's start
        std::unique_ptr<DatabaseLock> lock;
        if (damage == QLatin1String("missing"))
            QVERIFY(QFile::remove(f.folder().databasePath()));
        else if (damage == QLatin1String("locked"))
            lock = std::make_unique<DatabaseLock>(f.folder().databasePath(), testBookPassword());
        else
            f.folder().makeBookListUnreadable();  // the load reads the current interface, then fails
        f.main().show();
        lock.reset();
        QCOMPARE(MessageBox::shown().size(), 1);  // the load's own
        MessageBox::clearShown();

        if (way == QLatin1String("enter"))
            f.enter(isbnBox);
        else
            f.click(isbnBox);

        QCOMPARE(f.server().requestCount(), 0);
        const QStringList boxes = MessageBox::shownTexts();
        QCOMPARE(boxes.size(), boxShown ? 1 : 0);
        if (boxShown) {
            QVERIFY2(boxes.first().startsWith(QStringLiteral("图书数据库没有打开")) &&
                         boxes.first().contains(f.folder().databasePath()) &&
                         boxes.first().contains(QStringLiteral("重新启动")),
                     qPrintable(boxes.first()));
        }
        QCOMPARE(f.main().Text1()->text(), isbnBox);
    }

    // Keys other than Enter go into the box untouched; once the copies are corrected, Enter works.
    void otherKeysAndRetry()
    {
        LookupFixture f;
        f.main().Text1()->setFocus();
        QTest::keyClicks(f.main().Text1(), QStringLiteral("97870x"));
        QTest::keyClick(f.main().Text1(), Qt::Key_Backspace);
        QCOMPARE(f.main().Text1()->text(), QStringLiteral("97870"));
        QCOMPARE(f.server().requestCount(), 0);

        f.main().Text2()->setText(QStringLiteral("0"));
        QTest::keyClick(f.main().Text1(), Qt::Key_Enter);  // the keypad's Enter too
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("复本不允许为 0 !")});
        QCOMPARE(f.main().Text1()->text(), QStringLiteral("97870"));
        f.main().Text2()->setText(QStringLiteral("2"));
        QTest::keyClick(f.main().Text1(), Qt::Key_Return);
        QCOMPARE(f.books(), (QList<QStringList>{{"97870", "样书", "2"}}));
        QCOMPARE(f.main().Text1()->text(), QString());
    }
};

SHELFWICK_TEST_MAIN(TestIsbnEntry)
#include "tst_isbnentry.moc"
