// Export of a full catalogue (32,767 books x 15 columns, the most the export addresses) through
// the workbook layer, the way the export writes it: per cell the text made fit for a cell, written
// without format, then the bordered format. Each format runs in a child process of its own so
// that peak memory figures do not mix; the table gives the median (and the fastest) of the runs.
//
//   bench_export [--runs N] [--dir FOLDER]
#include "platform/workbook/CellText.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
// Row 0 holds the headings, so the sheet has 32,768 rows and 32,768 x 15 = 491,520 cells.
constexpr int kBooks = 32767;
constexpr int kColumns = 15;

// Linear congruential generator whose state wraps modulo 2^32. The fixed seed makes each child of
// the same program build the same texts, so both formats export equal data.
class Random {
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    quint32 next(quint32 bound)
    {
        // The low bits of such a generator repeat after short periods, so the lowest 8 are
        // dropped. That leaves 24 bits: results stay below 16,777,216 however large the bound, and
        // the bound must not be 0.
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % bound;
    }

private:
    quint32 m_state;
};

// N is deduced from the array, so a word list can grow without a count to keep in step.
template <std::size_t N>
QString pick(Random& random, const char16_t* const (&words)[N])
{
    return QString::fromUtf16(words[random.next(N)]);
}

// The grid's texts: a header row and one row a book, as the catalogue shows them.
std::vector<QString> catalogueTexts()
{
    // The order here must match the order of the push_back calls for each book; nothing else ties
    // a heading to its column.
    static const char16_t* const header[kColumns] = {
        u"ISBN书号", u"书名", u"作者", u"出版社", u"出版日期", u"价格", u"页数", u"复本",
        u"分类号", u"索书号", u"丛书名", u"主题词", u"摘要", u"馆藏地点", u"录入时间"};
    static const char16_t* const titleWords[] = {
        u"中国", u"历史", u"文学", u"简史", u"哲学", u"科学", u"城市", u"山河", u"岁月", u"故事", u"原理",
        u"导论", u"研究", u"传统", u"现代", u"艺术", u"经济", u"社会", u"自然", u"之旅", u"笔记", u"札记"};
    static const char16_t* const surnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"赵", u"黄",
                                               u"周", u"吴", u"欧阳", u"司马", u"诸葛"};
    static const char16_t* const givenNames[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊",
                                                 u"军", u"洋", u"勇", u"艳", u"杰", u"涛", u"明", u"超"};
    static const char16_t* const publishers[] = {
        u"人民文学出版社", u"商务印书馆", u"中华书局", u"生活·读书·新知三联书店", u"上海译文出版社",
        u"北京大学出版社", u"清华大学出版社", u"译林出版社", u"作家出版社", u"科学出版社",
        u"机械工业出版社", u"南海出版公司"};
    static const char16_t* const sentences[] = {
        u"本书以翔实的史料为基础，系统梳理了相关领域的发展脉络。",
        u"作者结合多年的研究与实践经验，深入浅出地阐述了核心概念。",
        u"全书共分十二章，每章后附有思考题与参考文献，便于读者进一步学习。",
        u"书中收录了大量珍贵的图片和档案资料，具有很高的收藏价值。",
        u"这是一部面向大众的通俗读物，也适合作为高等院校的教学参考书。",
        u"作品以细腻的笔触描绘了普通人的生活，展现了时代变迁中的人情冷暖。",
        u"译者在忠实原文的基础上力求语言流畅，使译本兼具准确性与可读性。",
        u"本版在初版基础上进行了全面修订，补充了近年来的最新研究成果。",
        u"书末附有人名索引、地名索引和大事年表，方便检索。",
        u"该书曾获多项国家级图书奖，被誉为同类著作中的经典之作。",
        u"The book also includes an English abstract and a bibliography of 300 entries."};
    static const char16_t* const places[] = {u"一楼中文图书借阅区", u"二楼社科阅览室", u"三楼外文书库",
                                             u"四楼密集书库", u"古籍特藏室"};

    std::vector<QString> texts;
    // Reserving avoids regrowth, which would briefly hold two buffers and raise the process's peak
    // before the export, hiding part of what the export adds.
    texts.reserve(std::size_t(kBooks + 1) * kColumns);
    for (const char16_t* h : header)
        texts.push_back(QString::fromUtf16(h));
    Random random(20240301);
    for (int book = 0; book < kBooks; ++book) {
        // Distinct 13-digit numbers: book 0 gives 9787510000000, book 1 gives 9787510000007. The
        // last digit is not computed as a check digit.
        const QString isbn = QStringLiteral("97875%1").arg(10000000 + book * 7, 8, 10, QLatin1Char('0'));
        QString title = pick(random, titleWords) + pick(random, titleWords);
        if (random.next(3) == 0)
            title += QStringLiteral("（第%1版）").arg(1 + random.next(5));
        const QString author = pick(random, surnames) + pick(random, givenNames) +
                               (random.next(2) ? pick(random, givenNames) : QString());
        QString summary;
        // 6 to 15 sentences. The book number appended below makes each summary distinct, so no two
        // books share that text.
        const int sentenceCount = 6 + int(random.next(10));  // a few hundred characters
        for (int i = 0; i < sentenceCount; ++i)
            summary += pick(random, sentences);
        summary += QStringLiteral("（馆藏编号 %1）").arg(book);
        // Entry times strictly rise: the step is 4217 s and the random part at most 3599 s, so a
        // book never reaches the next one's earliest time. UTC keeps daylight saving out of it.
        const QDateTime entered =
            QDateTime(QDate(2019, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(book) * 4217 + random.next(3600));
        // Exactly kColumns texts must be pushed per book, since cells are found by position alone;
        // one too few or too many would shift every later cell.
        texts.push_back(isbn);
        texts.push_back(title);
        texts.push_back(author);
        texts.push_back(pick(random, publishers));
        texts.push_back(QStringLiteral("%1-%2").arg(1980 + random.next(44)).arg(1 + random.next(12), 2, 10, QLatin1Char('0')));
        // Padding keeps two decimals: 15 and 5 give "15.05". The range is 15.00 to 194.99.
        texts.push_back(QStringLiteral("%1.%2").arg(15 + random.next(180)).arg(random.next(100), 2, 10, QLatin1Char('0')));
        texts.push_back(QString::number(80 + random.next(900)));
        texts.push_back(QString::number(1 + random.next(12)));
        texts.push_back(QStringLiteral("I%1.%2").arg(200 + random.next(100)).arg(random.next(90)));
        texts.push_back(QStringLiteral("I%1/%2").arg(200 + random.next(100)).arg(book));
        // About three books in four have no series, which puts empty texts among the written
        // cells.
        texts.push_back(random.next(4) == 0 ? QStringLiteral("当代中国文库") : QString());
        texts.push_back(pick(random, titleWords) + QLatin1Char('-') + pick(random, titleWords));
        texts.push_back(summary);
        texts.push_back(pick(random, places));
        texts.push_back(entered.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return texts;
}

long residentKilobytes()
{
    // The second field of statm counts resident pages; with 4096-byte pages each counts as 4 KB.
    // An unreadable file gives 0.
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKilobytes()
{
    // Linux reports ru_maxrss in kilobytes. It is the highest value in the process's life and
    // never falls, so a second export in the same process would inherit the first one's peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One export in this process; prints its figures as one JSON line.
int runChild(const QString& kindName, const QString& folder)
{
    // Every name other than "xls" selects Xlsx.
    const wb::Kind kind = kindName == QLatin1String("xls") ? wb::Kind::Xls : wb::Kind::Xlsx;
    // The texts are built before the memory readings and the timer, so their cost stays out of the
    // write time and the added memory.
    const std::vector<QString> texts = catalogueTexts();
    const long baseline = residentKilobytes();
    const long peakBefore = peakKilobytes();
    const QString file = folder + QStringLiteral("/图书目录.") + kindName;

    QElapsedTimer timer;
    timer.start();
    auto book = wb::Workbook::create(kind);
    // One format object serves all cells; it and the sheet are used only while the workbook
    // exists.
    wb::Format* format = book->addFormat();
    format->setBorder(wb::BorderStyle::Thin);
    wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    for (int row = 0; row <= kBooks; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            // The flat index is row * 15 + column: row 2, column 3 reads text 33. Fitting the text
            // is part of the timed work.
            sheet->writeStr(row, col, wb::fitToCell(texts[std::size_t(row) * kColumns + col]).text);
            sheet->setCellFormat(row, col, format);
        }
    }
    // Covers creating the workbook, its format and its sheet as well as the cell loop.
    const qint64 writeNs = timer.nsecsElapsed();
    const bool saved = book->save(file);
    const qint64 saveNs = timer.nsecsElapsed() - writeNs;
    // Teardown is timed too, so the total exceeds writing plus saving.
    book.reset();
    const qint64 totalNs = timer.nsecsElapsed();

    // addedKb counts from the higher of the resident size and the peak before the export: with
    // 300,000 and 320,000 before and a peak of 450,000 after, it is 130,000. An export that stays
    // under the earlier peak shows 0.
    const QJsonObject result{
        {"kind", kindName},
        {"saved", saved},
        {"writeMs", writeNs / 1e6},
        {"saveMs", saveNs / 1e6},
        {"totalMs", totalNs / 1e6},
        {"peakKb", double(peakKilobytes())},
        {"addedKb", double(std::max(0L, peakKilobytes() - std::max(baseline, peakBefore)))},
        {"baselineKb", double(baseline)},
        {"fileBytes", double(QFileInfo(file).size())},
    };
    // The parent parses the child's whole standard output as one JSON document, so anything else
    // printed there would spoil the figures; messages belong on stderr.
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    QFile::remove(file);
    return saved ? 0 : 1;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value. An even
// count averages the middle two: 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Child mode is settled before the options are read; the parent passes the format and the
    // folder in this order.
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return runChild(args[2], args[3]);

    int runs = 3;
    QString folder;
    // Options are read in pairs: a last option without a value is ignored, and so is an unknown
    // pair. A run count that is no number becomes 1.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--dir"))
            folder = args[i + 1];
    }
    // The folder and whatever is left in it go when this object leaves scope, on the error returns
    // as well.
    QTemporaryDir scratch(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_export-XXXXXX")
                                           : folder + QStringLiteral("/bench_export-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bench_export: cannot make a folder for the files\n");
        return 1;
    }

    const QStringList kinds{QStringLiteral("xls"), QStringLiteral("xlsx")};
    QMap<QString, QList<QJsonObject>> results;
    for (int run = 0; run < runs; ++run) {
        for (const QString& kind : kinds) {  // alternating, so drifts of the machine hit both
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {QStringLiteral("--child"), kind, scratch.path()});
            // Each child gets ten minutes. One failed child ends the benchmark, so no table is
            // made from partial results.
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_export: the %s export failed\n", qPrintable(kind));
                return 1;
            }
            results[kind] << QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        }
    }

    // One value per run, in run order; a key absent from the JSON counts as 0.
    auto figure = [&](const QString& kind, const char* key) {
        std::vector<double> values;
        for (const QJsonObject& r : results[kind])
            values.push_back(r.value(QLatin1String(key)).toDouble());
        return values;
    };
    std::printf("Export of %d books x %d columns (%d cells), %d run(s) per format, median (fastest):\n\n",
                kBooks, kColumns, (kBooks + 1) * kColumns, runs);
    std::printf("%-6s %20s %12s %12s %14s %14s %12s\n", "format", "total ms", "writes ms", "save ms",
                "peak RSS MB", "added MB", "file MB");
    for (const QString& kind : kinds) {
        const std::vector<double> totals = figure(kind, "totalMs");
        // Each column's median is taken by itself, so writes and save need not add up to a single
        // run's total. Memory is divided by 1024 from KB, file size by 1e6 from bytes.
        std::printf("%-6s %10.0f (%7.0f) %12.0f %12.0f %14.1f %14.1f %12.1f\n", qPrintable(kind), median(totals),
                    *std::min_element(totals.begin(), totals.end()), median(figure(kind, "writeMs")),
                    median(figure(kind, "saveMs")), median(figure(kind, "peakKb")) / 1024,
                    median(figure(kind, "addedKb")) / 1024, median(figure(kind, "fileBytes")) / 1e6);
    }
    std::printf("\n.xls time / .xlsx time (medians): %.2f (target: at most 1.5)\n",
                median(figure(QStringLiteral("xls"), "totalMs")) / median(figure(QStringLiteral("xlsx"), "totalMs")));
    // The baseline comes from the xls runs; the xlsx runs hold the same texts at that point.
    std::printf("peak RSS includes the grid's texts held before the export (baseline %.1f MB); "
                "added = peak over that baseline\n",
                median(figure(QStringLiteral("xls"), "baselineKb")) / 1024);
    return 0;
}
