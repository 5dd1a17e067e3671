/*
 * Picks a backend from the connection string and forwards statements to it. Whether m_backend is
 * set is the whole open state: Open() requires it empty, Execute() requires it set, and Close()
 * empties it so that Open() may follow.
 */
#include "platform/db/Connection.h"

#include "platform/db/Backend.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

namespace db {

void Connection::Open(const QString& connectionString, const QString&, const QString&)
{
    if (m_backend)
        throw DbError(QStringLiteral("连接已经打开"));
    const QMap<QString, QString> keys = parseConnectionString(connectionString);
    // If either opener throws, m_backend stays empty and the connection still counts as closed.
    if (isJetProvider(keys)) {
        m_backend = openSqlCipher(keys.value(QStringLiteral("data source")),
                                  keys.value(QStringLiteral("jet oledb:database password")));
    } else {
        m_backend = openOdbc(connectionString);
    }
}

qint64 Connection::Execute(const QString& sql, const QVariantList& params)
{
    if (!m_backend)
        throw DbError(QStringLiteral("连接未打开"));
    return m_backend->execute(sql, params);
}

void Connection::Close()
{
    m_backend.reset();
}

}  // namespace db
