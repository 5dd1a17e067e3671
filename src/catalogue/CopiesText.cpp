/*
 * Turns what was typed for the copies into a 32-bit count, or a status saying why there is none.
 * One pattern splits the trimmed text into sign, whole part and fraction; the whole part is added
 * up in 64 bits, the fraction only decides whether that magnitude grows by one, and the sign comes
 * last.
 */
#include "catalogue/CopiesText.h"

#include "shared/Text.h"

#include <QRegularExpression>

#include <limits>

namespace catalogue {

CopiesReading readCopiesText(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    if (trimmed.isEmpty())
        return {CopiesReading::Ok, 1};

    static const QRegularExpression decimal(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = decimal.match(trimmed);
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The pattern also matches a lone sign or point, such as "+" or ".", so at least one digit is
    // required here.
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return {CopiesReading::NotANumber, 0};
    const bool negative = match.captured(1) == QLatin1String("-");

    // The whole part, stopping as soon as it cannot fit.
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    // The limit is one above the largest qint32, so that "-2147483648" gets through the loop;
    // "2147483648" does too and is refused by the range test after the sign.
    qint64 magnitude = 0;
    for (const QChar digit : whole) {
        magnitude = magnitude * 10 + digit.digitValue();
        if (magnitude > kLimit)
            return {CopiesReading::OutOfRange, 0};
    }

    // Half to even, decided on the fraction's digits.
    if (!fraction.isEmpty()) {
        const int first = fraction.at(0).digitValue();
        const bool restIsZero = QStringView(fraction).mid(1).count(QLatin1Char('0')) == fraction.size() - 1;
        // Rounding works on the magnitude: "-2.51" has first digit 5 and a rest that is not zero,
        // so 2 becomes 3 and the result is -3.
        const bool up = first > 5 || (first == 5 && (!restIsZero || magnitude % 2 == 1));
        if (up)
            ++magnitude;
    }

    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return {CopiesReading::OutOfRange, 0};
    return {CopiesReading::Ok, static_cast<qint32>(value)};
}

}  // namespace catalogue
