#pragma once

#include "platform/db/Snapshot.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace db {

// One open database link. Values reach SQL only as bound parameters ("?" placeholders).
// Every operation throws DbError on failure.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Snapshot query(const QString& sql, const QVariantList& params) = 0;
    // The statement run again, `previous` being its last result here: the same rows in the same
    // order as query() gives now. A backend that can tell what changed since may read only that.
    virtual Snapshot requery(const Snapshot& previous, const QString& sql, const QVariantList& params)
    {
        Q_UNUSED(previous);
        return query(sql, params);
    }
    // Returns the number of rows changed.
    virtual qint64 execute(const QString& sql, const QVariantList& params) = 0;
    // The key of the row the last insert added, where rows have keys.
    virtual std::optional<qint64> lastInsertedKey() const { return std::nullopt; }
};

// The encrypted book database file; never created, only opened.
std::unique_ptr<Backend> openSqlCipher(const QString& path, const QString& key);
// Any ODBC connection string, passed on unchanged.
std::unique_ptr<Backend> openOdbc(const QString& connectionString);

}  // namespace db
