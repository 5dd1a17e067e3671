#pragma once

#include "platform/workbook/BufferedWorkbook.h"

namespace wb {

// An .xlsx workbook written by libxlsxwriter in its constant-memory mode, which takes rows in
// order and each cell once with its final format: what the sheets' buffered cells give it.
class XlsxWorkbook final : public BufferedWorkbook {
public:
    XlsxWorkbook();

protected:
    bool writeTo(PendingFile& file) override;
};

}  // namespace wb
