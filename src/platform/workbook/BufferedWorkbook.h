#pragma once

#include "platform/workbook/CellFormat.h"
#include "platform/workbook/Limits.h"
#include "platform/workbook/SheetBuffer.h"
#include "platform/workbook/StringPool.h"
#include "platform/workbook/Workbook.h"

#include <memory>
#include <vector>

namespace wb {

class PendingFile;

// What both kinds share: formats, sheets and texts kept in memory until save, which writes the
// whole workbook into a temporary file beside the target and puts it in place when complete.
class BufferedWorkbook : public Workbook {
public:
    Format* addFormat() override;
    Sheet* addSheet(const QString& name) override;
    bool save(const QString& fileName) override;

protected:
    explicit BufferedWorkbook(const Limits& limits);

    // Writes the complete workbook into the temporary file; false when that fails.
    virtual bool writeTo(PendingFile& file) = 0;

    const std::vector<std::unique_ptr<CellFormat>>& formats() const { return m_formats; }
    const std::vector<std::unique_ptr<SheetBuffer>>& sheets() const { return m_sheets; }
    const StringPool& strings() const { return m_strings; }

private:
    bool acceptsSheetName(const QString& name) const;

    Limits m_limits;
    StringPool m_strings;
    std::vector<std::unique_ptr<CellFormat>> m_formats;
    std::vector<std::unique_ptr<SheetBuffer>> m_sheets;
};

}  // namespace wb
