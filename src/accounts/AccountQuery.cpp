#include "accounts/AccountQuery.h"

#include "platform/db/DbError.h"
#include "shared/Settings.h"

AccountQuery::AccountQuery(const QString& sql, const QVariantList& params)
{
    m_connection.setCursorLocation(db::adUseClient);
    try {
        m_connection.Open(settings().accountConnectionString);
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("无法连接账号数据库。\n") + e.description());
    }
    m_rows.setCursorLocation(db::adUseClient);
    m_rows.setCursorType(db::adOpenDynamic);
    m_rows.setLockType(db::adLockOptimistic);
    try {
        m_rows.Open(sql, m_connection, params);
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
