#pragma once

#include "platform/workbook/BufferedWorkbook.h"

namespace wb {

class Biff8Stream;

// An .xls workbook: a BIFF8 "Workbook" stream in a compound file. The globals hold the fonts,
// the XF records (15 style XFs, the default cell XF 15, then one cell XF a format), the Normal
// style, the sheets' BOUNDSHEET records and the shared string table; each sheet substream holds
// its dimensions, one LABELSST (or BLANK) record a cell and its window settings.
class Biff8Workbook final : public BufferedWorkbook {
public:
    Biff8Workbook();

protected:
    bool writeTo(PendingFile& file) override;

private:
    // Returns, for each sheet, the stream offset of its BOUNDSHEET's substream position field.
    std::vector<qint64> writeGlobals(Biff8Stream& stream, quint32 textCells) const;
    void writeSheet(Biff8Stream& stream, const std::vector<Cell>& cells, bool selected) const;
};

}  // namespace wb
