/*
 * Picks the class that implements a workbook kind; a value outside the enumeration gives null, so
 * callers check the result.
 */
#include "platform/workbook/Workbook.h"

#include "platform/workbook/Biff8Workbook.h"
#include "platform/workbook/XlsxWorkbook.h"

namespace wb {

std::unique_ptr<Workbook> Workbook::create(Kind kind)
{
    switch (kind) {
    case Kind::Xls:
        return std::make_unique<Biff8Workbook>();
    case Kind::Xlsx:
        return std::make_unique<XlsxWorkbook>();
    }
    return nullptr;
}

}  // namespace wb
