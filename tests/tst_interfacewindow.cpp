// The interface choice window: its layout, the entry its load chooses, "确定" storing the choice
// in API and CurrentInterface, "取消" and the close box changing nothing, and a refused statement
// changing nothing either while the window stays open.
#include "support/DatabaseLock.h"
#include "support/LookupFixture.h"
#include "support/MainWindowFixture.h"
#include "support/ModalWindow.h"
#include "support/TestMain.h"

#include "shared/MessageBox.h"
#include "shared/PubVar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace PubVar;

namespace {
using Api = QList<QStringList>;

// Reads the table itself, not the window, so a test sees what was really stored. The rowid order
// keeps each row in its place when its 当前接口 changes, so the result can be compared position by
// position with a list from api().
Api apiRows(MainWindowFixture& f)
{
    return f.folder().rows(QStringLiteral("select 接口名称, 当前接口 from API order by rowid"));
}

// Builds expected rows in the shape apiRows returns: {{"接口一", "否"}} becomes one row of two
// strings. The literals go through fromUtf8 because the names are Chinese.
Api api(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    Api out;
    for (const auto& [name, current] : rows)
        out.append({QString::fromUtf8(name), QString::fromUtf8(current)});
    return out;
}

// Finds the list by object name. The callers use the result unchecked, so renaming Combo1 breaks
// them all.
QComboBox* combo(QWidget* window)
{
    return window->findChild<QComboBox*>(QStringLiteral("Combo1"));
}

// Takes the object name, not the caption: Command1 is "确定", Command2 is "取消". The click is handled
// before this returns, so its effects can be checked on the next line.
void click(QWidget* window, const char* button)
{
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// Arm whenModalOpens before calling this: trigger() blocks while the window is open, and only the
// armed steps close it.
void openInterfaceWindow(MainWindowFixture& f)
{
    f.window().findChild<QAction*>(QStringLiteral("ISBN"))->trigger();  // returns when it is closed
}
}  // namespace

// Each test arms its steps, opens the window, which blocks until those steps close it, and then
// checks what is left behind. CurrentInterface is a global that outlives a fixture, so a test that
// needs a certain value sets it after show(); the refused-statement test relies on the one it
// finds then.
class TestInterfaceWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout()
    {
        MainWindowFixture f;
        f.show();
        whenModalOpens([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmISBN"));
            verifyFixedModalWindow(w, &f.window(), QStringLiteral("ISBN数据接口"), QSize(286, 142));
            // A failed check inside the helper returns only from the helper, so the failure has to
            // be asked for here before going on.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w->font().families().first(), QStringLiteral("微软雅黑"));
            // The size is fractional, so it is read with pointSizeF; pointSize gives whole numbers
            // only.
            QCOMPARE(w->font().pointSizeF(), 10.5);

            QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("Frame1"))->geometry(), QRect(6, 6, 275, 71));
            QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QString());
            auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"));
            QCOMPARE(label->text(), QStringLiteral("ISBN数据接口:"));
            // Geometry is relative to the parent, so the rectangles of the label and the list mean
            // something only together with this check: x 16 in Frame1, itself at x 6, is x 22 in
            // the window.
            QCOMPARE(label->parentWidget()->objectName(), QStringLiteral("Frame1"));
            QCOMPARE(label->geometry(), QRect(16, 30, 99, 25));
            QComboBox* list = combo(w);
            QCOMPARE(list->parentWidget()->objectName(), QStringLiteral("Frame1"));
            QCOMPARE(list->geometry(), QRect(124, 28, 129, 28));
            QVERIFY(!list->isEditable());
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->itemText(0), QStringLiteral("接口一"));
            QCOMPARE(list->itemText(1), QStringLiteral("接口二"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1"));
            auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Command2"));
            QCOMPARE(ok->text(), QStringLiteral("确定"));
            QCOMPARE(ok->geometry(), QRect(28, 88, 101, 45));
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QCOMPARE(cancel->geometry(), QRect(156, 88, 101, 45));
            w->close();
        });
        openInterfaceWindow(f);
    }

    // The entry the load chooses, and each way out that changes nothing.
    void leavingChangesNothing_data()
    {
        QTest::addColumn<QString>("current");
        // The list index expected on opening; -1 means no entry is selected.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("接口一, 取消") << "接口一" << 0 << "取消";
        QTest::newRow("接口二, close box") << "接口二" << 1 << "close box";
        QTest::newRow("empty, Escape") << "" << -1 << "Escape";
        QTest::newRow("unknown name, 取消") << "接口三" << -1 << "取消";
        // The trailing blank matters: the name is matched as it stands, untrimmed, so this selects
        // nothing.
        QTest::newRow("not exactly a name, close box") << "接口一 " << -1 << "close box";
    }

    void leavingChangesNothing()
    {
        QFETCH(QString, current);
        QFETCH(int, chosen);
        QFETCH(QString, leaveBy);
        MainWindowFixture f;
        f.show();
        const Api before = apiRows(f);
        // Set after show() and in the global only. The table still marks 接口一, so the 接口二 row
        // passes only if the window takes its entry from CurrentInterface.
        CurrentInterface = current;
        whenModalOpens([&](QWidget* w) {
            QCOMPARE(combo(w)->currentIndex(), chosen);
            QCOMPARE(combo(w)->currentText(), chosen < 0 ? QString() : combo(w)->itemText(chosen));
            // Picks an entry other than the one it opened with: 0 gives 1, 1 gives 0, and -1
            // counts as 0 and gives 1.
            combo(w)->setCurrentIndex(1 - std::max(chosen, 0));  // a choice, then thrown away
            if (leaveBy == QLatin1String("取消"))
                click(w, "Command2");
            else if (leaveBy == QLatin1String("Escape"))
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->close();  // what the title bar's close button sends
        });
        openInterfaceWindow(f);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(apiRows(f), before);
        QCOMPARE(CurrentInterface, current);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void okStoresTheChoice_data()
    {
        QTest::addColumn<QString>("extraRow");  // a third row of API, current, or none
        QTest::addColumn<QString>("current");
        // -1 would not do as the marker, being itself the index of an empty choice.
        QTest::addColumn<int>("pick");  // -2: leave the choice as it opened
        QTest::addColumn<Api>("expected");
        QTest::addColumn<QString>("expectedCurrent");
        QTest::newRow("switch to two") << "" << "接口一" << 1 << api({{"接口一", "否"}, {"接口二", "是"}}) << "接口二";
        QTest::newRow("switch to one") << "" << "接口二" << 0 << api({{"接口一", "是"}, {"接口二", "否"}}) << "接口一";
        // The extra row starts as 是 and must end as 否, so "确定" has to clear every row, not just
        // the two it offers.
        QTest::newRow("unchanged, a foreign row becomes 否")
            << "接口三" << "接口一" << -2 << api({{"接口一", "是"}, {"接口二", "否"}, {"接口三", "否"}}) << "接口一";
        // With no entry selected, "确定" still succeeds: no row is left as 是 and CurrentInterface
        // stays empty.
        QTest::newRow("nothing chosen") << "" << "" << -2 << api({{"接口一", "否"}, {"接口二", "否"}}) << "";
    }

    void okStoresTheChoice()
    {
        QFETCH(QString, extraRow);
        QFETCH(QString, current);
        QFETCH(int, pick);
        QFETCH(Api, expected);
        QFETCH(QString, expectedCurrent);
        MainWindowFixture f;
        // Inserted before show(), so the main window loads with two rows marked 是.
        if (!extraRow.isEmpty())
            f.folder().exec(QStringLiteral("insert into API values (?, '是')"), {extraRow});
        f.show();
        CurrentInterface = current;
        whenModalOpens([&](QWidget* w) {
            if (pick != -2)
                combo(w)->setCurrentIndex(pick);
            click(w, "Command1");
        });
        openInterfaceWindow(f);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(apiRows(f), expected);
        QCOMPARE(CurrentInterface, expectedCurrent);
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("ISBN数据接口设置成功!")});
    }

    // The choice holds from the very next ISBN entry on, without a restart.
    void nextEntryUsesTheChoice()
    {
        LookupFixture f(QStringLiteral("接口一"));
        // Opens the window by the toolbar or by the ISBN action, so both ways in are covered.
        // Capturing index by reference is fine, as either call returns only after the steps have
        // run.
        const auto choose = [&](int index, bool fromToolbar) {
            whenModalOpens([&](QWidget* w) {
                combo(w)->setCurrentIndex(index);
                click(w, "Command1");
            });
            if (fromToolbar)
                f.window().TB1_ButtonClick(1);
            else
                openInterfaceWindow(f.main());
        };
        choose(1, true);
        f.enter(QStringLiteral("9787000000001"));
        // The path tells which interface was asked: /isbn/query is 接口二, /2218-1 is 接口一.
        QCOMPARE(f.server().lastRequest().path, QByteArray("/isbn/query"));
        choose(0, false);
        f.enter(QStringLiteral("9787000000002"));
        QCOMPARE(f.server().lastRequest().path, QByteArray("/2218-1"));
        QCOMPARE(f.server().requests().size(), 2);
        QCOMPARE(f.books().size(), 2);
    }

    // A refused first statement (the file locked by another process) or second statement (refused
    // by the database) leaves API and CurrentInterface as they were; the window stays open and a
    // second "确定" once the fault is gone stores the choice.
    void refusedStatementChangesNothing_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("why");
        QTest::newRow("first statement, file locked") << true << "database is locked";
        QTest::newRow("second statement refused") << false << "refused";
    }

    void refusedStatementChangesNothing()
    {
        QFETCH(bool, lock);
        QFETCH(QString, why);
        MainWindowFixture f;
        f.show();
        const Api before = apiRows(f);
        // Pins the starting state, on which the trigger and the final expectations depend.
        QCOMPARE(before, api({{"接口一", "是"}, {"接口二", "否"}}));
        // Stays null in the trigger row, which the steps below use to tell the two faults apart.
        std::unique_ptr<DatabaseLock> holder;
        if (lock) {
            holder = std::make_unique<DatabaseLock>(f.folder().databasePath(), testBookPassword());
        } else {
            // Fires only for a row about to become 是, so the statement that sets 否 passes and the
            // one marking the choice fails. raise(abort) undoes just the failing statement; the
            // earlier 否 goes away only if the whole transaction is rolled back.
            f.folder().exec(QStringLiteral("create trigger refuse before update of 当前接口 on API "
                                           "when new.当前接口 = '是' begin select raise(abort, 'refused'); end"));
        }
        whenModalOpens([&](QWidget* w) {
            combo(w)->setCurrentIndex(1);
            click(w, "Command1");
            QCOMPARE(MessageBox::shown().size(), 1);
            const QString box = MessageBox::shown().first().text;
            QVERIFY2(box.startsWith(QStringLiteral("ISBN数据接口设置失败")) && box.contains(why), qPrintable(box));
            QVERIFY(w->isVisible());
            QCOMPARE(CurrentInterface, QStringLiteral("接口一"));
            // The lock has to go before the table is read and "确定" is pressed again.
            if (holder)
                holder->release();
            QCOMPARE(apiRows(f), before);  // the first statement's 否 was undone too

            if (!lock)
                f.folder().exec(QStringLiteral("drop trigger refuse"));
            // The list is not set again, so the refused attempt must have left entry 1 selected.
            click(w, "Command1");
        });
        openInterfaceWindow(f);
        QVERIFY(!QApplication::activeModalWidget());
        // last(), because the failure box of the first attempt is still in the list.
        QCOMPARE(MessageBox::shownTexts().last(), QStringLiteral("ISBN数据接口设置成功!"));
        QCOMPARE(apiRows(f), api({{"接口一", "否"}, {"接口二", "是"}}));
        QCOMPARE(CurrentInterface, QStringLiteral("接口二"));
    }
};

SHELFWICK_TEST_MAIN(TestInterfaceWindow)
#include "tst_interfacewindow.moc"
