// Removing the selected books and clearing the catalogue, through the real grid and menu over a
// real encrypted book database; and what the grid, the total and the one box show when the
// database refuses a statement or is locked by another process.
#include "support/DatabaseLock.h"
#include "support/MainWindowFixture.h"
#include "support/TestMain.h"

#include "platform/grid/FlexGrid.h"
#include "shared/MessageBox.h"
#include "shared/PubVar.h"

#include <QFile>

using namespace PubVar;

namespace {
// Six books, newest first in the grid: R1 (1 copy) in grid row 1 ... R6 (6 copies) in row 6.
void addSixBooks(MainWindowFixture& f)
{
    for (int n = 1; n <= 6; ++n)
        f.folder().addBook(QStringLiteral("R%1").arg(n), n, QStringLiteral("2026-01-%1 08:00:00").arg(10 - n, 2, 10, QLatin1Char('0')));
}

QStringList storedIsbns(MainWindowFixture& f)
{
    QStringList isbns;
    for (const QStringList& row : f.folder().rows(QStringLiteral("select ISBN书号 from MainData order by ISBN书号")))
        isbns.append(row.first());
    return isbns;
}

const QStringList kAllSix{"R1", "R2", "R3", "R4", "R5", "R6"};

QPoint rowCentre(grid::FlexGrid* grid, int gridRow)
{
    return grid->visualRect(grid->model()->index(gridRow - 1, 1)).center();
}

void run(MainWindowFixture& f, const char* command)
{
    f.window().findChild<QAction*>(QString::fromLatin1(command))->trigger();
}

void verifyBoundToTheDatabase(MainWindowFixture& f)
{
    QVERIFY(f.DG1()->dataSource() == &BookList);
    QCOMPARE(f.DG1()->ColWidth(0), 480);
    QStringList shown = f.gridIsbns();
    shown.sort();
    QCOMPARE(shown, storedIsbns(f));
}
}  // namespace

class TestRemoval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void removingWithoutBooks_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty catalogue") << true;
        QTest::newRow("catalogue that failed to open") << false;
    }

    void removingWithoutBooks()
    {
        QFETCH(bool, opened);
        MainWindowFixture f;
        if (!opened)
            QFile::remove(f.folder().databasePath());
        f.show();
        MessageBox::clearShown();
        run(f, "DataDel");
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("请选择要删减的图书!")});
        QCOMPARE(f.DG1()->Rows(), 1);
        if (opened) {
            QVERIFY(f.DG1()->dataSource() == &BookList);
            QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 0"));
        }
    }

    // Pressed on grid row 5, then extended up to row 2 with the mouse: rows 2 to 5 go, top to
    // bottom, one delete each, and nothing else.
    void removesASelectionMadeUpwards_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("shift-click") << false;
        QTest::newRow("drag") << true;
    }

    void removesASelectionMadeUpwards()
    {
        QFETCH(bool, drag);
        MainWindowFixture f;
        addSixBooks(f);
        f.folder().exec(QStringLiteral("create table deleted (isbn text)"));
        f.folder().exec(QStringLiteral("create trigger log_delete before delete on MainData "
                                       "begin insert into deleted values (old.ISBN书号); end"));
        f.show();
        f.window().resize(900, 700);
        grid::FlexGrid* grid = f.DG1();
        QTRY_VERIFY(grid->viewport()->rect().contains(rowCentre(grid, 6)));
        QCOMPARE(f.gridIsbns(), kAllSix);

        QWidget* viewport = grid->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(grid, 5));
        if (drag) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(grid, 5));
            QTest::mouseMove(viewport, rowCentre(grid, 4));
            QTest::mouseMove(viewport, rowCentre(grid, 2));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(grid, 2));
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowCentre(grid, 2));
        }
        QCOMPARE(grid->Row(), 5);
        QCOMPARE(grid->RowSel(), 2);

        run(f, "DataDel");
        QCOMPARE(f.folder().rows(QStringLiteral("select isbn from deleted order by rowid")),
                 (QList<QStringList>{{"R2"}, {"R3"}, {"R4"}, {"R5"}}));
        QCOMPARE(storedIsbns(f), (QStringList{"R1", "R6"}));
        QCOMPARE(f.gridIsbns(), (QStringList{"R1", "R6"}));
        verifyBoundToTheDatabase(f);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 7"));
        QVERIFY(MessageBox::shown().isEmpty());  // neither asks before nor reports after
    }

    // The database refuses the delete of R3 in the middle of rows 2 to 4: R2 stays deleted, R3
    // and R4 stay, and the grid and the total show the database as it now is.
    void refusedDeleteKeepsEarlierDeletions()
    {
        MainWindowFixture f;
        addSixBooks(f);
        f.folder().exec(QStringLiteral("create trigger refuse before delete on MainData "
                                       "when old.ISBN书号 = 'R3' begin select raise(abort, 'refused'); end"));
        f.show();
        f.DG1()->setRow(2);
        f.DG1()->setRowSel(4);
        run(f, "DataDel");

        QCOMPARE(storedIsbns(f), (QStringList{"R1", "R3", "R4", "R5", "R6"}));
        QCOMPARE(f.gridIsbns(), (QStringList{"R1", "R3", "R4", "R5", "R6"}));
        verifyBoundToTheDatabase(f);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 19"));
        QCOMPARE(MessageBox::shown().size(), 1);
        const QString box = MessageBox::shown().first().text;
        QVERIFY2(box.contains(QStringLiteral("删减图书 R3 失败")) && box.contains(QStringLiteral("refused")) &&
                     box.contains(QStringLiteral("选中的 3 种图书中已删减 1 种")),
                 qPrintable(box));
    }

    // Another process holds the file locked: nothing is deleted, and since the list cannot be
    // read again either, the grid keeps the texts it showed (and says so) instead of emptying.
    // Once the lock is gone the next removal works and binds the grid again.
    void removingFromALockedCatalogue()
    {
        MainWindowFixture f;
        addSixBooks(f);
        f.show();
        f.DG1()->setRow(3);
        f.DG1()->setRowSel(2);
        auto lock = std::make_unique<DatabaseLock>(f.folder().databasePath(), testBookPassword());
        run(f, "DataDel");

        QCOMPARE(MessageBox::shown().size(), 1);
        const QString box = MessageBox::shown().first().text;
        QVERIFY2(box.contains(QStringLiteral("删减图书 R2 失败: database is locked")) &&
                     box.contains(QStringLiteral("无法重新读取图书列表")),
                 qPrintable(box));
        QCOMPARE(f.gridIsbns(), kAllSix);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 21"));
        lock.reset();
        QCOMPARE(storedIsbns(f), kAllSix);

        MessageBox::clearShown();
        run(f, "DataDel");
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(f.gridIsbns(), (QStringList{"R1", "R4", "R5", "R6"}));
        verifyBoundToTheDatabase(f);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 16"));
    }

    // The book is deleted but the list cannot be read again: the grid keeps its texts and says
    // so, and the panel still shows what the catalogue now holds.
    void removedWhileTheListCannotBeRead()
    {
        MainWindowFixture f;
        addSixBooks(f);
        f.show();
        f.DG1()->setRow(1);
        f.DG1()->setRowSel(1);
        f.folder().makeBookListUnreadable();
        run(f, "DataDel");

        QCOMPARE(storedIsbns(f), (QStringList{"R2", "R3", "R4", "R5", "R6"}));
        QCOMPARE(f.gridIsbns(), kAllSix);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 20"));
        QCOMPARE(MessageBox::shown().size(), 1);
        const QString box = MessageBox::shown().first().text;
        QVERIFY2(box.contains(QStringLiteral("无法重新读取图书列表")), qPrintable(box));
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("withBooks");
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered No") << true << false;
        QTest::newRow("answered Yes") << true << true;
        QTest::newRow("answered Yes, already empty") << false << true;
    }

    void clearing()
    {
        QFETCH(bool, withBooks);
        QFETCH(bool, yes);
        MainWindowFixture f;
        if (withBooks)
            addSixBooks(f);
        f.show();
        MessageBox::setNextAnswer(yes ? MessageBox::Yes : MessageBox::No);
        run(f, "DataClear");

        const QList<MessageBox::Shown> boxes = MessageBox::shown();
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.first().text, QStringLiteral("你确定要清空全部图书信息吗?"));
        QCOMPARE(boxes.first().title, QStringLiteral("信息提示"));
        QVERIFY(boxes.first().question);
        if (!yes) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(storedIsbns(f), kAllSix);
            QCOMPARE(f.gridIsbns(), kAllSix);
            QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 21"));
            return;
        }
        QCOMPARE(MessageBox::shownTexts().mid(1), QStringList{QStringLiteral("已经清空全部图书信息!")});
        QCOMPARE(storedIsbns(f), QStringList());
        QCOMPARE(f.DG1()->Rows(), 1);
        verifyBoundToTheDatabase(f);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 0"));
    }

    // A clearing the database refuses deletes nothing and says so in one box; when the file is
    // locked the list cannot be read again either and the grid keeps its texts.
    void refusedClearing_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("why");
        QTest::newRow("refused") << false << "refused";
        QTest::newRow("file locked") << true << "database is locked";
    }

    void refusedClearing()
    {
        QFETCH(bool, lock);
        QFETCH(QString, why);
        MainWindowFixture f;
        addSixBooks(f);
        if (!lock)
            f.folder().exec(QStringLiteral("create trigger refuse before delete on MainData "
                                           "begin select raise(abort, 'refused'); end"));
        f.show();
        std::unique_ptr<DatabaseLock> holder;
        if (lock)
            holder = std::make_unique<DatabaseLock>(f.folder().databasePath(), testBookPassword());
        run(f, "DataClear");

        const QStringList boxes = MessageBox::shownTexts();
        QCOMPARE(boxes.size(), 2);  // the question, then one box
        QVERIFY2(boxes[1].startsWith(QStringLiteral("清空图书失败, 图书没有删除: ") + why), qPrintable(boxes[1]));
        QCOMPARE(boxes[1].contains(QStringLiteral("无法重新读取图书列表")), lock);
        QCOMPARE(f.gridIsbns(), kAllSix);
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 21"));
        holder.reset();
        QCOMPARE(storedIsbns(f), kAllSix);
        if (!lock)
            verifyBoundToTheDatabase(f);
    }
};

SHELFWICK_TEST_MAIN(TestRemoval)
#include "tst_removal.moc"
