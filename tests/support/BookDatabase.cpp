/*
 * Creates SQLCipher databases for tests and runs SQL on them. Each exec(), rows() or
 * createBookDatabase() call opens a keyed connection of its own and closes it when the statement
 * ends, so none stays open between calls to hold a lock against the program. TestProgramFolder
 * ties such a file to the program through the global settings and the program folder's path, and
 * its destructor resets that path.
 */
#include "support/BookDatabase.h"

#include "shared/ProgramFolder.h"
#include "shared/Settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <stdexcept>

namespace {

class Db {
public:
    Db(const QString& path, const QString& key, bool create)
    {
        // Only createBookDatabase() asks for creation. Elsewhere a missing file is an error
        // instead of turning up as a new, empty database.
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail();
        const QByteArray k = key.toUtf8();
        // The key has to be set before the first statement. It is not checked here: a wrong one
        // shows as an error once a statement reads the file.
        sqlite3_key(m_db, k.constData(), k.size());
    }
    ~Db() { sqlite3_close_v2(m_db); }

    QList<QStringList> run(const QString& sql, const QVariantList& params)
    {
        QList<QStringList> out;
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        const char* end = text.constData() + text.size();
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            // One call compiles one statement and moves tail behind it, so "a; b" takes two
            // rounds.
            if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &tail) != SQLITE_OK)
                fail();
            // Blank text or a comment compiles to no statement, which ends the run.
            if (!stmt)
                break;
            // Each statement takes the values from the first one again. Surplus values are
            // ignored, and a parameter without a value stays NULL.
            for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(stmt); ++i) {
                const QVariant& v = params[i];
                if (v.isNull())
                    sqlite3_bind_null(stmt, i + 1);
                else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                else {
                    const QByteArray u = v.toString().toUtf8();
                    // SQLite must copy the text, because u is gone before the statement is
                    // stepped.
                    sqlite3_bind_text(stmt, i + 1, u.constData(), u.size(), SQLITE_TRANSIENT);
                }
            }
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    row.append(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                   ? QStringLiteral("<null>")
                                   : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                }
                out.append(row);
            }
            // Finalizing comes before the check so that a failed step leaves no statement behind.
            // It reports the step's error again, so fail() still finds the right message.
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                fail();
        }
        return out;
    }

private:
    [[noreturn]] void fail() { throw std::runtime_error(sqlite3_errmsg(m_db)); }
    sqlite3* m_db = nullptr;
};

QString schema()
{
    QFile file(QStringLiteral(SHELFWICK_SOURCE_DIR "/resources/BookData.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read resources/BookData.sql");
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString testBookPassword()
{
    return QStringLiteral("testbooks");
}

void useTestSettings()
{
    Settings& s = settings();
    // Starting from default settings removes whatever an earlier test changed.
    s = Settings{};
    s.bookDatabasePassword = testBookPassword();
}

void createBookDatabase(const QString& path, const QString& key)
{
    Db(path, key, true).run(schema(), {});
}

// The file is keyed with the same password that the settings now hold, so the program can open it.
// The folder is announced last, when the database is complete.
TestProgramFolder::TestProgramFolder()
{
    useTestSettings();
    createBookDatabase(databasePath(), testBookPassword());
    ProgramFolder::setPathForTesting(path());
}

TestProgramFolder::~TestProgramFolder()
{
    ProgramFolder::setPathForTesting(QString());
}

QString TestProgramFolder::databasePath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("BookData.mdb"));
}

void TestProgramFolder::exec(const QString& sql, const QVariantList& params) const
{
    Db(databasePath(), testBookPassword(), false).run(sql, params);
}

QList<QStringList> TestProgramFolder::rows(const QString& sql, const QVariantList& params) const
{
    return Db(databasePath(), testBookPassword(), false).run(sql, params);
}

QString TestProgramFolder::scalar(const QString& sql, const QVariantList& params) const
{
    const QList<QStringList> r = rows(sql, params);
    // No row gives a null string, while a NULL cell gives "<null>", so the two can be told apart.
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

void TestProgramFolder::addBook(const QString& isbn, int copies, const QString& entryTime, const QString& title) const
{
    // The ISBN is bound twice, for the title's neighbour, the author, as well as for its own
    // column: "123" without a title gives "书名123" and "作者123".
    exec(QStringLiteral("insert into MainData values (?, ?, '作者' || ?, '出版社', '2020-01', '320', '', '39.00', "
                        "'', '', '', 'I247', ?, ?, '')"),
         {isbn, title.isEmpty() ? QStringLiteral("书名") + isbn : title, isbn, copies, entryTime});
}

// The table's stored definition is rewritten in place, which SQLite allows only while
// writable_schema is on. That switch belongs to a connection, so all the statements go through one
// exec().
void TestProgramFolder::makeBookListUnreadable() const
{
    // Without the index on the column, writing a row never compares entry times; dropping it also
    // tells every open connection to read the changed schema.
    exec(QStringLiteral("pragma writable_schema = on; "
                        "update sqlite_master set sql = replace(sql, 'DATETIME', 'DATETIME collate 外来排序') "
                        "where name = 'MainData'; "
                        "pragma writable_schema = off; "
                        "drop index MainData_EntryTime"));
}
