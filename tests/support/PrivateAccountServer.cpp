/*
 * Runs a database server through the account-server script and holds or releases its processes
 * with signals. The constructor has the script start the server and takes the connection string
 * from the environment file whose path the script prints. exec() reads that same file again before
 * it calls psql. freeze() and thaw() find the processes through the pid file and /proc at each
 * call, so they keep no list that could grow stale. The destructor thaws before it stops.
 */
#include "support/PrivateAccountServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <signal.h>

#include <stdexcept>

namespace {

// The postmaster's id: the first line of its pid file.
qint64 postmasterOf(const QString& dataFolder)
{
    QFile file(dataFolder + QStringLiteral("/postmaster.pid"));
    // A missing file, or a first line that is no number, gives 0, which signalEveryProcess() takes
    // as no server to signal.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

// The processes whose parent is `parent`, from /proc.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open, so it is passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets, so read after the last ")".
        const QByteArray line = stat.readAll();
        // For "12 (a) b) S 7 1" the text after the last bracket is "S 7 1", so fields[1] is the
        // parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.append(pid);
    }
    return children;
}

}  // namespace

PrivateAccountServer::PrivateAccountServer()
{
    if (!m_folder.isValid())
        return;
    m_envFile = script(QStringLiteral("start"));
    if (!QFile::exists(m_envFile))
        return;
    QProcess shell;
    // The word after the command becomes $0 and the file $1, so the path is never parsed as shell
    // code.
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                        QStringLiteral(". \"$1\" && printf %s \"$SHELFWICK_TEST_ACCOUNT_DB\""),
                                        QStringLiteral("bash"), m_envFile});
    shell.waitForFinished();
    m_connectionString = QString::fromUtf8(shell.readAllStandardOutput());
}

PrivateAccountServer::~PrivateAccountServer()
{
    // Processes held by SIGSTOP would not act on an ordinary request to shut down.
    thaw();
    stop();
}

QString PrivateAccountServer::password() const
{
    // From "uid=a;pwd=b;db=c" the first section leaves "b;db=c" and the second "b".
    return m_connectionString.section(QStringLiteral("pwd="), 1).section(QLatin1Char(';'), 0, 0);
}

void PrivateAccountServer::stop()
{
    if (m_folder.isValid())
        script(QStringLiteral("stop"));
}

void PrivateAccountServer::freeze()
{
    // The postmaster first, so that it starts no process that would escape.
    signalEveryProcess(SIGSTOP, true);
}

void PrivateAccountServer::thaw()
{
    signalEveryProcess(SIGCONT, false);
}

void PrivateAccountServer::signalEveryProcess(int signal, bool postmasterFirst) const
{
    const qint64 postmaster = postmasterOf(m_folder.path() + QStringLiteral("/data"));
    // kill() takes 0 as the caller's own process group and negative ids as groups too, so these
    // must not get through.
    if (postmaster <= 0)
        return;
    if (postmasterFirst)
        ::kill(pid_t(postmaster), signal);
    // The children are listed here, after the postmaster has been signalled when freezing, so that
    // those it started just before are included.
    for (const qint64 child : childrenOf(postmaster))
        ::kill(pid_t(child), signal);
    if (!postmasterFirst)
        ::kill(pid_t(postmaster), signal);
}

void PrivateAccountServer::exec(const QString& sql) const
{
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral(". \"$1\" && psql -X -q -v ON_ERROR_STOP=1 -c \"$2\""),
                 QStringLiteral("bash"), m_envFile, sql});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw std::runtime_error("PrivateAccountServer: psql failed: " + shell.readAllStandardError().toStdString());
}

QString PrivateAccountServer::script(const QString& command) const
{
    QProcess process;
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(SHELFWICK_SOURCE_DIR "/scripts/account-server"), command, m_folder.path()});
    // A failure is only logged and the output still returned, which is why the constructor checks
    // that the file exists.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning("account-server %s: %s", qPrintable(command), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
