/*
 * Builds the book database's connection string and runs its fixed read queries, all of them
 * through openReadOnly. readBookTotal and readCurrentInterface open a recordset of their own, copy
 * one value out and close it, whereas openBookList leaves the caller's recordset open for the
 * caller to read and close. Database errors are not caught here and pass to the caller.
 */
#include "catalogue/BookCatalogue.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "shared/ProgramFolder.h"
#include "shared/Settings.h"

namespace catalogue {

QString bookDatabasePath()
{
    return ProgramFolder::file(QStringLiteral("BookData.mdb"));
}

QString bookDatabaseConnectionString()
{
    QString path = bookDatabasePath();
    // A folder name holding ";" would end the value early.
    if (path.contains(QLatin1Char(';')))
        path = QLatin1Char('"') + path + QLatin1Char('"');
    return QStringLiteral("provider=microsoft.jet.oledb.4.0; data source=") + path +
           QStringLiteral("; jet oledb:database password=") + settings().bookDatabasePassword +
           QStringLiteral("; Persist Security Info=False");
}

void openReadOnly(db::Recordset& recordset, db::Connection& bookDb, const QString& sql, const QVariantList& params)
{
    db::openClientSide(recordset, bookDb, sql, db::adLockReadOnly, params);
}

qint64 readBookTotal(db::Connection& bookDb)
{
    db::Recordset sum;
    openReadOnly(sum, bookDb, QStringLiteral("select sum(复本) as 图书总数 from MainData"));
    // A sum over no rows still yields one row, holding NULL, so no IsEOF test is needed before
    // reading; the NULL becomes 0 below.
    const QVariant total = sum.Fields(QStringLiteral("图书总数")).Value();
    sum.Close();
    return total.isNull() ? 0 : total.toLongLong();
}

QString readCurrentInterface(db::Connection& bookDb)
{
    db::Recordset current;
    openReadOnly(current, bookDb, QStringLiteral("select 接口名称 from API where 当前接口='是'"));
    // Without a marked row there is no current record to read, hence the IsEOF test first. The
    // text is copied out before Close ends access to the fields.
    const QString name = current.IsEOF() ? QString() : current.Fields(QStringLiteral("接口名称")).Value().toString();
    current.Close();
    return name;
}

void openBookList(db::Recordset& bookList, db::Connection& bookDb)
{
    openReadOnly(bookList, bookDb, QStringLiteral("select * from MainData order by 录入时间 desc"));
}

QString bookTotalText(qint64 total)
{
    return QStringLiteral("全部图书: ") + QString::number(total);
}

}  // namespace catalogue
