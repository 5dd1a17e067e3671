#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QNetworkReply;

namespace http {

// A request that could not be made: a bad address, a refused or unreachable host, a failed TLS
// handshake, a connection that broke in the middle of the reply, a synchronous request that was
// not complete 30 s after its send. Carries a short description for the user.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// The XMLHTTP request object on Qt Network: open, setRequestHeader, send, readyState,
// responseText. An asynchronous send returns at once and readyState turns 4 when the reply is
// complete; a synchronous send returns when the reply is complete, running timers and sockets
// meanwhile but no user input, or gives the request up 30 s after the send, however busy the
// server still is. Destroying the object abandons its request: a reply that was given up is never
// read.
//
// The URL is taken as given: the caller escapes nothing. On the wire the transport percent-encodes
// only what cannot stand in a request line: a blank (%20), the characters " < > \ ^ ` { | }, a
// lone "%" (%25) and non-ASCII text (as UTF-8); "&", "=", "'", "+", "/", "[", "]" go out raw. An
// escape of an unreserved character ("%41") goes out as that character ("A"), which means the same.
// A "#" begins the URL's fragment, which is never sent. The method goes out in capitals ("post"
// as "POST"); headers go out in the order set, a set "Host" in place of the transport's own, which
// appends its Connection, Accept-Encoding, Accept-Language and User-Agent after them.
class XmlHttpRequest : public QObject {
    Q_OBJECT

public:
    enum ReadyState { Uninitialized = 0, Opened = 1, Sent = 2, Receiving = 3, Complete = 4 };

    // The class names the program creates requests by; any other name is refused (HttpError).
    explicit XmlHttpRequest(const QString& className);
    ~XmlHttpRequest() override;

    void open(const QString& method, const QString& url, bool async);
    void setRequestHeader(const QString& name, const QString& value);
    void send(const QString& body = QString());

    int readyState() const { return m_readyState; }
    // The reply's body as text; throws HttpError when the request failed.
    QString responseText() const;

Q_SIGNALS:
    void readyStateChanged(int state);

private:
    void setReadyState(ReadyState state);
    void onFinished();
    void abandon();

    QString m_method;
    QString m_url;
    bool m_async = true;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_readyState = Uninitialized;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QString m_failure;
};

}  // namespace http
