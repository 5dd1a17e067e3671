#pragma once

#include "Message.h"
#include "RequestParser.h"

#include <QObject>

#include <deque>
#include <functional>

class QTcpSocket;

namespace loopback {

// One accepted TCP connection: reads requests as they arrive, hands each to the server, and
// writes the answers in request order once each one's delay has run out (on timers, so the
// event loop, and any nested one a client waits in, keeps running).
class Connection : public QObject {
    Q_OBJECT

public:
    using Dispatch = std::function<Reply(const Request&)>;

    Connection(QTcpSocket* socket, int id, Dispatch dispatch, QObject* parent);

private:
    struct Pending {
        quint64 seq = 0;
        Reply reply;
        bool closeAfter = false;
        bool ready = false;
    };

    void readIncoming();
    void enqueue(const Reply& reply, bool closeAfter);
    void markReady(quint64 seq);
    void writeReady();
    // Writes `bytes` one at a time on a timer; the replies after it wait until it is through.
    void trickle(const QByteArray& bytes, int intervalMs, bool closeAfter);
    void closeConnection();

    QTcpSocket* m_socket;
    int m_id;
    Dispatch m_dispatch;
    RequestParser m_parser;
    std::deque<Pending> m_pending;
    quint64 m_nextSeq = 0;
    bool m_closing = false;  // no further requests are read
    bool m_trickling = false;
};

// The bytes of a formatted reply: status line, headers, Content-Length, body.
QByteArray formatReply(const Reply& reply, bool closing);

}  // namespace loopback
