#pragma once

#include "platform/db/Ado.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace db {

class Backend;

// A database link opened from a connection string. The Jet-provider form
// ("provider=microsoft.jet.oledb.4.0; data source=<file>; jet oledb:database password=<key>; ...")
// opens that SQLCipher file with that key; any other string goes unchanged to ODBC.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setCursorLocation(CursorLocationEnum location) { m_cursorLocation = location; }
    CursorLocationEnum cursorLocation() const { return m_cursorLocation; }

    // The user and password arguments are those of ADO's Open; the program passes them empty.
    void Open(const QString& connectionString, const QString& user = {}, const QString& password = {});
    // A statement that returns no rows; values only as parameters. Returns the rows changed.
    qint64 Execute(const QString& sql, const QVariantList& params = {});
    ObjectStateEnum State() const { return m_backend ? adStateOpen : adStateClosed; }
    void Close();

    // For recordsets: the open link, shared so that a recordset outliving its connection's
    // Close notices instead of dangling.
    std::weak_ptr<Backend> backend() const { return m_backend; }

private:
    CursorLocationEnum m_cursorLocation = adUseServer;
    std::shared_ptr<Backend> m_backend;
};

}  // namespace db
