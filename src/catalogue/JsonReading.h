#pragma once

#include <QJsonValue>
#include <QString>

// How a reply's JSON values become column texts.
namespace catalogue {

// A string as it is; a number in its decimal form (320 gives "320"); true/false as "true"/"false";
// missing, null, an object or an array: the empty text.
QString jsonText(const QJsonValue& value);

// The reading rule of a field: its text, or the empty text when that is blank (only the blank,
// code 32, counts). A value with blanks around it is kept with them.
QString fieldText(const QJsonValue& value);

// Interface two's title: trimmed of blanks, and when 100 UTF-16 units or longer cut to its first
// 97 and "...". A cut never splits a surrogate pair: then 96 units are kept.
QString cappedTitle(const QJsonValue& value);

}  // namespace catalogue

#include "catalogue/BookRecord.h"

#include <QJsonObject>

#include <optional>

namespace catalogue {

// The book under reply.<outer>.<list>[0], where the fields stand; empty when the path breaks before
// it (<outer> not an object, <list> missing, not an array or empty, its first element not an object).
std::optional<QJsonObject> firstBookAt(const QJsonObject& reply, const QString& outer, const QString& list);

// The field map both interfaces share, every field by the reading rule: "title" to 名称, "author",
// "publisher", "pubDate", "page" to 页数, "img" to 图片, "price", "keyword", "authorintro",
// "gist" to 内容简介 and "genus" to 中图分类.
BookRecord readBookFields(const QJsonObject& book);

}  // namespace catalogue
