#pragma once

#include "platform/workbook/Limits.h"
#include "platform/workbook/StringPool.h"
#include "platform/workbook/Workbook.h"

#include <vector>

namespace wb {

// One cell as a sheet keeps it: 12 bytes, the text as an index into the workbook's StringPool.
struct Cell {
    static constexpr quint32 kBlank = 0xFFFFFFFFu;     // no text: an empty formatted cell
    static constexpr quint32 kKeepText = 0xFFFFFFFEu;  // (log only) a format change
    static constexpr quint16 kKeepFormat = 0xFFFF;     // (log only) a text written without format

    qint32 row;
    quint32 text;
    quint16 column;
    quint16 format;  // CellFormat::index(), 0 for none
};

// A sheet's cells kept compactly until the workbook is saved. Writes are logged in call order;
// the usual order (rows ascending, columns left to right, a cell's format right after its text)
// keeps the log final as it grows, and any other order is sorted out once, when the cells are read.
class SheetBuffer final : public Sheet {
public:
    SheetBuffer(const QString& name, const Limits& limits, StringPool& strings, const Workbook* owner);

    bool writeStr(int row, int col, const QString& text, Format* format = nullptr) override;
    void setCellFormat(int row, int col, Format* format) override;

    const QString& name() const { return m_name; }
    // Every cell once, by row and then column, with its last text and format; no cell is both
    // without text and without format.
    const std::vector<Cell>& cells();

private:
    bool contains(int row, int col) const;
    // The format's index; false for a format of another workbook.
    bool formatIndex(Format* format, quint16& index) const;
    void log(Cell cell);
    void resolve();

    QString m_name;
    Limits m_limits;
    StringPool& m_strings;
    const Workbook* m_owner;
    std::vector<Cell> m_log;
    bool m_final = true;  // the log is sorted, one entry a cell, no kKeep* values
};

}  // namespace wb
