#pragma once

#include "catalogue/IsbnInterface.h"
#include "shared/Settings.h"

namespace catalogue {

// Data interface one: the ISBN and the credentials in the query string of a POST sent
// asynchronously, no body; a book when "showapi_fee_num" is a number above 0 and
// "showapi_res_body" is there and not null; the fields under "showapi_res_body.datas[0]".
class IsbnInterface1 : public IsbnInterface {
public:
    explicit IsbnInterface1(Settings::Interface1 settings) : m_settings(std::move(settings)) {}

    std::unique_ptr<http::XmlHttpRequest> send(const QString& isbn) const override;
    bool found(const QJsonObject& reply) const override;
    std::optional<BookRecord> readBook(const QJsonObject& reply) const override;

    // The endpoint + "/2218-1?isbn=...&showapi_appid=...&showapi_timestamp=...&showapi_sign=...",
    // every value as it is: nothing is escaped here.
    QString url(const QString& isbn, const QDateTime& now) const;

private:
    Settings::Interface1 m_settings;
};

}  // namespace catalogue
