#pragma once

#include "catalogue/BookRecord.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace http {
class XmlHttpRequest;
}

namespace catalogue {

// What the lookup frame leaves to each data interface: its request, its found test and where in
// the reply the book's fields stand.
class IsbnInterface {
public:
    virtual ~IsbnInterface() = default;

    // Steps 1 to 4: a new request object, opened, given its headers in order and sent.
    // Throws http::HttpError when it cannot be created, opened or sent.
    virtual std::unique_ptr<http::XmlHttpRequest> send(const QString& isbn) const = 0;
    // Step 10: does the reply describe a book?
    virtual bool found(const QJsonObject& reply) const = 0;
    // Step 12: the book's fields; empty when the reply's path to them breaks.
    virtual std::optional<BookRecord> readBook(const QJsonObject& reply) const = 0;
};

}  // namespace catalogue
