#pragma once

#include "platform/db/Ado.h"
#include "platform/db/Snapshot.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace db {

class Backend;
class Connection;
class Recordset;

// Fields("name").Value() / .SetValue(v) of the current row.
class FieldRef {
public:
    QVariant Value() const;
    void SetValue(const QVariant& value);

private:
    friend class Recordset;
    FieldRef(Recordset& owner, QString name) : m_owner(owner), m_name(std::move(name)) {}
    Recordset& m_owner;
    QString m_name;
};

// A client-side recordset: the whole result of its statement fetched once into a snapshot that
// does not change under it. Requery runs the statement again. An updatable recordset (optimistic
// locking) over a one-table statement writes AddNew/Update back as INSERT/UPDATE with bound values.
class Recordset {
public:
    Recordset() = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Settings, made before Open.
    void setCursorLocation(CursorLocationEnum location) { m_cursorLocation = location; }
    void setCursorType(CursorTypeEnum type) { m_cursorType = type; }
    void setLockType(LockTypeEnum type) { m_lockType = type; }
    LockTypeEnum lockType() const { return m_lockType; }

    void Open(const QString& sql, Connection& connection, const QVariantList& params = {});
    void Requery();
    void Close();
    ObjectStateEnum State() const { return m_open ? adStateOpen : adStateClosed; }

    int RecordCount() const;
    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveNext();

    FieldRef Fields(const QString& name) { return FieldRef(*this, name); }
    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);

    void AddNew();
    void Update();

    // What a bound grid shows; shared, never changed in place.
    std::shared_ptr<const Snapshot> snapshot() const { return m_snapshot; }

private:
    void requireOpen() const;
    std::shared_ptr<Backend> liveBackend() const;
    int fieldIndex(const QString& field) const;
    QString tableName() const;
    void insertPendingRow();
    void updateCurrentRow();

    CursorLocationEnum m_cursorLocation = adUseServer;
    CursorTypeEnum m_cursorType = adOpenForwardOnly;
    LockTypeEnum m_lockType = adLockReadOnly;

    bool m_open = false;
    QString m_sql;
    QVariantList m_params;
    std::weak_ptr<Backend> m_backend;
    std::shared_ptr<const Snapshot> m_snapshot;
    int m_position = 0;

    // An edit in progress: the new row of AddNew, or changed fields of the current row.
    bool m_adding = false;
    QVariantList m_edited;      // one per column
    std::vector<bool> m_changed;  // which columns were set
};

// The one way the program opens a recordset: a client-side cursor (the whole result fetched), the
// dynamic cursor type and the given locking, set before the open.
void openClientSide(Recordset& recordset, Connection& connection, const QString& sql, LockTypeEnum lock,
                    const QVariantList& params = {});

}  // namespace db
