// The catalogue export from the main window, every file read back by an independent reader
// (xlrd for .xls, openpyxl for .xlsx).
#include "support/MainWindowFixture.h"
#include "support/SpreadsheetReader.h"
#include "support/TestMain.h"

#include "catalogue/GridExport.h"
#include "platform/grid/FlexGrid.h"
#include "shared/FileDialog.h"
#include "shared/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using wb::Kind;

namespace {
// One entry per side, in the order of ReadCell::borders: left, right, top, bottom. Equality with
// this list means that the cell is framed on all four sides.
const QStringList kThin{QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin")};

// The name is set first because the action asks the file dialog for it while it runs. trigger()
// returns after the handler has finished, so callers can check the file and the message box
// straight away.
void exportFromMenu(MainWindowFixture& f, const QString& fileName)
{
    FileDialog::setNextFileName(fileName);
    f.window().findChild<QAction*>(QStringLiteral("DataOut"))->trigger();
}

// Rows in the first sheet, by a reader that does not list every cell (for large files).
int rowsInFile(const QString& file, Kind kind)
{
    // For .xlsx, read_only makes openpyxl stream the sheet instead of building an object for each
    // cell. The file is passed as an argument and read from sys.argv, so its path needs no quoting
    // inside the script.
    const QString script = kind == Kind::Xls
                               ? QStringLiteral("import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)")
                               : QStringLiteral("import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].max_row)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    // Allows up to five minutes (300,000 ms) for the large files. A reader that does not start,
    // does not finish or fails gives -1, which matches no expected row count.
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toInt();
}

// 40,000 units, with a surrogate pair across a cell's limit of 32,767: the cut keeps 32,766 units.
const QString kOverlongSummary = QString(32766, QChar(u'书')) + QStringLiteral("😀") + QString(40000 - 32768, QLatin1Char('x'));
// The emoji takes units 32,767 and 32,768. A cut exactly at the limit would keep its first half
// alone, which is no valid character, so the whole pair goes.
const QString kCutSummary = QString(32766, QChar(u'书'));
// Counted from 0 in the sheet. The grid has one more column in front that is not exported, so the
// same field is column 11 there.
constexpr int kSummaryColumn = 10;  // 内容简介 in the sheet

// Called before the window is shown, so that the grid loads the long text along with the other
// fields.
void setSummary(MainWindowFixture& f, const QString& isbn, const QString& summary)
{
    f.folder().exec(QStringLiteral("update MainData set 内容简介 = ? where ISBN书号 = ?"), {summary, isbn});
}

// Hidden files are included so that a leftover temporary file would be noticed. QDir sorts the
// names by default, which makes two lists comparable as they stand.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

// Each test fills the catalogue first, then shows the window and starts the export as a user
// would; only completionMessages does without a window. The file name goes in through FileDialog,
// and the outcome is read from the recorded message boxes and from the file itself.
class TestExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each test function and again before each data row. FileDialog and
    // MessageBox keep their state in static members, so without this a test would see the names
    // and texts of the one before.
    void init()
    {
        FileDialog::reset();
        MessageBox::clearShown();
    }

    void catalogueToSheet_data() { addKindRows(); }

    void catalogueToSheet()
    {
        QFETCH(Kind, kind);
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("9787020002207"), 3, QStringLiteral("2026-01-01 08:00:00"),
                           QStringLiteral("红楼梦"));
        // "𠮷" and "😀" lie outside the basic plane and take two UTF-16 units each, so they show
        // whether the writer counts and encodes surrogate pairs correctly.
        f.folder().addBook(QStringLiteral("9787544253994"), 2, QStringLiteral("2026-02-01 08:00:00"),
                           QStringLiteral("𠮷野家的故事 😀"));
        f.show();
        const QString file = f.folder().path() + QStringLiteral("/导出的图书") + extension(kind);
        exportFromMenu(f, file);

        QCOMPARE(FileDialog::lastFileName(), QString());
        // The dialog offers the .xls filter in both data rows; the .xlsx file comes about through
        // the extension of the chosen name alone.
        QCOMPARE(FileDialog::lastFilter(), QStringLiteral("Excel文件(*.xls)|*.xls"));
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("数据导出完成")});
        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.names(), QStringList{QStringLiteral("Sheet1")});
        const ReadSheet& sheet = read.sheets.first();
        // The heading and two books make 3 rows of 15 columns, 45 cells. Empty fields count too,
        // since each cell has a border and is therefore stored.
        QCOMPARE(sheet.cells.size(), 3 * 15);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 15; ++c) {
                const ReadCell cell = sheet.cells.value({r, c});
                // Sheet row r is grid row r, headings included; c + 1 skips the grid's leading
                // column.
                QCOMPARE(cell.text, f.DG1()->TextMatrix(r, c + 1));
                QVERIFY2(cell.borders == kThin, qPrintable(QStringLiteral("cell %1,%2").arg(r).arg(c)));
                if (!cell.text.isEmpty() || kind == Kind::Xls)  // .xlsx keeps an empty text as a bordered blank
                    QCOMPARE(cell.type, QStringLiteral("text"));
            }
        }
        QCOMPARE(sheet.cells.value({0, 0}).text, QStringLiteral("ISBN书号"));
        QCOMPARE(sheet.cells.value({1, 0}).text, QStringLiteral("9787544253994"));  // newest first
        QCOMPARE(sheet.cells.value({1, 1}).text, QStringLiteral("𠮷野家的故事 😀"));
        // Row 2 is the older book, entered with 3 copies. The type check below makes sure that the
        // number was not turned into a numeric cell.
        QCOMPARE(sheet.cells.value({2, 12}).text, QStringLiteral("3"));  // copies as the string "3"
        QCOMPARE(sheet.cells.value({2, 12}).type, QStringLiteral("text"));
        // The export changes nothing in the catalogue.
        QCOMPARE(f.folder().scalar(QStringLiteral("select count(*) from MainData")), QStringLiteral("2"));
    }

    // A text longer than a cell holds is cut there, never inside a surrogate pair: the row is
    // complete and the box says what was cut.
    void overlongTextIsCut_data() { addKindRows(); }

    void overlongTextIsCut()
    {
        QFETCH(Kind, kind);
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("9787020002207"), 1, QStringLiteral("2026-01-01 08:00:00"),
                           QStringLiteral("红楼梦"));
        setSummary(f, QStringLiteral("9787020002207"), kOverlongSummary);
        f.show();
        // Guards kSummaryColumn: if the columns were ever reordered, the test would stop here and
        // not compare the wrong field.
        QCOMPARE(f.DG1()->TextMatrix(0, kSummaryColumn + 1), QStringLiteral("内容简介"));
        const QString file = f.folder().path() + QStringLiteral("/books") + extension(kind);
        exportFromMenu(f, file);

        // One cell was cut, so the count is 1, and the text names the limit of 32,767, not the
        // 32,766 units kept here.
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{QStringLiteral("数据导出完成, 但有 1 个单元格的文字超过了单元格能容纳的 32767 个字符, "
                                            "超出的部分没有导出。")});
        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const ReadSheet& sheet = read.sheets.first();
        QCOMPARE(sheet.cells.size(), 2 * 15);
        for (int c = 0; c < 15; ++c) {
            const ReadCell cell = sheet.cells.value({1, c});
            // Only the summary is shortened. The columns after it must still hold their full text,
            // which shows that the cut does not end the row.
            QCOMPARE(cell.text, c == kSummaryColumn ? kCutSummary : f.DG1()->TextMatrix(1, c + 1));
            QCOMPARE(cell.borders, kThin);
        }
    }

    // The box names each kind of change once, with its count; only .xls is advised to be .xlsx.
    void completionMessages_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<int>>("counts");  // rows left out, cells cut, cells replaced
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << Kind::Xlsx << QList<int>{0, 0, 0} << "数据导出完成";
        QTest::newRow("xls rows") << Kind::Xls << QList<int>{7, 0, 0}
                                  << "数据导出完成, 但有 7 行超出了该文件格式的容量, 没有导出。"
                                     "要导出全部图书, 请保存为 .xlsx 文件。";
        QTest::newRow("xlsx rows") << Kind::Xlsx << QList<int>{7, 0, 0}
                                   << "数据导出完成, 但有 7 行超出了该文件格式的容量, 没有导出。";
        QTest::newRow("replaced") << Kind::Xls << QList<int>{0, 0, 2}
                                  << "数据导出完成, 但有 2 个单元格含有无效字符, 已替换为 \"\uFFFD\"。";
        // Fixes the order of the parts: rows left out, the advice that belongs to them, cells cut,
        // cells replaced. The first part follows the opening words with "但有", each later one is a
        // sentence beginning with "另有".
        QTest::newRow("all three") << Kind::Xls << QList<int>{1, 3, 2}
                                   << "数据导出完成, 但有 1 行超出了该文件格式的容量, 没有导出。"
                                      "要导出全部图书, 请保存为 .xlsx 文件。"
                                      "另有 3 个单元格的文字超过了单元格能容纳的 32767 个字符, 超出的部分没有导出。"
                                      "另有 2 个单元格含有无效字符, 已替换为 \"\uFFFD\"。";
    }

    void completionMessages()
    {
        QFETCH(Kind, kind);
        QFETCH(QList<int>, counts);
        QFETCH(QString, message);
        // Filled by hand, so the wording can be tested for counts that would take very large or
        // damaged catalogues to produce.
        catalogue::ExportResult result;
        result.saved = true;
        result.kind = kind;
        result.rowsLeftOut = counts[0];
        result.cellsCut = counts[1];
        result.cellsReplaced = counts[2];
        QCOMPARE(catalogue::completionMessage(result), message);
    }

    void headerOnlyGridSavesAnEmptySheet()
    {
        // No book is added, so the grid has its heading row and nothing else. The export then
        // still succeeds, but even the headings are left out of the sheet.
        MainWindowFixture f;
        f.show();
        bool eventsRan = false;
        // A queued call runs only when events are processed. It would set the flag if the export
        // did so on its way.
        QMetaObject::invokeMethod(&f.window(), [&eventsRan] { eventsRan = true; }, Qt::QueuedConnection);
        const QString file = f.folder().path() + QStringLiteral("/empty.xls");
        exportFromMenu(f, file);
        QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("数据导出完成")});
        QVERIFY(!eventsRan);  // nothing written, no events processed
        const ReadBack read = readBack(file, Kind::Xls);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.names(), QStringList{QStringLiteral("Sheet1")});
        QVERIFY(read.sheets.first().cells.isEmpty());
    }

    void eventsRunOnceBeforeTheSave()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("A"), 1, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        const QString file = f.folder().path() + QStringLiteral("/books.xlsx");
        bool ran = false;
        // Starts as true, so the check below passes only if the queued call really ran and found
        // no file at that moment.
        bool fileExistedThen = true;
        QMetaObject::invokeMethod(&f.window(), [&] { ran = true; fileExistedThen = QFile::exists(file); },
                                  Qt::QueuedConnection);
        // The call queued above has to run inside this export: nothing else processes events
        // between here and the checks.
        exportFromMenu(f, file);
        QVERIFY(ran);
        QVERIFY(!fileExistedThen);
        QVERIFY(QFile::exists(file));
    }

    // The end of the name decides, compared with case: "booksxlsx" is enough for an .xlsx file,
    // while "books.XLS" and the bare "xls" write nothing. The last two rows have a proper ending
    // but a path that cannot be written.
    void fileNamesDecideTheKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("upper-case .XLS") << "books.XLS" << false;
        QTest::newRow("no extension") << "books" << false;
        QTest::newRow("xlsx without a point") << "booksxlsx" << true;
        QTest::newRow("short name") << "xls" << false;
        QTest::newRow("a folder's name") << "afolder.xls" << false;
        QTest::newRow("in a missing folder") << "missing/books.xls" << false;
    }

    void fileNamesDecideTheKind()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("A"), 1, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        QTemporaryDir out;
        // Made before the first listing, so it belongs to the entries expected afterwards in every
        // row.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("afolder.xls")));
        const QStringList before = entries(out.path());
        // A null name stands for a cancelled dialog; the other names are placed in the temporary
        // folder, which starts out with nothing but "afolder.xls".
        exportFromMenu(f, name.isEmpty() ? QString() : out.path() + QLatin1Char('/') + name);
        if (written) {
            QCOMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("数据导出完成")});
            // Appending matches the sorted listing because "booksxlsx" comes after "afolder.xls".
            QCOMPARE(entries(out.path()), QStringList(before) << name);
            const ReadBack read = readBack(out.path() + QLatin1Char('/') + name, Kind::Xlsx);
            QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
            QCOMPARE(read.sheets.first().cells.value({1, 0}).text, QStringLiteral("A"));
        } else {
            // An export that does not take place also stays silent: no completion text and no
            // error box.
            QVERIFY(MessageBox::shown().isEmpty());
            QCOMPARE(entries(out.path()), before);  // nothing written, not even a temporary file
        }
    }

    void everyExportStartsWithAnEmptyName()
    {
        MainWindowFixture f;
        f.show();
        exportFromMenu(f, f.folder().path() + QStringLiteral("/first.xls"));
        // The second dialog is cancelled. It only has to show that the name chosen the first time
        // is not offered again.
        FileDialog::setNextFileName(QString());
        f.window().TB1_ButtonClick(3);  // the toolbar runs the same handler
        QCOMPARE(FileDialog::timesShown(), 2);
        QCOMPARE(FileDialog::lastFileName(), QString());
    }

    void moreBooksThanAnXlsSheetHolds()
    {
        MainWindowFixture f;
        const int books = 70000;
        // One recursive statement creates B1 to B70000, far quicker than single inserts. The
        // insert names no columns, so the select must give exactly one value for each of the
        // table's 15, in table order; the copies are the thirteenth.
        f.folder().exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into MainData select 'B' || i, '书' || i, '', '', '', '', '', '', '', '', '', '', 1, "
            "'2026-01-01 08:00:00', '' from n").arg(books));
        // Two overlong summaries: in the newest book, and in the oldest, which an .xls sheet leaves out.
        f.folder().exec(QStringLiteral("update MainData set 录入时间 = '2026-01-02 08:00:00' where ISBN书号 = 'B1'"));
        // The list is newest first: B1, a day later than the rest, becomes the first book, and B2,
        // a day earlier, the last. The check of the last grid row below confirms this.
        f.folder().exec(QStringLiteral("update MainData set 录入时间 = '2025-12-31 08:00:00' where ISBN书号 = 'B2'"));
        setSummary(f, QStringLiteral("B1"), kOverlongSummary);
        setSummary(f, QStringLiteral("B2"), kOverlongSummary);
        f.show();
        QCOMPARE(f.DG1()->Rows(), books + 1);
        QCOMPARE(f.DG1()->TextMatrix(books, 1), QStringLiteral("B2"));

        const QString xlsx = f.folder().path() + QStringLiteral("/all.xlsx");
        exportFromMenu(f, xlsx);
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{QStringLiteral("数据导出完成, 但有 2 个单元格的文字超过了单元格能容纳的 32767 个字符, "
                                            "超出的部分没有导出。")});
        // 70,000 books and the heading make 70,001 rows, which an .xlsx sheet holds, so both long
        // summaries are written and counted as cut.
        QCOMPARE(rowsInFile(xlsx, Kind::Xlsx), books + 1);

        // Drops the text of the first export, so that the next check sees the box of the second
        // alone.
        MessageBox::clearShown();
        const QString xls = f.folder().path() + QStringLiteral("/all.xls");
        exportFromMenu(f, xls);
        // An .xls sheet ends at 65,536 rows. The heading takes one, 65,535 books fit and 70,000 -
        // 65,535 = 4,465 are left out. B2 is among them, so its summary no longer counts as cut
        // and the message speaks of 1 cell.
        QCOMPARE(rowsInFile(xls, Kind::Xls), 65536);
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{QStringLiteral("数据导出完成, 但有 4465 行超出了该文件格式的容量, 没有导出。"
                                            "要导出全部图书, 请保存为 .xlsx 文件。"
                                            "另有 1 个单元格的文字超过了单元格能容纳的 32767 个字符, 超出的部分没有导出。")});
    }
};

// Message boxes are being recorded from before the first test, so no export can stop at a box
// waiting for a click.
SHELFWICK_TEST_MAIN(TestExport)
#include "tst_export.moc"
