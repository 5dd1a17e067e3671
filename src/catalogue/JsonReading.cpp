/*
 * Turns parsed JSON into the texts of a book record. firstBookAt() walks to the book object, and
 * readBookFields() passes its members through fieldText(), which relies on jsonText() for the
 * conversion by type. cappedTitle() starts from jsonText() too, but trims and shortens. A missing
 * or oddly typed member ends as an empty text, not as a failure.
 */
#include "catalogue/JsonReading.h"

#include "shared/Text.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariant>

namespace catalogue {

QString jsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Integers are kept exactly (Qt holds them as 64-bit integers when they fit).
        const QVariant number = value.toVariant();
        // Going through a double would round large integers: 9007199254740993 would come out
        // ending in 2.
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        // The shortest digits that read back as the same double are used, so 39.8 gives "39.8" and
        // not a long tail of nines.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QString fieldText(const QJsonValue& value)
{
    const QString text = jsonText(value);
    return trimBlanks(text).isEmpty() ? QString() : text;
}

QString cappedTitle(const QJsonValue& value)
{
    constexpr int kLongest = 99;
    constexpr int kKept = 97;
    const QString title = trimBlanks(jsonText(value));
    if (title.size() <= kLongest)
        return title;
    // A title of 99 units passes unchanged; one of 100 becomes 97 units plus three dots, 100
    // again.
    int kept = kKept;
    // Index 96 holds the last unit to be kept. If it is a high surrogate, its partner at 97 would
    // be cut off, so the pair goes as a whole and the result has 99 units.
    if (title.at(kept - 1).isHighSurrogate())
        --kept;
    return title.left(kept) + QStringLiteral("...");
}

}  // namespace catalogue

namespace catalogue {

std::optional<QJsonObject> firstBookAt(const QJsonObject& reply, const QString& outer, const QString& list)
{
    const QJsonValue body = reply.value(outer);
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue books = body.toObject().value(list);
    if (!books.isArray() || books.toArray().isEmpty() || !books.toArray().first().isObject())
        return std::nullopt;
    return books.toArray().first().toObject();
}

}  // namespace catalogue

namespace catalogue {

BookRecord readBookFields(const QJsonObject& book)
{
    const auto field = [&book](const char* key) { return fieldText(book.value(QLatin1String(key))); };
    BookRecord record;
    record.title = field("title");
    record.author = field("author");
    record.publisher = field("publisher");
    record.pubDate = field("pubDate");
    record.pages = field("page");
    record.image = field("img");
    record.price = field("price");
    record.keywords = field("keyword");
    record.authorIntro = field("authorintro");
    record.summary = field("gist");
    record.classification = field("genus");
    return record;
}

}  // namespace catalogue
