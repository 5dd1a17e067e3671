#pragma once

#include <QString>

// Percent-encodes a text for a query string one UTF-16 code unit at a time: units below 128 stay
// as they are (none of them is escaped), units up to 2047 become two UTF-8 bytes, all others three,
// each surrogate half on its own. Every byte is written "%" and two upper-case hexadecimal digits.
// The gateway decodes its messages this way.
QString UrlEncodeUtf8(const QString& text);
