// The workbook layer, checked by reading every saved file back with another program's reader:
// xlrd (with formatting) for .xls, openpyxl for .xlsx.
#include "support/SpreadsheetReader.h"
#include "support/TestMain.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using wb::BorderStyle;
using wb::Kind;
using wb::Workbook;

namespace {
const QStringList kThinAround{QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"),
                              QStringLiteral("thin")};
const QStringList kNoBorders{QString(), QString(), QString(), QString()};

// Writes rows of texts the way the catalogue export does: each cell's text without a format,
// then the bordered format on that cell.
void writeLikeExport(wb::Sheet* sheet, wb::Format* format, const QList<QStringList>& rows, int firstRow = 0)
{
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            sheet->writeStr(firstRow + r, c, rows[r][c]);
            sheet->setCellFormat(firstRow + r, c, format);
        }
    }
}

std::unique_ptr<Workbook> borderedBook(Kind kind, wb::Format** format)
{
    auto book = Workbook::create(kind);
    *format = book->addFormat();
    (*format)->setBorder(BorderStyle::Thin);
    return book;
}

// Every read cell is a bordered text cell, and the cells are exactly the expected ones.
void compareTextCells(const ReadSheet& sheet, const QMap<CellKey, QString>& expected)
{
    QCOMPARE(sheet.cells.size(), expected.size());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const auto found = sheet.cells.constFind(it.key());
        QVERIFY2(found != sheet.cells.constEnd(),
                 qPrintable(QStringLiteral("no cell at (%1, %2)").arg(it.key().first).arg(it.key().second)));
        QCOMPARE(found->type, QStringLiteral("text"));
        QCOMPARE(found->text, it.value());
        QCOMPARE(found->borders, kThinAround);
    }
}

QMap<CellKey, QString> asCells(const QList<QStringList>& rows, int firstRow = 0)
{
    QMap<CellKey, QString> cells;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            cells.insert({firstRow + r, c}, rows[r][c]);
    }
    return cells;
}

QString repeated(const QString& unit, int count)
{
    return unit.repeated(count);
}

// Chinese text that does not compress much (an .xlsx is a zip file).
QString scrambledChinese(int length, quint32 seed)
{
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        text[i] = QChar(char16_t(0x4E00 + (seed >> 8) % 0x5000));
    }
    return text;
}

// Every entry of a folder, hidden ones included (temporary files of a save are hidden).
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A tiny file system for saves that fill the disk: a tmpfs mounted in a mount namespace of this
// process's own, so nothing outside sees it. Needs the privilege to mount.
class TinyFileSystem {
public:
    TinyFileSystem(const QString& at, int kilobytes) : m_path(QFile::encodeName(at))
    {
        static const bool ownNamespace =
            unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = ownNamespace && QDir().mkpath(at) &&
                    mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            umount(m_path.constData());
    }
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};
}  // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void catalogueRows_data() { addKindRows(); }
    void catalogueRows()
    {
        QFETCH(Kind, kind);
        const QList<QStringList> rows{
            {"ISBN书号", "书名", "作者", "出版社", "复本", "录入时间"},
            {"9787020002207", "红楼梦", "曹雪芹", "人民文学出版社", "3", "2024-03-01 09:15:00"},
            {"9787544253994", "百年孤独", "加西亚·马尔克斯", "南海出版公司", "12", "2023-11-20 17:02:45"},
        };
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        writeLikeExport(book->addSheet(QStringLiteral("Sheet1")), format, rows);
        const QString file = path(QStringLiteral("catalogue") + extension(kind));
        QVERIFY(book->save(file));
        book.reset();

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.names(), QStringList{"Sheet1"});
        compareTextCells(read.sheets[0], asCells(rows));
    }

    void unicodeTexts_data() { addKindRows(); }
    void unicodeTexts()
    {
        QFETCH(Kind, kind);
        const QList<QStringList> rows{
            {"简体中文书名", "繁體書名", QString::fromUtf8("\xF0\xA0\xAE\xB7野家"), QString::fromUtf8("📚😀")},
            {"Café Müller ÿ", " 前后有空格 ", "第一行\n第二行", "制表\t符"},
            {"αβγ", "Кириллица", "한국어", "日本語のテキスト"},
        };
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        writeLikeExport(sheet, format, rows);
        QVERIFY(sheet->writeStr(3, 0, QString()));
        sheet->setCellFormat(3, 0, format);
        // Lone surrogates are no text: they become U+FFFD, as in any UTF-8 output.
        QVERIFY(sheet->writeStr(3, 1, QStringLiteral("孤") + QChar(0xD800) + QStringLiteral("立") + QChar(0xDC00), format));
        const QString file = path(QStringLiteral("unicode") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        ReadSheet texts = read.sheets.value(0);
        const ReadCell empty = texts.cells.take({3, 0});
        QMap<CellKey, QString> expected = asCells(rows);
        expected.insert({3, 1}, QStringLiteral("孤\uFFFD立\uFFFD"));
        compareTextCells(texts, expected);
        // An empty text stays a text cell in .xls; libxlsxwriter writes it as an empty cell that
        // keeps its format.
        QCOMPARE(empty.type, kind == Kind::Xls ? QStringLiteral("text") : QStringLiteral("blank"));
        QCOMPARE(empty.text, QString());
        QCOMPARE(empty.borders, kThinAround);
    }

    void emptySheet_data() { addKindRows(); }
    void emptySheet()
    {
        QFETCH(Kind, kind);
        auto book = Workbook::create(kind);
        book->addFormat()->setBorder(BorderStyle::Thin);
        QVERIFY(book->addSheet(QStringLiteral("Sheet1")));
        const QString file = path(QStringLiteral("empty") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.names(), QStringList{"Sheet1"});
        QVERIFY(read.sheets[0].cells.isEmpty());
    }

    // Enough text that the shared string table runs over many CONTINUE records, with strings of
    // every kind (8-bit, UTF-16, surrogate pairs) crossing record boundaries at many offsets.
    void longStringTable_data() { addKindRows(); }
    void longStringTable()
    {
        QFETCH(Kind, kind);
        const QString pairs = QString::fromUtf8("😀📚\xF0\xA0\xAE\xB7");  // three surrogate pairs
        QList<QStringList> rows;
        for (int i = 0; i < 240; ++i) {
            const int length = 1 + (i * 977) % 9000;
            QString text;
            switch (i % 4) {
            case 0:
                text = repeated(QStringLiteral("abcdefghij"), length / 10 + 1).left(length);
                break;
            case 1:
                text = repeated(QStringLiteral("Müller é ÿ "), length / 11 + 1).left(length);
                break;
            case 2:
                text = repeated(QStringLiteral("中文摘要内容"), length / 6 + 1).left(length);
                break;
            default:  // an odd or even number of units before the pairs
                text = QString(i % 3, QChar(u'书')) + repeated(pairs, length / 6 + 1);
                break;
            }
            // A prefix of whole characters: one unit more where the prefix would end inside a pair.
            const bool endsInPair = i < text.size() && text.at(i).isHighSurrogate();
            rows << QStringList{text, QString::number(i), text.left(endsInPair ? i + 2 : i + 1)};
        }
        rows << QStringList{QString(32767, QLatin1Char('x')), QString(32767, QChar(u'书')),
                            repeated(pairs, 5461) + QStringLiteral("a")};
        rows << QStringList{QString(), rows[5][0], rows[6][0]};  // repeats share their entry
        // Many short strings, so that strings start at every offset near the ends of records.
        for (int i = 0; i < 20000; ++i)
            rows << QStringList{i % 2 ? QString::number(i * 7) : QStringLiteral("书") + QString::number(i)};

        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        writeLikeExport(book->addSheet(QStringLiteral("Sheet1")), format, rows);
        const QString file = path(QStringLiteral("strings") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QMap<CellKey, QString> expected = asCells(rows);
        ReadSheet sheet = read.sheets.value(0);
        if (kind == Kind::Xlsx) {  // the empty text is an empty cell there (see unicodeTexts)
            expected.remove({241, 0});
            sheet.cells.remove({241, 0});
        } else {  // split where it outgrew a record, not written as a longer record
            QCOMPARE(read.longestRecord, 8224);
        }
        compareTextCells(sheet, expected);
    }

    void chineseFileName_data() { addKindRows(); }
    void chineseFileName()
    {
        QFETCH(Kind, kind);
        const QString folder = path(QStringLiteral("导出的 书目") + extension(kind));
        QVERIFY(QDir().mkpath(folder));
        const QString name = QStringLiteral("图书目录 2024") + extension(kind);
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        writeLikeExport(book->addSheet(QStringLiteral("Sheet1")), format, {{"ISBN书号", "书名"}});
        QVERIFY(book->save(folder + QLatin1Char('/') + name));

        QCOMPARE(entriesOf(folder), QStringList{name});
        const ReadBack read = readBack(folder + QLatin1Char('/') + name, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        compareTextCells(read.sheets.value(0), {{{0, 0}, "ISBN书号"}, {{0, 1}, "书名"}});
    }

    // A cell outside the kind's rows and columns, or with a text longer than a cell holds, is
    // refused and leaves the others alone; rows past 32,767 are ordinary rows.
    void cellLimits_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<int>>("accepted");  // row, column pairs
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("xls") << Kind::Xls << QList<int>{0, 0, 32768, 1, 40000, 2, 65535, 255}
                             << QList<int>{65536, 0, 0, 256, -1, 0, 0, -1, 70000, 3};
        QTest::newRow("xlsx") << Kind::Xlsx << QList<int>{0, 0, 40000, 2, 65536, 256, 1048575, 16383}
                              << QList<int>{1048576, 0, 0, 16384, -1, 0, 0, -1};
    }
    void cellLimits()
    {
        QFETCH(Kind, kind);
        QFETCH(QList<int>, accepted);
        QFETCH(QList<int>, refused);
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        QMap<CellKey, QString> expected;
        for (int i = 0; i + 1 < refused.size() || i + 1 < accepted.size(); i += 2) {
            // refused and accepted cells interleaved: a refusal does not stop what follows
            if (i + 1 < refused.size()) {
                QVERIFY2(!sheet->writeStr(refused[i], refused[i + 1], QStringLiteral("no"), format),
                         qPrintable(QStringLiteral("(%1, %2)").arg(refused[i]).arg(refused[i + 1])));
                sheet->setCellFormat(refused[i], refused[i + 1], format);
            }
            if (i + 1 < accepted.size()) {
                const QString text = QStringLiteral("%1,%2").arg(accepted[i]).arg(accepted[i + 1]);
                QVERIFY2(sheet->writeStr(accepted[i], accepted[i + 1], text),
                         qPrintable(QStringLiteral("(%1, %2)").arg(accepted[i]).arg(accepted[i + 1])));
                sheet->setCellFormat(accepted[i], accepted[i + 1], format);
                expected.insert({accepted[i], accepted[i + 1]}, text);
            }
        }
        QVERIFY(!sheet->writeStr(1, 0, QString(32768, QLatin1Char('x')), format));
        QVERIFY(sheet->writeStr(1, 1, QString(32767, QChar(u'书')), format));
        expected.insert({1, 1}, QString(32767, QChar(u'书')));
        const QString file = path(QStringLiteral("limits") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        compareTextCells(read.sheets.value(0), expected);
    }

    // Texts made fit for a cell: cut at 32,767 units, never inside a surrogate pair, and lone
    // surrogates replaced; each reads back as fitted, and only what changed is reported.
    void textsFittedToCells_data() { addKindRows(); }
    void textsFittedToCells()
    {
        QFETCH(Kind, kind);
        const QString pair = QStringLiteral("😀");
        const QChar high(0xD800);
        const QChar low(0xDC00);
        const QString a32765(32765, QLatin1Char('a'));
        const QString a32766(32766, QLatin1Char('a'));
        const QString a32767(32767, QLatin1Char('a'));
        struct Case {
            QString text;
            QString fitted;
            bool cut;
            bool replaced;
        };
        const QList<Case> cases{
            {QStringLiteral("红楼梦") + pair, QStringLiteral("红楼梦") + pair, false, false},
            {QString(32767, QChar(u'书')), QString(32767, QChar(u'书')), false, false},
            {QString(40000, QChar(u'书')), QString(32767, QChar(u'书')), true, false},
            {a32766 + pair + QStringLiteral("bbb"), a32766, true, false},              // the pair would be split
            {a32765 + pair + QStringLiteral("bbb"), a32765 + pair, true, false},       // the pair ends at the limit
            {a32766 + high + QStringLiteral("bbb"), a32766 + u'\uFFFD', true, true},    // a lone half at the limit
            {a32767 + high + QStringLiteral("bbb"), a32767, true, false},              // only in what is cut off
            {QStringLiteral("孤") + high + QStringLiteral("立") + low, QStringLiteral("孤\uFFFD立\uFFFD"), false, true},
            {QString(low) + high + pair, QStringLiteral("\uFFFD\uFFFD") + pair, false, true},  // halves in the wrong order
        };
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        QMap<CellKey, QString> expected;
        for (int i = 0; i < cases.size(); ++i) {
            const wb::CellText cell = wb::fitToCell(cases[i].text);
            QCOMPARE(cell.text, cases[i].fitted);
            QVERIFY2(cell.cut == cases[i].cut && cell.replaced == cases[i].replaced, qPrintable(QString::number(i)));
            QVERIFY(sheet->writeStr(i, 0, cell.text, format));
            expected.insert({i, 0}, cases[i].fitted);
        }
        const QString file = path(QStringLiteral("fitted") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        compareTextCells(read.sheets.value(0), expected);
    }

    // Cells written in any order, formatted before their text, written again: the file holds
    // each cell once with its last text and format.
    void anyWriteOrder_data() { addKindRows(); }
    void anyWriteOrder()
    {
        QFETCH(Kind, kind);
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        sheet->writeStr(3, 2, QStringLiteral("last row first"));
        sheet->setCellFormat(3, 2, format);
        sheet->setCellFormat(0, 1, format);  // format first, then the text keeps it
        sheet->writeStr(0, 1, QStringLiteral("b"));
        sheet->writeStr(0, 0, QStringLiteral("old"), format);
        sheet->writeStr(2, 0, QStringLiteral("plain"), format);
        sheet->writeStr(0, 0, QStringLiteral("new"));  // a text without format keeps the format
        sheet->setCellFormat(2, 0, nullptr);           // the format taken away again
        sheet->setCellFormat(1, 3, format);            // no text: an empty bordered cell
        sheet->writeStr(1, 0, QStringLiteral("plain too"));
        sheet->setCellFormat(4, 4, format);  // formatted, then taken away: no cell at all
        sheet->setCellFormat(4, 4, nullptr);
        const QString file = path(QStringLiteral("order") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const QMap<CellKey, ReadCell>& cells = read.sheets.value(0).cells;
        struct Expected {
            CellKey key;
            QString type;
            QString text;
            QStringList borders;
        };
        const QList<Expected> expected{
            {{0, 0}, "text", "new", kThinAround},    {{0, 1}, "text", "b", kThinAround},
            {{1, 0}, "text", "plain too", kNoBorders}, {{1, 3}, "blank", "", kThinAround},
            {{2, 0}, "text", "plain", kNoBorders},   {{3, 2}, "text", "last row first", kThinAround},
        };
        QCOMPARE(cells.size(), expected.size());
        for (const Expected& e : expected) {
            QVERIFY2(cells.contains(e.key), qPrintable(QStringLiteral("(%1, %2)").arg(e.key.first).arg(e.key.second)));
            QCOMPARE(cells[e.key].type, e.type);
            QCOMPARE(cells[e.key].text, e.text);
            QCOMPARE(cells[e.key].borders, e.borders);
        }
    }

    void severalSheets_data() { addKindRows(); }
    void severalSheets()
    {
        QFETCH(Kind, kind);
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        QVERIFY(book->addSheet(QStringLiteral("Sheet1")));
        for (const QString& refused : {QString(), QStringLiteral("SHEET1"), QString(32, QLatin1Char('n')),
                                       QStringLiteral("a/b"), QStringLiteral("a[1]"), QStringLiteral("what?"),
                                       QStringLiteral("'quoted'")})
            QVERIFY2(!book->addSheet(refused), qPrintable(refused));
        wb::Sheet* second = book->addSheet(QStringLiteral("书目 第二页"));
        wb::Sheet* third = book->addSheet(QString(31, QChar(u'表')));
        QVERIFY(second && third);
        writeLikeExport(second, format, {{"第二页", "2"}});
        writeLikeExport(third, format, {{"第三页"}, {"3"}});
        const QString file = path(QStringLiteral("sheets") + extension(kind));
        QVERIFY(book->save(file));

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.names(), (QStringList{"Sheet1", "书目 第二页", QString(31, QChar(u'表'))}));
        QVERIFY(read.sheets[0].cells.isEmpty());
        compareTextCells(read.sheets[1], {{{0, 0}, "第二页"}, {{0, 1}, "2"}});
        compareTextCells(read.sheets[2], {{{0, 0}, "第三页"}, {{1, 0}, "3"}});
    }

    // Large enough that the FAT outgrows the compound file's header (DIFAT sectors) and with rows
    // well past 32,767.
    void largeWorkbook_data() { addKindRows(); }
    void largeWorkbook()
    {
        QFETCH(Kind, kind);
        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        const QString summary = repeated(QStringLiteral("这是一本关于图书馆管理的书，"), 90);
        QMap<CellKey, QString> expected;
        for (int r = 0; r < 40000; ++r) {
            QStringList row{QStringLiteral("第%1行").arg(r)};
            if (r < 3000)
                row << QString::number(r) + summary << summary + QString::number(r);
            writeLikeExport(sheet, format, {row}, r);
            for (int c = 0; c < row.size(); ++c)
                expected.insert({r, c}, row[c]);
        }
        const QString file = path(QStringLiteral("large") + extension(kind));
        QVERIFY(book->save(file));
        if (kind == Kind::Xls)  // over 109 FAT sectors of 128 sectors of 512 bytes
            QVERIFY(QFileInfo(file).size() > 109 * 128 * 512);

        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        compareTextCells(read.sheets.value(0), expected);
    }

    void saveReplacesFile_data() { addKindRows(); }
    void saveReplacesFile()
    {
        QFETCH(Kind, kind);
        const QString file = path(QStringLiteral("replaced") + extension(kind));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'o'));
        }
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(file, permissions));
        const QStringList before = entriesOf(m_dir.path());

        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        writeLikeExport(book->addSheet(QStringLiteral("Sheet1")), format, {{"新内容"}});
        QVERIFY(book->save(file));

        QCOMPARE(entriesOf(m_dir.path()), before);
        QCOMPARE(QFile::permissions(file), permissions | QFile::ReadUser | QFile::WriteUser);
        const ReadBack read = readBack(file, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        compareTextCells(read.sheets.value(0), {{{0, 0}, "新内容"}});
    }

    // A save that cannot be done returns false and leaves no file of its own behind; a file that
    // was under the name stays as it was.
    void saveFailures_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("failure");
        for (const QString& failure : {"missing folder", "name is a folder", "read-only folder", "disk full"}) {
            QTest::addRow("xls, %s", qPrintable(failure)) << Kind::Xls << failure;
            QTest::addRow("xlsx, %s", qPrintable(failure)) << Kind::Xlsx << failure;
        }
    }
    void saveFailures()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QString folder = dir.path();
        std::unique_ptr<TinyFileSystem> tiny;
        if (failure == QLatin1String("disk full")) {
            folder = dir.filePath(QStringLiteral("tiny"));
            tiny = std::make_unique<TinyFileSystem>(folder, 256);
            if (!tiny->isMounted())
                QSKIP("needs the privilege to mount a file system");
        } else if (failure == QLatin1String("read-only folder") && geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        QString file = folder + QStringLiteral("/books") + extension(kind);
        const QByteArray oldContent(1000, 'o');
        if (failure == QLatin1String("missing folder")) {
            file = folder + QStringLiteral("/missing/books") + extension(kind);
        } else if (failure == QLatin1String("name is a folder")) {
            QVERIFY(QDir().mkdir(file));
        } else {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(oldContent);
        }
        const QStringList before = entriesOf(folder);
        struct statvfs space {};
        statvfs(QFile::encodeName(folder).constData(), &space);
        const auto freeBefore = space.f_bfree;

        wb::Format* format = nullptr;
        auto book = borderedBook(kind, &format);
        wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
        for (int r = 0; r < 200; ++r)
            writeLikeExport(sheet, format, {{scrambledChinese(2000, r), scrambledChinese(2000, r + 1000)}}, r);

        bool saved = true;
        if (failure == QLatin1String("read-only folder")) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            saved = book->save(file);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            saved = book->save(file);
        }
        QVERIFY(!saved);
        QCOMPARE(entriesOf(folder), before);
        if (tiny) {  // nothing deleted is still held open
            statvfs(QFile::encodeName(folder).constData(), &space);
            QCOMPARE(space.f_bfree, freeBefore);
        }
        if (failure == QLatin1String("name is a folder")) {
            QVERIFY(QFileInfo(file).isDir());
        } else if (failure != QLatin1String("missing folder")) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), oldContent);
        }

        // The same workbook saves once the name is usable.
        const QString usable = dir.filePath(QStringLiteral("usable") + extension(kind));
        QVERIFY(book->save(usable));
        const ReadBack read = readBack(usable, kind);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.sheets.value(0).cells.size(), 400);
    }
};

SHELFWICK_TEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
