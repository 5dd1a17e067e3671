// The book database: an SQLCipher file reached through its C API only (never Qt's QSQLITE plugin,
// whose system libsqlite3 would clash with SQLCipher's symbols in one process).
#include "platform/db/Backend.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

namespace db {
namespace {

QString describe(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

class Statement {
public:
    Statement(sqlite3* handle, const QString& sql) : m_handle(handle)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), text.size(), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(describe(handle));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (expected != params.size())
            throw DbError(QStringLiteral("语句需要 %1 个参数, 得到 %2 个").arg(expected).arg(params.size()));
        for (int i = 0; i < params.size(); ++i)
            bindOne(i + 1, params[i]);
    }

    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw DbError(describe(m_handle));
        return rc;
    }

    sqlite3_stmt* get() const { return m_stmt; }

private:
    void bindOne(int index, const QVariant& value)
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
        case Snapshot::Kind::Blob: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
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

    int bindText(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqlCipherBackend : public Backend {
public:
    SqlCipherBackend(const QString& path, const QString& key)
    {
        const QFileInfo file(path);
        if (!file.exists())
            throw DbError(QStringLiteral("找不到数据库文件 %1").arg(path));
        if (!file.isFile())
            throw DbError(QStringLiteral("%1 不是数据库文件").arg(path));

        // READWRITE without CREATE: a missing file is never made.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                                       SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_handle ? describe(m_handle) : QString::fromUtf8(sqlite3_errstr(rc));
            closeHandle();
            throw DbError(QStringLiteral("无法打开数据库文件 %1: %2").arg(path, why));
        }
        const QByteArray keyBytes = key.toUtf8();
        sqlite3_key(m_handle, keyBytes.constData(), keyBytes.size());
        sqlite3_busy_timeout(m_handle, 1000);
        // A wrong key or a file that is no database shows only at the first read.
        try {
            Statement probe(m_handle, QStringLiteral("select count(*) from sqlite_master"));
            probe.step();
        } catch (const DbError& e) {
            // Held by another program the file is neither damaged nor keyed wrongly.
            const int code = sqlite3_errcode(m_handle);
            const bool locked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            closeHandle();
            throw DbError(QStringLiteral("无法打开数据库文件 %1: %2 (%3)")
                              .arg(path, e.description(),
                                   locked ? QStringLiteral("文件被其他程序锁定")
                                          : QStringLiteral("文件已损坏、不是数据库或密码错误")));
        }
    }

    ~SqlCipherBackend() override { closeHandle(); }

    Snapshot query(const QString& sql, const QVariantList& params) override
    {
        Statement stmt(m_handle, sql);
        stmt.bind(params);
        sqlite3_stmt* s = stmt.get();
        const int columns = sqlite3_column_count(s);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names.append(QString::fromUtf8(sqlite3_column_name(s, c)));

        Snapshot result(names);
        while (stmt.step() == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                appendCell(result, s, c);
            result.endRow();
        }
        return result;
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        Statement stmt(m_handle, sql);
        stmt.bind(params);
        while (stmt.step() == SQLITE_ROW) {
        }
        return sqlite3_changes(m_handle);
    }

private:
    static void appendCell(Snapshot& result, sqlite3_stmt* s, int c)
    {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL:
            result.appendNull();
            break;
        case SQLITE_INTEGER:
            result.appendInteger(sqlite3_column_int64(s, c));
            break;
        case SQLITE_FLOAT:
            result.appendReal(sqlite3_column_double(s, c));
            break;
        case SQLITE_BLOB:
            result.appendBlob(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c));
            break;
        default:
            result.appendText(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                              sqlite3_column_bytes(s, c));
            break;
        }
    }

    void closeHandle()
    {
        if (m_handle)
            sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }

    sqlite3* m_handle = nullptr;
};

}  // namespace

std::unique_ptr<Backend> openSqlCipher(const QString& path, const QString& key)
{
    return std::make_unique<SqlCipherBackend>(path, key);
}

}  // namespace db
