#pragma once

#include "catalogue/IsbnInterface.h"
#include "shared/Settings.h"

namespace catalogue {

// Data interface two: a POST sent synchronously to "/isbn/query" with five headers in order and
// the body "isbn=" + the ISBN; a book when "msg" is exactly "成功" and "data" is there and not null;
// the fields under "data.details[0]", the title trimmed and capped, 作者简介 always empty.
class IsbnInterface2 : public IsbnInterface {
public:
    explicit IsbnInterface2(Settings::Interface2 settings) : m_settings(std::move(settings)) {}

    std::unique_ptr<http::XmlHttpRequest> send(const QString& isbn) const override;
    bool found(const QJsonObject& reply) const override;
    std::optional<BookRecord> readBook(const QJsonObject& reply) const override;

private:
    Settings::Interface2 m_settings;
};

}  // namespace catalogue
