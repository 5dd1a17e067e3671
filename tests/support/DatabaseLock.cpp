/*
 * Keeps an exclusive transaction open on its own connection. m_db is null once the hold has ended,
 * so calling release() again does nothing.
 */
#include "support/DatabaseLock.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

DatabaseLock::DatabaseLock(const QString& path, const QString& key)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, and no destructor runs when a constructor
        // throws.
        release();
        throw std::runtime_error("cannot open the database to lock it");
    }
    const QByteArray k = key.toUtf8();
    sqlite3_key(m_db, k.constData(), k.size());
    if (sqlite3_exec(m_db, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message is copied before release() closes its connection.
        const std::runtime_error error(sqlite3_errmsg(m_db));
        release();
        throw error;
    }
}

DatabaseLock::~DatabaseLock()
{
    release();
}

void DatabaseLock::release()
{
    if (!m_db)
        return;
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}
