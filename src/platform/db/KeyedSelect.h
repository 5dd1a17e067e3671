#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {

// A statement "select * from <table> [where ...] [order by ...] [limit ...]" as the book database
// reads it: with each row's rowid in front, so that an update finds its row by its own key; and,
// where it reads the whole table in an order of plain columns, with the rowid as the last sort key,
// so that every row has exactly one place and a changed row can be put there.
class KeyedSelect {
public:
    // Nothing for a statement of any other form.
    static std::optional<KeyedSelect> of(const QString& sql);

    // The table as SQLite names it (without quotes).
    const QString& table() const { return m_table; }

    // Whether the statement reads every row of the table, ordered by plain columns (given by name,
    // each descending or not) that the rows can be placed by.
    bool readsWholeTable() const { return m_wholeTable; }
    const QStringList& orderColumns() const { return m_orderColumns; }
    const std::vector<bool>& descending() const { return m_descending; }

    // The statement with the key `key` (rowid or one of its other names) as its first column;
    // reading the whole table, also ordered by it last.
    QString withKey(const QString& key) const;
    // The one row with a given key, its key first: "... where <key> = ?".
    QString rowByKey(const QString& key) const;

private:
    QString m_table;
    QString m_tableAsWritten;
    QString m_rest;  // after the table
    bool m_wholeTable = false;
    QStringList m_orderColumns;
    QStringList m_orderAsWritten;
    std::vector<bool> m_descending;
};

}  // namespace db
