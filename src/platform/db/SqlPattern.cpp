/*
 * Builds patterns that pick identifiers out of statement text and strips the quotes from what they
 * found.
 */
#include "platform/db/SqlPattern.h"

namespace db::sqlpattern {

QRegularExpression pattern(const char* text)
{
    // Quoted forms may hold their own quote mark doubled. The group captures nothing, so a pattern
    // that wants the name back writes "(%1)".
    static const QLatin1String identifier(R"sql((?:"(?:[^"]|"")+"|\[[^\]]+\]|`(?:[^`]|``)+`|[^\s,;()"'`\[\]]+))sql");
    return QRegularExpression(QString::fromLatin1(text).replace(QLatin1String("%1"), identifier),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

QString unquoted(const QString& identifier)
{
    const QChar first = identifier.front();
    // The text must not be empty. "a""b" in double quotes gives a"b.
    if (first == QLatin1Char('"'))
        return identifier.mid(1, identifier.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (first == QLatin1Char('`'))
        return identifier.mid(1, identifier.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    if (first == QLatin1Char('['))
        return identifier.mid(1, identifier.size() - 2);
    return identifier;
}

}  // namespace db::sqlpattern
