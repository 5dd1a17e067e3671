// Recording a book into a large catalogue, against a bare SQLCipher full read of the same file.
//
// For catalogues of 1,000, 10,000 and 100,000 books in the real encrypted file, shown in the real
// main window: the median time of one RecordBook (a new book, and further copies of a held one),
// each including the grid's refresh and the total, over the median time of reading
// "select * from MainData order by 录入时间 desc" with every column of every row taken as text
// through the SQLCipher C API. Also the program's resident memory with the largest catalogue shown,
// against the catalogue's text bytes. Target: ratio <= 2.0 at 100,000; memory <= 3x.
//
// Usage: bench_recording [runs] [sizes...]   (defaults: 9 runs; 1000 10000 100000)
#include "support/BookDatabase.h"

#include "catalogue/FrmMain.h"
#include "shared/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Chinese prose to cut the long texts from (3 UTF-8 bytes a character).
const QString kProse = QStringLiteral(
    "本书以一座江南小城为背景，讲述了三代人在时代变迁中的悲欢离合。作者以细腻的笔触描绘了普通人的日常生活，"
    "展现了他们在命运面前的坚韧与温情。全书结构严谨，语言朴实，人物形象鲜明，是一部值得反复品读的当代文学佳作。"
    "作品出版后广受好评，曾获多项文学奖项，并被译成多种文字在海外出版。");

void fill(const QString& path, int books)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = testBookPassword().toUtf8();
    sqlite3_key(db, key.constData(), key.size());
    const char* sql =
        "insert into MainData "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?1) "
        "select printf('978%010d', i), '书名' || substr(?2, 1 + i % 40, 8) || i, '作者' || substr(?2, 1 + i % 30, 2), "
        "'人民文学出版社', printf('%04d-%02d', 1980 + i % 40, 1 + i % 12), cast(100 + i % 700 as text), "
        "printf('http://img.isbn.example/cover/%d.jpg', i), printf('%d.00', 10 + i % 90), substr(?2, 1 + i % 50, 10), "
        "substr(?2, 1 + i % 20, 60), substr(?2, 1 + i % 10, 150), 'I247.5', 1 + i % 5, "
        "datetime('2020-01-01 00:00:00', '+' || i || ' minutes'), '' from n";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("fill: %s", sqlite3_errmsg(db));
    sqlite3_bind_int(stmt, 1, books);
    const QByteArray prose = kProse.toUtf8();
    sqlite3_bind_text(stmt, 2, prose.constData(), prose.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("fill: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

// The bare read: every column of every row as text. Returns the text bytes read.
qint64 bareRead(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from MainData order by 录入时间 desc", -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_text(stmt, c))
                bytes += sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

double msSince(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::startRecording();

    int runs = 9;
    QList<int> sizes = {1000, 10000, 100000};
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes.append(atoi(argv[i]));
    }

    std::printf("%9s %12s %12s %12s %9s %9s\n", "books", "bare read", "new book", "more copies", "new/read",
                "more/read");
    qint64 lastTextBytes = 0;
    qint64 lastResident = 0;
    for (const int books : sizes) {
        TestProgramFolder folder;
        fill(folder.databasePath(), books);

        FrmMain window;
        window.Show();
        QApplication::processEvents();

        sqlite3* bare = nullptr;
        sqlite3_open_v2(QFile::encodeName(folder.databasePath()).constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray key = testBookPassword().toUtf8();
        sqlite3_key(bare, key.constData(), key.size());
        qint64 textBytes = bareRead(bare);  // warm-up, and the catalogue's text bytes

        BookRecord book;
        book.title = QStringLiteral("基准测试用书");
        book.author = QStringLiteral("测试作者");
        book.summary = kProse.left(150);
        std::vector<double> reads, added, more;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            bareRead(bare);
            reads.push_back(msSince(t));

            t.restart();
            window.RecordBook(QStringLiteral("BENCH-%1").arg(run), book, 1);
            added.push_back(msSince(t));
            QApplication::processEvents();

            t.restart();
            window.RecordBook(QStringLiteral("9780000000001"), book, 1);
            more.push_back(msSince(t));
            QApplication::processEvents();
        }
        sqlite3_close_v2(bare);

        const double read = median(reads), add = median(added), copies = median(more);
        std::printf("%9d %10.1fms %10.1fms %10.1fms %9.2f %9.2f\n", books, read, add, copies, add / read,
                    copies / read);
        std::fflush(stdout);
        lastTextBytes = textBytes;
        lastResident = residentBytes();
        window.close();
    }
    std::printf("\nresident memory with %d books shown: %.1f MB; catalogue text: %.1f MB; ratio %.2f\n",
                sizes.last(), lastResident / 1048576.0, lastTextBytes / 1048576.0,
                double(lastResident) / double(lastTextBytes));
    return 0;
}
