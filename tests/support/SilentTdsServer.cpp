#include "support/SilentTdsServer.h"

#include <QByteArray>
#include <QtEndian>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

// TDS packet types, and the header's "end of message" status bit.
constexpr char kReply = 0x04;
constexpr char kLogin = 0x10;
constexpr char kPreLogin = 0x12;
constexpr char kEndOfMessage = 0x01;

QByteArray packet(char type, const QByteArray& payload)
{
    QByteArray out(8, '\0');
    out[0] = type;
    out[1] = kEndOfMessage;
    qToBigEndian<quint16>(quint16(payload.size() + 8), out.data() + 2);
    out[6] = 1;  // packet number
    return out + payload;
}

QByteArray littleEndian16(quint16 value)
{
    QByteArray out(2, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// "Done": the final one of a reply, no rows.
QByteArray done()
{
    return QByteArray("\xFD", 1) + QByteArray(2 + 2 + 8, '\0');
}

// Options: the server's version, and encryption not supported (the login then goes in the clear).
QByteArray preLoginReply()
{
    QByteArray options;
    options += '\x00' + QByteArray("\x00\x0B\x00\x06", 4);  // version: at 11, 6 bytes
    options += '\x01' + QByteArray("\x00\x11\x00\x01", 4);  // encryption: at 17, 1 byte
    options += '\xFF';
    return options + QByteArray("\x0F\x00\x07\xD0\x00\x00", 6) + QByteArray("\x02", 1);
}

// The login acknowledged for TDS 7.4, then done.
QByteArray loginReply()
{
    const QString name = QStringLiteral("Microsoft SQL Server");
    QByteArray body;
    body += '\x01';                                // SQL interface
    body += QByteArray("\x74\x00\x00\x04", 4);     // TDS 7.4
    body += char(name.size());
    body += QByteArray(reinterpret_cast<const char*>(name.utf16()), int(name.size() * 2));
    body += QByteArray("\x0F\x00\x07\xD0", 4);     // program version
    return '\xAD' + littleEndian16(quint16(body.size())) + body + done();
}

bool sendAll(int fd, const QByteArray& bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

}  // namespace

SilentTdsServer::SilentTdsServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    m_port = ntohs(at.sin_port);
    m_thread = std::thread([this, listener] { serve(listener); });
}

SilentTdsServer::~SilentTdsServer()
{
    if (m_thread.joinable()) {
        (void)::write(m_wake[1], "x", 1);
        m_thread.join();
    }
    for (int fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SilentTdsServer::serve(int listener)
{
    // Statements come as UTF-16 text, in a batch or a remote procedure call.
    const QString table = QStringLiteral("bookUsers");
    const QByteArray accountTable(reinterpret_cast<const char*>(table.utf16()), int(table.size() * 2));
    std::map<int, QByteArray> received;  // each connection's bytes not yet taken as a packet
    std::map<int, QByteArray> messages;  // and its message so far
    for (;;) {
        std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        for (const auto& [fd, bytes] : received)
            watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken >= 0)
                received[taken];
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents)
                continue;
            const int fd = watched[i].fd;
            char buffer[8192];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                received.erase(fd);
                messages.erase(fd);
                ::close(fd);
                continue;
            }
            QByteArray& bytes = received[fd];
            QByteArray& message = messages[fd];
            bytes.append(buffer, int(got));
            // Whole packets, each answered once its message ends.
            while (bytes.size() >= 8) {
                const int length = qFromBigEndian<quint16>(bytes.constData() + 2);
                if (length < 8 || bytes.size() < length)
                    break;
                const char type = bytes.at(0);
                const bool last = bytes.at(1) & kEndOfMessage;
                message += bytes.mid(8, length - 8);
                bytes.remove(0, length);
                if (!last)
                    continue;
                if (type == kPreLogin)
                    sendAll(fd, packet(kReply, preLoginReply()));
                else if (type == kLogin)
                    sendAll(fd, packet(kReply, loginReply()));
                else if (message.contains(accountTable))
                    ++m_statementsHeld;
                else
                    sendAll(fd, packet(kReply, done()));
                message.clear();
            }
        }
    }
    for (const auto& [fd, bytes] : received)
        ::close(fd);
    ::close(listener);
}
