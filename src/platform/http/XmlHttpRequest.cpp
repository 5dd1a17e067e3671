#include "platform/http/XmlHttpRequest.h"

#include "platform/events/EventWait.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

namespace http {
namespace {

QNetworkAccessManager& manager()
{
    static QNetworkAccessManager* instance = new QNetworkAccessManager;
    return *instance;
}

// Idle transfers end after this long, as the platform's request object's own time-outs would.
constexpr int kTransferTimeoutMs = 30000;
// A synchronous request ends this long after its send at the latest: the transfer timeout
// restarts with every byte received, so a server that trickles its answer would hold the
// program for as long as it liked.
constexpr int kSynchronousDeadlineMs = 30000;

QString timeoutText()
{
    return QStringLiteral("连接服务器超时");
}

// A failure of the transport itself, as against an answer with an HTTP error status (Qt's
// content and server error codes), whose body is still worth reading.
bool transportFailed(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError &&
           (error < QNetworkReply::ContentAccessDenied ||
            (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
}

// What failed, in the user's words, for a request that got no answer.
QString failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return timeoutText();
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器关闭了连接");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接 (TLS) 建立失败");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("不支持的网址协议");
    default:
        return QStringLiteral("网络请求失败");
    }
}

// The description never holds the URL's query or user info, where credentials travel. A reply
// cut off after its status line came broke in the middle, whatever the transport calls it.
QString describe(QNetworkReply* reply, const QString& url, bool answered)
{
    const QString what = answered ? QStringLiteral("连接在回复途中断开") : failureOf(reply->error());
    QString detail = reply->errorString();
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString bare = parsed.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
    for (const QString& form : {url, parsed.toString(), parsed.toString(QUrl::FullyEncoded)})
        detail.replace(form, bare);
    if (parsed.hasQuery() && detail.contains(parsed.query(QUrl::FullyEncoded)))
        detail.clear();
    return detail.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, detail);
}

QByteArray wireMethod(const QString& method)
{
    static const QStringList standard = {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("HEAD"),
                                         QStringLiteral("PUT"), QStringLiteral("DELETE"),
                                         QStringLiteral("OPTIONS")};
    const QString upper = method.toUpper();
    return (standard.contains(upper) ? upper : method).toLatin1();
}

}  // namespace

XmlHttpRequest::XmlHttpRequest(const QString& className)
{
    static const QStringList known = {QStringLiteral("msxml2.xmlhttp"), QStringLiteral("microsoft.xmlhttp")};
    if (!known.contains(className.toLower()))
        throw HttpError(QStringLiteral("无法创建网络请求对象 %1").arg(className));
}

XmlHttpRequest::~XmlHttpRequest()
{
    abandon();
}

void XmlHttpRequest::abandon()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void XmlHttpRequest::open(const QString& method, const QString& url, bool async)
{
    abandon();
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(QStringLiteral("无效的网址"));
    m_method = method;
    m_url = url;
    m_async = async;
    m_headers.clear();
    m_body.clear();
    m_failure.clear();
    setReadyState(Opened);
}

void XmlHttpRequest::setRequestHeader(const QString& name, const QString& value)
{
    if (m_readyState != Opened)
        throw HttpError(QStringLiteral("请求尚未打开"));
    m_headers.append({name.toLatin1(), value.toUtf8()});
}

void XmlHttpRequest::send(const QString& body)
{
    if (m_readyState != Opened || m_reply)
        throw HttpError(QStringLiteral("请求尚未打开"));

    QNetworkRequest request{QUrl(m_url, QUrl::TolerantMode)};
    request.setTransferTimeout(kTransferTimeoutMs);
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);

    const QByteArray bytes = body.toUtf8();
    m_reply = manager().sendCustomRequest(request, wireMethod(m_method), bytes);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_readyState < Receiving)
            setReadyState(Receiving);
    });
    connect(m_reply, &QNetworkReply::finished, this, &XmlHttpRequest::onFinished);
    setReadyState(Sent);

    if (m_async)
        return;
    const QDeadlineTimer deadline(kSynchronousDeadlineMs, Qt::PreciseTimer);
    while (m_readyState != Complete) {
        if (deadline.hasExpired()) {
            abandon();
            m_failure = timeoutText();
            setReadyState(Complete);
            break;
        }
        if (!events::runEventsUntil(int(deadline.remainingTime()), this, &XmlHttpRequest::readyStateChanged,
                                    QEventLoop::ExcludeUserInputEvents)) {
            // The application is quitting: the request is given up rather than waited for.
            abandon();
            m_failure = QStringLiteral("程序正在退出, 网络请求已放弃");
            setReadyState(Complete);
        }
    }
    if (!m_failure.isEmpty())
        throw HttpError(m_failure);
}

void XmlHttpRequest::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    // An HTTP error status still carries a reply worth reading; a request that got no answer,
    // or whose answer broke off, failed.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && (!answered || transportFailed(reply->error())))
        m_failure = describe(reply, m_url, answered);
    else
        m_body = reply->readAll();
    reply->deleteLater();
    setReadyState(Complete);
}

QString XmlHttpRequest::responseText() const
{
    if (!m_failure.isEmpty())
        throw HttpError(m_failure);
    QString text = QString::fromUtf8(m_body);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void XmlHttpRequest::setReadyState(ReadyState state)
{
    if (m_readyState == state)
        return;
    m_readyState = state;
    Q_EMIT readyStateChanged(state);
}

}  // namespace http
