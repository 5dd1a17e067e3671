#pragma once

#include "Message.h"

#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace loopback {

// An HTTP/1.1 server on 127.0.0.1 for tests and the stub services. It records every request
// (its exact bytes and its parts) and answers through a handler, after the reply's delay, on
// timers: it runs in the caller's own event loop and keeps serving while a client waits in a
// nested one.
class HttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<Reply(const Request&)>;

    explicit HttpServer(QObject* parent = nullptr);
    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // Port 0 takes a free one.
    bool listen(quint16 port = 0);
    bool isListening() const { return m_tcp.isListening(); }
    QString errorString() const { return m_tcp.errorString(); }
    quint16 port() const { return m_tcp.serverPort(); }
    // "http://127.0.0.1:<port>"
    QUrl url() const;
    // Stops listening and drops every open connection without answering.
    void close();

    // Without a handler every request gets 404.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Every request gets this reply.
    void setReply(const Reply& reply);

    QList<Request> requests() const { return m_requests; }
    Request lastRequest() const { return m_requests.isEmpty() ? Request() : m_requests.last(); }
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until at least count requests have come in since the last
    // clearRequests(), or timeoutMs have passed; true when they have.
    bool waitForRequestCount(int count, int timeoutMs = 5000);

Q_SIGNALS:
    // Once a request is complete, before it is answered.
    void requestReceived(const loopback::Request& request);

private:
    void acceptConnections();
    Reply dispatch(const Request& request);

    QTcpServer m_tcp;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connectionCount = 0;
};

}  // namespace loopback
