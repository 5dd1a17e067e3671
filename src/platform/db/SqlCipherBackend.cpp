// The book database: an SQLCipher file reached through its C API only (never Qt's QSQLITE plugin,
// whose system libsqlite3 would clash with SQLCipher's symbols in one process).
//
// A requery of a statement that reads a whole table in a known order reads again only the rows
// that this connection changed since the last read, as its update hook reported them, and puts
// them where the statement's order places them; anything else it cannot account for (another
// connection's commit, a schema change, a change not reported row by row, an order it cannot
// place by, a failure) reads the whole result again.
#include "platform/db/Backend.h"
#include "platform/db/ChangeJournal.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedSelect.h"
#include "platform/db/RunningTotal.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StoredOrder.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <atomic>

namespace db {
namespace {

quint64 nextBackendNumber()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Reads that see the database in one state: a transaction of their own unless one is open.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* handle) : m_handle(handle), m_own(sqlite3_get_autocommit(handle) != 0)
    {
        if (m_own && sqlite3_exec(m_handle, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(describe(m_handle));
    }
    ~ReadTransaction()
    {
        if (m_own && !sqlite3_get_autocommit(m_handle))
            sqlite3_exec(m_handle, "commit", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_handle;
    bool m_own;
};

// How a statement can be read again after a change: by its rows' keys, and whether they can be
// placed; or as a running total.
struct Shape {
    qint64 schemaVersion = 0;
    qint64 tempSchemaVersion = 0;
    QStringList columns;
    std::optional<KeyedSelect> select;
    QString key;  // the name the key is selected by; empty: rows read without keys
    std::vector<OrderTerm> order;
    bool placeable = false;
    std::optional<SumSelect> sum;
    QString sumKey;  // empty: summed by SQLite each time
};

// Which of a rowid's names is no column of the table.
QString freeKeyName(const QStringList& columns)
{
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    }
    return QString();
}

class SqlCipherBackend : public Backend {
public:
    SqlCipherBackend(const QString& path, const QString& key) : m_number(nextBackendNumber())
    {
        const QFileInfo file(path);
        if (!file.exists())
            throw DbError(QStringLiteral("找不到数据库文件 %1").arg(path));
        if (!file.isFile())
            throw DbError(QStringLiteral("%1 不是数据库文件").arg(path));

        // READWRITE without CREATE: a missing file is never made.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                                       SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_handle ? describe(m_handle) : QString::fromUtf8(sqlite3_errstr(rc));
            closeHandle();
            throw DbError(QStringLiteral("无法打开数据库文件 %1: %2").arg(path, why));
        }
        const QByteArray keyBytes = key.toUtf8();
        sqlite3_key(m_handle, keyBytes.constData(), int(keyBytes.size()));
        sqlite3_busy_timeout(m_handle, 1000);
        // A wrong key or a file that is no database shows only at the first read.
        try {
            SqliteStatement probe(m_handle, QStringLiteral("select count(*) from sqlite_master"));
            probe.step();
            probe.reset();
        } catch (const DbError& e) {
            // Held by another program the file is neither damaged nor keyed wrongly.
            const int code = sqlite3_errcode(m_handle);
            const bool locked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            closeHandle();
            throw DbError(QStringLiteral("无法打开数据库文件 %1: %2 (%3)")
                              .arg(path, e.description(),
                                   locked ? QStringLiteral("文件被其他程序锁定")
                                          : QStringLiteral("文件已损坏、不是数据库或密码错误")));
        }
        m_journal = std::make_unique<ChangeJournal>(m_handle);
    }

    ~SqlCipherBackend() override
    {
        m_journal.reset();
        m_versionStatements.clear();
        closeHandle();
    }

    Snapshot query(const QString& sql, const QVariantList& params) override
    {
        const ReadTransaction read(m_handle);
        const Versions now = versions();
        if (std::optional<Snapshot> total = runningTotal(sql, params, now))
            return std::move(*total);
        return readAll(sql, params, now);
    }

    Snapshot requery(const Snapshot& previous, const QString& sql, const QVariantList& params) override
    {
        const ReadTransaction read(m_handle);
        const Versions now = versions();
        if (std::optional<Snapshot> placed = placeChanges(previous, sql, params, now))
            return std::move(*placed);
        return readAll(sql, params, now);
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        SqliteStatement stmt(m_handle, sql);
        stmt.bind(params);
        run(stmt, sql, [] {});
        return sqlite3_changes(m_handle);
    }

    std::optional<qint64> lastInsertedKey() const override { return sqlite3_last_insert_rowid(m_handle); }

private:
    struct Versions {
        qint64 data = 0;
        qint64 schema = 0;
        qint64 tempSchema = 0;
    };
    struct ChangeCount {
        qint64 total;
        quint64 reported;
    };

    ChangeCount changeCount() const { return {sqlite3_total_changes(m_handle), m_journal->reported()}; }

    // Runs the statement to its end, `onRow` at each row. A change it makes without a report
    // for each row makes every earlier change unknown to the journal.
    template <typename OnRow>
    void run(SqliteStatement& stmt, const QString& sql, OnRow onRow)
    {
        if (stmt.readOnly()) {
            while (stmt.step() == SQLITE_ROW)
                onRow();
            return;
        }
        const ChangeCount before = changeCount();
        // A statement that may replace rows deletes them unreported.
        if (sql.contains(QLatin1String("replace"), Qt::CaseInsensitive))
            m_journal->noteUnknownChange();
        try {
            while (stmt.step() == SQLITE_ROW)
                onRow();
        } catch (const DbError&) {
            noteUnreported(before);
            throw;
        }
        noteUnreported(before);
    }

    // Rows changed without a report each: the table emptied at once.
    void noteUnreported(const ChangeCount& before)
    {
        const ChangeCount after = changeCount();
        if (quint64(after.total - before.total) > after.reported - before.reported)
            m_journal->noteUnknownChange();
    }

    Versions versions()
    {
        if (m_versionStatements.empty()) {
            for (const char* pragma : {"pragma data_version", "pragma schema_version", "pragma temp.schema_version"})
                m_versionStatements.push_back(std::make_unique<SqliteStatement>(m_handle, QLatin1String(pragma)));
        }
        qint64 values[3] = {};
        for (std::size_t i = 0; i < m_versionStatements.size(); ++i) {
            SqliteStatement& pragma = *m_versionStatements[i];
            pragma.bind({});
            if (pragma.step() == SQLITE_ROW)
                values[i] = pragma.integer(0);
            pragma.reset();
        }
        return {values[0], values[1], values[2]};
    }

    // Where a read made now stands: after the journal's changes up to `position`.
    Snapshot::ReadMark markAt(quint64 position, const Versions& now) const
    {
        return {m_number, position, now.data, now.schema, now.tempSchema};
    }

    // Whether what was read at `mark` is what this connection read, with no other connection's
    // commit and no schema change since: only the journal's changes can lie between.
    bool standsAt(const std::optional<Snapshot::ReadMark>& mark, const Versions& now) const
    {
        return mark && mark->backend == m_number && mark->dataVersion == now.data &&
               mark->schemaVersion == now.schema && mark->tempSchemaVersion == now.tempSchema;
    }

    Snapshot readAll(const QString& sql, const QVariantList& params, const Versions& now)
    {
        const quint64 position = m_journal->position();
        const Shape& shape = shapeOf(sql, now);
        if (!shape.key.isEmpty()) {
            SqliteStatement stmt(m_handle, shape.select->withKey(shape.key));
            stmt.bind(params);
            Snapshot result = readRows(stmt, sql, 1);
            result.setRowKeyColumn(shape.key);
            if (shape.placeable && params.isEmpty())
                result.setReadMark(markAt(position, now));
            return result;
        }
        SqliteStatement stmt(m_handle, sql);
        stmt.bind(params);
        return readRows(stmt, sql, 0);
    }

    // Every row; from column `first` on, the column before it being the key where there is one.
    Snapshot readRows(SqliteStatement& stmt, const QString& sql, int first)
    {
        Snapshot result(stmt.columnNames(first));
        run(stmt, sql, [&] { stmt.appendRow(result, first, first > 0 ? stmt.integer(0) : 0); });
        return result;
    }

    // The previous snapshot with the rows this connection changed since read again and put in
    // place; nothing when that cannot be done exactly.
    std::optional<Snapshot> placeChanges(const Snapshot& previous, const QString& sql, const QVariantList& params,
                                         const Versions& now)
    {
        const std::optional<Snapshot::ReadMark>& mark = previous.readMark();
        if (!params.isEmpty() || !standsAt(mark, now))
            return std::nullopt;
        try {
            const Shape& shape = shapeOf(sql, now);
            if (!shape.placeable || previous.columns() != shape.columns)
                return std::nullopt;
            // Beyond some rows a whole read is as quick.
            const std::size_t most = std::max<std::size_t>(64, std::size_t(previous.rowCount()) / 16);
            const std::optional<std::vector<qint64>> changed =
                m_journal->rowsChangedSince(mark->changes, shape.select->table(), most);
            if (!changed)
                return std::nullopt;

            Snapshot next = previous;  // shares every block
            next.removeRows(next.rowsWithKeys(*changed));
            SqliteStatement byKey(m_handle, shape.select->rowByKey(shape.key));
            for (const qint64 key : *changed) {
                byKey.bind({key});
                if (byKey.step() != SQLITE_ROW)
                    continue;  // deleted
                Snapshot row(shape.columns);
                byKey.appendRow(row, 1, key);
                byKey.reset();
                const std::optional<int> at = placeOf(next, row, shape.order);
                if (!at)
                    return std::nullopt;
                next.insertRow(*at, row, 0);
            }
            next.setReadMark(markAt(m_journal->position(), now));
            return next;
        } catch (const DbError&) {
            return std::nullopt;  // the whole read decides
        }
    }

    // The sum of a column as SQLite gives it, from the total kept since the last time with the rows
    // changed since read again; nothing when it cannot be told so.
    std::optional<Snapshot> runningTotal(const QString& sql, const QVariantList& params, const Versions& now)
    {
        if (!params.isEmpty())
            return std::nullopt;
        const quint64 position = m_journal->position();
        const Shape& shape = shapeOf(sql, now);
        if (shape.sumKey.isEmpty())
            return std::nullopt;
        if (m_totals.size() > 8 && !m_totals.contains(sql))
            m_totals.clear();
        RunningTotal& total = m_totals[sql];
        const std::optional<Snapshot::ReadMark> mark = total.mark;
        total.mark.reset();  // until it is read
        try {
            std::optional<std::vector<qint64>> changed;
            if (standsAt(mark, now))
                changed = m_journal->rowsChangedSince(mark->changes, shape.sum->table(), 4096);
            const bool read = changed ? total.readChanged(m_handle, *shape.sum, shape.sumKey, *changed)
                                      : total.readAll(m_handle, *shape.sum, shape.sumKey);
            if (!read)
                return std::nullopt;
        } catch (const DbError&) {
            return std::nullopt;  // SQLite's own sum decides
        }
        total.mark = markAt(position, now);
        return total.result(shape.columns.value(0));
    }

    // Where `row` goes among the rows of `rows`: after every row that comes before it.
    static std::optional<int> placeOf(const Snapshot& rows, const Snapshot& row, const std::vector<OrderTerm>& order)
    {
        int low = 0, high = rows.rowCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const std::optional<bool> before = comesBefore(rows, middle, row, 0, order);
            if (!before)
                return std::nullopt;
            if (*before)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    const Shape& shapeOf(const QString& sql, const Versions& now)
    {
        auto known = m_shapes.find(sql);
        if (known != m_shapes.end() && known->schemaVersion == now.schema && known->tempSchemaVersion == now.tempSchema)
            return *known;
        if (m_shapes.size() > 64)
            m_shapes.clear();
        Shape shape = analyse(sql);
        shape.schemaVersion = now.schema;
        shape.tempSchemaVersion = now.tempSchema;
        return *m_shapes.insert(sql, std::move(shape));
    }

    Shape analyse(const QString& sql)
    {
        Shape shape;
        shape.select = KeyedSelect::of(sql);
        if (!shape.select) {
            analyseSum(sql, shape);
            return shape;
        }
        try {
            shape.columns = SqliteStatement(m_handle, sql).columnNames();
            const QString key = freeKeyName(shape.columns);
            if (key.isEmpty() || !isRowidTable(shape.select->table()))
                return shape;
            // Prepared once: a statement the key cannot be added to is read without keys.
            const SqliteStatement keyed(m_handle, shape.select->withKey(key));
            shape.key = key;
        } catch (const DbError&) {
            return shape;
        }
        if (!shape.select->readsWholeTable())
            return shape;
        for (qsizetype i = 0; i < shape.select->orderColumns().size(); ++i) {
            const QString& name = shape.select->orderColumns()[i];
            const int column = int(shape.columns.indexOf(name));
            if (column < 0 || !comparesBytewise(shape.select->table(), name))
                return shape;
            shape.order.push_back({column, shape.select->descending()[std::size_t(i)]});
        }
        shape.placeable = true;
        return shape;
    }

    void analyseSum(const QString& sql, Shape& shape)
    {
        shape.sum = SumSelect::of(sql);
        if (!shape.sum)
            return;
        try {
            shape.columns = SqliteStatement(m_handle, sql).columnNames();
            const QString key =
                freeKeyName(SqliteStatement(m_handle, QStringLiteral("select * from ") + shape.sum->tableAsWritten()).columnNames());
            if (key.isEmpty() || !isRowidTable(shape.sum->table()))
                return;
            const SqliteStatement every(m_handle, shape.sum->everyValue(key));
            shape.sumKey = key;
        } catch (const DbError&) {
        }
    }

    // An ordinary table of the main database, which the name finds there: not a view, a virtual
    // table or a table without rowid, not hidden behind a temporary table of the same name, and
    // where no constraint or trigger may replace rows (a replaced row goes unreported).
    bool isRowidTable(const QString& table)
    {
        SqliteStatement check(m_handle, QStringLiteral(
            "select (select count(*) from sqlite_master where type = 'table' and name = ?1 collate nocase "
            "and sql not like 'create virtual%' and sql not like '%without%rowid%' and sql not like '%replace%') "
            "+ (select count(*) = 0 from sqlite_temp_master where name = ?1 collate nocase) "
            "+ (select count(*) = 0 from sqlite_master where type = 'trigger' and sql like '%replace%') "
            "+ (select count(*) = 0 from sqlite_temp_master where type = 'trigger' and sql like '%replace%')"));
        check.bind({table});
        const bool rowidTable = check.step() == SQLITE_ROW && check.integer(0) == 4;
        check.reset();
        return rowidTable;
    }

    // A column whose order is that of its bytes (the BINARY collation).
    bool comparesBytewise(const QString& table, const QString& column)
    {
        const char* collation = nullptr;
        const QByteArray t = table.toUtf8(), c = column.toUtf8();
        if (sqlite3_table_column_metadata(m_handle, "main", t.constData(), c.constData(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) != SQLITE_OK)
            return false;
        return collation && qstricmp(collation, "BINARY") == 0;
    }

    void closeHandle()
    {
        if (m_handle)
            sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }

    const quint64 m_number;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<ChangeJournal> m_journal;
    std::vector<std::unique_ptr<SqliteStatement>> m_versionStatements;
    QHash<QString, Shape> m_shapes;
    QHash<QString, RunningTotal> m_totals;
};

}  // namespace

std::unique_ptr<Backend> openSqlCipher(const QString& path, const QString& key)
{
    return std::make_unique<SqlCipherBackend>(path, key);
}

}  // namespace db
