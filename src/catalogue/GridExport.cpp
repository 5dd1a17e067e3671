#include "catalogue/GridExport.h"

#include "platform/grid/FlexGrid.h"

#include <QCoreApplication>

namespace catalogue {

std::optional<wb::Kind> workbookKindFor(const QString& fileName)
{
    const QString ending = fileName.right(4);
    if (ending == QLatin1String(".xls"))
        return wb::Kind::Xls;
    if (ending == QLatin1String("xlsx"))
        return wb::Kind::Xlsx;
    return std::nullopt;
}

ExportResult exportGrid(const grid::FlexGrid& grid, const QString& fileName)
{
    ExportResult result;
    const std::optional<wb::Kind> kind = workbookKindFor(fileName);
    if (!kind)
        return result;
    const std::unique_ptr<wb::Workbook> book = wb::Workbook::create(*kind);
    if (!book)
        return result;
    wb::Format* bordered = book->addFormat();
    if (bordered)
        bordered->setBorder(wb::BorderStyle::Thin);
    wb::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    if (!sheet)
        return result;

    const int rows = grid.Rows();
    const int cols = grid.Cols();
    if (rows > 1) {
        for (int r = 0; r < rows; ++r) {
            bool rowComplete = true;
            for (int c = 1; c < cols; ++c) {
                rowComplete &= sheet->writeStr(r, c - 1, grid.TextMatrix(r, c));
                sheet->setCellFormat(r, c - 1, bordered);
            }
            if (!rowComplete)
                ++result.rowsRefused;
        }
        // Input that came in while the cells were written is handled once, before the save.
        QCoreApplication::processEvents();
    }
    result.saved = book->save(fileName);
    return result;
}

}  // namespace catalogue
