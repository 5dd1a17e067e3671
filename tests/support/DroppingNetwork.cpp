/*
 * Lets a test cut a TCP connection without either end being closed. Two network namespaces are
 * joined by a veth pair; a client on the near side reaches a listener on the far side, and the
 * relay carries the bytes on to the server on the home namespace's loopback. This works within one
 * process because a socket stays in the namespace it was made in. drop() and restore() switch the
 * far interface, and NearSide moves the calling thread to the near side for a while.
 */
#include "support/DroppingNetwork.h"

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include <map>
#include <vector>

namespace {

const QString nearAddress = QStringLiteral("10.213.0.1/30");
const QString nearInterface = QStringLiteral("shw-near");
const QString farInterface = QStringLiteral("shw-far");

// "net:[4026531840]": which namespace a /proc/.../ns/net link stands for.
QByteArray namespaceId(const QString& path)
{
    char target[64] = {};
    // readlink() adds no terminating zero, so the length it returns sets the size of the result.
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
    return size > 0 ? QByteArray(target, int(size)) : QByteArray();
}

int openNamespace(const QString& path)
{
    // The descriptor is what setns() needs later; O_CLOEXEC keeps it out of the programs started
    // from here.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

sockaddr_in inet(const char* address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// Writes all of it; false when the peer is gone.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer an error result instead of a SIGPIPE, which would end
        // the process. A send may also take only a part: with 10000 of 16384 bytes written, the
        // next round sends the other 6384.
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

// Failure does not throw; the reason stays in m_whyNot. The general text is used only when make()
// has left no closer one.
DroppingNetwork::DroppingNetwork(quint16 serverPort)
{
    if (!make(serverPort) && m_whyNot.isEmpty())
        m_whyNot = QStringLiteral("cannot make the network");
}

bool DroppingNetwork::make(quint16 serverPort)
{
    for (QProcess* holder : {&m_nearHolder, &m_farHolder}) {
        // A namespace lasts while a process is in it, and sleep is that process. If it is never
        // killed, it ends by itself after an hour.
        holder->start(QStringLiteral("unshare"),
                      {QStringLiteral("--net"), QStringLiteral("sleep"), QStringLiteral("3600")});
        if (!holder->waitForStarted(10000)) {
            m_whyNot = QStringLiteral("unshare: ") + holder->errorString();
            return false;
        }
    }
    // unshare replaces itself with sleep once the namespace is made.
    const auto namespaceOf = [](const QProcess& holder) {
        return QStringLiteral("/proc/%1/ns/net").arg(holder.processId());
    };
    const QByteArray home = namespaceId(QStringLiteral("/proc/self/ns/net"));
    for (QProcess* holder : {&m_nearHolder, &m_farHolder}) {
        // A started process is at first still in the home namespace, so its link is compared until
        // it differs. The wait for its end doubles as the pause: 250 rounds of 20 ms make at most
        // five seconds.
        for (int i = 0; i < 250 && namespaceId(namespaceOf(*holder)) == home; ++i) {
            // Without the right to make one (not root), unshare ends at once.
            if (holder->waitForFinished(20)) {
                m_whyNot = QString::fromLocal8Bit(holder->readAllStandardError()).trimmed();
                return false;
            }
        }
    }
    const QString far = QString::number(m_farHolder.processId());
    // The pair is made from the near side, with the other end placed straight into the far
    // namespace by process id. Each end is then given its address and switched on from within its
    // own namespace. The first command that fails ends the chain, and inNamespace() has noted why.
    if (!inNamespace(m_nearHolder, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), nearInterface,
                                    QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                                    QStringLiteral("name"), farInterface, QStringLiteral("netns"), far}) ||
        !inNamespace(m_nearHolder, {QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), nearAddress,
                                    QStringLiteral("dev"), nearInterface}) ||
        !inNamespace(m_nearHolder, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), nearInterface,
                                    QStringLiteral("up")}) ||
        !inNamespace(m_farHolder, {QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"),
                                   farAddress() + QStringLiteral("/30"), QStringLiteral("dev"), farInterface}) ||
        !inNamespace(m_farHolder, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), farInterface,
                                   QStringLiteral("up")}))
        return false;

    m_homeNamespace = openNamespace(QStringLiteral("/proc/self/ns/net"));
    m_nearNamespace = openNamespace(namespaceOf(m_nearHolder));
    m_farNamespace = openNamespace(namespaceOf(m_farHolder));
    if (m_homeNamespace < 0 || m_nearNamespace < 0 || m_farNamespace < 0) {
        m_whyNot = QStringLiteral("cannot open the namespaces");
        return false;
    }

    // The relay's listener is made on the far side; this thread returns home at once.
    if (::setns(m_farNamespace, CLONE_NEWNET) != 0) {
        m_whyNot = QStringLiteral("setns: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The listener belongs to the far side for good, even after the thread has gone back; setns()
    // moves the calling thread alone.
    const int listener = SocketService::listenOn(farAddress().toLatin1().constData(), m_farPort);
    ::setns(m_homeNamespace, CLONE_NEWNET);
    if (listener < 0) {
        m_whyNot = QStringLiteral("cannot listen on the far side");
        return false;
    }
    m_relay = std::make_unique<SocketService>(
        listener, [this, serverPort](SocketService& service, int taken) { join(service, taken, serverPort); },
        [this](SocketService& service, int from) { pass(service, from); });
    return true;
}

DroppingNetwork::~DroppingNetwork()
{
    // The relay's callbacks use this object and its map of peers, so it goes before the rest is
    // taken down.
    m_relay.reset();
    for (int fd : {m_homeNamespace, m_nearNamespace, m_farNamespace}) {
        if (fd >= 0)
            ::close(fd);
    }
    // The namespaces, and the veth pair with them, go with their last holder.
    for (QProcess* holder : {&m_nearHolder, &m_farHolder}) {
        holder->kill();
        holder->waitForFinished();
    }
}

bool DroppingNetwork::inNamespace(const QProcess& holder, const QStringList& command)
{
    QProcess process;
    // Only the network namespace is entered, so the command still sees the usual files and
    // programs.
    const QStringList into = {QStringLiteral("-t"), QString::number(holder.processId()), QStringLiteral("-n")};
    process.start(QStringLiteral("nsenter"), into + command);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_whyNot = command.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                   QString::fromLocal8Bit(process.readAllStandardError()).trimmed() + process.errorString();
        return false;
    }
    return true;
}

void DroppingNetwork::drop()
{
    // No socket is closed and no end of connection is sent, so both ends simply stop hearing from
    // each other.
    inNamespace(m_farHolder, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), farInterface,
                              QStringLiteral("down")});
}

void DroppingNetwork::restore()
{
    // The interface kept its IPv4 address while it was down, so switching it on is enough.
    inNamespace(m_farHolder, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), farInterface,
                              QStringLiteral("up")});
}

void DroppingNetwork::join(SocketService& service, int taken, quint16 serverPort)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = inet("127.0.0.1", serverPort);
    // When the server cannot be reached, the client's connection is closed too, so the client sees
    // an end instead of waiting for an answer.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(taken);
        if (server >= 0)
            ::close(server);
        return;
    }
    // A side that takes nothing (its link dropped, its buffer full) ends the pair rather than the
    // relay.
    const timeval patience{1, 0};
    // Sends on both sockets give up after one second; writeAll() then returns false and pass()
    // ends the pair.
    for (int fd : {taken, server}) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        service.watch(fd);
    }
    // The pair is entered both ways, so pass() finds the partner from either side: sockets 9 and
    // 12 give 9 to 12 and 12 to 9.
    m_peers[taken] = server;
    m_peers[server] = taken;
}

void DroppingNetwork::pass(SocketService& service, int from)
{
    const int to = m_peers.at(from);
    char buffer[16384];
    // Zero means the sender has finished and a negative result is an error. Either one ends both
    // directions, so a connection closed on one side only is not kept half open.
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got > 0 && writeAll(to, buffer, got))
        return;
    m_peers.erase(from);
    m_peers.erase(to);
    service.forget(from);
    service.forget(to);
}

// Only the calling thread moves. The home descriptor belongs to the network, which must therefore
// outlive this object.
DroppingNetwork::NearSide::NearSide(const DroppingNetwork& network) : m_home(network.m_homeNamespace)
{
    ::setns(network.m_nearNamespace, CLONE_NEWNET);
}

// Sockets opened in the meantime stay on the near side after the thread has returned.
DroppingNetwork::NearSide::~NearSide()
{
    ::setns(m_home, CLONE_NEWNET);
}
