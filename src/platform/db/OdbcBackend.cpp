// The account database: any ODBC connection string through Qt SQL's ODBC driver (QODBC) and
// unixODBC. Only the QODBC plugin is ever loaded (never QSQLITE, see SqlCipherBackend.cpp).
#include "platform/db/Backend.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcLink.h"
#include "platform/db/OdbcRows.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace db {
namespace {

// Seconds an unreachable or silent server may take before opening fails.
constexpr int loginTimeoutSeconds = 5;

// FreeTDS left to guess the TDS version falls back, after a timeout, to an old login (sending the
// password in the clear) on which no timeout applies: a server that accepts and never answers
// then holds the program for ever. For a "server=" connection string FreeTDS reads no
// freetds.conf, only its TDSVER environment variable, which therefore gets 7.4 (SQL Server 2012
// and later) unless the environment chose a version. Set before main, so that no thread can be
// reading the environment meanwhile.
[[maybe_unused]] const bool tdsVersionFixed = ::setenv("TDSVER", "7.4", 0) == 0;

QString uniqueConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("shelfwick-odbc-%1").arg(++counter);
}

// A value as the driver should see it, as the book database's backend binds it:
// - no value (an invalid QVariant) is NULL; QODBC would bind a NULL without a type as binary,
//   which SQL Server does not convert to a text or date-time column, while a NULL text converts
//   to any type;
// - a null QString is the empty text (QODBC would send NULL);
// - date-times are whole seconds, as snapshots carry them, so that a row written here is found
//   again by the values read back;
// - a text holding U+0000 is refused: the drivers end a text there, so it would be compared or
//   stored cut short.
QVariant bindable(const QVariant& value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw DbError(QStringLiteral("文字中含有空字符 (U+0000), 数据库不能按原样保存"));
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    if (value.typeId() == QMetaType::QDateTime && !value.isNull()) {
        const QDateTime dt = value.toDateTime();
        return dt.addMSecs(-dt.time().msec());
    }
    return value;
}

// The password values of an ODBC connection string: "pwd=value;" or "pwd={value};" (where "}}"
// stands for "}"), each as written and as meant.
QStringList secretsOf(const QString& connectionString)
{
    static const QRegularExpression pair(
        QStringLiteral("(?:^|;)\\s*(?:pwd|password)\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList secrets;
    QRegularExpressionMatchIterator it = pair.globalMatch(connectionString);
    while (it.hasNext()) {
        const QString written = it.next().captured(1).trimmed();
        QString meant = written;
        if (meant.startsWith(QLatin1Char('{'))) {
            meant = meant.mid(1);
            if (meant.endsWith(QLatin1Char('}')))
                meant.chop(1);
            meant.replace(QStringLiteral("}}"), QStringLiteral("}"));
        }
        for (const QString& secret : {written, meant}) {
            if (!secret.isEmpty() && !secrets.contains(secret))
                secrets.append(secret);
        }
    }
    // Longest first, so that no part of a longer one is left behind.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return secrets;
}

// The driver's own words, without any secret of the connection string: some drivers echo the
// string or a part of it back in their messages.
QString describe(const QSqlError& error, const QStringList& secrets)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    for (const QString& secret : secrets)
        text.replace(secret, QStringLiteral("***"));
    return text;
}

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& params, const QStringList& secrets)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("语句无法执行: %1").arg(describe(q.lastError(), secrets)));
    for (const QVariant& value : params)
        q.addBindValue(bindable(value));
    if (!q.exec())
        throw DbError(QStringLiteral("语句执行失败: %1").arg(describe(q.lastError(), secrets)));
    return q;
}

// Every call of the driver runs on the link's thread, and none is waited for longer than this:
// neither psqlODBC's query timeout (carried out by the server) nor FreeTDS's (which waits for the
// server to acknowledge the cancel) bounds a server that does not answer.
constexpr std::chrono::milliseconds answerBound{10000};

class OdbcBackend : public Backend {
public:
    explicit OdbcBackend(const QString& connectionString)
        : m_secrets(secretsOf(connectionString)), m_link(uniqueConnectionName())
    {
        try {
            m_link.run(
                [connectionString, secrets = m_secrets](QSqlDatabase& db) {
                    if (!db.isValid())
                        throw DbError(QStringLiteral("Qt 的 ODBC 驱动 (QODBC) 不可用"));
                    // QODBC hands a string holding "DRIVER=" or "SERVER=" to SQLDriverConnect as it is.
                    db.setDatabaseName(connectionString);
                    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds));
                    if (!db.open())
                        throw DbError(describe(db.lastError(), secrets));
                },
                answerBound);
        } catch (const NoAnswer& e) {
            throw NoAnswer(QStringLiteral("无法连接数据库: %1").arg(e.description()));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("无法连接数据库: %1").arg(e.description()));
        }
    }

    Snapshot query(const QString& sql, const QVariantList& params) override
    {
        // Filled on the link's thread; shared, so that a call given up fills it for no one.
        auto fetched = std::make_shared<Snapshot>();
        m_link.run(
            [sql, params, secrets = m_secrets, fetched](QSqlDatabase& db) {
                QSqlQuery q = run(db, sql, params, secrets);
                const QSqlRecord record = q.record();

                // The driver cannot tell the row count beforehand: the snapshot counts what is fetched.
                // Texts are read past Qt's driver, which would drop a leading U+FEFF.
                Snapshot result(odbcColumnNames(q));
                while (q.next())
                    appendOdbcRow(q, record, result);
                if (q.lastError().isValid())
                    throw DbError(QStringLiteral("读取结果失败: %1").arg(describe(q.lastError(), secrets)));
                *fetched = std::move(result);
            },
            answerBound);
        return std::move(*fetched);
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        auto changed = std::make_shared<qint64>(0);
        m_link.run(
            [sql, params, secrets = m_secrets, changed](QSqlDatabase& db) {
                *changed = run(db, sql, params, secrets).numRowsAffected();
            },
            answerBound);
        return *changed;
    }

private:
    QStringList m_secrets;
    OdbcLink m_link;
};

}  // namespace

std::unique_ptr<Backend> openOdbc(const QString& connectionString)
{
    return std::make_unique<OdbcBackend>(connectionString);
}

}  // namespace db
