/*
 * Ties a directory's life to an object: created in the constructor, emptied and removed in the
 * destructor. Open descriptors are closed first, because the space of a deleted file is released
 * only with its last descriptor.
 */
#include "platform/workbook/ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace wb {

ScratchFolder::ScratchFolder(const QString& path) : m_path(QFile::encodeName(path))
{
    // An existing folder makes mkdir fail, so the destructor leaves alone what this object did not
    // create.
    m_created = ::mkdir(m_path.constData(), 0700) == 0;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_created)
        return;
    closeFilesInside();
    if (::rmdir(m_path.constData()) != 0)
        QDir(QFile::decodeName(m_path)).removeRecursively();
}

void ScratchFolder::closeFilesInside()
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return;
    // The slash keeps "/tmp/a" from matching files in "/tmp/ab". The links hold absolute, resolved
    // paths, so m_path matches only in that form.
    const QByteArray inside = m_path + '/';
    const int own = ::dirfd(descriptors);
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and ".." and the descriptor this listing itself reads from.
        if (*end != '\0' || end == entry->d_name || fd == own)
            continue;
        char target[4096];
        const ssize_t length = ::readlink(QByteArray("/proc/self/fd/").append(entry->d_name).constData(), target,
                                          sizeof target);
        if (length > 0 && QByteArray::fromRawData(target, int(length)).startsWith(inside))
            ::close(int(fd));
    }
    ::closedir(descriptors);
}

}  // namespace wb
