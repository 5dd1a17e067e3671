#pragma once

#include <QString>
#include <QTemporaryDir>

// An account server of the test's own (scripts/account-server) in a folder under /tmp, for tests
// that stop or freeze the server under an open connection. Stopped and removed when it goes.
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

    // Every process of the server held (SIGSTOP) or let go on (SIGCONT): a server that takes
    // connections in the kernel's backlog and answers nothing, on connections old or new.
    void freeze();
    void thaw();

    // A statement in psql on the server's own database, as its login role; throws when it fails.
    void exec(const QString& sql) const;

private:
    // Runs scripts/account-server; returns its standard output.
    QString script(const QString& command) const;
    void signalEveryProcess(int signal, bool postmasterFirst) const;

    // In /tmp: run as root, the server's own user must reach the folder.
    QTemporaryDir m_folder{QStringLiteral("/tmp/shelfwick-accounts-XXXXXX")};
    QString m_envFile;
    QString m_connectionString;
};
