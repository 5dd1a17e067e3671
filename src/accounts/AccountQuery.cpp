#include "accounts/AccountQuery.h"

#include "accounts/AccountLogin.h"
#include "platform/db/DbError.h"
#include "shared/Settings.h"

AccountQuery::AccountQuery(const QString& sql, const QVariantList& params)
{
    accounts::openAccountDatabase(m_connection, settings().accountConnectionString);
    try {
        db::openClientSide(m_rows, m_connection, sql, db::adLockOptimistic, params);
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
