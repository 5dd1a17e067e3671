#pragma once

#include <QByteArray>
#include <QString>

namespace wb {

// A private folder for a library's scratch files. Removing it also closes whatever files in it
// the process still holds open: libxlsxwriter leaves its deleted scratch file open when writing
// fails, which would keep a full disk full until the program ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return m_created; }
    // The folder's name as the file system takes it.
    const QByteArray& nativePath() const { return m_path; }

private:
    void closeFilesInside();

    QByteArray m_path;
    bool m_created = false;
};

}  // namespace wb
