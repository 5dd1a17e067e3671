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

}  // namespace db
