#pragma once

#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace db {

// The whole result of one statement, fetched once. Cells are kept as UTF-8 text in one buffer
// (a catalogue of 100,000 books must not cost a QVariant per cell); values are rebuilt on demand.
class Snapshot {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, DateTime, Blob };

    explicit Snapshot(QStringList columns = {});

    int columnCount() const { return m_columns.size(); }
    int rowCount() const { return m_rowCount; }
    const QStringList& columns() const { return m_columns; }
    // Exact match first, then case-insensitive, as field names are looked up; -1 when absent.
    int columnIndex(const QString& name) const;

    Kind kind(int row, int column) const { return m_kinds[cell(row, column)]; }
    bool isNull(int row, int column) const { return kind(row, column) == Kind::Null; }
    QVariant value(int row, int column) const;
    // What a grid shows: NULL is the empty text.
    QString text(int row, int column) const;

    // Building, row by row, cell by cell.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char* utf8, int length);
    void appendDateTime(const QDateTime& value);
    void appendBlob(const char* bytes, int length);
    void appendValue(const QVariant& value);
    void endRow() { ++m_rowCount; }

    // Copies with one change, for a recordset's AddNew/Update.
    Snapshot withRowAppended(const QVariantList& values) const;
    Snapshot withValueChanged(int row, int column, const QVariant& value) const;

    qsizetype textBytes() const { return m_bytes.size(); }

private:
    std::size_t cell(int row, int column) const
    {
        return static_cast<std::size_t>(row) * m_columns.size() + column;
    }
    void appendBytes(Kind kind, const char* bytes, qsizetype length);
    QByteArray bytesOf(std::size_t cell) const;

    QStringList m_columns;
    int m_rowCount = 0;
    QByteArray m_bytes;
    std::vector<quint32> m_ends;  // end offset of each cell in m_bytes
    std::vector<Kind> m_kinds;
};

// How a value is stored: as a whole number, a real, a date-time, bytes, text or NULL.
Snapshot::Kind kindOf(const QVariant& value);

// The text form of date-time values in the book database and in snapshots.
inline QString dateTimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

}  // namespace db
