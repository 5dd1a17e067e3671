#pragma once

#include "catalogue/BookRecord.h"

namespace db {
class Connection;
}

namespace catalogue {

// Writes a looked-up book into MainData: a new row when the ISBN has none, otherwise only more
// copies on its (first) row, whose entry time and texts stay as they were. Throws db::DbError on a
// failing step; MainData is changed only when the last step succeeded.
class BookRecorder {
public:
    explicit BookRecorder(db::Connection& bookDb) : m_bookDb(bookDb) {}

    void record(const QString& isbn, const BookRecord& book, qint32 copies);

private:
    db::Connection& m_bookDb;
};

}  // namespace catalogue
