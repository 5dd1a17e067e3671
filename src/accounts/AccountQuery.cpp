/*
 * Connects to the account database and runs one query during construction, so an existing object
 * has open rows until close(); failures are reworded by the step that failed.
 */
#include "accounts/AccountQuery.h"

#include "accounts/AccountLogin.h"
#include "platform/db/DbError.h"
#include "shared/Settings.h"

namespace {

[[noreturn]] void throwNoAnswer()
{
    throw db::NoAnswer(QStringLiteral("账号数据库没有应答, 请稍后再试。"));
}

}  // namespace

AccountQuery::AccountQuery(const QString& sql, const QVariantList& params)
{
    try {
        accounts::openAccountDatabase(m_connection, settings().accountConnectionString);
    } catch (const db::NoAnswer&) {
        throwNoAnswer();
    }
    try {
        db::openClientSide(m_rows, m_connection, sql, db::adLockOptimistic, params);
    } catch (const db::NoAnswer&) {
        // A throwing constructor never reaches the destructor's close(), so the connection is
        // closed here.
        m_connection.Close();
        throwNoAnswer();
    } catch (const db::DbError& e) {
        m_connection.Close();
        throw db::DbError(QStringLiteral("账号数据库查询失败。\n") + e.description());
    }
}

void AccountQuery::close()
{
    m_rows.Close();
    m_connection.Close();
}
