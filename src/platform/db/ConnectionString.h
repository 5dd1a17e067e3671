#pragma once

#include <QMap>
#include <QString>

namespace db {

// "key=value; key=value; ..." with case-insensitive keys; a value may stand in double quotes
// (for one holding ";"). Keys are stored lower-case.
QMap<QString, QString> parseConnectionString(const QString& text);

// Whether the string names the Jet OLE DB provider, which here means the SQLCipher book file.
bool isJetProvider(const QMap<QString, QString>& keys);

}  // namespace db
