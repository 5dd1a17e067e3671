/*
 * Holds the helpers behind requests and replies: header and key lookup, splitting of key/value
 * text, ready-made replies and reason phrases. Request's query methods are built on splitKeyValues
 * and valueOf, and its header methods on findHeader. Nothing is cached, so each query call splits
 * the raw text again.
 */
#include "Message.h"

namespace loopback {

namespace {
Reply withBody(const QByteArray& contentType, const QByteArray& body, int status)
{
    Reply r;
    r.status = status;
    r.headers.append(Header("Content-Type", contentType));
    r.body = body;
    return r;
}
}  // namespace

// The result points into the given list, so it is valid only while that list lives and is not
// changed.
const Header* findHeader(const HeaderList& headers, const QByteArray& name)
{
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return &h;
    }
    return nullptr;
}

QByteArray Request::header(const QByteArray& name) const
{
    const Header* h = findHeader(headers, name);
    // A missing header and one with an empty value look the same here; hasHeader tells them apart.
    return h ? h->second : QByteArray();
}

bool Request::hasHeader(const QByteArray& name) const
{
    return findHeader(headers, name) != nullptr;
}

QList<QByteArray> Request::headerNames() const
{
    QList<QByteArray> names;
    for (const Header& h : headers)
        names.append(h.first);
    return names;
}

KeyValueList Request::queryItems() const
{
    return splitKeyValues(query);
}

QByteArray Request::queryValue(const QByteArray& key) const
{
    // The key has to be given as it was sent: "a%20b" is found under that spelling, not as "a b".
    return valueOf(queryItems(), key);
}

Reply Reply::json(const QByteArray& body, int status)
{
    return withBody("application/json;charset=utf-8", body, status);
}

Reply Reply::text(const QByteArray& body, int status)
{
    return withBody("text/plain;charset=utf-8", body, status);
}

Reply Reply::closeWithoutAnswer(int delayMs)
{
    Reply r;
    r.fault = Fault::CloseWithoutAnswer;
    r.delayMs = delayMs;
    return r;
}

Reply Reply::neverAnswer()
{
    // The status keeps its default of 200, so code that prints reply.status shows 200 although
    // nothing is sent.
    Reply r;
    r.fault = Fault::NeverAnswer;
    return r;
}

KeyValueList splitKeyValues(const QByteArray& encoded)
{
    KeyValueList pairs;
    for (const QByteArray& piece : encoded.split('&')) {
        // "a=1&&b" gives two pairs, and an empty input, which splits into one empty piece, gives
        // none.
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates: "k=a=b" becomes ("k", "a=b"), and "=x" becomes an empty
        // key with the value "x".
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            pairs.append(qMakePair(piece, QByteArray()));
        else
            pairs.append(qMakePair(piece.left(eq), piece.mid(eq + 1)));
    }
    return pairs;
}

QByteArray valueOf(const KeyValueList& pairs, const QByteArray& key)
{
    for (const auto& p : pairs) {
        if (p.first == key)
            return p.second;
    }
    return {};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A code not listed, such as 418, still gets a phrase, so the status line keeps its three
    // parts.
    default: return "Status";
    }
}

}  // namespace loopback
