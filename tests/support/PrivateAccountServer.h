#pragma once

#include <QString>
#include <QTemporaryDir>

// An account server of the test's own (scripts/account-server) in a folder under /tmp, for tests
// that stop the server under an open connection. Stopped and removed when it goes.
class PrivateAccountServer {
public:
    PrivateAccountServer();
    ~PrivateAccountServer();
    PrivateAccountServer(const PrivateAccountServer&) = delete;
    PrivateAccountServer& operator=(const PrivateAccountServer&) = delete;

    // Empty when the server did not start.
    QString connectionString() const { return m_connectionString; }
    QString password() const;
    void stop();

private:
    // Runs scripts/account-server; returns its standard output.
    QString script(const QString& command) const;

    // In /tmp: run as root, the server's own user must reach the folder.
    QTemporaryDir m_folder{QStringLiteral("/tmp/shelfwick-accounts-XXXXXX")};
    QString m_connectionString;
};
