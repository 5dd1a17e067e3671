/*
 * Runs one lookup from sending the request to a reply that passed the interface's found test. What
 * differs between the data interfaces stays behind send() and found(); the waits, the parsing and
 * the messages are here. An empty result means the lookup is over, and any message due has by then
 * been shown, so the caller need not report it again.
 */
#include "catalogue/LookupFrame.h"

#include "catalogue/IsbnInterface.h"
#include "catalogue/ReadinessPoll.h"
#include "platform/http/XmlHttpRequest.h"
#include "shared/MessageBox.h"
#include "shared/TimeLate.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace catalogue {

QString LookupFrame::requestFailedText(const QString& description)
{
    return QStringLiteral("查询图书信息失败: %1").arg(description);
}

QString LookupFrame::notJsonText()
{
    return QStringLiteral("查询图书信息失败: 数据接口的回复不是有效的数据。");
}

QString LookupFrame::noBookDataText()
{
    return QStringLiteral("查询图书信息失败: 数据接口的回复中没有图书资料。");
}

void LookupFrame::showFailure(const QString& what) const
{
    // The open check comes before m_window is used, because the catalogue may have been closed by
    // events run during a wait.
    if (m_catalogueOpen())
        MessageBox::information(m_window, what);
}

std::optional<QJsonObject> LookupFrame::fetchFound(const IsbnInterface& dataInterface, const QString& isbn)
{
    std::unique_ptr<http::XmlHttpRequest> request;
    try {
        request = dataInterface.send(isbn);  // steps 1 to 4
    } catch (const http::HttpError& e) {
        showFailure(requestFailedText(e.description()));
        return std::nullopt;
    }

    WaitSeconds(0.5);  // step 5
    if (!m_catalogueOpen())
        return std::nullopt;
    // The order matters: the poll runs window events, so the catalogue is asked about again after
    // it, even when the request completed.
    if (!ReadinessPoll::waitUntilComplete(*request) || !m_catalogueOpen())  // step 6
        return std::nullopt;

    QString text;  // step 7
    try {
        text = request->responseText();
    } catch (const http::HttpError& e) {
        showFailure(requestFailedText(e.description()));
        return std::nullopt;
    }
    // The text is already held in its own string, so the request can be released before the next
    // wait runs events.
    request.reset();
    if (text.isEmpty())
        return std::nullopt;

    QJsonParseError error{};  // step 8: the reply is data, only parsed
    // fromJson() takes UTF-8 bytes, hence the conversion back from the decoded text.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        showFailure(notJsonText());
        return std::nullopt;
    }

    WaitSeconds(0.2);  // step 9
    if (!m_catalogueOpen())
        return std::nullopt;

    // Step 10; a reply that is no object (an array) has none of the members the test asks for.
    const QJsonObject reply = document.object();
    if (!dataInterface.found(reply))
        return std::nullopt;
    return reply;
}

}  // namespace catalogue
