#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariantList>

// One click's own connection to the account database and recordset over bookUsers, opened with
// the account connection string, client-side, dynamic and optimistic. close() ends both,
// recordset first; leaving the scope does the same, so no failure leaves either open.
// A failure to connect or to query raises a DbError whose description says which it was; no
// answer within the bound, a NoAnswer in the account windows' words.
class AccountQuery {
public:
    AccountQuery(const QString& sql, const QVariantList& params);
    ~AccountQuery() { close(); }
    AccountQuery(const AccountQuery&) = delete;
    AccountQuery& operator=(const AccountQuery&) = delete;

    db::Recordset& rows() { return m_rows; }
    int rowCount() const { return m_rows.RecordCount(); }
    void close();

private:
    db::Connection m_connection;
    db::Recordset m_rows;
};
