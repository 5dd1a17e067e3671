/*
 * Replaces a file in one step by way of a temporary one. The constructor creates the temporary
 * file, the caller fills it through handle() or, after closeHandle(), by its path, and commit()
 * moves it over the target. A non-empty m_path means there is a temporary file to commit or
 * remove, whether or not the descriptor is still open.
 */
#include "platform/workbook/PendingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wb {

namespace {
constexpr int kNameMax = 255;  // bytes of one file name

QString randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    return suffix;
}

// ".<name>.<random>", or a short name where that would be too long for the file system.
QString temporaryName(const QString& targetName)
{
    // The limit counts encoded bytes, not characters. The dots and the suffix add 10, so a target
    // name of 245 bytes still fits and one of 246 gets the short name.
    const QString name = QLatin1Char('.') + targetName + QLatin1Char('.') + randomSuffix();
    if (QFile::encodeName(name).size() <= kNameMax)
        return name;
    return QStringLiteral(".workbook.") + randomSuffix();
}
}  // namespace

PendingFile::PendingFile(const QString& target)
{
    QFileInfo info(target);
    // Writing through a link replaces the file it points to, not the link.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    m_target = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Staying in the target's folder keeps both names on one file system, which rename()
        // needs.
        const QString path = folder + QLatin1Char('/') + temporaryName(info.fileName());
        // O_EXCL refuses a name that already exists, so no other file is overwritten; only that
        // error is worth another suffix.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

PendingFile::~PendingFile()
{
    if (!m_committed)
        discard();
}

void PendingFile::closeHandle()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool PendingFile::commit()
{
    if (!isOpen() || m_committed)
        return false;
    int fd = m_fd;
    if (fd < 0)  // the writer closed it: reopen to flush it to disk
        fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    struct stat existing;
    const QByteArray target = QFile::encodeName(m_target);
    if (ok && ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    // The descriptor is closed by now even if close() reported an error; forgetting it keeps
    // discard() from closing the number a second time.
    m_fd = -1;
    if (ok)
        ok = ::rename(QFile::encodeName(m_path).constData(), target.constData()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    m_committed = true;
    return true;
}

void PendingFile::discard()
{
    closeHandle();
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    // With the path gone isOpen() is false, and the destructor's second call after a failed commit
    // does nothing.
    m_path.clear();
}

}  // namespace wb
