#pragma once

#include "platform/db/Snapshot.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace db {

// One open database link. Values reach SQL only as bound parameters ("?" placeholders).
// Every operation throws DbError on failure.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Snapshot query(const QString& sql, const QVariantList& params) = 0;
    // Returns the number of rows changed.
    virtual qint64 execute(const QString& sql, const QVariantList& params) = 0;
};

// The encrypted book database file; never created, only opened.
std::unique_ptr<Backend> openSqlCipher(const QString& path, const QString& key);
// Any ODBC connection string, passed on unchanged.
std::unique_ptr<Backend> openOdbc(const QString& connectionString);

}  // namespace db
