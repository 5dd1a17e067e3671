#pragma once

#include <QString>

namespace db {
class Connection;
class Recordset;
}  // namespace db

// The account database as the login uses it.
namespace accounts {

// Opens `accountDb`, client-side, with the account database's connection string. A failure is a
// DbError saying that the account database could not be reached, with the driver's words; no
// answer within the bound is a NoAnswer, passed on as it is.
void openAccountDatabase(db::Connection& accountDb, const QString& connectionString);

// Opens `user` over `accountDb` (client-side, dynamic, optimistic) on every bookUsers row with
// exactly this account name and password, both passed as parameters. Left closed when it fails.
void openLoginQuery(db::Recordset& user, db::Connection& accountDb, const QString& account, const QString& password);

}  // namespace accounts
