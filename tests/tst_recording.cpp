// Recording a looked-up book: a new row or further copies on the ISBN's row, the grid and the total
// following, the copies box read as a number, the found sound. Read back from the database file
// with an independent reader.
#include "support/LookupFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestMain.h"

#include "catalogue/CopiesText.h"
#include "platform/db/DbError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sound/SoundPlayer.h"
#include "shared/PubVar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QtEndian>

#include <cmath>

using catalogue::CopiesReading;

namespace {

// Records books through the main window's RecordBook and compares three places afterwards: the
// rows in the database file, the order of ISBNs in the grid and the total of copies in the panel.
// The texts built here carry a tag, so a row shows which call wrote it. Books that are to be held
// already are added before the window reads its list, and damage to the database is done after
// that, so the earlier display can be checked. Separate tests cover reading the copies text and
// playing the sound.
BookRecord sampleBook(const QString& tag)
{
    BookRecord b;
    b.title = QStringLiteral("书名") + tag;
    b.author = QStringLiteral(" 作者 ") + tag;  // kept untrimmed
    b.publisher = QStringLiteral("出版社") + tag;
    b.pubDate = QStringLiteral("2020-05");
    b.pages = QStringLiteral("320");
    b.image = QStringLiteral("http://img.example/") + tag;
    b.price = QStringLiteral("39.00");
    b.keywords = QStringLiteral("关键词") + tag;
    b.authorIntro = QStringLiteral("作者简介") + tag;
    b.summary = QStringLiteral("内容简介") + tag;
    b.classification = QStringLiteral("I247.5");
    return b;
}

// The tests use positions in this list: 0 is the ISBN, 1 to 11 the book's texts, 12 the copies, 13
// the entry time, 14 the remark, 15 and 16 the storage types. A column added in the middle would
// shift them.
const QString kAllColumns = QStringLiteral(
    "select ISBN书号, 名称, 作者, 出版社, 出版时间, 页数, 图片, 价格, 关键词, 作者简介, 内容简介, 中图分类, 复本, "
    "录入时间, 备注, typeof(名称), typeof(复本) from MainData where ISBN书号 = ?");

// A short 16-bit mono PCM chime.
void writeWav(const QString& path)
{
    // A tenth of a second at this rate is 2205 samples, or 4410 bytes.
    const int rate = 22050;
    QByteArray samples;
    for (int i = 0; i < rate / 10; ++i) {
        const qint16 s = qint16(8000 * std::sin(2 * M_PI * 880 * i / rate));
        samples.append(reinterpret_cast<const char*>(&s), 2);
    }
    // These write the header's numbers in little-endian order on any machine, as WAV requires.
    auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
    auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header and 4410 of
    // samples give 4446 for a file of 4454. The byte rate is rate * 2 because a mono sample takes
    // two bytes.
    QByteArray wav = "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
                     le32(rate * 2) + le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size())
        qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

class TestRecording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBookGoesOnTop()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("OLDER"), 2, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // Entry times are stored in whole seconds. A book recorded at 08:00:00.700 reads back as
        // 08:00:00, before the call began, so the lower limit is moved back by one second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        f.window().RecordBook(QStringLiteral("9787020024759"), sampleBook(QStringLiteral("A")), 3);
        const QDateTime after = QDateTime::currentDateTime();

        const QList<QStringList> rows = f.folder().rows(kAllColumns, {QStringLiteral("9787020024759")});
        QCOMPARE(rows.size(), 1);
        const QStringList& r = rows.first();
        QCOMPARE(r.mid(0, 12), (QStringList{"9787020024759", "书名A", " 作者 A", "出版社A", "2020-05", "320",
                                            "http://img.example/A", "39.00", "关键词A", "作者简介A", "内容简介A", "I247.5"}));
        QCOMPARE(r[12], QStringLiteral("3"));
        const QDateTime entry = QDateTime::fromString(r[13], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(entry.isValid() && entry >= before && entry <= after, qPrintable(r[13]));
        QCOMPARE(r[14], QString());  // 备注 empty, not null
        // SQLite stores a type with each value, so this shows that the title went in as text and
        // the count below as a number.
        QCOMPARE(r[15], QStringLiteral("text"));
        QCOMPARE(r[16], QStringLiteral("integer"));

        // The new row has the later entry time and stands above the older one.
        QCOMPARE(f.gridIsbns(), (QStringList{"9787020024759", "OLDER"}));
        // The total counts copies, not titles: 2 held and 3 new make 5.
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 5"));
    }

    void emptyFieldsAreEmptyTexts()
    {
        MainWindowFixture f;
        f.show();
        f.window().RecordBook(QStringLiteral("X1"), BookRecord{}, 1);
        const QStringList r = f.folder().rows(kAllColumns, {QStringLiteral("X1")}).first();
        // Columns 1 to 11 are the texts taken from the empty record; the ISBN and the columns
        // after them have values of their own.
        for (int c = 1; c < 12; ++c)
            QVERIFY2(r[c].isEmpty() && r[c] != QLatin1String("<null>"), qPrintable(QString::number(c)));
    }

    void furtherCopiesChangeOnlyTheCount()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("HELD"), 3, QStringLiteral("2026-01-01 08:00:00"));
        f.folder().addBook(QStringLiteral("NEWER"), 1, QStringLiteral("2026-02-01 08:00:00"));
        const QStringList before = f.folder().rows(kAllColumns, {QStringLiteral("HELD")}).first();
        f.show();
        // The record carries other texts than the held row, so a field overwritten by mistake
        // would show up in the comparison.
        f.window().RecordBook(QStringLiteral("HELD"), sampleBook(QStringLiteral("other")), 2);

        const QList<QStringList> rows = f.folder().rows(kAllColumns, {QStringLiteral("HELD")});
        QCOMPARE(rows.size(), 1);
        QStringList expected = before;
        // 3 held and 2 further copies. Everything else in the expected row is what was read before
        // the call.
        expected[12] = QStringLiteral("5");
        QCOMPARE(rows.first(), expected);  // entry time and texts as they were
        QCOMPARE(f.gridIsbns(), (QStringList{"NEWER", "HELD"}));  // keeps its place
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 6"));
    }

    void zeroAndNegativeCopies()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("HELD"), 5, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // Zero copies of an unknown ISBN still create a row, and a negative number is stored as it
        // is.
        f.window().RecordBook(QStringLiteral("ZERO"), sampleBook(QStringLiteral("z")), 0);
        f.window().RecordBook(QStringLiteral("NEG"), sampleBook(QStringLiteral("n")), -2);
        f.window().RecordBook(QStringLiteral("HELD"), sampleBook(QStringLiteral("h")), 0);
        f.window().RecordBook(QStringLiteral("HELD"), sampleBook(QStringLiteral("h")), -3);
        // HELD goes from 5 to 5 with the zero and to 2 with the -3.
        QCOMPARE(f.folder().rows(QStringLiteral("select ISBN书号, 复本 from MainData order by ISBN书号")),
                 (QList<QStringList>{{"HELD", "2"}, {"NEG", "-2"}, {"ZERO", "0"}}));
        // 2 for HELD, -2 for NEG and 0 for ZERO add up to 0.
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 0"));
    }

    // Passed as a parameter, an ISBN with quotation marks is stored and found again like any other.
    void isbnWithQuotationMarks()
    {
        MainWindowFixture f;
        f.show();
        const QString isbn = QStringLiteral("978'7\"02' or '1'='1");
        f.window().RecordBook(isbn, sampleBook(QStringLiteral("q")), 1);
        // The second call has to find the row of the first by this ISBN. One row with 1 + 2 = 3
        // copies shows that it did.
        f.window().RecordBook(isbn, sampleBook(QStringLiteral("q")), 2);
        QCOMPARE(f.folder().rows(QStringLiteral("select ISBN书号, 复本 from MainData")),
                 (QList<QStringList>{{isbn, "3"}}));
        QCOMPARE(f.gridIsbns(), QStringList{isbn});
    }

    // A failing step leaves MainData, the grid and the total as they were.
    void failingStepChangesNothing_data()
    {
        // The damage is SQL run on the open database. An unknown ISBN leads to an insert and a
        // held one to an update, so each trigger is paired with the ISBN that sets it off.
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("damage");
        QTest::newRow("insert refused") << "NEW"
                                        << "create trigger refuse before insert on MainData "
                                           "begin select raise(abort, 'disk full'); end";
        QTest::newRow("update refused") << "HELD"
                                        << "create trigger refuse before update on MainData "
                                           "begin select raise(abort, 'disk full'); end";
        QTest::newRow("table gone") << "NEW" << "drop table MainData";
    }

    void failingStepChangesNothing()
    {
        QFETCH(QString, isbn);
        QFETCH(QString, damage);
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("HELD"), 4, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // Done after the window has read its list, so grid and total have earlier content that
        // must stay.
        f.folder().exec(damage);
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.window().RecordBook(isbn, sampleBook(QStringLiteral("x")), 2));
        // With the table dropped there are no rows left to read, and only the display can be
        // checked.
        if (!damage.startsWith(QLatin1String("drop")))
            QCOMPARE(f.folder().rows(QStringLiteral("select ISBN书号, 复本 from MainData")),
                     (QList<QStringList>{{"HELD", "4"}}));
        QCOMPARE(f.gridIsbns(), QStringList{QStringLiteral("HELD")});
        QCOMPARE(f.totalPanel(), QStringLiteral("全部图书: 4"));
    }

    // Once the book is stored, a grid or a total that cannot be read again is said as such in one
    // box, never as a failed save: a user told the book was not saved scans it again.
    void failureAfterTheBookIsStored_data()
    {
        QTest::addColumn<bool>("listUnreadable");  // else the total cannot be summed
        QTest::newRow("list cannot be read again") << true;
        QTest::newRow("total cannot be summed") << false;
    }

    void failureAfterTheBookIsStored()
    {
        QFETCH(bool, listUnreadable);
        LookupFixture f;
        f.folder().addBook(QStringLiteral("HELD"), 4, QStringLiteral("2026-01-01 08:00:00"));
        // Fills the grid and the total first, since the test is about what stays on display when a
        // later reading fails.
        f.window().RefreshBookGrid();
        f.window().ShowBookTotal();
        if (listUnreadable)
            f.folder().makeBookListUnreadable();
        else  // copies beyond what a sum can hold, written by another program
            f.folder().exec(QStringLiteral("pragma ignore_check_constraints = on; "
                                           "insert into MainData (ISBN书号, 复本, 录入时间) "
                                           "values ('HUGE', 9223372036854775807, '2025-01-01 08:00:00')"));
        f.enter(QStringLiteral("9787020024759"));

        // The book is in the file with one copy in both cases, whatever failed after that.
        QCOMPARE(f.folder().scalar(QStringLiteral("select 复本 from MainData where ISBN书号 = '9787020024759'")),
                 QStringLiteral("1"));
        QCOMPARE(MessageBox::shown().size(), 1);
        const QString box = MessageBox::shownTexts().first();
        QVERIFY2(box.startsWith(QStringLiteral("图书已经保存!\n")), qPrintable(box));
        if (listUnreadable) {
            QVERIFY2(box.contains(QStringLiteral("无法重新读取图书列表, 表格中仍是先前的内容: no such collation sequence")),
                     qPrintable(box));
            QCOMPARE(f.main().gridIsbns(), QStringList{QStringLiteral("HELD")});
            // The total is still brought up to date although the list could not be: 4 held and 1
            // new make 5.
            QCOMPARE(f.main().totalPanel(), QStringLiteral("全部图书: 5"));
        } else {
            QVERIFY2(box.endsWith(QStringLiteral("\n无法统计图书总数: integer overflow")), qPrintable(box));
            QVERIFY(f.main().DG1()->dataSource() == &PubVar::BookList);
            // The list itself was read again and runs from the latest entry time to the earliest,
            // which puts the 2025 row last.
            QCOMPARE(f.main().gridIsbns(), (QStringList{"9787020024759", "HELD", "HUGE"}));
        }
        QCOMPARE(f.main().Text1()->text(), QString());
    }

    void copiesBeyond32BitsAreRefused()
    {
        MainWindowFixture f;
        f.folder().addBook(QStringLiteral("HELD"), 2147483647, QStringLiteral("2026-01-01 08:00:00"));
        f.show();
        // The row holds the largest 32-bit number, so one more copy would make 2147483648. The
        // call throws and the stored count stays.
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.window().RecordBook(QStringLiteral("HELD"), BookRecord{}, 1));
        QCOMPARE(f.folder().scalar(QStringLiteral("select 复本 from MainData")), QStringLiteral("2147483647"));
    }

    void copiesText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("copies");
        // Plain ints, because the status column is declared as int.
        const int ok = CopiesReading::Ok, nan = CopiesReading::NotANumber, out = CopiesReading::OutOfRange;
        QTest::newRow("empty") << "" << ok << 1;
        // An empty or blank box means one copy, while zero has to be typed.
        QTest::newRow("blanks") << "   " << ok << 1;
        QTest::newRow("7 between blanks") << " 7 " << ok << 7;
        QTest::newRow("two zeros") << "00" << ok << 0;
        // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Anything
        // above the half goes up, as 2.51 does.
        QTest::newRow("2.5") << "2.5" << ok << 2;
        QTest::newRow("3.5") << "3.5" << ok << 4;
        QTest::newRow("0.5") << "0.5" << ok << 0;
        QTest::newRow("-2.5") << "-2.5" << ok << -2;
        QTest::newRow("2.51") << "2.51" << ok << 3;
        // As a double this would be exactly 2.5 and give 2. The expected 3 holds only if the
        // digits themselves are read.
        QTest::newRow("just above a half") << "2.50000000000000000001" << ok << 3;
        QTest::newRow("2.4999") << "2.4999" << ok << 2;
        QTest::newRow("+4") << "+4" << ok << 4;
        QTest::newRow("-3") << "-3" << ok << -3;
        QTest::newRow(".5") << ".5" << ok << 0;
        QTest::newRow("5.") << "5." << ok << 5;
        QTest::newRow("largest") << "2147483647" << ok << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << ok << int(-2147483648LL);
        // The range applies after rounding. This half goes to the even -2147483648 and fits; the
        // next row's goes to 2147483648 and does not.
        QTest::newRow("-2147483648.5 to even") << "-2147483648.5" << ok << int(-2147483648LL);
        QTest::newRow("2147483647.5 rounds out") << "2147483647.5" << out << 0;
        QTest::newRow("2147483648") << "2147483648" << out << 0;
        // Leading zeros do not count towards the size, so a long text can still be a small number.
        QTest::newRow("many digits") << "000000000000000000000000012" << ok << 12;
        QTest::newRow("huge") << "99999999999999999999999" << out << 0;
        // From here on nothing is a number: only ASCII digits, one leading sign and one point are
        // accepted, with spaces allowed around them but not inside.
        QTest::newRow("letters") << "abc" << nan << 0;
        QTest::newRow("exponent") << "1e3" << nan << 0;
        QTest::newRow("tab is no blank") << "\t2" << nan << 0;
        QTest::newRow("full-width digit") << "２" << nan << 0;
        QTest::newRow("group separator") << "1,000" << nan << 0;
        QTest::newRow("sign alone") << "-" << nan << 0;
        QTest::newRow("point alone") << "." << nan << 0;
        QTest::newRow("inner blank") << "1 2" << nan << 0;
    }

    void copiesText()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(int, copies);
        const CopiesReading reading = catalogue::readCopiesText(text);
        QCOMPARE(int(reading.status), status);
        // A text that was refused has no count, so the 0 in those rows is only a filler.
        if (status == CopiesReading::Ok)
            QCOMPARE(reading.copies, copies);
    }

    void readCopiesReadsTheBoxNow()
    {
        MainWindowFixture f;
        f.show();
        // The text is set by the program, without a key press, and ReadCopies has to return it at
        // once: 3.5 gives 4, and the emptied box then gives 1.
        f.Text2()->setText(QStringLiteral("3.5"));
        QCOMPARE(f.window().ReadCopies().copies, 4);
        f.Text2()->setText(QString());
        QCOMPARE(f.window().ReadCopies().copies, 1);
    }

    // The sound file of the program's folder is loaded and played in the background; a missing
    // one changes nothing else.
    void foundSound()
    {
        MainWindowFixture f;
        f.show();
        f.window().PlayFoundSound();  // missing: the default sound, nothing reported
        QVERIFY(MessageBox::shown().isEmpty());

        // The file appears only after the first call, so the next call has to look for it again.
        const QString wav = QDir(f.folder().path()).filePath(QStringLiteral("提示音.wav"));
        writeWav(wav);
        f.window().PlayFoundSound();
        QSoundEffect* effect = sound::SoundPlayer::effect();
        QVERIFY(effect);
        QCOMPARE(effect->source(), QUrl::fromLocalFile(wav));
        // The source is set at once, but loading goes on in the background, so the status is
        // polled until it is ready.
        QTRY_COMPARE(effect->status(), QSoundEffect::Ready);
        f.window().PlayFoundSound();  // again, while it may still play
        QVERIFY(MessageBox::shown().isEmpty());
    }
};

SHELFWICK_TEST_MAIN(TestRecording)
#include "tst_recording.moc"
