#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace db {

// Stored UTF-8 as the text it is, every code point kept: QString::fromUtf8 drops a leading U+FEFF,
// and a text that comes back one character short no longer finds its own row.
inline QString storedText(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(utf8);
}

}  // namespace db
