#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

// One request sent with Qt Network from the test itself (no proxy), for checking servers on
// loopback. It starts at once; wait() runs the event loop until it has finished. Each fetch has a
// connection of its own, so several fetches run side by side.
class HttpFetch {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpFetch(const QByteArray& verb, const QUrl& url, const Headers& headers = {}, const QByteArray& body = {});
    ~HttpFetch();

    // True once finished; false when timeoutMs ran out first.
    bool wait(int timeoutMs = 10000);
    bool isFinished() const { return m_finishedAfterMs >= 0; }

    QNetworkReply::NetworkError error() const { return m_error; }
    int status() const { return m_status; }
    QByteArray header(const QByteArray& name) const { return m_reply ? m_reply->rawHeader(name) : QByteArray(); }
    QByteArray body() const { return m_body; }
    qint64 finishedAfterMs() const { return m_finishedAfterMs; }

private:
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    QElapsedTimer m_clock;
    qint64 m_finishedAfterMs = -1;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    int m_status = 0;
    QByteArray m_body;
};
