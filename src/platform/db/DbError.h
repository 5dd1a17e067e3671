#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// The one error of the database layer: a description the user can be shown (never a secret).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// The database did not answer within the program's bound. Whatever the statement was, it may
// still be carried out later: a write that ends so may or may not have been stored. The link it
// came on is given up: the next attempt has to connect afresh.
class NoAnswer : public DbError {
public:
    using DbError::DbError;
};

}  // namespace db
