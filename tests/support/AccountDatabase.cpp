/*
 * Gives a test a PostgreSQL database of its own for as long as the object lives. The constructor
 * checks the environment, makes a randomly named database and loads the schema into it; the
 * destructor drops it. Creating, querying and dropping go through psql(), which runs one psql
 * process per call and splits its output into rows of text fields. Failures throw
 * std::runtime_error, which the destructor turns into a warning, as it must not throw.
 */
#include "support/AccountDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <stdexcept>

namespace {

const char* const requiredVariables[] = {"SHELFWICK_TEST_ACCOUNT_DB", "ODBCSYSINI", "PGHOST", "PGPORT", "PGUSER",
                                         "PGPASSFILE"};

// Control characters as separators keep commas, bars and line breaks inside a value from being
// taken for the end of a field or record.
const QChar fieldSeparator(0x1f);
const QChar recordSeparator(0x1e);

[[noreturn]] void fail(const QString& why)
{
    throw std::runtime_error(("AccountDatabase: " + why).toStdString());
}

QString schema()
{
    QFile file(QStringLiteral(SHELFWICK_SOURCE_DIR "/resources/bookUsers.postgresql.sql"));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read resources/bookUsers.postgresql.sql"));
    return QString::fromUtf8(file.readAll());
}

// The value ends at the next semicolon, and an absent key gives an empty string: from
// "Server=h;Pwd=abc" the key "pwd" gives "abc". The key goes into the pattern unescaped.
QString connectionStringValue(const QString& connectionString, const QString& key)
{
    const QRegularExpression pair(QStringLiteral("(?:^|;)\\s*%1=([^;]*)").arg(key),
                                  QRegularExpression::CaseInsensitiveOption);
    return pair.match(connectionString).captured(1);
}

}  // namespace

QString AccountDatabase::missingEnvironment()
{
    QStringList missing;
    for (const char* name : requiredVariables) {
        if (qEnvironmentVariableIsEmpty(name))
            missing.append(QString::fromLatin1(name));
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("the account server's environment (%1) is missing: run the tests through scripts/test")
        .arg(missing.join(QStringLiteral(", ")));
}

AccountDatabase::AccountDatabase()
{
    const QString missing = missingEnvironment();
    if (!missing.isEmpty())
        fail(missing);

    // 64 random bits keep the databases of parallel tests apart, padded to 16 hex digits: 0x2a
    // becomes fourteen zeros and 2a. Lower-case letters, digits and underscores need no quoting in
    // the SQL below.
    m_name = QStringLiteral("shelfwick_t_%1")
                 .arg(QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0')));
    const QString server = qEnvironmentVariable("SHELFWICK_TEST_ACCOUNT_DB");
    m_password = connectionStringValue(server, QStringLiteral("pwd"));
    m_connectionString = QString(server).replace(
        QRegularExpression(QStringLiteral("((?:^|;)\\s*database=)[^;]*"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("\\1") + m_name);

    // A database cannot be created from a connection to itself, so this one goes to postgres.
    psql(QStringLiteral("postgres"), QStringLiteral("create database %1;").arg(m_name), {});
    psql(m_name, schema(), {});
}

AccountDatabase::~AccountDatabase()
{
    try {
        // "force" ends connections a test left open.
        psql(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force);").arg(m_name), {});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void AccountDatabase::addUser(const QString& account, const QString& password, const QString& phone,
                              const QDateTime& registered)
{
    exec(QStringLiteral("insert into bookusers (用户账号, 用户密码, 注册电话, 注册时间) "
                        "values (:'v1', :'v2', :'v3', :'v4')"),
         {account, password, phone, registered.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

QList<QStringList> AccountDatabase::users() const
{
    return rows(QStringLiteral("select 用户账号, 用户密码, 注册电话, to_char(注册时间, 'YYYY-MM-DD HH24:MI:SS') "
                               "from bookusers order by 1, 2, 3, 4"));
}

QList<QStringList> AccountDatabase::rows(const QString& sql, const QStringList& values) const
{
    return psql(m_name, sql, values);
}

QList<QStringList> AccountDatabase::psql(const QString& database, const QString& sql, const QStringList& values) const
{
    QStringList arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                             QStringLiteral("-F"), QString(fieldSeparator),
                             QStringLiteral("-R"), QString(recordSeparator),
                             QStringLiteral("-P"), QStringLiteral("null=<null>"),
                             QStringLiteral("-d"), database};
    // The first value becomes v1, which the SQL names as :'v1' to have psql insert it as a quoted
    // literal.
    for (int i = 0; i < values.size(); ++i)
        arguments << QStringLiteral("-v") << QStringLiteral("v%1=%2").arg(i + 1).arg(values[i]);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("psql"), arguments);
    if (!process.waitForStarted(10000))
        fail(QStringLiteral("cannot run psql: %1").arg(process.errorString()));
    // The SQL goes through standard input because psql does not substitute variables in a -c
    // command.
    process.write(sql.toUtf8());
    // End of input makes psql exit; without it the wait below would run out its 60 seconds.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        fail(QStringLiteral("psql did not finish"));
    }
    // ON_ERROR_STOP makes a failed statement end psql with a nonzero code, so SQL errors are
    // caught here.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("psql failed: %1").arg(QString::fromUtf8(process.readAllStandardError()).trimmed()));

    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // psql ends the last record with a line break, whatever the record separator.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    QList<QStringList> result;
    // Splitting an empty string gives one empty field, which would look like a row.
    if (out.isEmpty())
        return result;
    for (const QString& record : out.split(recordSeparator))
        result.append(record.split(fieldSeparator));
    return result;
}
