/*
 * Keeps a column's sum current without adding up the whole table each time. SumSelect takes the
 * statement apart and writes two queries from it, one for all rows and one for a single rowid;
 * readAll and readChanged run them and pass each value to take, which does the adding and
 * subtracting. After a false from either, the total is half corrected and needs a full readAll
 * before result is used.
 */
#include "platform/db/RunningTotal.h"

#include "platform/db/SqlPattern.h"
#include "platform/db/SqliteStatement.h"

#include <sqlite3.h>

#include <limits>

namespace db {
namespace {

// Within this range a qint64 total stays exact for up to 2^32 rows.
bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

Snapshot::Kind kindOfColumn(const SqliteStatement& stmt, int column)
{
    switch (stmt.columnType(column)) {
    case SQLITE_NULL:
        return Snapshot::Kind::Null;
    case SQLITE_INTEGER:
        return Snapshot::Kind::Integer;
    default:
        return Snapshot::Kind::Text;  // anything else: not summed here
    }
}

}  // namespace

std::optional<SumSelect> SumSelect::of(const QString& sql)
{
    static const QRegularExpression statement =
        sqlpattern::pattern(R"(^\s*select\s+sum\s*\(\s*(%1)\s*\)(?:\s+as\s+%1)?\s+from\s+(%1)\s*;?\s*$)");
    const QRegularExpressionMatch match = statement.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    SumSelect select;
    select.m_columnAsWritten = match.captured(1);
    select.m_column = sqlpattern::unquoted(select.m_columnAsWritten);
    select.m_tableAsWritten = match.captured(2);
    select.m_table = sqlpattern::unquoted(select.m_tableAsWritten);
    return select;
}

QString SumSelect::everyValue(const QString& key) const
{
    // arg() with several arguments fills the places in one pass, so a quoted name that itself
    // contains "%2" stays as written.
    return QStringLiteral("select %1.%2, %3 from %1").arg(m_tableAsWritten, key, m_columnAsWritten);
}

QString SumSelect::oneValue(const QString& key) const
{
    return QStringLiteral("select %3 from %1 where %1.%2 = ?").arg(m_tableAsWritten, key, m_columnAsWritten);
}

bool RunningTotal::take(qint64 rowid, Snapshot::Kind kind, qint64 value)
{
    // The old value goes out first, so a row read twice counts once: with a total of 30 and 10
    // held for the row, a new 15 gives 20, then 35.
    const auto held = m_values.find(rowid);
    if (held != m_values.end()) {
        m_total -= held->second;
        m_values.erase(held);
    }
    if (kind == Snapshot::Kind::Null)
        return true;
    if (kind != Snapshot::Kind::Integer || !fitsInt32(value))
        return false;
    m_values.emplace(rowid, value);
    m_total += value;
    return true;
}

bool RunningTotal::readAll(sqlite3* handle, const SumSelect& select, const QString& key)
{
    m_values.clear();
    m_total = 0;
    SqliteStatement every(handle, select.everyValue(key));
    every.bind({});
    while (every.step() == SQLITE_ROW) {
        if (!take(every.integer(0), kindOfColumn(every, 1), every.integer(1))) {
            every.reset();
            return false;
        }
    }
    return true;
}

bool RunningTotal::readChanged(sqlite3* handle, const SumSelect& select, const QString& key,
                               const std::vector<qint64>& rowids)
{
    SqliteStatement one(handle, select.oneValue(key));
    for (const qint64 rowid : rowids) {
        one.bind({rowid});
        const bool found = one.step() == SQLITE_ROW;
        // A rowid no longer found was deleted; taken as NULL, its old value leaves the total.
        const bool taken = take(rowid, found ? kindOfColumn(one, 0) : Snapshot::Kind::Null, found ? one.integer(0) : 0);
        one.reset();
        if (!taken)
            return false;
    }
    return true;
}

Snapshot RunningTotal::result(const QString& name) const
{
    Snapshot sum(QStringList{name});
    // Emptiness decides, not a total of 0: the values 5 and -5 sum to 0, not to NULL.
    if (m_values.empty())
        sum.appendNull();
    else
        sum.appendInteger(m_total);
    sum.endRow();
    return sum;
}

}  // namespace db
