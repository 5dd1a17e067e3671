#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace db {

// The row changes one SQLite connection makes, as its update hook reports them, so that a requery
// can read again just the rows its own connection changed. A change that is not reported row by row
// (a table emptied at once, a statement that may replace rows) is noted as unknown: nothing before
// it can be told any more.
class ChangeJournal {
public:
    explicit ChangeJournal(sqlite3* handle);
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    // Counts the changes: a later position stands after later changes.
    quint64 position() const { return m_position; }
    // Every change the hook reported, in any database of the connection.
    quint64 reported() const { return m_reported; }
    // A change that was not, or may not have been, reported row by row.
    void noteUnknownChange();

    // The rowids of `table` in the main database changed after `position`, ascending and each
    // once; nothing when that cannot be told, or when they are more than `most`.
    std::optional<std::vector<qint64>> rowsChangedSince(quint64 position, const QString& table,
                                                        std::size_t most) const;

private:
    static void onUpdate(void* journal, int operation, const char* database, const char* table,
                         long long rowid);
    void record(const char* table, qint64 rowid);

    struct Entry {
        int table;  // in m_tables
        qint64 rowid;
    };

    sqlite3* m_handle;
    QList<QByteArray> m_tables;    // the names the hook gave, each once
    std::vector<Entry> m_entries;  // the changes after m_forgotten, up to m_position
    // Changes up to here are no longer known: dropped to keep the journal small, or before an
    // unknown change.
    quint64 m_forgotten = 0;
    quint64 m_position = 0;
    quint64 m_reported = 0;
};

}  // namespace db
