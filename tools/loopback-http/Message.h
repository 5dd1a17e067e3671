#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>

namespace loopback {

using Header = QPair<QByteArray, QByteArray>;
using HeaderList = QList<Header>;
using KeyValueList = QList<QPair<QByteArray, QByteArray>>;

// One request as it came in. Nothing is decoded or normalised: tests compare what the client
// really sent.
struct Request {
    QByteArray raw;      // every byte of this request, request line to the end of the body
    QByteArray method;
    QByteArray target;   // the request target as sent: path and raw query
    QByteArray path;     // the target up to "?"
    QByteArray query;    // the target after the first "?", raw; empty when there is none
    bool hasQuery = false;
    QByteArray version;  // "HTTP/1.1"
    HeaderList headers;  // in the order received, names and values as sent (value without the blanks around it)
    QByteArray body;
    int connection = 0;  // which connection of the server it came on, counted from 1

    // The first header of that name (compared case-insensitively); empty when there is none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
    // The query's key/value pairs, nothing decoded.
    KeyValueList queryItems() const;
    // The raw value of the first query key of that name (exact, case-sensitive).
    QByteArray queryValue(const QByteArray& key) const;
};

// How the server answers one request.
struct Reply {
    enum class Fault {
        None,
        CloseWithoutAnswer,  // after the delay the connection is closed and nothing is written
        NeverAnswer,         // the request is accepted and never answered; the connection stays open
    };

    int status = 200;
    HeaderList headers;  // written in this order; Content-Length is added unless given here
    QByteArray body;
    int delayMs = 0;     // measured from the moment the request was complete
    Fault fault = Fault::None;
    bool closeAfter = false;  // close the connection once this reply is written
    // When not empty, these exact bytes are written in place of the formatted reply (status,
    // headers and body are then ignored), for answers that break the protocol.
    QByteArray rawResponse;
    // When above 0, the reply goes out one byte at a time, one every trickleMs, for a server
    // that keeps a connection busy without ever finishing its answer in good time.
    int trickleMs = 0;

    static Reply json(const QByteArray& body, int status = 200);
    static Reply text(const QByteArray& body, int status = 200);
    static Reply closeWithoutAnswer(int delayMs = 0);
    static Reply neverAnswer();

    Reply& after(int ms)
    {
        delayMs = ms;
        return *this;
    }
    Reply& trickled(int ms)
    {
        trickleMs = ms;
        return *this;
    }
};

// The first header of that name (compared case-insensitively), or null.
const Header* findHeader(const HeaderList& headers, const QByteArray& name);

// "a=1&b&c=" as pairs ("a","1"), ("b",""), ("c",""): split on "&" and the first "=", nothing
// decoded, empty pieces skipped. Serves query strings and form bodies alike.
KeyValueList splitKeyValues(const QByteArray& encoded);
// The value of the first pair with that key, or an empty array.
QByteArray valueOf(const KeyValueList& pairs, const QByteArray& key);

// "200 OK", "404 Not Found", ...: the reason phrase for a status code.
QByteArray reasonPhrase(int status);

}  // namespace loopback

Q_DECLARE_METATYPE(loopback::Request)
