/*
 * Sends the ISBN, the credentials and the local time in a query string and reads the book out of
 * the reply. send() returns while the request may still be running, so its caller has to wait for
 * completion before taking the text. The parsed reply then goes to found(), and one that passes
 * goes on to readBook().
 */
#include "catalogue/IsbnInterface1.h"

#include "catalogue/JsonReading.h"
#include "platform/http/XmlHttpRequest.h"

#include <QDateTime>

namespace catalogue {
QString IsbnInterface1::url(const QString& isbn, const QDateTime& now) const
{
    // A `now` of 5 March 2024, 14:07:09 puts 20240305140709 into the timestamp.
    return endpointBase(m_settings.endpoint) + QStringLiteral("/2218-1?isbn=") + isbn +
           QStringLiteral("&showapi_appid=") + m_settings.appId +
           QStringLiteral("&showapi_timestamp=") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral("&showapi_sign=") + m_settings.sign;
}

std::unique_ptr<http::XmlHttpRequest> IsbnInterface1::send(const QString& isbn) const
{
    auto request = std::make_unique<http::XmlHttpRequest>(QStringLiteral("Msxml2.XmlHttp"));
    request->open(QStringLiteral("post"), url(isbn, QDateTime::currentDateTime()), true);
    request->setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=utf-8"));
    request->send();
    return request;
}

bool IsbnInterface1::found(const QJsonObject& reply) const
{
    const QJsonValue fee = reply.value(QStringLiteral("showapi_fee_num"));
    // A fee sent as the string "1" fails here: isDouble() holds for JSON numbers alone.
    if (!fee.isDouble() || !(fee.toDouble() > 0))
        return false;
    const QJsonValue body = reply.value(QStringLiteral("showapi_res_body"));
    return !body.isUndefined() && !body.isNull();
}

std::optional<BookRecord> IsbnInterface1::readBook(const QJsonObject& reply) const
{
    // found() accepts a body of any type but null, so the path can still break here.
    const std::optional<QJsonObject> book =
        firstBookAt(reply, QStringLiteral("showapi_res_body"), QStringLiteral("datas"));
    if (!book)
        return std::nullopt;
    return readBookFields(*book);
}

}  // namespace catalogue
