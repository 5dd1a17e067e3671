#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A fresh, empty bookusers per test case on the private PostgreSQL account server that
// scripts/test starts (scripts/account-server). Each instance creates a database of its own, from
// the schema file the project ships, and drops it again, so test executables running side by side
// never see each other's rows. Reads and writes here go through psql, never through the
// program's own ODBC layer.
class AccountDatabase {
public:
    AccountDatabase();
    ~AccountDatabase();
    AccountDatabase(const AccountDatabase&) = delete;
    AccountDatabase& operator=(const AccountDatabase&) = delete;

    // "Driver={PostgreSQL Unicode};server=127.0.0.1;port=…;uid=…;pwd=…;database=<this one>;"
    QString connectionString() const { return m_connectionString; }
    // The login's password, for tests that make sure no text gives it away.
    QString password() const { return m_password; }
    QString name() const { return m_name; }

    // One account row; the registration time in whole seconds.
    void addUser(const QString& account, const QString& password, const QString& phone = QStringLiteral("13800000000"),
                 const QDateTime& registered = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // Every row of bookusers, sorted, each as its four texts (NULL as "<null>"), the time as
    // "yyyy-MM-dd HH:mm:ss".
    QList<QStringList> users() const;

    // Statements in psql: values are written :'v1', :'v2', … and psql quotes them, never spliced.
    QList<QStringList> rows(const QString& sql, const QStringList& values = {}) const;
    void exec(const QString& sql, const QStringList& values = {}) const { rows(sql, values); }

    // Empty when the account server's environment is there; otherwise what is missing.
    static QString missingEnvironment();

private:
    QList<QStringList> psql(const QString& database, const QString& sql, const QStringList& values) const;

    QString m_name;
    QString m_connectionString;
    QString m_password;
};
