#include "support/SilentTdsServer.h"

#include <QByteArray>
#include <QtEndian>

#include <sys/socket.h>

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
    const int listener = SocketService::listenOn("127.0.0.1", m_port);
    if (listener < 0) {
        m_port = 0;
        return;
    }
    m_service = std::make_unique<SocketService>(
        listener, [](SocketService& service, int connection) { service.watch(connection); },
        [this](SocketService& service, int connection) { take(service, connection); });
}

SilentTdsServer::~SilentTdsServer() = default;

void SilentTdsServer::take(SocketService& service, int connection)
{
    char buffer[8192];
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) {
        m_received.erase(connection);
        m_messages.erase(connection);
        service.forget(connection);
        return;
    }
    // Statements come as UTF-16 text, in a batch or a remote procedure call.
    static const QString table = QStringLiteral("bookUsers");
    static const QByteArray accountTable(reinterpret_cast<const char*>(table.utf16()), int(table.size() * 2));
    QByteArray& bytes = m_received[connection];
    QByteArray& message = m_messages[connection];
    bytes.append(buffer, int(got));
    // Whole packets, each message answered once it ends.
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
            sendAll(connection, packet(kReply, preLoginReply()));
        else if (type == kLogin)
            sendAll(connection, packet(kReply, loginReply()));
        else if (message.contains(accountTable))
            ++m_statementsHeld;
        else
            sendAll(connection, packet(kReply, done()));
        message.clear();
    }
}
