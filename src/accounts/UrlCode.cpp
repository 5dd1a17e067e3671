/*
 * Turns text into UTF-8 style percent escapes, working out the bytes of each UTF-16 unit by bit
 * shifts.
 */
#include "accounts/UrlCode.h"

namespace {

void appendByte(QString& out, unsigned byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[(byte >> 4) & 0xF]);
    out += QLatin1Char(hex[byte & 0xF]);
}

}  // namespace

QString UrlEncodeUtf8(const QString& text)
{
    QString out;
    // Nine characters is the most one unit can need: three bytes, each written as three
    // characters.
    out.reserve(text.size() * 9);
    for (const QChar ch : text) {
        const unsigned u = ch.unicode();
        if (u < 128) {
            out += ch;
        } else if (u < 2048) {
            appendByte(out, 0xC0 | (u >> 6));
            appendByte(out, 0x80 | (u & 0x3F));
        } else {
            // U+4E2D, for example, splits into 4, 38 and 2D (hexadecimal) and comes out as
            // %E4%B8%AD.
            appendByte(out, 0xE0 | (u >> 12));
            appendByte(out, 0x80 | ((u >> 6) & 0x3F));
            appendByte(out, 0x80 | (u & 0x3F));
        }
    }
    return out;
}
