#include "support/AccountWindows.h"

#include "support/Ports.h"

#include "shared/MessageBox.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <stdexcept>

const QString AccountWindows::gatewayAccount = QStringLiteral("shelfwick");
const QString AccountWindows::gatewayDigest = QStringLiteral("0123456789abcdef0123456789abcdef");

AccountWindows::AccountWindows() : m_saved(settings())
{
    m_gateway.setReply(loopback::Reply::text("0"));
    if (!m_gateway.listen())
        throw std::runtime_error("AccountWindows: the gateway cannot listen");
    settings().accountConnectionString = m_accounts.connectionString();
    settings().textMessageGateway = {m_gateway.url().toString(), gatewayAccount, gatewayDigest};
    MessageBox::clearShown();
    MessageBox::setOnShown(nullptr);
}

AccountWindows::~AccountWindows()
{
    MessageBox::setOnShown(nullptr);
    settings() = m_saved;
}

void AccountWindows::stopAccountServer()
{
    settings().accountConnectionString = QString(m_accounts.connectionString())
                                             .replace(QRegularExpression(QStringLiteral("port=\\d+")),
                                                      QStringLiteral("port=%1").arg(closedLoopbackPort()));
}

void AccountWindows::restartAccountServer()
{
    settings().accountConnectionString = m_accounts.connectionString();
}

void AccountWindows::pointGatewayAtClosedPort()
{
    settings().textMessageGateway.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
}

QString AccountWindows::lastNumber() const
{
    return QUrl::fromPercentEncoding(m_gateway.lastRequest().queryValue("m"));
}

QString AccountWindows::lastCode() const
{
    static const QRegularExpression code(QStringLiteral("注册验证码：(\\d{6})，"));
    const QString message = QUrl::fromPercentEncoding(m_gateway.lastRequest().queryValue("c"));
    return code.match(message).captured(1);
}

QLineEdit* box(QWidget* window, const char* name)
{
    auto* found = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no text box ") + name);
    return found;
}

void click(QWidget* window, const char* button)
{
    auto* found = window->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!found)
        throw std::runtime_error(std::string("no button ") + button);
    QTest::mouseClick(found, Qt::LeftButton);
}

void fill(QWidget* window, std::initializer_list<std::pair<const char*, QString>> texts)
{
    for (const auto& [name, text] : texts)
        box(window, name)->setText(text);
}

QStringList texts(QWidget* window, std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out.append(box(window, name)->text());
    return out;
}
