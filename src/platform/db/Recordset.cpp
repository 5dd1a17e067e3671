/*
 * Runs a statement through a connection's backend and serves its rows from a snapshot by means of
 * a row position. Edits gather in m_edited and m_changed, where value() sees them at once, and
 * reach the database only with Update, which builds an INSERT or UPDATE from them. After a
 * successful write a new snapshot takes the place of the old one, so a grid holding the old one is
 * not disturbed. Apart from Open, Close and State, the public operations on rows need an open
 * recordset and throw DbError without one.
 */
#include "platform/db/Recordset.h"

#include "platform/db/Backend.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>

namespace db {

// Looked up in the owner at each call, so it reads the row the recordset stands on now, not the
// one it stood on when Fields was called. The owner must outlive this object.
QVariant FieldRef::Value() const
{
    return m_owner.value(m_name);
}

void FieldRef::SetValue(const QVariant& value)
{
    m_owner.setValue(m_name, value);
}

void Recordset::Open(const QString& sql, Connection& connection, const QVariantList& params)
{
    if (m_open)
        throw DbError(QStringLiteral("记录集已经打开"));
    m_backend = connection.backend();
    const std::shared_ptr<Backend> backend = liveBackend();
    // A failing query throws here, before m_open is set, so the recordset stays closed and Open
    // can be tried again.
    m_snapshot = std::make_shared<const Snapshot>(backend->query(sql, params));
    m_sql = sql;
    m_params = params;
    m_position = 0;
    m_adding = false;
    m_open = true;
}

void Recordset::Requery()
{
    requireOpen();
    const std::shared_ptr<Backend> backend = liveBackend();
    // If this throws, the old snapshot and the position are still in place.
    m_snapshot = std::make_shared<const Snapshot>(backend->requery(*m_snapshot, m_sql, m_params));
    m_position = 0;
    m_adding = false;
}

void Recordset::Close()
{
    m_open = false;
    m_adding = false;
    m_edited.clear();
    m_changed.clear();
    m_backend.reset();
    // The snapshot stays for a grid that still shows it.
}

int Recordset::RecordCount() const
{
    requireOpen();
    return m_snapshot->rowCount();
}

// An empty result is at both ends at once: IsBOF and IsEOF are both true.
bool Recordset::IsBOF() const
{
    requireOpen();
    return m_snapshot->rowCount() == 0 || m_position < 0;
}

bool Recordset::IsEOF() const
{
    requireOpen();
    return m_snapshot->rowCount() == 0 || m_position >= m_snapshot->rowCount();
}

void Recordset::MoveFirst()
{
    requireOpen();
    m_position = 0;
}

void Recordset::MoveNext()
{
    requireOpen();
    if (IsEOF())
        throw DbError(QStringLiteral("记录集已在末尾"));
    // The position may come to stand one past the last row. With 3 rows it goes 0, 1, 2, 3; at 3
    // IsEOF is true and a further call throws.
    ++m_position;
}

int Recordset::fieldIndex(const QString& field) const
{
    const int index = m_snapshot->columnIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("记录集中没有字段 %1").arg(field));
    return index;
}

QVariant Recordset::value(const QString& field) const
{
    requireOpen();
    const int column = fieldIndex(field);
    // An empty m_changed means that no edit is in progress, so it is tested before it is indexed.
    // While a row is being added, fields not yet set read as an invalid QVariant, and the current
    // row is not consulted.
    if (m_adding || (!m_changed.empty() && m_changed[column]))
        return m_edited[column];
    if (IsBOF() || IsEOF())
        throw DbError(QStringLiteral("当前没有记录"));
    return m_snapshot->value(m_position, column);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    requireOpen();
    if (m_lockType == adLockReadOnly)
        throw DbError(QStringLiteral("记录集是只读的"));
    const int column = fieldIndex(field);
    if (!m_adding) {
        if (IsBOF() || IsEOF())
            throw DbError(QStringLiteral("当前没有记录"));
        // The first field set copies the whole current row, so that m_edited can later replace it
        // in the snapshot; further fields only overwrite their own entry.
        if (m_changed.empty()) {
            m_edited = QVariantList();
            for (int c = 0; c < m_snapshot->columnCount(); ++c)
                m_edited.append(m_snapshot->value(m_position, c));
            m_changed.assign(m_snapshot->columnCount(), false);
        }
    }
    m_edited[column] = value;
    m_changed[column] = true;
}

void Recordset::AddNew()
{
    requireOpen();
    if (m_lockType == adLockReadOnly)
        throw DbError(QStringLiteral("记录集是只读的"));
    m_adding = true;
    m_edited = QVariantList();
    for (int c = 0; c < m_snapshot->columnCount(); ++c)
        m_edited.append(QVariant());
    m_changed.assign(m_snapshot->columnCount(), false);
}

// With nothing pending this does nothing. When the write throws, the pending values are kept,
// since they are cleared only after it.
void Recordset::Update()
{
    requireOpen();
    if (m_adding)
        insertPendingRow();
    else if (!m_changed.empty())
        updateCurrentRow();
    m_adding = false;
    m_edited.clear();
    m_changed.clear();
}

// Updatable recordsets stand on one table: "select ... from <table> [where ...]".
QString Recordset::tableName() const
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([^\\s,;()]+)\\s*(?:where\\b|order\\b|$|;)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "select * from books where id = ?" gives books. "from a, b", "from a join b" and "from books
    // b" do not match, because the name must be followed by where, order, a semicolon or the end.
    // The name is returned as written, with any quotes it has, and goes into the SQL unchanged.
    const QRegularExpressionMatch match = from.match(m_sql);
    if (!match.hasMatch() || m_sql.contains(QStringLiteral(" join "), Qt::CaseInsensitive))
        throw DbError(QStringLiteral("该记录集不能更新: 语句不只涉及一个表"));
    return match.captured(1);
}

// Inner quotes are doubled: a"b becomes "a""b".
static QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

void Recordset::insertPendingRow()
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    // Only fields that were set are named, which leaves the others to the table's defaults. The
    // row added to the snapshot is built from m_edited, so such defaults show only after Requery.
    for (int c = 0; c < m_snapshot->columnCount(); ++c) {
        if (!m_changed[c])
            continue;
        columns.append(quoted(m_snapshot->columns()[c]));
        marks.append(QStringLiteral("?"));
        values.append(m_edited[c]);
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(tableName(), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const std::shared_ptr<Backend> backend = liveBackend();
    backend->execute(sql, values);
    m_snapshot = std::make_shared<const Snapshot>(
        m_snapshot->withRowAppended(m_edited, backend->lastInsertedKey().value_or(0)));
    m_position = m_snapshot->rowCount() - 1;
}

// Optimistic: the row is found by its own key where it has one, and by all of its values as they
// were read; when another writer changed it meanwhile, no row matches and the update is refused.
void Recordset::updateCurrentRow()
{
    QStringList sets;
    QStringList criteria;
    QVariantList values;
    // Values are bound by position, so they are appended in the order of their marks: new values,
    // then the key, then the old values. Changing title from A to B in the row with key 7, where
    // note is null, gives: set "title" = ? where <key> = ? and "title" = ? and "note" is null,
    // with B, 7, A.
    for (int c = 0; c < m_snapshot->columnCount(); ++c) {
        if (m_changed[c]) {
            sets.append(quoted(m_snapshot->columns()[c]) + QStringLiteral(" = ?"));
            values.append(m_edited[c]);
        }
    }
    if (m_snapshot->hasRowKeys()) {
        criteria.append(m_snapshot->rowKeyColumn() + QStringLiteral(" = ?"));
        values.append(m_snapshot->rowKey(m_position));
    }
    for (int c = 0; c < m_snapshot->columnCount(); ++c) {
        const QString column = quoted(m_snapshot->columns()[c]);
        // In SQL a comparison with NULL is never true, so "= ?" would not find a row holding one.
        if (m_snapshot->isNull(m_position, c)) {
            criteria.append(column + QStringLiteral(" is null"));
        } else {
            criteria.append(column + QStringLiteral(" = ?"));
            values.append(m_snapshot->value(m_position, c));
        }
    }
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(tableName(), sets.join(QStringLiteral(", ")), criteria.join(QStringLiteral(" and ")));
    const qint64 changed = liveBackend()->execute(sql, values);
    if (changed != 1)
        throw DbError(changed == 0 ? QStringLiteral("无法更新记录: 它已被他人更改或删除")
                                   : QStringLiteral("无法更新记录: 有多条相同的记录"));
    // Reached only when exactly one row was changed; otherwise the snapshot stays as it was read.
    m_snapshot = std::make_shared<const Snapshot>(m_snapshot->withRowReplaced(m_position, m_edited));
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw DbError(QStringLiteral("记录集未打开"));
}

// The recordset holds its backend weakly and does not keep the connection's backend alive. The
// pointer returned here does so for the length of the caller's work.
std::shared_ptr<Backend> Recordset::liveBackend() const
{
    std::shared_ptr<Backend> backend = m_backend.lock();
    if (!backend)
        throw DbError(QStringLiteral("连接未打开"));
    return backend;
}

// The lock type decides whether the rows can be edited: with adLockReadOnly, AddNew and setValue
// throw. The recordset must not be open already, or Open throws.
void openClientSide(Recordset& recordset, Connection& connection, const QString& sql, LockTypeEnum lock,
                    const QVariantList& params)
{
    recordset.setCursorLocation(adUseClient);
    recordset.setCursorType(adOpenDynamic);
    recordset.setLockType(lock);
    recordset.Open(sql, connection, params);
}

}  // namespace db
