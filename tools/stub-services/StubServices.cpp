/*
 * Answers requests for three imitated services, chosen by path, and logs each request together
 * with its reply. The handlers follow the same course: decode the parameters, note what was asked,
 * check the credentials, then look up the book or accept the message. Notes gather in a list that
 * handle() owns and hands to the log, so refusals are explained there too. A refusal takes a
 * different form per service: a JSON envelope, a 401 status or a bare number.
 */
#include "StubServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

using loopback::Reply;
using loopback::Request;

namespace {
// Undoes one layer of percent-encoding, then reads the bytes as UTF-8. A plus sign stays a plus
// sign, since fromPercentEncoding() does not treat it as a space. The decoder is local, so its
// error flag concerns this value alone.
QString decoded(const QByteArray& raw, bool* validUtf8 = nullptr)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromPercentEncoding(raw));
    // The conversion runs when the result becomes a QString, so the error flag means something
    // only from here on.
    if (validUtf8)
        *validUtf8 = !utf8.hasError();
    return text;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString titleOf(const QJsonObject& book)
{
    return book.value(QStringLiteral("title")).toString();
}

// QJsonDocument takes an object or array at the top, not a lone string, so the text is wrapped in
// an array and the brackets are cut off: sent becomes ["sent"], 8 bytes, of which the middle 6 are
// the quoted string.
QByteArray jsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The envelope of interface one, its members in the order the service writes them (a QJsonObject
// would sort them).
Reply interfaceOneReply(int resCode, const QString& error, int feeNum, const QJsonObject& body)
{
    return Reply::json("{\"showapi_res_code\":" + QByteArray::number(resCode) + ",\"showapi_res_error\":" +
                       jsonText(error) + ",\"showapi_fee_num\":" + QByteArray::number(feeNum) +
                       ",\"showapi_res_body\":" + compact(body) + "}");
}

Reply interfaceOneError(const QString& error)
{
    return interfaceOneReply(-1, error, 0, QJsonObject());
}

Reply interfaceTwoReply(const QString& msg, const QJsonValue& data)
{
    const QByteArray dataText = data.isObject() ? compact(data.toObject()) : QByteArray("null");
    return Reply::json("{\"msg\":" + jsonText(msg) + ",\"data\":" + dataText + "}");
}

// Checks the shape only: 99999999999999 passes though it is no date. QChar::isDigit() would also
// let in digits of other scripts.
bool fourteenDigits(const QString& text)
{
    if (text.size() != 14)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
}  // namespace

// books and log are kept by reference and must outlive this object; the credentials are copied.
StubServices::StubServices(const BookCatalogue& books, const Credentials& credentials, RequestLog& log)
    : m_books(books), m_credentials(credentials), m_log(log)
{
}

// Paths must match exactly and the method is not looked at here, so "/sms/" gets the 404.
Reply StubServices::handle(const Request& request)
{
    QStringList notes;
    Reply reply;
    if (request.path == "/2218-1")
        reply = interfaceOne(request, notes);
    else if (request.path == "/isbn/query")
        reply = interfaceTwo(request, notes);
    else if (request.path == "/sms")
        reply = textMessage(request, notes);
    else
        reply = Reply::text("not found\n", 404);
    m_log.write(request, reply, notes);
    return reply;
}

Reply StubServices::interfaceOne(const Request& request, QStringList& notes) const
{
    const loopback::KeyValueList query = request.queryItems();
    const QByteArray rawIsbn = loopback::valueOf(query, "isbn");
    const QString isbn = decoded(rawIsbn);
    // Both values go into one arg() call, which replaces the markers in a single pass; chained
    // calls would take the "%2" in a value like 978%2D7 for a marker. The pair also exposes double
    // encoding: 978%252D7 is looked up as 978%2D7.
    notes.append(QStringLiteral("interface one, isbn as sent \"%1\", looked up as \"%2\"")
                     .arg(QString::fromUtf8(rawIsbn), isbn));

    // The first failing check decides the answer: a request with both a wrong appid and a wrong
    // sign is told about the appid only.
    if (decoded(loopback::valueOf(query, "showapi_appid")) != m_credentials.appId) {
        notes.append(QStringLiteral("refused: showapi_appid does not match"));
        return interfaceOneError(QStringLiteral("showapi_appid不存在或已停用"));
    }
    if (decoded(loopback::valueOf(query, "showapi_sign")) != m_credentials.sign) {
        notes.append(QStringLiteral("refused: showapi_sign does not match"));
        return interfaceOneError(QStringLiteral("签名验证失败"));
    }
    if (!fourteenDigits(decoded(loopback::valueOf(query, "showapi_timestamp")))) {
        notes.append(QStringLiteral("refused: showapi_timestamp is not 14 digits"));
        return interfaceOneError(QStringLiteral("showapi_timestamp格式错误"));
    }

    const BookCatalogue::Entry* entry = m_books.find(isbn);
    if (!entry) {
        notes.append(QStringLiteral("unknown book"));
        // An unknown book still counts as a successful call: the outer code is 0, and ret_code -1
        // inside the body tells of the miss. The fee is 0 here and 1 for a book that is found.
        return interfaceOneReply(0, QString(), 0,
                                 {{QStringLiteral("ret_code"), -1},
                                  {QStringLiteral("remark"), QStringLiteral("没有找到该ISBN的图书")},
                                  {QStringLiteral("datas"), QJsonArray()}});
    }
    notes.append(QStringLiteral("found \"%1\"").arg(titleOf(entry->book)));
    Reply reply = interfaceOneReply(
        0, QString(), 1, {{QStringLiteral("ret_code"), 0}, {QStringLiteral("datas"), QJsonArray{entry->book}}});
    return reply.after(entry->delayMs);
}

Reply StubServices::interfaceTwo(const Request& request, QStringList& notes) const
{
    const QByteArray rawIsbn = loopback::valueOf(loopback::splitKeyValues(request.body), "isbn");
    const QString isbn = decoded(rawIsbn);
    notes.append(QStringLiteral("interface two, isbn as sent \"%1\", looked up as \"%2\"")
                     .arg(QString::fromUtf8(rawIsbn), isbn));

    // The gateway in front of the service refuses bad credentials with an empty body.
    const auto refuse = [&notes](const QString& why, const QByteArray& message) {
        notes.append(QStringLiteral("refused: ") + why);
        Reply r;
        r.status = 401;
        r.headers.append(loopback::Header("X-Ca-Error-Message", message));
        return r;
    };
    // Header values are compared as they stand, without percent-decoding, so the case of "Appcode"
    // and its single space count.
    if (request.header("Authorization") != "Appcode " + m_credentials.appCode.toUtf8())
        return refuse(QStringLiteral("Authorization is not \"Appcode \" and the AppCode"), "Invalid AppCode");
    if (request.header("X-Ca-Key") != m_credentials.appKey.toUtf8())
        return refuse(QStringLiteral("X-Ca-Key does not match"), "Invalid AppKey");

    const BookCatalogue::Entry* entry = m_books.find(isbn);
    if (!entry) {
        notes.append(QStringLiteral("unknown book"));
        return interfaceTwoReply(QStringLiteral("没有找到"), QJsonValue::Null);
    }
    notes.append(QStringLiteral("found \"%1\"").arg(titleOf(entry->book)));
    Reply reply = interfaceTwoReply(QStringLiteral("成功"),
                                    QJsonObject{{QStringLiteral("details"), QJsonArray{entry->book}}});
    return reply.after(entry->delayMs);
}

Reply StubServices::textMessage(const Request& request, QStringList& notes) const
{
    const loopback::KeyValueList query = request.queryItems();
    bool validUtf8 = true;
    const QString number = decoded(loopback::valueOf(query, "m"));
    const QString text = decoded(loopback::valueOf(query, "c"), &validUtf8);
    notes.append(QStringLiteral("text message to \"%1\": %2").arg(number, text));
    // Bad encoding is only noted; the answer still depends on the credentials alone.
    if (!validUtf8)
        notes.append(QStringLiteral("the message is not valid UTF-8 once decoded"));

    // The gateway's own answer codes: 0 sent, 30 wrong password, 40 unknown account.
    if (decoded(loopback::valueOf(query, "u")) != m_credentials.smsAccount) {
        notes.append(QStringLiteral("refused: unknown account"));
        return Reply::text("40");
    }
    if (decoded(loopback::valueOf(query, "p")) != m_credentials.smsDigest) {
        notes.append(QStringLiteral("refused: wrong password digest"));
        return Reply::text("30");
    }
    notes.append(QStringLiteral("sent"));
    return Reply::text("0");
}
