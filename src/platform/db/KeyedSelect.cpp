/*
 * Recognises plain "select *" statements on one table and rewrites them so that the row key comes
 * first. of() takes the statement apart and gives nothing when a key could not stand for its rows.
 * withKey() then builds the full reading and rowByKey() the reading of a single row, both with the
 * same column layout. m_wholeTable marks a statement without filter or limit whose order is fully
 * known.
 */
#include "platform/db/KeyedSelect.h"

#include "platform/db/SqlPattern.h"

namespace db {
using sqlpattern::pattern;
using sqlpattern::unquoted;

std::optional<KeyedSelect> KeyedSelect::of(const QString& sql)
{
    // The lazy capture leaves a closing semicolon and blanks out of m_rest, so the rest can be put
    // back behind a new head.
    static const QRegularExpression statement = pattern(R"(^\s*select\s+\*\s+from\s+(%1)(.*?)\s*;?\s*$)");
    // What may follow the table without changing which rows the key stands for: a filter, an order,
    // a limit; no alias, join, grouping or compound.
    static const QRegularExpression rest = pattern(R"(^(?:\s*|\s+(?:where|order\s+by|limit)\b.*)$)");
    // These words are refused wherever they stand, even in a text literal such as 'group'; such a
    // statement is just not keyed.
    static const QRegularExpression refused = pattern(R"(\b(?:group|having|union|intersect|except)\b)");
    static const QRegularExpression orderBy = pattern(R"(^\s+order\s+by\s+(.*)$)");
    // \G ties each match to the offset given, so unreadable text between terms cannot be skipped
    // over.
    static const QRegularExpression term = pattern(R"(\G\s*(%1)(?:\s+(asc|desc))?\s*(?:,|$))");

    const QRegularExpressionMatch whole = statement.match(sql);
    if (!whole.hasMatch())
        return std::nullopt;
    KeyedSelect select;
    select.m_tableAsWritten = whole.captured(1);
    select.m_table = unquoted(select.m_tableAsWritten);
    select.m_rest = whole.captured(2);
    if (!rest.match(select.m_rest).hasMatch() || refused.match(select.m_rest).hasMatch())
        return std::nullopt;

    const QRegularExpressionMatch order = orderBy.match(select.m_rest);
    if (select.m_rest.trimmed().isEmpty()) {
        select.m_wholeTable = true;
    } else if (order.hasMatch()) {
        const QString terms = order.captured(1);
        qsizetype at = 0;
        while (at < terms.size()) {
            const QRegularExpressionMatch one = term.match(terms, at);
            // "order by name limit 5" ends here, as "limit" is neither a comma nor the end.
            // m_wholeTable is still false, so withKey() uses the rest as written and ignores terms
            // gathered so far. The zero-length test keeps the loop from standing still.
            if (!one.hasMatch() || one.capturedLength() == 0)
                return select;  // an expression, a collation, a number: keyed, not placed
            select.m_orderAsWritten.append(one.captured(1));
            select.m_orderColumns.append(unquoted(one.captured(1)));
            select.m_descending.push_back(one.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0);
            at = one.capturedEnd();
        }
        select.m_wholeTable = !select.m_orderColumns.isEmpty();
    }
    return select;
}

QString KeyedSelect::withKey(const QString& key) const
{
    const QString column = m_tableAsWritten + QLatin1Char('.') + key;
    const QString head = QStringLiteral("select %1, * from %2").arg(column, m_tableAsWritten);
    if (!m_wholeTable)
        return head + m_rest;
    QStringList terms;
    for (qsizetype i = 0; i < m_orderAsWritten.size(); ++i)
        terms.append(m_orderAsWritten[i] + (m_descending[std::size_t(i)] ? QStringLiteral(" desc") : QString()));
    // The key as last term settles ties, so rows with equal values keep one definite order. It
    // takes the direction of the last written term: with key "rowid", "select * from book order by
    // price desc" becomes "select book.rowid, * from book order by price desc, book.rowid desc".
    // Without written terms the key alone orders, ascending.
    const bool lastDescending = !m_descending.empty() && m_descending.back();
    terms.append(column + (lastDescending ? QStringLiteral(" desc") : QString()));
    return head + QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

QString KeyedSelect::rowByKey(const QString& key) const
{
    const QString column = m_tableAsWritten + QLatin1Char('.') + key;
    // Both %1 places get the qualified key column; the key's value is left to be bound to the "?".
    return QStringLiteral("select %1, * from %2 where %1 = ?").arg(column, m_tableAsWritten);
}

}  // namespace db
