#include "platform/db/ChangeJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db {
namespace {

// Changes kept; a snapshot read before the older half of them is read again whole.
constexpr std::size_t kKept = 1 << 16;

}  // namespace

ChangeJournal::ChangeJournal(sqlite3* handle) : m_handle(handle)
{
    sqlite3_update_hook(m_handle, &ChangeJournal::onUpdate, this);
}

ChangeJournal::~ChangeJournal()
{
    sqlite3_update_hook(m_handle, nullptr, nullptr);
}

void ChangeJournal::onUpdate(void* journal, int, const char* database, const char* table, long long rowid)
{
    auto* self = static_cast<ChangeJournal*>(journal);
    ++self->m_reported;
    // Only the main database's tables are read by name; a table of the same name in another
    // database is another table.
    if (std::strcmp(database, "main") == 0)
        self->record(table, rowid);
}

void ChangeJournal::record(const char* table, qint64 rowid)
{
    qsizetype index = m_tables.indexOf(QByteArray(table));
    if (index < 0) {
        m_tables.append(QByteArray(table));
        index = m_tables.size() - 1;
    }
    if (m_entries.size() >= kKept) {
        const std::size_t dropped = kKept / 2;
        m_entries.erase(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(dropped));
        m_forgotten += dropped;
    }
    m_entries.push_back({int(index), rowid});
    ++m_position;
}

void ChangeJournal::noteUnknownChange()
{
    // Nothing recorded so far can be used again.
    ++m_position;
    m_entries.clear();
    m_forgotten = m_position;
}

std::optional<std::vector<qint64>> ChangeJournal::rowsChangedSince(quint64 position, const QString& table,
                                                                   std::size_t most) const
{
    if (position < m_forgotten || position > m_position)
        return std::nullopt;
    // SQLite matches table names without regard to case.
    std::vector<bool> named;
    for (const QByteArray& name : m_tables)
        named.push_back(QString::fromUtf8(name).compare(table, Qt::CaseInsensitive) == 0);
    std::vector<qint64> rows;
    for (auto entry = m_entries.begin() + std::ptrdiff_t(position - m_forgotten); entry != m_entries.end(); ++entry) {
        if (named[std::size_t(entry->table)])
            rows.push_back(entry->rowid);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() > most)
        return std::nullopt;
    return rows;
}

}  // namespace db
