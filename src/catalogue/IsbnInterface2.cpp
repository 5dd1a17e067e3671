/*
 * Posts the ISBN as a form body to the second data interface and reads the book out of its reply.
 * The open is synchronous, so the waiting for the server happens inside send(). found() then
 * judges the parsed reply, and readBook() fills a record through the shared field map before
 * changing two of its fields.
 */
#include "catalogue/IsbnInterface2.h"

#include "catalogue/JsonReading.h"
#include "platform/http/XmlHttpRequest.h"

#include <QUrl>

namespace catalogue {

std::unique_ptr<http::XmlHttpRequest> IsbnInterface2::send(const QString& isbn) const
{
    const QString endpoint = endpointBase(m_settings.endpoint);
    // The endpoint's host, with its port when it names one (as on loopback).
    const QUrl parsed(endpoint);
    QString host = parsed.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');  // an IPv6 address
    // port() is -1 when the endpoint names none, and the header then carries the host alone.
    if (parsed.port() != -1)
        host += QLatin1Char(':') + QString::number(parsed.port());

    auto request = std::make_unique<http::XmlHttpRequest>(QStringLiteral("Microsoft.XMLHTTP"));
    request->open(QStringLiteral("post"), endpoint + QStringLiteral("/isbn/query"), false);
    request->setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("Appcode ") + m_settings.appCode);
    request->setRequestHeader(QStringLiteral("Host"), host);
    request->setRequestHeader(QStringLiteral("Content-Type"),
                              QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    request->setRequestHeader(QStringLiteral("X-Ca-Key"), m_settings.appKey);
    request->setRequestHeader(QStringLiteral("X-Ca-Stage"), QStringLiteral("RELEASE"));
    request->send(QStringLiteral("isbn=") + isbn);
    return request;
}

bool IsbnInterface2::found(const QJsonObject& reply) const
{
    const QJsonValue msg = reply.value(QStringLiteral("msg"));
    if (!msg.isString() || msg.toString() != QStringLiteral("成功"))
        return false;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    return !data.isUndefined() && !data.isNull();
}

std::optional<BookRecord> IsbnInterface2::readBook(const QJsonObject& reply) const
{
    const std::optional<QJsonObject> book = firstBookAt(reply, QStringLiteral("data"), QStringLiteral("details"));
    if (!book)
        return std::nullopt;
    // The shared map has to run first, since it also sets the title and the author introduction.
    // The title is then read afresh from the JSON value, so blanks around it are dropped here
    // although the field rule keeps them.
    BookRecord record = readBookFields(*book);
    record.title = cappedTitle(book->value(QStringLiteral("title")));
    record.authorIntro.clear();  // interface two's author introduction is never taken
    return record;
}

}  // namespace catalogue
