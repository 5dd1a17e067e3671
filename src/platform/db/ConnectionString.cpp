/*
 * Splits a connection string into a key map and tells from it which provider is meant. The parser
 * moves one index through the text, and each round reads a key up to "=" and then a quoted or
 * plain value. isJetProvider() relies on the keys having been lower-cased here.
 */
#include "platform/db/ConnectionString.h"

namespace db {

QMap<QString, QString> parseConnectionString(const QString& text)
{
    QMap<QString, QString> keys;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            // For data source="a;b.db"; the value is a;b.db. Without a closing quote it runs to
            // the end of the text.
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            value = text.mid(i + 1, end - i - 1);
            i = end + 1;
            // Whatever stands between the closing quote and the next semicolon is skipped.
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end + 1;
        }
        // A repeated key keeps its last value, as insert() replaces.
        if (!key.isEmpty())
            keys.insert(key, value);
    }
    return keys;
}

bool isJetProvider(const QMap<QString, QString>& keys)
{
    return keys.value(QStringLiteral("provider")).toLower().startsWith(QStringLiteral("microsoft.jet.oledb"));
}

}  // namespace db
