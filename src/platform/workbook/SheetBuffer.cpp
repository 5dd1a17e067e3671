/*
 * Turns cell writes in any order into one sorted list with an entry for each cell. writeStr() and
 * setCellFormat() check their arguments and hand a partial change to log(), which merges it at
 * once while the order allows. The first step backwards clears m_final; from then on changes are
 * only collected, and cells() has resolve() sort and merge them. Writing may go on after cells(),
 * but can change or move the list it returned.
 */
#include "platform/workbook/SheetBuffer.h"

#include "platform/workbook/CellFormat.h"

#include <algorithm>

namespace wb {

namespace {
quint64 keyOf(const Cell& cell)
{
    // Orders by row, then column: row 2, column 3 gives 2 * 65,536 + 3 = 131,075. The row is never
    // negative here, since contains() was checked.
    return (quint64(quint32(cell.row)) << 16) | cell.column;
}
}  // namespace

SheetBuffer::SheetBuffer(const QString& name, const Limits& limits, StringPool& strings, const Workbook* owner)
    : m_name(name), m_limits(limits), m_strings(strings), m_owner(owner)
{
}

bool SheetBuffer::writeStr(int row, int col, const QString& text, Format* format)
{
    quint16 formatIndex = Cell::kKeepFormat;
    // Checked before the text is interned, so a refused write adds nothing to the pool.
    if (!contains(row, col) || (format && !this->formatIndex(format, formatIndex)))
        return false;
    const quint32 textIndex = m_strings.intern(text);
    if (textIndex == StringPool::kNone)
        return false;
    log({row, textIndex, static_cast<quint16>(col), formatIndex});
    return true;
}

void SheetBuffer::setCellFormat(int row, int col, Format* format)
{
    // Unlike in writeStr(), a null format means 0 here: it takes away the format the cell had.
    quint16 formatIndex = 0;
    if (!contains(row, col) || (format && !this->formatIndex(format, formatIndex)))
        return;
    log({row, Cell::kKeepText, static_cast<quint16>(col), formatIndex});
}

const std::vector<Cell>& SheetBuffer::cells()
{
    if (!m_final)
        resolve();
    return m_log;
}

bool SheetBuffer::contains(int row, int col) const
{
    return row >= 0 && row < m_limits.rows && col >= 0 && col < m_limits.columns;
}

bool SheetBuffer::formatIndex(Format* format, quint16& index) const
{
    const auto* cellFormat = dynamic_cast<const CellFormat*>(format);
    if (!cellFormat || cellFormat->owner() != m_owner)
        return false;
    index = cellFormat->index();
    return true;
}

void SheetBuffer::log(Cell cell)
{
    if (!m_log.empty()) {
        Cell& last = m_log.back();
        const quint64 key = keyOf(cell);
        const quint64 lastKey = keyOf(last);
        if (key == lastKey) {  // the same cell again: fold into its entry
            if (cell.text != Cell::kKeepText)
                last.text = cell.text;
            if (cell.format != Cell::kKeepFormat)
                last.format = cell.format;
            // Taking the format from a cell without text leaves nothing to keep. Before a
            // resolve() the entry has to stay, as it may have to override an earlier one.
            if (m_final && last.text == Cell::kBlank && last.format == 0)
                m_log.pop_back();
            return;
        }
        if (key < lastKey)
            m_final = false;
    }
    // While the log is final, a key above the last one proves the cell new. Otherwise it may have
    // an earlier entry, and the kKeep* values must survive for resolve() to merge.
    if (m_final) {  // a cell not seen before: what it keeps is nothing
        if (cell.text == Cell::kKeepText)
            cell.text = Cell::kBlank;
        if (cell.format == Cell::kKeepFormat)
            cell.format = 0;
        if (cell.text == Cell::kBlank && cell.format == 0)
            return;
    }
    m_log.push_back(cell);
}

void SheetBuffer::resolve()
{
    // Stability keeps the entries of one cell in call order, so the later text or format wins
    // below. A text, then another cell, then a format for the first cell merge into one entry with
    // both.
    std::stable_sort(m_log.begin(), m_log.end(),
                     [](const Cell& a, const Cell& b) { return keyOf(a) < keyOf(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_log.size();) {
        const quint64 key = keyOf(m_log[i]);
        Cell merged{m_log[i].row, Cell::kBlank, m_log[i].column, 0};
        for (; i < m_log.size() && keyOf(m_log[i]) == key; ++i) {
            if (m_log[i].text != Cell::kKeepText)
                merged.text = m_log[i].text;
            if (m_log[i].format != Cell::kKeepFormat)
                merged.format = m_log[i].format;
        }
        // Compacts in place: kept cannot pass i, so no unread entry is overwritten.
        if (merged.text != Cell::kBlank || merged.format != 0)
            m_log[kept++] = merged;
    }
    m_log.resize(kept);
    m_final = true;
}

}  // namespace wb
