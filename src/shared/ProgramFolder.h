#pragma once

#include <QString>

// The folder the program runs from, where it finds Shelfwick.ini, BookData.mdb, office.she and
// 提示音.wav. Tests point it at a temporary folder of their own.
namespace ProgramFolder {

QString path();
QString file(const QString& name);
void setPathForTesting(const QString& folder);

}  // namespace ProgramFolder
