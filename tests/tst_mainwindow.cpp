// The main window: its load, layout, resizing, focus keepers, toolbar dispatch and unload,
// driven through the real widgets over a real encrypted book database.
#include "support/MainWindowFixture.h"
#include "support/TestMain.h"

#include "platform/grid/FlexGrid.h"
#include "platform/statusbar/StatusBar.h"
#include "shared/MessageBox.h"
#include "shared/PubVar.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace PubVar;

// Each test builds its own MainWindowFixture, prepares the database through folder(), and only
// then calls show(), which runs the load. Changes made to the tables after that are not what the
// load saw. The connections, record sets and CurrentInterface are globals from PubVar, so the
// tests check them directly, next to the widgets that display them.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyCatalogue()
    {
        MainWindowFixture f;
        f.show();
        // The one row is the heading. Of the 16 columns, column 0 has no caption and the captions
        // run from 1 to 15.
        QCOMPARE(f.DG1()->Rows(), 1);
        QCOMPARE(f.DG1()->Cols(), 16);
        QCOMPARE(f.DG1()->TextMatrix(0, 1), QStringLiteral("ISBN书号"));
        QCOMPARE(f.DG1()->TextMatrix(0, 15), QStringLiteral("备注"));
        QCOMPARE(f.DG1()->TextMatrix(0, 0), QString());
        QCOMPARE(f.DG1()->ColWidth(0), 480);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 0"));
        QCOMPARE(CurrentInterface, QStringLiteral("接口一"));
        QVERIFY(MessageBox::shown().isEmpty());
        // After the load the ISBN box has the focus, so input can start without a click.
        QCOMPARE(QApplication::focusWidget(), f.Text1());
    }

    void booksNewestFirstWithTotal()
    {
        MainWindowFixture f;
        // The books are added neither in ascending nor in descending order of time, so the order
        // of insertion cannot pass for the expected sorting.
        f.folder().addBook(QStringLiteral("OLD"), 3, QStringLiteral("2026-01-01 08:00:00"));
        f.folder().addBook(QStringLiteral("NEW"), 2, QStringLiteral("2026-03-01 08:00:00"));
        f.folder().addBook(QStringLiteral("SAME1"), 1, QStringLiteral("2026-02-01 08:00:00"));
        f.folder().addBook(QStringLiteral("SAME2"), 1, QStringLiteral("2026-02-01 08:00:00"));
        f.show();
        QCOMPARE(f.DG1()->Rows(), 5);
        QCOMPARE(f.gridIsbns().first(), QStringLiteral("NEW"));
        QCOMPARE(f.gridIsbns().last(), QStringLiteral("OLD"));
        // Both books carry the same time, which leaves their order to each other open, so only
        // their presence is checked.
        QVERIFY(f.gridIsbns().contains(QStringLiteral("SAME1")) && f.gridIsbns().contains(QStringLiteral("SAME2")));
        QCOMPARE(f.DG1()->TextMatrix(1, 13), QStringLiteral("2"));
        QCOMPARE(f.DG1()->TextMatrix(1, 14), QStringLiteral("2026-03-01 08:00:00"));
        // The total adds up the quantities, 3 + 2 + 1 + 1 = 7, and does not count the four titles.
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 7"));
        // A fresh grid stands on its first book.
        QCOMPARE(f.DG1()->Row(), 1);
        QCOMPARE(f.DG1()->RowSel(), 1);
    }

    // Each row changes the API table before the load: one moves the current mark to the second
    // interface, one removes the mark everywhere, and one leaves the marked row without a name.
    // The last two both have to end in an empty name instead of an error.
    void currentInterfaceFromApi_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("interface two") << "update API set 当前接口 = case 接口名称 when '接口二' then '是' else '否' end"
                                       << "接口二";
        QTest::newRow("no current row") << "update API set 当前接口 = '否'" << "";
        QTest::newRow("null name") << "update API set 接口名称 = null where 当前接口 = '是'" << "";
    }

    void currentInterfaceFromApi()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("X"), 4, QStringLiteral("2026-01-01 08:00:00"));
        f.folder().exec(setup);
        f.show();
        QCOMPARE(CurrentInterface, expected);
        // The load went on.
        QCOMPARE(f.gridIsbns(), QStringList{QStringLiteral("X")});
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 4"));
    }

    // The four kinds of damage stop the load at different points. The first three keep the
    // database from being opened, while a missing MainData table shows only once the books are
    // queried.
    void failedLoad_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("no MainData table") << "notable";
    }

    void failedLoad()
    {
        QFETCH(QString, damage);
        MainWindowFixture f;
        const QString file = f.folder().databasePath();
        if (damage == QLatin1String("missing")) {
            QFile::remove(file);
        } else if (damage == QLatin1String("garbage")) {
            QFile::remove(file);
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("this is no database, just some text\n");
        } else if (damage == QLatin1String("password")) {
            QFile::remove(file);
            // A proper database at the same path, but encrypted with another password, so only the
            // password can be the reason it does not open.
            createBookDatabase(file, QStringLiteral("otherword"));
        } else {
            f.folder().exec(QStringLiteral("drop table MainData"));
        }
        // Taken after the damage and before the load, as the reference for the comparison at the
        // end. It stays empty only for the missing file.
        QByteArray before;
        if (QFile::exists(file)) {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            before = in.readAll();
        }

        f.show();
        // Exactly one box: a single failure must not set off further messages from later steps of
        // the load.
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Shown box = MessageBox::shown().first();
        QCOMPARE(box.title, QStringLiteral("信息提示"));
        QVERIFY2(box.text.contains(file), qPrintable(box.text));
        // The message names the file, but the password must not leak into it through the error
        // text.
        QVERIFY(!box.text.contains(testBookPassword()));
        QVERIFY(f.window().isVisible());
        QCOMPARE(BookList.State(), db::adStateClosed);
        // Without the table the database itself can still be opened, so its state is checked only
        // for the other three kinds of damage.
        if (damage != QLatin1String("notable"))
            QCOMPARE(BookDb.State(), db::adStateClosed);

        f.unload();  // passes over what is closed
        QCOMPARE(BookDb.State(), db::adStateClosed);
        // A missing file must still be missing afterwards: neither the load nor the unload may
        // create an empty database in its place. In the other cases the file must be unchanged
        // byte for byte.
        if (before.isEmpty()) {
            QVERIFY(!QFile::exists(file));
        } else {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), before);
        }
    }

    // Outer sizes, frame included. The grid gets 24 less in width and 240 less in height, so 813 x
    // 477 gives 789 x 237, and 200 x 260 still leaves 176 x 20. At 120 x 150 the height would be
    // -90 and has to stop at 0.
    void resizeFitsTheGrid_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::newRow("restored size") << QSize(813, 477);
        QTest::newRow("large") << QSize(1200, 900);
        QTest::newRow("smallest that fits") << QSize(200, 260);
        QTest::newRow("too small") << QSize(120, 150);
    }

    void resizeFitsTheGrid()
    {
        QFETCH(QSize, outer);
        MainWindowFixture f;
        f.show();
        // resize() sets the size without the frame, so the frame's share is taken off first to
        // arrive at the wanted outer size.
        f.window().resize(outer - (f.window().frameGeometry().size() - f.window().size()));
        // The window system may apply the new size later, so the check is repeated until it holds;
        // the grid is measured only after that.
        QTRY_COMPARE(f.window().frameGeometry().size(), outer);
        const QSize expected(std::max(outer.width() - 24, 0), std::max(outer.height() - 240, 0));
        QCOMPARE(f.DG1()->size(), expected);
        QCOMPARE(f.DG1()->pos(), QPoint(4, 76));  // 60, 2310 twips below the toolbar's 1170
    }

    void minimizedKeepsTheGrid()
    {
        MainWindowFixture f;
        f.show();
        f.window().resize(900, 600);
        const QSize grid = f.DG1()->size();
        f.window().showMinimized();
        // This resize arrives while the window is minimized and must leave the grid alone. Once
        // the window is restored, the grid follows its real outer size again.
        f.window().resize(700, 500);
        QCOMPARE(f.DG1()->size(), grid);
        f.window().showNormal();
        QTRY_COMPARE(f.DG1()->size(), f.window().frameGeometry().size() - QSize(24, 240));
    }

    void unloadClosesWhatIsOpen()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("KEPT"), 1, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        QCOMPARE(BookDb.State(), db::adStateOpen);
        QCOMPARE(BookList.State(), db::adStateOpen);
        // Compares addresses: the grid is bound to the global record set itself, so the unload has
        // to release it as well as close it.
        QVERIFY(f.DG1()->dataSource() == &BookList);
        f.unload();
        QVERIFY(f.DG1()->dataSource() == nullptr);
        QCOMPARE(f.gridIsbns(), QStringList{QStringLiteral("KEPT")});  // unbinding keeps the texts
        QCOMPARE(BookList.State(), db::adStateClosed);
        QCOMPARE(BookDb.State(), db::adStateClosed);
        QCOMPARE(CurrentUser.State(), db::adStateClosed);
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        QVERIFY(!f.window().isVisible());
    }

    void focusReturnsToTheIsbnBox()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("A"), 1, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // The check macros return from this lambda only, so a failed spot does not keep the next
        // ones from being tried, and the name passed in tells which one failed.
        const auto clickAndCheck = [&](QWidget* target, QPoint at, const char* what) {
            // The focus is first moved elsewhere; otherwise the ISBN box would simply still have
            // it from the load, and the click would prove nothing.
            f.Text2()->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), f.Text2());
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            QVERIFY2(QApplication::focusWidget() == f.Text1(), what);
        };
        // Clicks inside a scrolling widget go to its viewport, so that is the target here and not
        // the grid itself.
        clickAndCheck(f.DG1()->viewport(), QPoint(40, 10), "grid");
        QToolBar* toolbar = f.window().findChild<QToolBar*>(QStringLiteral("TB1"));
        // Five pixels from the right edge, past the last button, so no command is triggered.
        clickAndCheck(toolbar, QPoint(toolbar->width() - 5, 10), "toolbar");
        // The grid begins at y = 76, so y = 30 lies on the free strip above it.
        clickAndCheck(f.window().centralWidget(), QPoint(700, 30), "free surface");

        f.DG1()->setFocus();  // the grid getting the focus by any way gives it back
        QCOMPARE(QApplication::focusWidget(), f.Text1());
    }

    void layoutOfMenuAndToolbar()
    {
        MainWindowFixture f;
        f.show();
        QCOMPARE(f.window().windowTitle(), QStringLiteral("Shelfwick"));
        QMenu* sysSet = f.window().findChild<QMenu*>(QStringLiteral("SysSet"));
        QCOMPARE(sysSet->title(), QStringLiteral("系统操作"));
        // Each entry is written as object name and text, with a dash for a separator, so one
        // comparison covers names, captions and order.
        QStringList entries;
        for (QAction* a : sysSet->actions())
            entries.append(a->isSeparator() ? a->objectName() + QStringLiteral(":-") : a->objectName() + QLatin1Char(':') + a->text());
        QCOMPARE(entries, (QStringList{"ISBN:ISBN数据接口", "L1:-", "DataOut:导出图书", "DataDel:删减图书",
                                       "DataClear:清空图书", "L2:-", "MyQuit:退出"}));
        const QList<QAction*> bar = f.window().menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[1]->objectName(), QStringLiteral("SysHelp"));
        // The second entry of the menu bar has no menu below it, so it acts directly when chosen.
        QVERIFY(!bar[1]->menu());

        QToolBar* toolbar = f.window().findChild<QToolBar*>(QStringLiteral("TB1"));
        // A separator's widget is no QToolButton and becomes a bar in the list. Counted from 1,
        // the bars stand at 2, 6 and 8 and the exit button at 9, the numbers TB1_ButtonClick is
        // called with further down.
        QStringList captions;
        for (QAction* a : toolbar->actions())
            captions.append(toolbar->widgetForAction(a)->inherits("QToolButton") ? a->text() : QStringLiteral("|"));
        QCOMPARE(captions, (QStringList{"ISBN数据接口", "|", "导出图书", "删减图书", "清空图书", "|", "使用说明", "|", "退出"}));
        QCOMPARE(f.Text1()->toolTip(), QStringLiteral("输入完整ISBN码并按回车进行查询录入"));
        QCOMPARE(f.Text2()->toolTip(), QStringLiteral("同一种图书的数量"));
        QCOMPARE(f.Text2()->text(), QStringLiteral("1"));
        // As on a Chinese desktop whatever the locale (ctest runs this under a German one).
        QCOMPARE(f.SB1()->panelText(2), QDate::currentDate().toString(QStringLiteral("yyyy/M/d")));
        QCOMPARE(f.SB1()->panelText(3), QTime::currentTime().toString(QStringLiteral("HH:mm")));
    }

    // No toolbar button shows a tooltip, its caption included; the ISBN box shows its own.
    void toolbarButtonsShowNoTooltip()
    {
        MainWindowFixture f;
        f.show();
        // Sends the tooltip event directly instead of hovering, so the result does not depend on
        // the pointer or on the tooltip delay. Any earlier tip is hidden first so that it is not
        // taken for this widget's.
        const auto tooltipOver = [](QWidget* widget) {
            QToolTip::hideText();
            const QPoint centre = widget->rect().center();
            QHelpEvent help(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
            QApplication::sendEvent(widget, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QToolBar* toolbar = f.window().findChild<QToolBar*>(QStringLiteral("TB1"));
        for (QAction* a : toolbar->actions())
            QVERIFY2(tooltipOver(toolbar->widgetForAction(a)).isEmpty(), qPrintable(a->objectName()));
        // Last: a tip being hidden stays visible for a moment.
        QCOMPARE(tooltipOver(f.Text1()), QStringLiteral("输入完整ISBN码并按回车进行查询录入"));
        QToolTip::hideText();
    }

    // A right click on the menu bar, the toolbar or the window's own surface opens no menu (Qt's
    // would hide the toolbar, with no way to show it again).
    void rightClickOpensNoMenu()
    {
        MainWindowFixture f;
        f.show();
        QWidget* menuBar = f.window().menuBar();
        QToolBar* toolbar = f.window().findChild<QToolBar*>(QStringLiteral("TB1"));
        QWidget* button = toolbar->widgetForAction(toolbar->actions().first());
        // Each point is in the coordinates of its own widget: the right ends of the two bars, the
        // middle of a button, and, for the window itself, the lower edge of the toolbar.
        const QList<std::pair<QWidget*, QPoint>> places = {
            {menuBar, QPoint(menuBar->width() - 10, menuBar->height() / 2)},
            {toolbar, QPoint(toolbar->width() - 10, toolbar->height() / 2)},
            {button, button->rect().center()},
            {&f.window(), QPoint(f.window().width() / 2, toolbar->geometry().bottom())},
        };
        for (const auto& [widget, at] : places) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &click);
            QWidget* popup = QApplication::activePopupWidget();
            // An open popup is closed before the check, so that a failure does not leave it
            // standing in the way of the tests that follow.
            if (popup)
                popup->close();
            QVERIFY2(!popup, widget->metaObject()->className());
        }
        QVERIFY(toolbar->isVisible());
    }

    // Opened maximized; restored, the window measures 12195 x 7155 twips with its frame.
    void restoredOuterSize()
    {
        MainWindowFixture f;
        f.window().Show();
        QVERIFY(f.window().isMaximized());
        f.window().showNormal();
        // At 15 twips to the pixel, 12195 / 15 = 813 and 7155 / 15 = 477. The change from
        // maximized to normal may take a moment, hence the repeated check.
        QTRY_COMPARE(f.window().frameGeometry().size(), QSize(813, 477));
        QCOMPARE(f.DG1()->size(), QSize(813 - 24, 477 - 240));
    }

    void toolbarGapsDoNothingAndExitUnloads()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("A"), 2, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // These are the separators' places in the toolbar, counted from 1. A click reported for
        // one of them must show no message, close nothing and leave the data as it is.
        for (int gap : {2, 6, 8})
            f.window().TB1_ButtonClick(gap);
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(f.window().isVisible());
        // One title with a quantity of 2: the table holds one row while the panel shows 2.
        QCOMPARE(f.folder().scalar(QStringLiteral("select count(*) from MainData")), QStringLiteral("1"));
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 2"));

        // Number 9 is the exit button, and it must go through the unload that closes the database,
        // not merely hide the window.
        f.window().TB1_ButtonClick(9);
        QVERIFY(!f.window().isVisible());
        QCOMPARE(BookDb.State(), db::adStateClosed);
    }

    void menuExitUnloads()
    {
        MainWindowFixture f;
        f.show();
        // The menu entry must lead to the same end as the toolbar's exit button: the window gone,
        // and both the record set and the database closed.
        f.window().findChild<QAction*>(QStringLiteral("MyQuit"))->trigger();
        QVERIFY(!f.window().isVisible());
        QCOMPARE(BookList.State(), db::adStateClosed);
        QCOMPARE(BookDb.State(), db::adStateClosed);
    }
};

SHELFWICK_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
