#include "accounts/AccountLogin.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace accounts {

void openAccountDatabase(db::Connection& accountDb, const QString& connectionString)
{
    accountDb.setCursorLocation(db::adUseClient);
    accountDb.Open(connectionString, QString(), QString());
}

void openLoginQuery(db::Recordset& user, db::Connection& accountDb, const QString& account, const QString& password)
{
    user.setCursorLocation(db::adUseClient);
    user.setCursorType(db::adOpenDynamic);
    user.setLockType(db::adLockOptimistic);
    user.Open(QStringLiteral("select * from bookUsers where 用户账号=? and 用户密码=?"), accountDb, {account, password});
}

}  // namespace accounts
