#include "catalogue/CatalogueChanges.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace catalogue {

void storeCurrentInterface(db::Connection& bookDb, const QString& name)
{
    // One transaction: a failing second statement must not leave API with no current row while
    // the program goes on with the old interface.
    bookDb.Execute(QStringLiteral("begin"));
    try {
        bookDb.Execute(QStringLiteral("update API set 当前接口='否'"));
        bookDb.Execute(QStringLiteral("update API set 当前接口='是' where 接口名称=?"), {name});
        bookDb.Execute(QStringLiteral("commit"));
    } catch (const db::DbError&) {
        try {
            bookDb.Execute(QStringLiteral("rollback"));
        } catch (const db::DbError&) {
            // The database has already ended the transaction itself.
        }
        throw;
    }
}

void deleteBook(db::Connection& bookDb, const QString& isbn)
{
    bookDb.Execute(QStringLiteral("delete from MainData where ISBN书号=?"), {isbn});
}

void deleteAllBooks(db::Connection& bookDb)
{
    bookDb.Execute(QStringLiteral("delete from MainData"));
}

}  // namespace catalogue
