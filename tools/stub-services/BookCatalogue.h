#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// The books the stub services know, read from a JSON file: an array of
// {"isbn": "...", "delayMs": N (optional), "book": {the reply's fields, as they are sent}}.
class BookCatalogue {
public:
    struct Entry {
        QJsonObject book;
        int delayMs = 0;
    };

    // False with a message in error when the file cannot be read or is not of that form.
    bool load(const QString& file, QString& error);

    const Entry* find(const QString& isbn) const;
    int size() const { return int(m_entries.size()); }

private:
    QHash<QString, Entry> m_entries;
};
