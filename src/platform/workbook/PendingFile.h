#pragma once

#include <QString>

namespace wb {

// A file written under a temporary name beside its target and put in its place by commit(), so a
// failed or interrupted save never leaves a partial file under the target's name. The temporary
// file is created as a new file would be (the umask applies) and removed unless committed.
class PendingFile {
public:
    explicit PendingFile(const QString& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when no temporary file could be made (a missing or unwritable folder).
    bool isOpen() const { return !m_path.isEmpty(); }
    // The open temporary file, for writing; -1 once closed.
    int handle() const { return m_fd; }
    const QString& temporaryPath() const { return m_path; }
    // For writers that open the file by name themselves.
    void closeHandle();
    // Flushes the data to disk, gives it the permissions of the file it replaces and renames it
    // over the target. False when any step fails; the temporary file is then removed.
    bool commit();

private:
    void discard();

    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_committed = false;
};

}  // namespace wb
