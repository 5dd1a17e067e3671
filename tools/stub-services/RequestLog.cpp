/*
 * Writes one text entry per request and its reply to a file or to stderr. Masking happens twice:
 * values of known keys and headers are replaced by name while the entry is built, then hideSecrets
 * replaces the configured secret strings wherever they occur in the finished text. open has to
 * succeed before write is called.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QSet>

#include <cstdio>

namespace {
const QString hidden = QStringLiteral("***");

bool secretKey(const QByteArray& key)
{
    static const QSet<QByteArray> keys = {"showapi_appid", "showapi_sign", "u", "p"};
    return keys.contains(key);
}

bool secretHeader(const QByteArray& name)
{
    return name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
           name.compare("X-Ca-Key", Qt::CaseInsensitive) == 0;
}

// Escapes what a terminal would act on; text stays readable UTF-8.
QString printable(const QByteArray& bytes)
{
    QString out;
    for (const QChar c : QString::fromUtf8(bytes)) {
        // Line breaks are escaped too: a "\n" in a body appears as "\x0a", so request data cannot
        // begin a log line of its own.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// "a=1&p=secret" -> "a=1&p=***", the rest exactly as it came.
QString maskKeyValues(const QByteArray& encoded)
{
    QStringList pieces;
    for (const QByteArray& piece : encoded.split('&')) {
        const qsizetype eq = piece.indexOf('=');
        if (eq > 0 && secretKey(piece.left(eq)))
            pieces.append(printable(piece.left(eq + 1)) + hidden);
        else
            pieces.append(printable(piece));
    }
    return pieces.join(QLatin1Char('&'));
}

// "Appcode 0123..." -> "Appcode ***"
QString maskHeaderValue(const QByteArray& value)
{
    const qsizetype space = value.indexOf(' ');
    // The word before the first blank is kept to show the scheme; without one the whole value is
    // hidden.
    return space > 0 ? printable(value.left(space + 1)) + hidden : hidden;
}
}  // namespace

RequestLog::RequestLog(const Credentials& credentials)
{
    for (const QString& s : credentials.secrets()) {
        // An empty search text matches between all characters, so replacing it would scatter "***"
        // through every entry.
        if (!s.isEmpty())
            m_secrets.append(s);
    }
}

bool RequestLog::open(const QString& file, QString& error)
{
    // An empty name selects stderr. Otherwise the comma expression sets the name first and yields
    // the result of open; Append keeps the entries of earlier runs.
    const bool ok = file.isEmpty() ? m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Text)
                                   : (m_file.setFileName(file), m_file.open(QIODevice::Append | QIODevice::Text));
    if (!ok)
        error = QStringLiteral("cannot write the log %1: %2").arg(file, m_file.errorString());
    return ok;
}

void RequestLog::write(const loopback::Request& request, const loopback::Reply& reply, const QStringList& notes)
{
    // Method and path go in through one arg call, because with separate calls a "%4" inside the
    // method would be taken for the next placeholder.
    QString entry = QStringLiteral("%1 #%2 %3 %4")
                        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                        .arg(++m_count)
                        .arg(printable(request.method), printable(request.path));
    if (request.hasQuery)
        entry += QLatin1Char('?') + maskKeyValues(request.query);
    entry += QLatin1Char('\n');
    for (const loopback::Header& h : request.headers) {
        // Name and value share one arg call for the same reason: a "%2" in a header name stays as
        // it is.
        entry += QStringLiteral("  %1: %2\n")
                     .arg(printable(h.first), secretHeader(h.first) ? maskHeaderValue(h.second) : printable(h.second));
    }
    if (request.body.isEmpty())
        entry += QStringLiteral("  (no body)\n");
    else
        entry += QStringLiteral("  body: %1\n").arg(maskKeyValues(request.body));
    for (const QString& note : notes)
        entry += QStringLiteral("  %1\n").arg(note);
    // This is the reply's status field, printed even when the reply sends raw bytes or nothing at
    // all.
    entry += QStringLiteral("  -> %1").arg(reply.status);
    if (reply.delayMs > 0)
        entry += QStringLiteral(" after %1 ms").arg(reply.delayMs);
    entry += QLatin1Char('\n');

    // Runs over the whole entry, so secrets in the path, in ordinary headers and in the notes are
    // replaced as well.
    m_file.write(hideSecrets(entry).toUtf8());
    // Hands each entry on at once, so it can be read while the program is still running.
    m_file.flush();
}

QString RequestLog::hideSecrets(QString text) const
{
    for (const QString& s : m_secrets)
        text.replace(s, hidden);
    return text;
}
