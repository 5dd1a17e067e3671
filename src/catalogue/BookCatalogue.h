#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class Connection;
class Recordset;
}  // namespace db

// The book database's statements as the main window and its commands use them.
namespace catalogue {

// "provider=microsoft.jet.oledb.4.0; data source=<folder>/BookData.mdb; jet oledb:database password=...; ..."
QString bookDatabaseConnectionString();
QString bookDatabasePath();

// A client-side, dynamic, read-only recordset, as lists and sums are opened.
void openReadOnly(db::Recordset& recordset, db::Connection& bookDb, const QString& sql,
                  const QVariantList& params = {});

// The sum of 复本 over MainData, 0 for an empty catalogue.
qint64 readBookTotal(db::Connection& bookDb);
// 接口名称 of the first row marked current, or the empty text.
QString readCurrentInterface(db::Connection& bookDb);
// Every book, newest entry first.
void openBookList(db::Recordset& bookList, db::Connection& bookDb);

QString bookTotalText(qint64 total);

}  // namespace catalogue
