#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// A fresh program folder per test: a temporary folder holding a BookData.mdb made from the schema
// the build ships, keyed with the test settings' password. Reads and writes here go through the
// SQLCipher C API directly, never through the program's own database layer.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();

    QString path() const { return m_dir.path(); }
    QString databasePath() const;

    void exec(const QString& sql, const QVariantList& params = {}) const;
    // Each row as its cells' texts (NULL as "<null>").
    QList<QStringList> rows(const QString& sql, const QVariantList& params = {}) const;
    QString scalar(const QString& sql, const QVariantList& params = {}) const;

    // A book with a given entry time ("yyyy-MM-dd HH:mm:ss"); the other texts derived from the ISBN.
    void addBook(const QString& isbn, int copies, const QString& entryTime, const QString& title = {}) const;

    // Damages the file as another program might: the entry-time column names a collation this
    // program does not have. The book list, ordered by entry time, can no longer be read; single
    // books can still be looked up, added and summed.
    void makeBookListUnreadable() const;

private:
    QTemporaryDir m_dir;
};

// Writes a database file from the shipped schema with the given key.
void createBookDatabase(const QString& path, const QString& key);

// The password the test settings give the book database.
QString testBookPassword();
// Puts test values in settings() (never the shipped ones).
void useTestSettings();
