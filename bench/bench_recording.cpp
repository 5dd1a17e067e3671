// What one scan costs as the catalogue grows, in the real main window over the real encrypted file.
//
// For each size, a catalogue of realistic books (复本 1 for almost every book, entry times spread
// over six years in the order they were entered, texts of the lengths a data interface gives) is
// written, and then timed, as medians over the runs:
// - a bare full read: open and key the file, read "select * from MainData order by 录入时间 desc"
//   with every cell taken as text through the SQLCipher C API, close;
// - the start-up: the main window's load and first showing, up to the shown grid;
// - one recording of a new book, and one of further copies of a held book with 1 copy, each with
//   the grid refreshed and the total shown (RecordBook);
// - one removal of a selected book (DataDel on one grid row);
// - the peak resident memory while recording and removing, against the catalogue's text bytes.
// The last line, beginning with "flat:", sets the largest size against the smallest.
//
// Usage: bench_recording [runs] [sizes...]   (defaults: 7 runs; 1000 100000)
#include "support/BookDatabase.h"
#include "support/TestMain.h"

#include "catalogue/FrmMain.h"
#include "platform/grid/FlexGrid.h"
#include "shared/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class Random {
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    int below(int bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(bound));
    }
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    quint32 m_state;
};

// Chinese prose to cut the descriptive texts from.
const QString kProse = QStringLiteral(
    "本书以一座江南小城为背景，讲述了三代人在时代变迁中的悲欢离合。作者以细腻的笔触描绘了普通人的日常生活，"
    "展现了他们在命运面前的坚韧与温情。全书结构严谨，语言朴实，人物形象鲜明，是一部值得反复品读的当代文学佳作。"
    "作品出版后广受好评，曾获多项文学奖项，并被译成多种文字在海外出版。书中既有对历史的深沉回望，也有对当下的"
    "冷静观察，作者把个人的命运放进宏大的时代之中，让读者在一个家庭的起落里看见一个国家的变化。本书适合广大"
    "文学爱好者阅读，也可供高等院校相关专业师生参考。作者长期从事文学创作与研究工作，出版有长篇小说、散文集"
    "和评论集多部，作品多次入选各类年度排行榜，现任某大学中文系教授、博士生导师，兼任省作家协会副主席。");
const QStringList kSurnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                               QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("欧阳"), QStringLiteral("周")};
const QStringList kGiven = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("建国"), QStringLiteral("敏"),
                            QStringLiteral("晓明"), QStringLiteral("静"), QStringLiteral("海涛"), QStringLiteral("丽")};
const QStringList kPublishers = {QStringLiteral("人民文学出版社"), QStringLiteral("商务印书馆"),
                                 QStringLiteral("中华书局"), QStringLiteral("上海译文出版社"),
                                 QStringLiteral("生活·读书·新知三联书店"), QStringLiteral("北京大学出版社")};
const QStringList kClasses = {QStringLiteral("I247.5"), QStringLiteral("K20"), QStringLiteral("B82"),
                              QStringLiteral("TP312"), QStringLiteral("G624.2"), QStringLiteral("I561.45")};

QString prose(Random& random, int length)
{
    static const QString pool = kProse.repeated(3);
    return pool.mid(random.below(int(pool.size()) - length), length);
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

sqlite3* openKeyed(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
        qFatal("open: %s", sqlite3_errmsg(db));
    const QByteArray key = testBookPassword().toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    return db;
}

// ISBN of the n-th book written.
QString isbnOf(int n)
{
    return QStringLiteral("978%1").arg(7000000000LL + n, 10, 10, QLatin1Char('0'));
}

void fill(const QString& path, int books)
{
    sqlite3* db = openKeyed(path, SQLITE_OPEN_READWRITE);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "insert into MainData values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')", -1,
                           &stmt, nullptr) != SQLITE_OK)
        qFatal("fill: %s", sqlite3_errmsg(db));
    Random random(20240601);
    const QDateTime first(QDate(2019, 1, 1), QTime(8, 0));
    const qint64 span = qint64(6) * 365 * 24 * 3600;
    for (int n = 0; n < books; ++n) {
        const QString author = kSurnames[random.below(int(kSurnames.size()))] + kGiven[random.below(int(kGiven.size()))];
        const int roll = random.below(100);
        const int copies = roll < 95 ? 1 : roll < 99 ? 2 : random.between(3, 10);
        // Entered one after another: the entry times rise with the rows.
        const QDateTime entered = first.addSecs(span * n / books + random.below(int(span / books / 2 + 1)));
        bindText(stmt, 1, isbnOf(n));
        bindText(stmt, 2, prose(random, random.between(4, 16)));
        bindText(stmt, 3, author + QStringLiteral(" 著"));
        bindText(stmt, 4, kPublishers[random.below(int(kPublishers.size()))]);
        bindText(stmt, 5, QStringLiteral("%1-%2").arg(random.between(1980, 2024)).arg(random.between(1, 12), 2, 10, QLatin1Char('0')));
        bindText(stmt, 6, QString::number(random.between(96, 900)));
        bindText(stmt, 7, QStringLiteral("http://img.isbn.example/cover/l/public/s%1.jpg").arg(random.below(90000000), 8, 10, QLatin1Char('0')));
        bindText(stmt, 8, QStringLiteral("%1.00").arg(random.between(12, 128)));
        bindText(stmt, 9, QStringList{prose(random, 2), prose(random, 3), prose(random, 2)}.join(QLatin1Char(' ')));
        bindText(stmt, 10, author + prose(random, random.between(30, 150)));
        bindText(stmt, 11, prose(random, random.between(80, 400)));
        bindText(stmt, 12, kClasses[random.below(int(kClasses.size()))]);
        sqlite3_bind_int(stmt, 13, copies);
        bindText(stmt, 14, entered.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("fill: %s", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

// The bare read: open and key, every column of every row as text, close. Returns the text bytes.
qint64 bareRead(const QString& path)
{
    sqlite3* db = openKeyed(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select * from MainData order by 录入时间 desc", -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("read: %s", sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(stmt);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_text(stmt, c))
                bytes += sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// From here on the peak resident memory counts anew, from what is resident now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        std::fprintf(stderr, "cannot reset the peak resident memory: it counts from the start\n");
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    int books = 0;
    double bareRead = 0, startUp = 0, newBook = 0, moreCopies = 0, removal = 0;
    qint64 textBytes = 0, peakResident = 0;
};

void recordAndRemove(Figures& f, int runs);
void startUp(Figures& f, const QString& path, int runs);

Figures measure(int books, int runs)
{
    Figures f;
    f.books = books;
    TestProgramFolder folder;
    fill(folder.databasePath(), books);
    f.textBytes = bareRead(folder.databasePath());  // warms the file cache as well

    recordAndRemove(f, runs);
    startUp(f, folder.databasePath(), runs);
    return f;
}

// Recording and removing in the window as it was loaded: the peak memory is theirs.
void recordAndRemove(Figures& f, int runs)
{
    const int books = f.books;
    FrmMain window;
    window.Show();
    QApplication::processEvents();
    auto* grid = window.findChild<grid::FlexGrid*>(QStringLiteral("DG1"));
    QAction* remove = window.findChild<QAction*>(QStringLiteral("DataDel"));

    BookRecord book;
    book.title = QStringLiteral("基准测试用书");
    book.author = QStringLiteral("测试作者 著");
    book.publisher = kPublishers.first();
    book.authorIntro = kProse.left(90);
    book.summary = kProse.mid(40, 240);
    resetPeakResident();
    std::vector<double> added, more, removed;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        window.RecordBook(QStringLiteral("BENCH-%1").arg(run), book, 1);
        added.push_back(msSince(t));
        QApplication::processEvents();

        // Books from all over the catalogue, each held once.
        t.restart();
        window.RecordBook(isbnOf(books / 3 + run * (books / (3 * runs))), book, 1);
        more.push_back(msSince(t));
        QApplication::processEvents();

        grid->setRow(grid->Rows() / 2);
        t.restart();
        remove->trigger();
        removed.push_back(msSince(t));
        QApplication::processEvents();
    }
    f.peakResident = statusBytes("VmHWM:");
    f.newBook = median(added);
    f.moreCopies = median(more);
    f.removal = median(removed);
    if (!MessageBox::shown().isEmpty())
        qFatal("a box was shown: %s", qPrintable(MessageBox::shown().first().text));
    window.close();
}

// The start-up, each in a window of its own, against the bare read.
void startUp(Figures& f, const QString& path, int runs)
{
    std::vector<double> reads, startUps;
    for (int run = 0; run < std::max(3, runs / 2); ++run) {
        QElapsedTimer t;
        t.start();
        bareRead(path);
        reads.push_back(msSince(t));

        t.restart();
        auto window = std::make_unique<FrmMain>();
        window->Show();
        QApplication::processEvents();
        startUps.push_back(msSince(t));
        window->close();
    }
    f.bareRead = median(reads);
    f.startUp = median(startUps);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::startRecording();
    quietOffscreenWarnings();

    int runs = 7;
    QList<int> sizes = {1000, 100000};
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes.append(atoi(argv[i]));
    }

    std::printf("%8s %10s %10s %10s %10s %10s %9s %9s\n", "books", "bare read", "start-up", "new book",
                "copies", "removal", "text MB", "peak MB");
    std::vector<Figures> all;
    for (const int books : sizes) {
        const Figures f = measure(books, runs);
        std::printf("%8d %8.1fms %8.1fms %8.2fms %8.2fms %8.2fms %9.1f %9.1f\n", f.books, f.bareRead, f.startUp,
                    f.newBook, f.moreCopies, f.removal, f.textBytes / 1048576.0, f.peakResident / 1048576.0);
        std::fflush(stdout);
        all.push_back(f);
    }
    const Figures& small = all.front();
    const Figures& large = all.back();
    auto verdict = [](double ratio, double target) { return ratio <= target ? "ok" : "OVER"; };
    const double added = large.newBook / small.newBook, copies = large.moreCopies / small.moreCopies,
                 removed = large.removal / small.removal,
                 memory = double(large.peakResident) / double(large.textBytes),
                 startUp = large.startUp / large.bareRead;
    std::printf("flat: %d/%d books: new book %.2fx (%s <= 3), further copies %.2fx (%s <= 3), removal %.2fx "
                "(%s <= 3); at %d: peak memory %.2fx text (%s <= 3), start-up %.2fx bare read (%s <= 1.5)\n",
                large.books, small.books, added, verdict(added, 3), copies, verdict(copies, 3), removed,
                verdict(removed, 3), large.books, memory, verdict(memory, 3), startUp, verdict(startUp, 1.5));
    return 0;
}
