/*
 * Stores a result as rows packed into blocks and lets copies share those blocks. The append calls
 * write cells into the open last block and endRow closes the row, and sometimes the block; readers
 * turn a row number into a block and a row within it through place, then cut the cell out by its
 * end offset. Changes in place never touch a block that a copy may hold: removeRows and insertRow
 * build new blocks for the places concerned, then renumberBlocks brings the start rows up to date.
 * A row needs exactly one cell for each column before endRow, because cells are found by
 * multiplication.
 */
#include "platform/db/Snapshot.h"

#include "platform/db/StoredText.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>

namespace db {
namespace {

// A block closes at about this many bytes or rows: small enough that changing a row copies little,
// large enough that 100,000 books are some hundred blocks. The first blocks of a result are smaller,
// so that a result of a few rows takes a few bytes.
constexpr qsizetype kBlockBytes = 128 * 1024;
constexpr qsizetype kFirstBlockBytes = 2 * 1024;
constexpr int kBlockRows = 2048;

}  // namespace

// Cells lie row after row: ends and kinds have one entry a cell, keys one a row. With three
// columns, row 2 has the cells 6 to 8.
struct Snapshot::Block {
    QByteArray bytes;
    std::vector<quint32> ends;  // where each cell ends in bytes
    std::vector<Kind> kinds;
    std::vector<qint64> keys;  // one a row
    qint64 leastKey = 0, greatestKey = 0;
    int rows = 0;
    qsizetype closesAt = kBlockBytes;

    void addKey(qint64 key)
    {
        // The first key sets both bounds, whatever their initial 0: the keys 5 and 3 give 3 to 5,
        // not 0 to 5.
        leastKey = keys.empty() ? key : std::min(leastKey, key);
        greatestKey = keys.empty() ? key : std::max(greatestKey, key);
        keys.push_back(key);
    }

    // A view into this block's buffer, not a copy: it holds only as long as the block lives and is
    // not appended to.
    QByteArrayView cellBytes(std::size_t c) const
    {
        const quint32 begin = c == 0 ? 0 : ends[c - 1];
        return QByteArrayView(bytes.constData() + begin, ends[c] - begin);
    }

    // `row` may equal the number of rows; the result is then the end of the last row, which lets
    // appendRows use it for both ends of a range.
    quint32 rowsStart(int row, int columns) const
    {
        const std::size_t c = std::size_t(row) * columns;
        return c == 0 ? 0 : ends[c - 1];
    }

    // Rows [first, end) of `from`, after the rows this block has.
    void appendRows(const Block& from, int first, int end, int columns)
    {
        // Empty ranges are normal: removeRows asks for one between two neighbouring removed rows.
        if (first >= end)
            return;
        const quint32 begin = from.rowsStart(first, columns);
        const quint32 stop = from.rowsStart(end, columns);
        const quint32 base = quint32(bytes.size());
        bytes.append(from.bytes.constData() + begin, stop - begin);
        const std::size_t c0 = std::size_t(first) * columns, c1 = std::size_t(end) * columns;
        // Offsets are moved from the old buffer to this one: a cell ending at 130 in a range that
        // begins at 100, appended after 40 bytes, ends at 70.
        for (std::size_t c = c0; c < c1; ++c)
            ends.push_back(from.ends[c] - begin + base);
        kinds.insert(kinds.end(), from.kinds.begin() + c0, from.kinds.begin() + c1);
        for (int r = first; r < end; ++r)
            addKey(from.keys[std::size_t(r)]);
        rows += end - first;
    }

    void reserve(qsizetype byteCount, std::size_t cells, std::size_t rowCount)
    {
        bytes.reserve(byteCount);
        ends.reserve(cells);
        kinds.reserve(cells);
        keys.reserve(rowCount);
    }
};

Snapshot::Snapshot(QStringList columns) : m_columns(std::move(columns)) {}

int Snapshot::columnIndex(const QString& name) const
{
    // An exact match wins, so that of two columns differing only in case each can still be reached
    // by its own spelling.
    const int exact = int(m_columns.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The block wanted is the one before the first that starts after `row`. With blocks starting at 0,
// 16 and 48, row 47 is row 31 of the second block and row 48 is row 0 of the third. The row must
// exist.
Snapshot::Place Snapshot::place(int row) const
{
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    const std::size_t block = std::size_t(after - m_firstRows.begin()) - 1;
    return {block, row - m_firstRows[block]};
}

Snapshot::Kind Snapshot::kind(int row, int column) const
{
    const Place at = place(row);
    return m_blocks[at.block]->kinds[cell(at, column)];
}

QByteArrayView Snapshot::bytes(int row, int column) const
{
    const Place at = place(row);
    return m_blocks[at.block]->cellBytes(cell(at, column));
}

qint64 Snapshot::rowKey(int row) const
{
    const Place at = place(row);
    return m_blocks[at.block]->keys[std::size_t(at.row)];
}

// Rebuilds the value from the stored bytes by the cell's kind, so the type that went in may differ
// from the one that comes out: an int returns as qint64, a QDate as QDateTime.
QVariant Snapshot::value(int row, int column) const
{
    const Place at = place(row);
    const Block& block = *m_blocks[at.block];
    const std::size_t c = cell(at, column);
    const QByteArrayView bytes = block.cellBytes(c);
    switch (block.kinds[c]) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return bytes.toLongLong();
    case Kind::Real:
        return bytes.toDouble();
    case Kind::Text:
        return storedText(bytes);
    case Kind::DateTime:
        return QDateTime::fromString(QString::fromLatin1(bytes), dateTimeFormat());
    case Kind::Blob:
        return bytes.toByteArray();
    }
    return QVariant();
}

QString Snapshot::text(int row, int column) const
{
    const Place at = place(row);
    const Block& block = *m_blocks[at.block];
    const std::size_t c = cell(at, column);
    return block.kinds[c] == Kind::Blob ? QString() : storedText(block.cellBytes(c));
}

// Both the lookup by block range and the search within a block rely on the keys being sorted
// ascending.
std::vector<int> Snapshot::rowsWithKeys(const std::vector<qint64>& ascendingKeys) const
{
    std::vector<int> rows;
    if (ascendingKeys.empty())
        return rows;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = *m_blocks[b];
        // Most blocks hold none of the keys: their range tells.
        const auto least = std::lower_bound(ascendingKeys.begin(), ascendingKeys.end(), block.leastKey);
        if (least == ascendingKeys.end() || *least > block.greatestKey)
            continue;
        // Narrows the keys to those within the block's range: of 5, 90 and 300, a block spanning
        // 80 to 120 leaves just 90. At least one is left here, so `greatest - 1` can be read; the
        // two comparisons below then spare most rows the binary search.
        const auto greatest = std::upper_bound(least, ascendingKeys.end(), block.greatestKey);
        for (std::size_t r = 0; r < block.keys.size(); ++r) {
            const qint64 key = block.keys[r];
            if (key >= *least && key <= *(greatest - 1) && std::binary_search(least, greatest, key))
                rows.push_back(m_firstRows[b] + int(r));
        }
    }
    return rows;
}

// Compares block addresses, not contents: equal rows read by two separate queries count as not
// shared.
int Snapshot::rowsSharedWith(const Snapshot& other) const
{
    std::vector<const Block*> theirs;
    for (const std::shared_ptr<Block>& block : other.m_blocks)
        theirs.push_back(block.get());
    std::sort(theirs.begin(), theirs.end());
    int shared = 0;
    for (const std::shared_ptr<Block>& block : m_blocks) {
        if (std::binary_search(theirs.begin(), theirs.end(), block.get()))
            shared += block->rows;
    }
    return shared;
}

// ---- building ----------------------------------------------------------------------------------

Snapshot::Block& Snapshot::openBlock()
{
    // m_lastBlockFull is set between rows, by endRow or renumberBlocks, so the cells of one row
    // are not split over two blocks and m_rowCount is the new block's first row.
    if (m_blocks.empty() || m_lastBlockFull) {
        // Room for the whole block from the start: the buffers are not grown and copied again and
        // again while a large result is read. Each block of a result twice the one before, up to
        // the usual size.
        const Block* last = m_blocks.empty() ? nullptr : m_blocks.back().get();
        // The limits run 2, 4, 8 KiB and so on, reaching 128 KiB with the seventh block. A block
        // rebuilt by a change has the full limit already.
        const qsizetype closesAt = last ? std::min(kBlockBytes, 2 * last->closesAt) : kFirstBlockBytes;
        const std::size_t columns = std::max<std::size_t>(1, std::size_t(m_columns.size()));
        // Guessed from the block before: 40 rows in 2 KiB suggest 81 for a block of 4 KiB. A wrong
        // guess costs a reallocation, nothing more.
        const std::size_t rows = last ? std::size_t(last->rows) * std::size_t(closesAt / last->closesAt) + 1 : 16;
        auto block = std::make_shared<Block>();
        block->closesAt = closesAt;
        // An eighth more than the limit, because a block closes only after the row that reaches
        // it.
        block->reserve(closesAt + closesAt / 8, rows * columns, rows);
        m_blocks.push_back(std::move(block));
        m_firstRows.push_back(m_rowCount);
        m_lastBlockFull = false;
    } else if (m_blocks.back().use_count() > 1) {
        m_blocks.back() = std::make_shared<Block>(*m_blocks.back());  // shared: copied first
    }
    return *m_blocks.back();
}

// The one way cells get in: bytes, end and kind are added together, so the three stay in step.
// Ends are 32-bit, which bounds a block's bytes.
void Snapshot::appendBytes(Kind kind, const char* bytes, qsizetype length)
{
    Block& block = openBlock();
    block.bytes.append(bytes, length);
    block.ends.push_back(quint32(block.bytes.size()));
    block.kinds.push_back(kind);
    m_textBytes += length;
}

// The limits are tested here alone, so a block may exceed its byte limit by its last row.
// openBlock also serves a row without cells, for which no block may be open yet.
void Snapshot::endRow(qint64 key)
{
    Block& block = openBlock();
    block.addKey(key);
    ++block.rows;
    ++m_rowCount;
    m_lastBlockFull = block.bytes.size() >= block.closesAt || block.rows >= kBlockRows;
}

void Snapshot::appendNull()
{
    // A cell of no bytes still takes its entry in ends and kinds; the kind alone tells it from an
    // empty text.
    appendBytes(Kind::Null, nullptr, 0);
}

void Snapshot::appendInteger(qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters. to_chars writes no
    // terminating zero, hence the length taken from end.ptr.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    appendBytes(Kind::Integer, digits, end.ptr - digits);
}

void Snapshot::appendReal(double value)
{
    // The shortest digits that read back as the same double: compared and bound again exactly.
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    appendBytes(Kind::Real, digits, end.ptr - digits);
}

void Snapshot::appendText(const char* utf8, int length)
{
    appendBytes(Kind::Text, utf8, length);
}

void Snapshot::appendDateTime(const QDateTime& value)
{
    // The format ends at whole seconds, so milliseconds are dropped. value() parses with the same
    // format.
    const QByteArray text = value.toString(dateTimeFormat()).toLatin1();
    appendBytes(Kind::DateTime, text.constData(), text.size());
}

void Snapshot::appendBlob(const char* bytes, int length)
{
    appendBytes(Kind::Blob, bytes, length);
}

// Types not listed, QTime among them, are stored as their text. A QDate counts as a date-time, and
// a bool as the number 0 or 1.
Snapshot::Kind kindOf(const QVariant& value)
{
    if (value.isNull())
        return Snapshot::Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Snapshot::Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Snapshot::Kind::Real;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Snapshot::Kind::DateTime;
    case QMetaType::QByteArray:
        return Snapshot::Kind::Blob;
    default:
        return Snapshot::Kind::Text;
    }
}

void Snapshot::appendValue(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        appendNull();
        break;
    case Kind::Integer:
        // Unsigned values past the signed range keep their bits and change their sign:
        // 18446744073709551615 is stored as -1.
        appendInteger(value.typeId() == QMetaType::ULongLong ? static_cast<qint64>(value.toULongLong())
                                                            : value.toLongLong());
        break;
    case Kind::Real:
        appendReal(value.toDouble());
        break;
    case Kind::DateTime:
        appendDateTime(value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime());
        break;
    case Kind::Blob: {
        const QByteArray bytes = value.toByteArray();
        appendBlob(bytes.constData(), int(bytes.size()));
        break;
    }
    case Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        appendText(utf8.constData(), int(utf8.size()));
        break;
    }
    }
}

// ---- changes ---------------------------------------------------------------------------------

void Snapshot::renumberBlocks()
{
    // place() searches these start rows, so they must be recomputed after each change of the
    // blocks: sizes of 16, 30 and 10 give 0, 16 and 46.
    m_firstRows.resize(m_blocks.size());
    int first = 0;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        m_firstRows[b] = first;
        first += m_blocks[b]->rows;
    }
    // Whatever is appended next starts a block of its own.
    m_lastBlockFull = true;
}

// Row numbers are those before the removal, ascending and without duplicates, since each entry
// lowers m_rowCount by one. Blocks that lose no row stay shared.
void Snapshot::removeRows(const std::vector<int>& ascendingRows)
{
    if (ascendingRows.empty())
        return;
    const int columns = columnCount();
    auto next = ascendingRows.begin();
    for (std::size_t b = 0; b < m_blocks.size() && next != ascendingRows.end(); ++b) {
        const std::shared_ptr<Block> old = m_blocks[b];
        // m_firstRows keeps the old numbering until the end, so it still matches the numbers in
        // ascendingRows while earlier blocks have already shrunk.
        const int first = m_firstRows[b];
        const int end = first + old->rows;
        if (*next >= end)
            continue;
        auto kept = std::make_shared<Block>();
        kept->reserve(old->bytes.size(), old->kinds.size(), old->keys.size());
        int from = 0;
        // Copies the stretches between removed rows. In a block of 10 rows starting at 16,
        // removing 18 and 21 copies rows 0-1 and 3-4 here, then 6-9 after the loop.
        for (; next != ascendingRows.end() && *next < end; ++next) {
            kept->appendRows(*old, from, *next - first, columns);
            from = *next - first + 1;
            --m_rowCount;
        }
        kept->appendRows(*old, from, old->rows, columns);
        m_textBytes -= old->bytes.size() - kept->bytes.size();
        m_blocks[b] = std::move(kept);
    }
    // Removing all rows leaves no block, the state in which insertRow and openBlock start a fresh
    // one.
    m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(),
                                  [](const std::shared_ptr<Block>& block) { return block->rows == 0; }),
                   m_blocks.end());
    renumberBlocks();
}

// Rebuilds the one block that takes the row; the others stay shared. `source` must have as many
// columns as this snapshot, whose count is used to measure the row.
void Snapshot::insertRow(int before, const Snapshot& source, int sourceRow)
{
    const int columns = columnCount();
    const Place from = source.place(sourceRow);
    const Block& row = *source.m_blocks[from.block];
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_shared<Block>());
        m_firstRows.push_back(0);
    }
    // Any `before` at or past the row count means the end of the last block.
    const Place at = before < m_rowCount ? place(before) : Place{m_blocks.size() - 1, m_blocks.back()->rows};
    const Block& old = *m_blocks[at.block];

    const qsizetype rowBytes = row.rowsStart(from.row + 1, columns) - row.rowsStart(from.row, columns);
    auto changed = std::make_shared<Block>();
    changed->reserve(old.bytes.size() + rowBytes, old.kinds.size() + columns, old.keys.size() + 1);
    changed->appendRows(old, 0, at.row, columns);
    changed->appendRows(row, from.row, from.row + 1, columns);
    changed->appendRows(old, at.row, old.rows, columns);
    m_textBytes += rowBytes;
    ++m_rowCount;

    if (changed->bytes.size() > 2 * kBlockBytes || changed->rows > 2 * kBlockRows) {
        // Grown past two blocks: two halves, so that the next change copies no more than usual.
        const int half = changed->rows / 2;
        auto first = std::make_shared<Block>();
        auto second = std::make_shared<Block>();
        first->appendRows(*changed, 0, half, columns);
        second->appendRows(*changed, half, changed->rows, columns);
        m_blocks[at.block] = std::move(first);
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(at.block) + 1, std::move(second));
    } else {
        m_blocks[at.block] = std::move(changed);
    }
    renumberBlocks();
}

// Yields columnCount() cells whatever the length of `values`: missing ones become NULL, extra ones
// are ignored.
Snapshot Snapshot::oneRow(const QVariantList& values, qint64 key) const
{
    Snapshot row(m_columns);
    for (int c = 0; c < columnCount(); ++c)
        row.appendValue(c < values.size() ? values[c] : QVariant());
    row.endRow(key);
    return row;
}

Snapshot Snapshot::withRowAppended(const QVariantList& values, qint64 key) const
{
    Snapshot copy = *this;
    // With the mark kept, a requery could take the copy for a true read and correct only the rows
    // in the journal, leaving this row in.
    copy.m_readMark.reset();
    copy.insertRow(m_rowCount, oneRow(values, key), 0);
    return copy;
}

Snapshot Snapshot::withRowReplaced(int row, const QVariantList& values) const
{
    Snapshot copy = *this;
    copy.m_readMark.reset();
    // The row is removed and inserted at the same number; for the last row that number then equals
    // the row count, which insertRow treats as the end. The key comes from this snapshot, as the
    // copy has already lost it.
    copy.removeRows({row});
    copy.insertRow(row, oneRow(values, rowKey(row)), 0);
    return copy;
}

}  // namespace db
