#pragma once

#include "platform/db/Snapshot.h"

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// SQLite's own words for the connection's last failure.
QString describe(sqlite3* handle);

// One prepared SQLite statement; every failure throws DbError with SQLite's words.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Starts the statement anew with these values for its "?" placeholders.
    void bind(const QVariantList& params);
    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step();
    // Ends a run before its last row.
    void reset();
    bool readOnly() const;

    // The result's column names from `first` on.
    QStringList columnNames(int first = 0) const;
    // The current row's columns from `first` on, as one row of `result`.
    void appendRow(Snapshot& result, int first, qint64 key) const;
    qint64 integer(int column) const;
    // SQLITE_INTEGER, SQLITE_NULL, ... of the current row's column.
    int columnType(int column) const;

private:
    void bindOne(int index, const QVariant& value);
    int bindText(int index, const QString& text);

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace db
