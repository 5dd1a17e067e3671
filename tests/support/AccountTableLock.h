#pragma once

#include <QProcess>
#include <QString>

class AccountDatabase;

// Another session's lock on bookusers of a test's account database: a psql of its own inside an
// open transaction, from construction until release(), the end of the object, or at most
// holdSeconds, so that a statement stuck behind it cannot hang the test for good. The program's
// statements that the lock concerns wait for it on the server as long as it is held.
class AccountTableLock {
public:
    enum class Mode {
        ReadsAndWrites,  // access exclusive: every statement on the table waits
        Writes,          // exclusive: reads go on, inserts and updates wait
    };
    static constexpr int holdSeconds = 40;

    AccountTableLock(const AccountDatabase& accounts, Mode mode);
    ~AccountTableLock();
    AccountTableLock(const AccountTableLock&) = delete;
    AccountTableLock& operator=(const AccountTableLock&) = delete;

    void release();

private:
    const AccountDatabase& m_accounts;
    QProcess m_psql;
    QString m_session;  // the server process of the locking session
};
