/*
 * Listens on the local host, wraps each accepted socket in a Connection child, and answers the
 * requests these hand back through dispatch. dispatch stores the request before it emits the
 * signal, and waitForRequestCount relies on that order when it counts inside the signal.
 */
#include "HttpServer.h"

#include "Connection.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace loopback {

HttpServer::HttpServer(QObject* parent) : HttpServer(Handler(), parent) {}

HttpServer::HttpServer(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{
    qRegisterMetaType<loopback::Request>();
    connect(&m_tcp, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer()
{
    // Connections call back into this object, so they are deleted while its members still exist;
    // the QObject base would delete them only afterwards.
    close();
}

bool HttpServer::listen(quint16 port)
{
    return m_tcp.listen(QHostAddress::LocalHost, port);
}

QUrl HttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void HttpServer::close()
{
    m_tcp.close();
    for (Connection* c : findChildren<Connection*>(Qt::FindDirectChildrenOnly))
        delete c;
}

void HttpServer::setReply(const Reply& reply)
{
    m_handler = [reply](const Request&) { return reply; };
}

bool HttpServer::waitForRequestCount(int count, int timeoutMs)
{
    if (requestCount() >= count)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is the context object, so the connection ends with it and the captured locals are
    // not used after this function returns.
    connect(this, &HttpServer::requestReceived, &loop, [&] {
        if (requestCount() >= count)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requestCount() >= count;
}

void HttpServer::acceptConnections()
{
    // One newConnection signal may stand for several waiting sockets, so all are taken.
    while (QTcpSocket* socket = m_tcp.nextPendingConnection())
        new Connection(socket, ++m_connectionCount, [this](const Request& r) { return dispatch(r); }, this);
}

Reply HttpServer::dispatch(const Request& request)
{
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    if (!m_handler)
        return Reply::text("no handler\n", 404);
    return m_handler(request);
}

}  // namespace loopback
