// A requery gives exactly what a fresh read of its statement gives, the same rows in the same order
// byte for byte, whatever changed the catalogue in between: the recording's own writes, statements
// on the same connection, a second connection, another process, transactions rolled back,
// clearing, schema changes, a requery that failed. Rows that a change of its own connection left
// alone stay shared with the snapshot read before; the sum of the copies stays SQLite's own.
#include "support/BookDatabase.h"
#include "support/DatabaseLock.h"
#include "support/TestMain.h"

#include "catalogue/BookRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace db;

namespace {

const QString kList = QStringLiteral("select * from MainData order by 录入时间 desc");
const QString kTotal = QStringLiteral("select sum(复本) as 图书总数 from MainData");
// The same sum, in a form that SQLite always computes itself.
const QString kTotalBySqlite = QStringLiteral("select sum(复本) as 图书总数 from MainData where 1");

QString jet(const QString& file)
{
    return QStringLiteral("provider=microsoft.jet.oledb.4.0; data source=%1; jet oledb:database password=%2")
        .arg(file, testBookPassword());
}

void openList(Recordset& rs, Connection& conn, const QString& sql = kList)
{
    openClientSide(rs, conn, sql, adLockReadOnly);
}

// The first difference between a requeried snapshot and a fresh read, or nothing.
QString difference(const Snapshot& got, const Snapshot& fresh)
{
    if (got.columns() != fresh.columns())
        return QStringLiteral("columns %1, fresh read %2").arg(got.columns().join(','), fresh.columns().join(','));
    if (got.rowCount() != fresh.rowCount())
        return QStringLiteral("%1 rows, fresh read %2").arg(got.rowCount()).arg(fresh.rowCount());
    for (int r = 0; r < got.rowCount(); ++r) {
        if (got.rowKey(r) != fresh.rowKey(r))
            return QStringLiteral("row %1: rowid %2, fresh read %3").arg(r).arg(got.rowKey(r)).arg(fresh.rowKey(r));
        for (int c = 0; c < got.columnCount(); ++c) {
            if (got.kind(r, c) != fresh.kind(r, c) || got.bytes(r, c) != fresh.bytes(r, c))
                return QStringLiteral("row %1, %2: \"%3\", fresh read \"%4\"")
                    .arg(r)
                    .arg(got.columns()[c], got.text(r, c), fresh.text(r, c));
        }
    }
    return QString();
}

// Random changes of a catalogue, by every writer there is.
class RandomChanges {
public:
    RandomChanges(quint32 seed, TestProgramFolder& folder, Connection& own, Connection& other)
        : m_random(seed), m_folder(folder), m_own(own), m_other(other)
    {
    }

    struct Change {
        QString what;  // for a failure's message
        bool fewOwnRows;  // a change of a few rows by the connection itself
    };

    Change next(const QStringList& isbns)
    {
        m_isbns = isbns;
        const int pick = int(m_random.bounded(100));
        if (pick < 20)
            return {record(), true};
        if (pick < 32)
            return {insert(m_own), true};
        if (pick < 44)
            return {moveInTime(m_own), true};
        if (pick < 52)
            return {retitle(m_own), true};
        if (pick < 62)
            return {remove(m_own, QStringLiteral("delete from MainData where ISBN书号 = ?"), {anIsbn()}), true};
        // A rollback clears the connection's page cache, which makes it look like another's change.
        if (pick < 72) {
            const bool commit = m_random.bounded(2) == 0;
            return {transaction(commit), commit};
        }
        if (pick < 74)
            return {remove(m_own, QStringLiteral("delete from MainData where abs(复本) % 3 = 0"), {}), false};
        if (pick < 75)
            return {remove(m_own, QStringLiteral("delete from MainData"), {}), false};
        if (pick < 85)
            return {otherConnection(), false};
        if (pick < 87)
            return {schema(), false};
        if (pick < 88)
            return {otherProcess(), false};
        return {QStringLiteral("nothing"), true};
    }

private:
    QString anIsbn()
    {
        if (m_isbns.isEmpty() || m_random.bounded(5) == 0)
            return newIsbn();
        return m_isbns[qsizetype(m_random.bounded(quint32(m_isbns.size())))];
    }

    QString newIsbn()
    {
        // Now and then one that begins with a byte-order mark.
        const QString mark = m_random.bounded(8) == 0 ? QString(QChar(0xFEFF)) : QString();
        return mark + QStringLiteral("978%1").arg(++m_counter);
    }

    // Entry times that tie, and values of every kind SQLite orders.
    QVariant anEntryTime()
    {
        const qint64 wholes[] = {-5, 9, 10, 20260101};
        const double reals[] = {-0.5, 9.5, 1e10, 20260101.0};
        switch (m_random.bounded(12)) {
        case 0:
            return QVariant();
        case 1:
            return wholes[m_random.bounded(4)];
        case 2:
            return reals[m_random.bounded(4)];
        case 3:
            return QByteArray("\x01\x02", 2);
        case 4:
            return QString(QChar(0xFEFF)) + QStringLiteral("2026-03-01 10:00:00");
        case 5:
            return QString();
        default:
            return QStringLiteral("2026-0%1-0%2 08:00:00").arg(1 + m_random.bounded(3)).arg(1 + m_random.bounded(3));
        }
    }

    QVariant aTitle()
    {
        const QVariant titles[] = {QStringLiteral("书名"), QString(QChar(0xFEFF)) + QStringLiteral("围城"), QString(),
                                   QStringLiteral("O'Brien"), QVariant()};
        return titles[m_random.bounded(5)];
    }

    QVariant someCopies()
    {
        // NULL and a real make SQLite sum them itself.
        const int pick = int(m_random.bounded(40));
        return pick == 0 ? QVariant() : pick == 1 ? QVariant(1.5) : QVariant(int(m_random.bounded(8)) - 2);
    }

    QString record()
    {
        BookRecord book;
        book.title = QStringLiteral("录入") + QString::number(m_counter);
        book.summary = QString(QChar(0xFEFF)) + QStringLiteral("内容简介");
        const QString isbn = anIsbn();
        catalogue::BookRecorder(m_own).record(isbn, book, qint32(m_random.bounded(4)));
        return QStringLiteral("record %1").arg(isbn);
    }

    QString insert(Connection& writer)
    {
        const QString isbn = newIsbn();
        writer.Execute(QStringLiteral("insert into MainData (ISBN书号, 名称, 复本, 录入时间, 备注) values (?, ?, ?, ?, '')"),
                       {isbn, aTitle(), someCopies(), anEntryTime()});
        return QStringLiteral("insert %1").arg(isbn);
    }

    QString moveInTime(Connection& writer)
    {
        const QString isbn = anIsbn();
        writer.Execute(QStringLiteral("update MainData set 录入时间 = ?, 复本 = ? where ISBN书号 = ?"),
                       {anEntryTime(), someCopies(), isbn});
        return QStringLiteral("move %1").arg(isbn);
    }

    QString retitle(Connection& writer)
    {
        const QString isbn = anIsbn();
        writer.Execute(QStringLiteral("update MainData set 名称 = ? where ISBN书号 = ?"), {aTitle(), isbn});
        return QStringLiteral("retitle %1").arg(isbn);
    }

    QString remove(Connection& writer, const QString& sql, const QVariantList& params)
    {
        writer.Execute(sql, params);
        return sql;
    }

    QString transaction(bool commit)
    {
        m_own.Execute(QStringLiteral("begin"));
        QStringList steps{insert(m_own), moveInTime(m_own), remove(m_own, QStringLiteral("delete from MainData where ISBN书号 = ?"), {anIsbn()})};
        m_own.Execute(commit ? QStringLiteral("commit") : QStringLiteral("rollback"));
        return QStringLiteral("%1 of %2").arg(commit ? QStringLiteral("commit") : QStringLiteral("rollback"), steps.join(", "));
    }

    QString otherConnection()
    {
        switch (m_random.bounded(3)) {
        case 0:
            return QStringLiteral("other: ") + insert(m_other);
        case 1:
            return QStringLiteral("other: ") + moveInTime(m_other);
        default:
            return QStringLiteral("other: ") + remove(m_other, QStringLiteral("delete from MainData where ISBN书号 = ?"), {anIsbn()});
        }
    }

    QString schema()
    {
        const QString statements[] = {QStringLiteral("create index if not exists MainData_Title on MainData (名称)"),
                                      QStringLiteral("drop index if exists MainData_Title"),
                                      QStringLiteral("vacuum")};
        const QString& sql = statements[m_random.bounded(3)];
        m_own.Execute(sql);
        return sql;
    }

    QString otherProcess()
    {
        const QString isbn = anIsbn();
        QProcess shell;
        shell.start(QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), {m_folder.databasePath()});
        shell.write(QStringLiteral("pragma key = '%1';\nupdate MainData set 复本 = 复本 + 1, 名称 = '另一个程序' "
                                   "where ISBN书号 = '%2';\n")
                        .arg(testBookPassword(), QString(isbn).replace(QLatin1Char('\''), QStringLiteral("''")))
                        .toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            qFatal("sqlcipher: %s", shell.readAllStandardError().constData());
        return QStringLiteral("other process: update %1").arg(isbn);
    }

    QRandomGenerator m_random;
    TestProgramFolder& m_folder;
    Connection& m_own;
    Connection& m_other;
    QStringList m_isbns;
    int m_counter = 0;
};

QStringList isbnsOf(const Snapshot& list)
{
    QStringList isbns;
    for (int r = 0; r < list.rowCount(); ++r)
        isbns.append(list.text(r, 0));
    return isbns;
}

// A catalogue of some books, a few of them entered in the same hour, open twice: on the connection
// the list stands on, and on another one.
struct OpenCatalogue {
    explicit OpenCatalogue(int books)
    {
        folder.exec(QStringLiteral("insert into MainData with recursive n(i) as (select 1 union all select i + 1 "
                                   "from n where i < ?) select 'S' || i, '书名' || i, '作者', '出版社', '2020-01', "
                                   "'320', '', '39.00', '', '', substr(hex(randomblob(200)), 1, 300), 'I247', 1 + i % 3, "
                                   "datetime('2025-01-01', '+' || (i / 3) || ' hours'), '' from n"),
                    {books});
        own.Open(jet(folder.databasePath()));
        other.Open(jet(folder.databasePath()));
        openList(list, own);
    }

    TestProgramFolder folder;
    Connection own, other;
    Recordset list;
};

QVariant totalBy(Connection& conn, const QString& sql)
{
    Recordset sum;
    openList(sum, conn, sql);
    return sum.Fields(QStringLiteral("图书总数")).Value();
}

}  // namespace

class TestRequery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requeryMatchesAFreshRead_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 4; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void requeryMatchesAFreshRead()
    {
        QFETCH(quint32, seed);
        OpenCatalogue catalogue(300);
        TestProgramFolder& folder = catalogue.folder;
        Connection& own = catalogue.own;
        Recordset& list = catalogue.list;
        RandomChanges changes(seed, folder, own, catalogue.other);

        QStringList isbns = isbnsOf(*list.snapshot());
        for (int step = 0; step < 150; ++step) {
            const RandomChanges::Change change = changes.next(isbns);
            const QString where = QStringLiteral("step %1 (%2)").arg(step).arg(change.what);
            if (step % 50 == 49) {
                // A requery that fails leaves the next one to be right.
                DatabaseLock lock(folder.databasePath(), testBookPassword());
                QVERIFY_THROWS_EXCEPTION(DbError, list.Requery());
            }
            const auto before = list.snapshot();
            list.Requery();
            Recordset fresh;
            openList(fresh, own);
            const QString wrong = difference(*list.snapshot(), *fresh.snapshot());
            QVERIFY2(wrong.isEmpty(), qPrintable(where + QStringLiteral(": ") + wrong));
            // Only what changed was read again: the rest is still the snapshot read before.
            if (change.fewOwnRows && before->rowCount() >= 100)
                QVERIFY2(list.snapshot()->rowsSharedWith(*before) > 0, qPrintable(where));
            QCOMPARE(totalBy(own, kTotal), totalBy(own, kTotalBySqlite));
            isbns = isbnsOf(*fresh.snapshot());
        }
    }

    // The rows a change of the connection's own left alone are held once, by the snapshot on show
    // and the requeried one; another writer's change is read again whole.
    void unchangedRowsAreShared()
    {
        OpenCatalogue catalogue(5000);
        Connection& own = catalogue.own;
        Recordset& list = catalogue.list;
        const auto shown = list.snapshot();
        catalogue::BookRecorder(own).record(QStringLiteral("S2500"), BookRecord{}, 2);
        list.Requery();
        QCOMPARE(list.snapshot()->rowCount(), 5000);
        const int shared = list.snapshot()->rowsSharedWith(*shown);
        QVERIFY2(shared > 4000, qPrintable(QString::number(shared)));

        const auto recorded = list.snapshot();
        catalogue.other.Execute(QStringLiteral("update MainData set 复本 = 3 where ISBN书号 = 'S10'"));
        list.Requery();
        QCOMPARE(list.snapshot()->rowsSharedWith(*recorded), 0);
        Recordset fresh;
        openList(fresh, own);
        QCOMPARE(difference(*list.snapshot(), *fresh.snapshot()), QString());
    }
};

SHELFWICK_TEST_MAIN(TestRequery)
#include "tst_requery.moc"
