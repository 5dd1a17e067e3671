/*
 * Collects a connection's bytes and cuts one request at a time from the front of the buffer. take
 * parses from the start of the buffer on each call and removes bytes only when head and body are
 * both complete, so after NeedMore the caller appends more data and calls again. A failure is
 * permanent: the stored status makes every later take return Error.
 */
#include "RequestParser.h"

namespace loopback {

namespace {
QByteArray trimmedBlanks(const QByteArray& value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && (value.at(begin) == ' ' || value.at(begin) == '\t'))
        ++begin;
    while (end > begin && (value.at(end - 1) == ' ' || value.at(end - 1) == '\t'))
        --end;
    return value.mid(begin, end - begin);
}

bool allDigits(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
}  // namespace

RequestParser::Result RequestParser::fail(int status, const QByteArray& text)
{
    // The status doubles as the failed flag that take tests first, so it must not be 0.
    m_errorStatus = status;
    m_errorText = text;
    return Result::Error;
}

RequestParser::Result RequestParser::take(Request& request)
{
    if (m_errorStatus != 0)
        return Result::Error;

    // Empty lines before a request line are allowed and ignored.
    qsizetype pos = 0;
    while (pos < m_buffer.size() && (m_buffer.at(pos) == '\r' || m_buffer.at(pos) == '\n'))
        ++pos;
    if (pos == m_buffer.size())
        return Result::NeedMore;

    QList<QByteArray> lines;
    qsizetype headerEnd = -1;
    while (headerEnd < 0) {
        const qsizetype nl = m_buffer.indexOf('\n', pos);
        if (nl < 0) {
            // Checked here as well as after each line, so a line that never ends cannot grow the
            // buffer without limit.
            if (m_buffer.size() > maxHeaderBytes)
                return fail(431, "request head too large");
            return Result::NeedMore;
        }
        QByteArray line = m_buffer.mid(pos, nl - pos);
        // Lines may end in "\r\n" or in a bare "\n".
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl + 1;
        if (line.isEmpty())
            headerEnd = pos;
        else
            lines.append(line);
        if (pos > maxHeaderBytes)
            return fail(431, "request head too large");
    }

    // There is at least one line: leading line breaks were skipped, so the first line read is not
    // empty.
    const QList<QByteArray> parts = lines.first().split(' ');
    // The split is on single spaces, so "GET  / HTTP/1.1" with two blanks gives four parts and is
    // refused.
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || !parts.at(2).startsWith("HTTP/"))
        return fail(400, "malformed request line");

    Request r;
    r.method = parts.at(0);
    r.target = parts.at(1);
    r.version = parts.at(2);
    const qsizetype question = r.target.indexOf('?');
    r.hasQuery = question >= 0;
    r.path = r.hasQuery ? r.target.left(question) : r.target;
    r.query = r.hasQuery ? r.target.mid(question + 1) : QByteArray();

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return fail(400, "folded header line");
        const qsizetype colon = line.indexOf(':');
        // Covers a missing colon (-1), an empty name (0) and a blank between name and colon.
        if (colon <= 0 || line.at(colon - 1) == ' ' || line.at(colon - 1) == '\t')
            return fail(400, "malformed header line");
        r.headers.append(Header(line.left(colon), trimmedBlanks(line.mid(colon + 1))));
    }

    if (r.hasHeader("Transfer-Encoding"))
        return fail(501, "Transfer-Encoding is not supported");

    qsizetype bodyLength = 0;
    bool lengthSeen = false;
    for (const Header& h : r.headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Signs, blanks and empty values are refused, and 12 digits at most keep toLongLong from
        // overflowing.
        if (!allDigits(h.second) || h.second.size() > 12)
            return fail(400, "invalid Content-Length");
        const qsizetype length = h.second.toLongLong();
        // Repeated headers are accepted when their numbers agree: "5" and "05" pass, "5" and "6"
        // do not.
        if (lengthSeen && length != bodyLength)
            return fail(400, "conflicting Content-Length");
        bodyLength = length;
        lengthSeen = true;
    }
    if (bodyLength > maxBodyBytes)
        return fail(413, "request body too large");

    if (m_buffer.size() - headerEnd < bodyLength)
        return Result::NeedMore;

    const qsizetype end = headerEnd + bodyLength;
    r.body = m_buffer.mid(headerEnd, bodyLength);
    r.raw = m_buffer.left(end);
    // Bytes beyond this request stay in the buffer as the start of the next one, which is why
    // callers loop until NeedMore.
    m_buffer.remove(0, end);
    // The caller's object is written only on success; the other results leave it as it was.
    request = r;
    return Result::Complete;
}

}  // namespace loopback
