#pragma once

#include "platform/db/Snapshot.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace db {

// A statement "select sum(<column>) [as <name>] from <table>".
class SumSelect {
public:
    // Nothing for a statement of any other form.
    static std::optional<SumSelect> of(const QString& sql);

    // The table as SQLite names it (without quotes), and as the statement writes it.
    const QString& table() const { return m_table; }
    const QString& tableAsWritten() const { return m_tableAsWritten; }
    const QString& column() const { return m_column; }
    // Each row's rowid and value; one row's value by its rowid.
    QString everyValue(const QString& key) const;
    QString oneValue(const QString& key) const;

private:
    QString m_table, m_tableAsWritten, m_columnAsWritten, m_column;
};

// The sum of one column of whole numbers kept up to date: each row's value by its rowid and their
// total, corrected by reading again only the rows that changed, so that the sum after a change
// costs as little as the change. It stands for SQLite's sum() while every value is NULL or a
// 32-bit whole number (so that no sum overflows, in any order); for other values it gives up.
class RunningTotal {
public:
    // Every value read anew; false, and no total to use, when one of them is of another kind.
    bool readAll(sqlite3* handle, const SumSelect& select, const QString& key);
    // Only the rows with these rowids read again; false as readAll.
    bool readChanged(sqlite3* handle, const SumSelect& select, const QString& key, const std::vector<qint64>& rowids);

    // Where the total stands in the database's history, kept by its user; nothing while it is of
    // no use.
    std::optional<Snapshot::ReadMark> mark;

    // One row, one column named `name`: NULL when no row has a value, as sum() gives it.
    Snapshot result(const QString& name) const;

private:
    bool take(qint64 rowid, Snapshot::Kind kind, qint64 value);

    std::unordered_map<qint64, qint64> m_values;  // the rows that have one
    qint64 m_total = 0;
};

}  // namespace db
