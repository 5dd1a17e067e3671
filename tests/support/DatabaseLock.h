#pragma once

#include <QString>

struct sqlite3;

// Another process's hold on the book database: a second SQLCipher connection in an exclusive
// transaction, which keeps every other connection from reading or writing until it is released.
// (Read-only file modes do not stop root, this does.)
class DatabaseLock {
public:
    DatabaseLock(const QString& path, const QString& key);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    void release();

private:
    sqlite3* m_db = nullptr;
};
