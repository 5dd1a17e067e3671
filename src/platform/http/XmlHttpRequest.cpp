#include "platform/http/XmlHttpRequest.h"

#include "platform/events/EventWait.h"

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

// The description never holds the URL's query or user info, where credentials travel.
QString describe(QNetworkReply* reply, const QString& url)
{
    QString what;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        what = QStringLiteral("服务器拒绝连接");
        break;
    case QNetworkReply::HostNotFoundError:
        what = QStringLiteral("找不到服务器");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        what = QStringLiteral("连接服务器超时");
        break;
    case QNetworkReply::RemoteHostClosedError:
        what = QStringLiteral("服务器关闭了连接");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        what = QStringLiteral("安全连接 (TLS) 建立失败");
        break;
    case QNetworkReply::ProtocolUnknownError:
        what = QStringLiteral("不支持的网址协议");
        break;
    default:
        what = QStringLiteral("网络请求失败");
        break;
    }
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
    while (m_readyState != Complete) {
        if (!events::runEventsUntil(-1, this, &XmlHttpRequest::readyStateChanged,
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
    // An HTTP error status still carries a reply worth reading; only a request that got no
    // answer at all failed.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && !answered)
        m_failure = describe(reply, m_url);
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
