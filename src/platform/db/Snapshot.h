#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {

// The whole result of one statement, fetched once. Cells are kept as their stored bytes (UTF-8
// text, the digits of a number, a blob's bytes) in blocks of rows (a catalogue of 100,000 books
// must not cost a QVariant per cell); values are rebuilt on demand. Copies share their blocks: a
// copy changed in a few rows holds new blocks only where those rows stand, so a grid showing the
// old snapshot and the requeried one hold the unchanged rows once.
class Snapshot {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, DateTime, Blob };

    // Where a snapshot stands in the history of the database it was read from, for a requery
    // that reads only what changed since. Given by the backend that read it; the backend's own.
    struct ReadMark {
        quint64 backend = 0;
        quint64 changes = 0;
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        qint64 tempSchemaVersion = 0;
    };

    explicit Snapshot(QStringList columns = {});

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rowCount; }
    const QStringList& columns() const { return m_columns; }
    // Exact match first, then case-insensitive, as field names are looked up; -1 when absent.
    int columnIndex(const QString& name) const;

    Kind kind(int row, int column) const;
    bool isNull(int row, int column) const { return kind(row, column) == Kind::Null; }
    // The cell as stored: UTF-8 for texts and date-times, decimal digits for numbers.
    QByteArrayView bytes(int row, int column) const;
    QVariant value(int row, int column) const;
    // What a grid shows: NULL is the empty text.
    QString text(int row, int column) const;

    // Each row's own key in its table (SQLite's rowid), where the statement gave one; the
    // column a statement names it by then.
    bool hasRowKeys() const { return !m_rowKeyColumn.isEmpty(); }
    const QString& rowKeyColumn() const { return m_rowKeyColumn; }
    void setRowKeyColumn(const QString& name) { m_rowKeyColumn = name; }
    qint64 rowKey(int row) const;
    // The rows whose keys are among `keys` (ascending), in row order.
    std::vector<int> rowsWithKeys(const std::vector<qint64>& ascendingKeys) const;

    const std::optional<ReadMark>& readMark() const { return m_readMark; }
    void setReadMark(const ReadMark& mark) { m_readMark = mark; }

    // Building, row by row, cell by cell.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char* utf8, int length);
    void appendDateTime(const QDateTime& value);
    void appendBlob(const char* bytes, int length);
    void appendValue(const QVariant& value);
    void endRow(qint64 key = 0);

    // Changes in place, sharing every block they leave alone with the copies of this snapshot.
    void removeRows(const std::vector<int>& ascendingRows);
    void insertRow(int before, const Snapshot& source, int sourceRow);

    // Copies with one change, for a recordset's AddNew/Update. They no longer stand where the
    // database did: they carry no read mark.
    Snapshot withRowAppended(const QVariantList& values, qint64 key = 0) const;
    Snapshot withRowReplaced(int row, const QVariantList& values) const;

    qsizetype textBytes() const { return m_textBytes; }
    // How many of the rows stand in blocks that `other` holds as well.
    int rowsSharedWith(const Snapshot& other) const;

private:
    struct Block;
    struct Place {
        std::size_t block;
        int row;  // within the block
    };

    Place place(int row) const;
    std::size_t cell(const Place& at, int column) const { return std::size_t(at.row) * m_columns.size() + column; }
    void appendBytes(Kind kind, const char* bytes, qsizetype length);
    Block& openBlock();
    void renumberBlocks();
    Snapshot oneRow(const QVariantList& values, qint64 key) const;

    QStringList m_columns;
    QString m_rowKeyColumn;
    // Blocks are shared between copies and never changed while shared.
    std::vector<std::shared_ptr<Block>> m_blocks;
    std::vector<int> m_firstRows;  // of each block
    int m_rowCount = 0;
    bool m_lastBlockFull = false;
    qsizetype m_textBytes = 0;
    std::optional<ReadMark> m_readMark;
};

// How a value is stored: as a whole number, a real, a date-time, bytes, text or NULL.
Snapshot::Kind kindOf(const QVariant& value);

// The text form of date-time values in the book database and in snapshots.
inline QString dateTimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

}  // namespace db
