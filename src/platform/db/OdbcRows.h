#pragma once

#include "platform/db/Snapshot.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace db {

// A QODBC result read from its ODBC statement itself, where Qt's driver would change what it
// reads: it decodes texts and column names with a call that drops a leading U+FEFF (of every piece
// it fetches). Texts here are the driver's UTF-16 code units, every one kept. Each throws DbError
// when the driver fails.
QStringList odbcColumnNames(const QSqlQuery& query);
// The current row, each column once and in order, as ODBC hands them out: texts exactly, numbers,
// date-times and bytes as Qt's driver would give them.
void appendOdbcRow(const QSqlQuery& query, const QSqlRecord& record, Snapshot& result);

}  // namespace db
