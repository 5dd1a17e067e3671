#include "accounts/TextMessageGateway.h"

#include "accounts/UrlCode.h"
#include "accounts/VerificationCode.h"
#include "platform/http/XmlHttpRequest.h"
#include "shared/MessageBox.h"
#include "shared/Settings.h"

#include <QUrl>

QString verificationMessage(const QString& code)
{
    return QStringLiteral("【Quenby】欢迎使用Shelfwick，注册验证码：") + code + QStringLiteral("，只用于当次注册。");
}

void SendVerificationText(QWidget* parent, const QString& number, const QString& code)
{
    const QString message = UrlEncodeUtf8(verificationMessage(code));
    const Settings::TextMessageGateway& gateway = settings().textMessageGateway;
    // Account and digest go in as configured; the number is a value typed by the user, so
    // everything outside RFC 3986's unreserved characters is escaped.
    const QString url = endpointBase(gateway.endpoint) + QStringLiteral("/sms?u=") + gateway.account + QStringLiteral("&p=") +
                        gateway.passwordDigest + QStringLiteral("&m=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("&c=") + message;
    try {
        http::XmlHttpRequest request(QStringLiteral("msxml2.xmlhttp"));
        request.open(QStringLiteral("get"), url, false);
        request.setRequestHeader(QStringLiteral("Content-Type"),
                                 QStringLiteral("application/x-www-form-urlencoded;charset=utf-8"));
        // Synchronous: returns with the reply complete (readyState 4) or throws.
        request.send();
        (void)request.responseText();  // the gateway's answer means nothing to us
    } catch (const http::HttpError& e) {
        MessageBox::information(parent, e.description());
        return;
    }
    MessageBox::information(parent, QStringLiteral("注册验证码已发送到你的注册手机上,请注意查收!"));
}

void sendNewVerificationCode(QWidget* parent, VerificationCode& held, const QString& number)
{
    held.hold(MakeVerificationCode(), number);
    SendVerificationText(parent, number, held.code());
}
