#pragma once

#include <QString>

namespace db {
class Connection;
}

// The statements with which the main window's commands change the book database. Each throws
// db::DbError when the database refuses it.
namespace catalogue {

// Marks the row of API named `name` current ("是") and every other row not current ("否"). Both
// statements take effect together or, when one fails, neither does.
void storeCurrentInterface(db::Connection& bookDb, const QString& name);

// Deletes the book with this ISBN书号, with all its copies; an ISBN of no book deletes nothing.
void deleteBook(db::Connection& bookDb, const QString& isbn);

// Deletes every book.
void deleteAllBooks(db::Connection& bookDb);

}  // namespace catalogue
