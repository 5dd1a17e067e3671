/*
 * Carries one SQL text from preparation through its runs to its release. The constructor compiles
 * it, bind() rewinds it and fills the placeholders, and step() moves from row to row, with
 * integer(), columnType() and appendRow() reading the row it stopped on. Reaching the end rewinds
 * the statement, so it can be bound and run again. The connection is only borrowed: it must stay
 * open as long as the statement, and error texts are read from it.
 */
#include "platform/db/SqliteStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/StoredText.h"

#include <QDateTime>

#include <sqlite3.h>

namespace db {

QString describe(sqlite3* handle)
{
    return storedText(sqlite3_errmsg(handle));
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql) : m_handle(handle)
{
    const QByteArray text = sql.toUtf8();
    // A failed prepare leaves m_stmt null, so throwing here leaks nothing although the destructor
    // will not run.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw DbError(describe(handle));
    // Text with nothing but blanks or comments prepares without an error, yet yields no statement.
    if (!m_stmt)
        throw DbError(QStringLiteral("语句为空"));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(const QVariantList& params)
{
    // SQLite refuses new values for a statement in the middle of a run, so the rewind comes first.
    sqlite3_reset(m_stmt);
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // A rewind keeps the old values. Insisting on the full count means each placeholder is
    // overwritten and none carries over from the run before.
    if (expected != params.size())
        throw DbError(QStringLiteral("语句需要 %1 个参数, 得到 %2 个").arg(expected).arg(params.size()));
    // SQLite counts placeholders from 1: params[0] goes to index 1.
    for (int i = 0; i < params.size(); ++i)
        bindOne(i + 1, params[i]);
}

int SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The message is copied before the reset, because later calls on the connection may
        // replace it.
        const QString why = describe(m_handle);
        sqlite3_reset(m_stmt);
        throw DbError(why);
    }
    if (rc == SQLITE_DONE)
        sqlite3_reset(m_stmt);  // a kept statement holds no lock between its runs
    return rc;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

bool SqliteStatement::readOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

QStringList SqliteStatement::columnNames(int first) const
{
    QStringList names;
    for (int c = first; c < sqlite3_column_count(m_stmt); ++c)
        names.append(storedText(sqlite3_column_name(m_stmt, c)));
    return names;
}

// A NULL reads as 0 here; columnType() tells the two apart, and should be asked before a read that
// converts the value.
qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

// Needs a row from step(). With first = 1 and four columns, three cells are appended; the skipped
// column can be read with integer(), for instance to supply the key.
void SqliteStatement::appendRow(Snapshot& result, int first, qint64 key) const
{
    const int columns = sqlite3_column_count(m_stmt);
    for (int c = first; c < columns; ++c) {
        // The switch goes by the type of this value, not of the column, since SQLite lets one
        // column hold several.
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_NULL:
            result.appendNull();
            break;
        case SQLITE_INTEGER:
            result.appendInteger(sqlite3_column_int64(m_stmt, c));
            break;
        case SQLITE_FLOAT:
            result.appendReal(sqlite3_column_double(m_stmt, c));
            break;
        case SQLITE_BLOB:
            result.appendBlob(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
            break;
        default:
            result.appendText(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                              sqlite3_column_bytes(m_stmt, c));
            break;
        }
    }
    result.endRow(key);
}

void SqliteStatement::bindOne(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    switch (kindOf(value)) {
    case Snapshot::Kind::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Snapshot::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case Snapshot::Kind::Real:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    // The bytes live only to the end of this case, so SQLITE_TRANSIENT makes SQLite take its own
    // copy before the run.
    case Snapshot::Kind::Blob: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    // SQLite has no date type, so a date is stored as text in the shared format.
    case Snapshot::Kind::DateTime:
        rc = bindText(index, value.toDateTime().toString(dateTimeFormat()));
        break;
    case Snapshot::Kind::Text:
        rc = bindText(index, value.toString());
        break;
    }
    if (rc != SQLITE_OK)
        throw DbError(describe(m_handle));
}

int SqliteStatement::bindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace db
