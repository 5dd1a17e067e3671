/*
 * Sends one request from the constructor and stores its outcome when the reply finishes, which can
 * happen only while an event loop such as the one in wait() runs.
 */
#include "HttpFetch.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTimer>

HttpFetch::HttpFetch(const QByteArray& verb, const QUrl& url, const Headers& headers, const QByteArray& body)
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    m_clock.start();
    m_reply = m_manager.sendCustomRequest(request, verb, body);
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] {
        m_finishedAfterMs = m_clock.elapsed();
        m_error = m_reply->error();
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_body = m_reply->readAll();
    });
}

HttpFetch::~HttpFetch()
{
    if (m_reply) {
        // abort() on a running reply emits finished, so the handler goes first and cannot write
        // into an object being destroyed.
        m_reply->disconnect();
        m_reply->abort();
        delete m_reply;
    }
}

bool HttpFetch::wait(int timeoutMs)
{
    if (isFinished())
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A queued quit is handled after the emission, once the constructor's handler has stored the
    // results.
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    return isFinished();
}
