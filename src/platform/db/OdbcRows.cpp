/*
 * Reads the column names and rows of an executed query straight from its ODBC statement handle.
 * The names are read first; then, for each row the query has been moved to, appendOdbcRow picks an
 * ODBC C type by the column's Qt type and adds one value per column to the snapshot. A database
 * NULL becomes an invalid QVariant, distinct from an empty text or empty bytes. When a driver call
 * fails, its diagnostic text leaves here as a DbError.
 */
#include "platform/db/OdbcRows.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace db {
namespace {

// The casts from SQLWCHAR buffers to QChar rest on this: with four-byte wide characters each one
// would be read as two code units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters are UTF-16 code units");

// The variant's data is read as a SQLHANDLE only after its type is found to be exactly that. The
// handle still belongs to the query, so nothing here frees it.
SQLHSTMT statementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        throw DbError(QStringLiteral("读取结果失败: 没有 ODBC 语句"));
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

QString wide(const SQLWCHAR* text, qsizetype units)
{
    return QString(reinterpret_cast<const QChar*>(text), units);
}

[[noreturn]] void fail(SQLHSTMT stmt)
{
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    QString why;
    // The length counts the whole message even when it was cut to fit, so it is capped at 1023,
    // the units that fit before the NUL. Without a diagnostic record the reason stays empty.
    if (SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, message,
                                     SQLSMALLINT(std::size(message)), &length)))
        why = wide(message, std::min<qsizetype>(length, qsizetype(std::size(message)) - 1));
    throw DbError(QStringLiteral("读取结果失败: %1").arg(why));
}

// A text or bytes, piece by piece: `unit` bytes a character (2 for texts, 1 for bytes).
template <typename Piece>
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, std::size_t unit, Piece piece)
{
    std::vector<char> buffer(16384);
    // A text piece ends in a terminating NUL, which is not the text's.
    const SQLLEN room = SQLLEN(buffer.size() - (unit > 1 ? unit : 0));
    // Each SQLGetData call on the same column goes on where the last one stopped, and the
    // indicator tells the bytes that were left before the call. A text of 20000 bytes comes as
    // 16382 bytes (8191 units) and then the remaining 3618, which fit and end the loop. An empty
    // value hands over a piece of 0 units and returns true; only NULL returns false.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, type, buffer.data(), SQLLEN(buffer.size()), &indicator);
        // Reached when the driver did not tell the length: the last piece could not be known as
        // the last, so one more call finds nothing left.
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            fail(stmt);
        if (indicator == SQL_NULL_DATA)
            return false;
        // Cut short, the piece fills the buffer and the indicator tells more than it holds.
        const bool whole = indicator != SQL_NO_TOTAL && indicator <= room;
        // SQL_NO_TOTAL is negative and would pass the comparison with the room by itself, hence
        // its own test above; such a piece is taken as full.
        const SQLLEN bytes = whole ? indicator : room;
        piece(buffer.data(), std::size_t(bytes) / unit);
        if (whole)
            return true;
    }
}

// The value must have the C type that `type` names, since for fixed-size types the driver goes by
// the type and ignores the buffer length. False means NULL, and the caller then drops the value.
template <typename Value>
bool readFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, Value& value)
{
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, type, &value, sizeof value, &indicator);
    if (!SQL_SUCCEEDED(rc))
        fail(stmt);
    return indicator != SQL_NULL_DATA;
}

QVariant readValue(SQLHSTMT stmt, SQLUSMALLINT column, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: {
        unsigned char bit = 0;
        return readFixed(stmt, column, SQL_C_BIT, bit) ? QVariant(bit != 0) : QVariant();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: {
        // These integer types are all fetched as signed 64 bits and then converted to the type Qt
        // reports for the column.
        SQLBIGINT whole = 0;
        if (!readFixed(stmt, column, SQL_C_SBIGINT, whole))
            return QVariant();
        QVariant value = qlonglong(whole);
        value.convert(type);
        return value;
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        double real = 0;
        return readFixed(stmt, column, SQL_C_DOUBLE, real) ? QVariant(real) : QVariant();
    }
    case QMetaType::QDate: {
        SQL_DATE_STRUCT d{};
        return readFixed(stmt, column, SQL_C_TYPE_DATE, d) ? QVariant(QDate(d.year, d.month, d.day)) : QVariant();
    }
    case QMetaType::QTime: {
        SQL_TIME_STRUCT t{};
        return readFixed(stmt, column, SQL_C_TYPE_TIME, t) ? QVariant(QTime(t.hour, t.minute, t.second)) : QVariant();
    }
    case QMetaType::QDateTime: {
        SQL_TIMESTAMP_STRUCT s{};
        if (!readFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, s))
            return QVariant();
        // The fraction counts nanoseconds: 123456789 / 1000000 gives 123 ms, with the rest cut
        // off, not rounded.
        return QDateTime(QDate(s.year, s.month, s.day),
                         QTime(s.hour, s.minute, s.second, int(s.fraction / 1000000)));
    }
    case QMetaType::QByteArray: {
        // Empty but not null from the start, so that a zero-length value, which appends nothing,
        // does not end up as a null array.
        QByteArray bytes("");
        const bool present = readPieces(stmt, column, SQL_C_BINARY, 1,
                                        [&](const char* data, std::size_t n) { bytes.append(data, qsizetype(n)); });
        return present ? QVariant(bytes) : QVariant();
    }
    default: {
        // Texts, and whatever Qt reads as one (numerics, identifiers): UTF-16 code units as they come.
        QString text(QLatin1String(""));
        const bool present = readPieces(stmt, column, SQL_C_WCHAR, sizeof(SQLWCHAR), [&](const char* data, std::size_t n) {
            text.append(reinterpret_cast<const QChar*>(data), qsizetype(n));
        });
        return present ? QVariant(text) : QVariant();
    }
    }
}

}  // namespace

QStringList odbcColumnNames(const QSqlQuery& query)
{
    const SQLHSTMT stmt = statementOf(query);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count)))
        fail(stmt);
    QStringList names;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT length = 0;
        for (;;) {
            SQLSMALLINT type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, c, name.data(), SQLSMALLINT(name.size()), &length, &type, &size,
                                               &digits, &nullable)))
                fail(stmt);
            // The length leaves out the NUL, so it must stay below the buffer size: a name of 255
            // units fits in 256, while one of 256 units takes a second round with 257.
            if (std::size_t(length) < name.size())
                break;
            name.resize(std::size_t(length) + 1);  // cut: once more with room for all of it
        }
        names.append(wide(name.data(), length));
    }
    return names;
}

void appendOdbcRow(const QSqlQuery& query, const QSqlRecord& record, Snapshot& result)
{
    const SQLHSTMT stmt = statementOf(query);
    // Left to right matters, as many drivers let SQLGetData read columns only in ascending order.
    // The record counts from 0 and ODBC from 1, hence c + 1.
    for (int c = 0; c < record.count(); ++c)
        result.appendValue(readValue(stmt, SQLUSMALLINT(c + 1), record.field(c).metaType()));
    result.endRow();
}

}  // namespace db
