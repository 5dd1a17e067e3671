/*
 * Turns the bytes arriving on one socket into requests, passes each to the dispatch callback and
 * queues the replies. readIncoming parses and queues, timers mark delayed entries ready, and
 * writeReady drains the queue from the front only, so a slow reply holds back faster ones behind
 * it. m_closing stops further parsing, and m_trickling stops writeReady while a byte-by-byte reply
 * is still going out.
 */
#include "Connection.h"

#include <QTcpSocket>
#include <QTimer>

namespace loopback {

namespace {
// The client asks to close after this request: "Connection: close", or HTTP/1.0 without keep-alive.
bool clientCloses(const Request& request)
{
    const QByteArray connection = request.header("Connection").toLower();
    bool close = false;
    bool keepAlive = false;
    for (const QByteArray& token : connection.split(',')) {
        const QByteArray t = token.trimmed();
        close = close || t == "close";
        keepAlive = keepAlive || t == "keep-alive";
    }
    // "close" wins when both tokens are present. HTTP/1.1 without a Connection header stays open.
    return close || (request.version == "HTTP/1.0" && !keepAlive);
}
}  // namespace

QByteArray formatReply(const Reply& reply, bool closing)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const Header& h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    // A Content-Length set on the reply is kept even when it differs from the body size, so a
    // handler can announce a length it does not send.
    if (!findHeader(reply.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closing && !findHeader(reply.headers, "Connection"))
        out += "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    return out;
}

Connection::Connection(QTcpSocket* socket, int id, Dispatch dispatch, QObject* parent)
    : QObject(parent), m_socket(socket), m_id(id), m_dispatch(std::move(dispatch))
{
    // As a child, the socket is destroyed together with this object, which deletes itself once the
    // socket disconnects.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readIncoming);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have come with the connection itself.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &Connection::readIncoming);
}

void Connection::readIncoming()
{
    // The read comes before the m_closing check so that late bytes are drained from the socket and
    // dropped, not left to pile up.
    const QByteArray data = m_socket->readAll();
    if (m_closing)
        return;
    m_parser.append(data);
    for (;;) {
        Request request;
        const RequestParser::Result result = m_parser.take(request);
        if (result == RequestParser::Result::NeedMore)
            break;
        if (result == RequestParser::Result::Error) {
            m_closing = true;
            // The error reply joins the end of the queue, so requests parsed before the bad bytes
            // are still answered first.
            enqueue(Reply::text(m_parser.errorText() + '\n', m_parser.errorStatus()), true);
            break;
        }
        request.connection = m_id;
        const Reply reply = m_dispatch(request);
        const bool closeAfter = clientCloses(request) || reply.closeAfter;
        enqueue(reply, closeAfter);
        // Parsing stops now, although the closing itself waits until this entry reaches the front
        // and its delay has run out.
        if (closeAfter || reply.fault == Reply::Fault::CloseWithoutAnswer) {
            m_closing = true;
            break;
        }
    }
    writeReady();
}

void Connection::enqueue(const Reply& reply, bool closeAfter)
{
    Pending p;
    p.seq = m_nextSeq++;
    p.reply = reply;
    p.closeAfter = closeAfter;
    // A NeverAnswer entry never becomes ready. It stays in the queue and so also blocks every
    // reply queued after it on this connection.
    if (reply.fault != Reply::Fault::NeverAnswer) {
        if (reply.delayMs <= 0) {
            p.ready = true;
        } else {
            const quint64 seq = p.seq;
            // The timer keeps the sequence number, not a pointer, because the entry may be gone by
            // then: closeConnection clears the queue, and markReady then finds no match.
            QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, this, [this, seq] { markReady(seq); });
        }
    }
    m_pending.push_back(p);
}

void Connection::markReady(quint64 seq)
{
    for (Pending& p : m_pending) {
        if (p.seq == seq)
            p.ready = true;
    }
    writeReady();
}

void Connection::writeReady()
{
    // With delays of 300 ms and 0 ms, the second reply is ready at once but goes out only after
    // the first, at 300 ms.
    while (!m_trickling && !m_pending.empty() && m_pending.front().ready) {
        const Pending p = m_pending.front();
        m_pending.pop_front();
        if (p.reply.fault == Reply::Fault::CloseWithoutAnswer) {
            closeConnection();
            return;
        }
        const QByteArray bytes =
            p.reply.rawResponse.isEmpty() ? formatReply(p.reply, p.closeAfter) : p.reply.rawResponse;
        if (p.reply.trickleMs > 0) {
            // The rest of the queue is picked up by the last tick of trickle, which calls
            // writeReady again.
            trickle(bytes, p.reply.trickleMs, p.closeAfter);
            return;
        }
        m_socket->write(bytes);
        if (p.closeAfter) {
            closeConnection();
            return;
        }
    }
}

void Connection::trickle(const QByteArray& bytes, int intervalMs, bool closeAfter)
{
    m_trickling = true;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    // `sent` lives in the lambda and counts across ticks. The first byte waits one interval too: 3
    // bytes at 100 ms go out at 100, 200 and 300 ms, and the third tick ends the timer.
    connect(timer, &QTimer::timeout, this, [this, timer, bytes, closeAfter, sent = qsizetype(0)]() mutable {
        m_socket->write(bytes.mid(sent++, 1));
        if (sent < bytes.size())
            return;
        timer->deleteLater();
        // Must be reset before writeReady runs, or its loop would not start and the waiting
        // replies would stay queued.
        m_trickling = false;
        if (closeAfter)
            closeConnection();
        else
            writeReady();
    });
    timer->start(intervalMs);
}

void Connection::closeConnection()
{
    m_closing = true;
    m_pending.clear();
    m_socket->disconnectFromHost();  // sends what was written first
}

}  // namespace loopback
