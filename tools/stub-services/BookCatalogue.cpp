/*
 * Reads a JSON array of books into a hash keyed by isbn and looks entries up by exact text.
 */
#include "BookCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

bool BookCatalogue::load(const QString& file, QString& error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    // True for a parse failure, which gives a null document, and for valid JSON whose top level is
    // an object.
    if (!doc.isArray()) {
        error = QStringLiteral("%1 is not a JSON array of books: %2").arg(file, parseError.errorString());
        return false;
    }
    // Old entries go only once the file has parsed, so an unreadable file leaves them in place.
    m_entries.clear();
    const QJsonArray books = doc.array();
    for (qsizetype i = 0; i < books.size(); ++i) {
        // An item that is not an object becomes an empty one and fails the isbn check below.
        const QJsonObject item = books.at(i).toObject();
        const QJsonValue isbn = item.value(QStringLiteral("isbn"));
        const QJsonValue book = item.value(QStringLiteral("book"));
        const QJsonValue delay = item.value(QStringLiteral("delayMs"));
        if (!isbn.isString() || !book.isObject() || !(delay.isUndefined() || delay.isDouble())) {
            error = QStringLiteral("%1: book %2 needs \"isbn\" (text), \"book\" (object) and may have "
                                   "\"delayMs\" (number)")
                        .arg(file)
                        .arg(i);
            return false;
        }
        // A repeated isbn replaces the earlier entry. A missing delay, or one that is not a whole
        // number, such as 1.5, becomes 0.
        m_entries.insert(isbn.toString(), Entry{book.toObject(), delay.toInt(0)});
    }
    return true;
}

const BookCatalogue::Entry* BookCatalogue::find(const QString& isbn) const
{
    const auto it = m_entries.constFind(isbn);
    // The pointer leads into the hash, so do not keep it across another load.
    return it == m_entries.constEnd() ? nullptr : &it.value();
}
