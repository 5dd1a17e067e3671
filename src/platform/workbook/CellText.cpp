#include "platform/workbook/CellText.h"

#include <cstring>

namespace wb {

namespace {
// Every text of an export is scanned, and most have no surrogate at all: four units a step, with
// no branch on the units. A unit is a surrogate when its top five bits are 11011.
bool hasSurrogate(QStringView text)
{
    constexpr quint64 kTopFive = 0xF800F800F800F800ull;
    constexpr quint64 kSurrogate = 0xD800D800D800D800ull;
    constexpr quint64 kLowBits = 0x0001000100010001ull;
    constexpr quint64 kHighBits = 0x8000800080008000ull;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    quint64 found = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        std::memcpy(&four, units + i, sizeof four);
        const quint64 x = (four & kTopFive) ^ kSurrogate;  // a surrogate's unit becomes 0
        found |= (x - kLowBits) & ~x & kHighBits;           // set when any of the four is 0
    }
    for (; i < size; ++i)
        found |= unsigned(units[i] - 0xD800u) < 0x800u;
    return found != 0;
}

bool isPairAt(QStringView text, qsizetype i)
{
    return QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size() &&
           QChar::isLowSurrogate(text[i + 1].unicode());
}
}  // namespace

CellText fitToCell(const QString& text)
{
    CellText fitted{text};
    if (text.size() > kMaxCellText) {
        const qsizetype length = isPairAt(text, kMaxCellText - 1) ? kMaxCellText - 1 : kMaxCellText;
        fitted.text = text.left(length);
        fitted.cut = true;
    }
    if (hasLoneSurrogate(fitted.text)) {
        fitted.text = withLoneSurrogatesReplaced(fitted.text);
        fitted.replaced = true;
    }
    return fitted;
}

bool hasLoneSurrogate(QStringView text)
{
    if (!hasSurrogate(text))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isPairAt(text, i))
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

QString withLoneSurrogatesReplaced(QStringView text)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (isPairAt(result, i))
            ++i;
        else if (result.at(i).isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

}  // namespace wb
