#include "support/PrivateAccountServer.h"

#include <QFile>
#include <QProcess>

PrivateAccountServer::PrivateAccountServer()
{
    if (!m_folder.isValid())
        return;
    const QString envFile = script(QStringLiteral("start"));
    if (!QFile::exists(envFile))
        return;
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                        QStringLiteral(". \"$1\" && printf %s \"$SHELFWICK_TEST_ACCOUNT_DB\""),
                                        QStringLiteral("bash"), envFile});
    shell.waitForFinished();
    m_connectionString = QString::fromUtf8(shell.readAllStandardOutput());
}

PrivateAccountServer::~PrivateAccountServer()
{
    stop();
}

QString PrivateAccountServer::password() const
{
    return m_connectionString.section(QStringLiteral("pwd="), 1).section(QLatin1Char(';'), 0, 0);
}

void PrivateAccountServer::stop()
{
    if (m_folder.isValid())
        script(QStringLiteral("stop"));
}

QString PrivateAccountServer::script(const QString& command) const
{
    QProcess process;
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(SHELFWICK_SOURCE_DIR "/scripts/account-server"), command, m_folder.path()});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning("account-server %s: %s", qPrintable(command), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
