/*
 * Resolves file names against the program's folder or a folder set in its place.
 */
#include "shared/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
}  // namespace

namespace ProgramFolder {

QString path()
{
    // An empty override means none, so setting an empty path brings back the program's own folder.
    return overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void setPathForTesting(const QString& folder)
{
    overridden() = folder;
}

}  // namespace ProgramFolder
