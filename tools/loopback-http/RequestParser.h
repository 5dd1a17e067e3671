#pragma once

#include "Message.h"

namespace loopback {

// Cuts HTTP/1.1 requests out of the bytes of one connection as they arrive, however they are
// split across reads and however many follow each other. Bodies are framed by Content-Length;
// chunked bodies are refused (no client of ours sends one).
class RequestParser {
public:
    enum class Result { NeedMore, Complete, Error };

    void append(const QByteArray& data) { m_buffer.append(data); }
    // Takes the next complete request out of what has arrived. After Error the connection's
    // stream cannot be framed any further: answer errorStatus() and close.
    Result take(Request& request);

    int errorStatus() const { return m_errorStatus; }
    const QByteArray& errorText() const { return m_errorText; }
    bool hasPartialRequest() const { return !m_buffer.isEmpty(); }

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

private:
    Result fail(int status, const QByteArray& text);

    QByteArray m_buffer;
    int m_errorStatus = 0;
    QByteArray m_errorText;
};

}  // namespace loopback
