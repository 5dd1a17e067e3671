/*
 * Locks bookusers from a separate psql process that receives its whole script at once: begin,
 * lock, report the backend's process id, sleep, roll back. The constructor returns only after that
 * id has arrived, so the lock is in force from then on. release() sends the id to the server over
 * a second psql, which ends the session early.
 */
#include "support/AccountTableLock.h"

#include "support/AccountDatabase.h"

#include <stdexcept>

AccountTableLock::AccountTableLock(const AccountDatabase& accounts, Mode mode) : m_accounts(accounts)
{
    m_psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                          QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                          QStringLiteral("-d"), accounts.name()});
    if (!m_psql.waitForStarted(10000))
        throw std::runtime_error("AccountTableLock: cannot run psql");
    const QByteArray lockMode = mode == Mode::ReadsAndWrites ? "access exclusive" : "exclusive";
    m_psql.write("begin; lock table bookusers in " + lockMode + " mode; select 'held ' || pg_backend_pid();\n"
                 "select pg_sleep(" + QByteArray::number(holdSeconds) + "); rollback;\n");
    m_psql.closeWriteChannel();
    // psql answers once the lock is taken.
    QByteArray said;
    // The answer can come in pieces, so it is collected until its line is complete.
    while (!(said += m_psql.readAllStandardOutput()).contains('\n')) {
        if (!m_psql.waitForReadyRead(20000))
            throw std::runtime_error("AccountTableLock: the lock was not taken: " +
                                     m_psql.readAllStandardError().toStdString());
    }
    // "held 4711" yields "4711", the part after the first space.
    m_session = QString::fromLatin1(said.trimmed()).section(QLatin1Char(' '), 1, 1);
}

AccountTableLock::~AccountTableLock()
{
    release();
}

void AccountTableLock::release()
{
    if (m_psql.state() == QProcess::NotRunning)
        return;
    // Ending the session rolls its transaction back at once.
    m_accounts.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(m_session));
    if (!m_psql.waitForFinished(20000))
        m_psql.kill();
    m_psql.waitForFinished();
}
