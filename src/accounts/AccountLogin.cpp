/*
 * Opens the account database and then, over that connection, the recordset of users matching a
 * name and password; callers judge the login by its rows.
 */
#include "accounts/AccountLogin.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace accounts {

void openAccountDatabase(db::Connection& accountDb, const QString& connectionString)
{
    accountDb.setCursorLocation(db::adUseClient);
    try {
        accountDb.Open(connectionString, QString(), QString());
    } catch (const db::NoAnswer&) {
        throw;  // each window says so in its own words
    } catch (const db::DbError& e) {
        // Puts the failed step in front of the driver's own description.
        throw db::DbError(QStringLiteral("无法连接账号数据库。\n") + e.description());
    }
}

void openLoginQuery(db::Recordset& user, db::Connection& accountDb, const QString& account, const QString& password)
{
    // The list fills the question marks in order, so quotes in the input stay data.
    db::openClientSide(user, accountDb, QStringLiteral("select * from bookUsers where 用户账号=? and 用户密码=?"),
                       db::adLockOptimistic, {account, password});
}

}  // namespace accounts
