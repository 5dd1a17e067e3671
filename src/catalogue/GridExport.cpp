/*
 * Copies the grid's texts into a new workbook and words the report about it. exportGrid takes the
 * format from the file name, writes each cell through writeCell and saves; the counts gathered in
 * ExportResult on the way are what completionMessage turns into one text. Each early return leaves
 * saved false.
 */
#include "catalogue/GridExport.h"

#include "platform/grid/FlexGrid.h"
#include "platform/workbook/CellText.h"

#include <QCoreApplication>
#include <QStringList>

namespace catalogue {

namespace {
// Writes the grid's text made fit for a cell and counts what fitting changed in a written cell.
bool writeCell(wb::Sheet& sheet, int row, int col, const QString& text, wb::Format* format, ExportResult& result)
{
    const wb::CellText cell = wb::fitToCell(text);
    const bool written = sheet.writeStr(row, col, cell.text);
    sheet.setCellFormat(row, col, format);
    // Changes in a refused cell are not counted, because its whole row is already reported as left
    // out.
    if (written) {
        result.cellsCut += cell.cut;
        result.cellsReplaced += cell.replaced;
    }
    return written;
}
}  // namespace

std::optional<wb::Kind> workbookKindFor(const QString& fileName)
{
    // Four characters cover both endings: "books.xls" gives ".xls", while "books.xlsx" gives
    // "xlsx" without its point. "BOOKS.XLS" gives no kind.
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
    result.kind = *kind;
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
    // A grid with no more than row 0 skips the copying, and the workbook is saved with an empty
    // sheet.
    if (rows > 1) {
        for (int r = 0; r < rows; ++r) {
            bool rowWritten = true;
            // The &= does not stop at the first refusal: the remaining cells of the row are still
            // tried, and the row is counted once however many of them failed.
            for (int c = 1; c < cols; ++c)
                rowWritten &= writeCell(*sheet, r, c - 1, grid.TextMatrix(r, c), bordered, result);
            if (!rowWritten)
                ++result.rowsLeftOut;
        }
        // Input that came in while the cells were written is handled once, before the save.
        QCoreApplication::processEvents();
    }
    result.saved = book->save(fileName);
    return result;
}

QString completionMessage(const ExportResult& result)
{
    QStringList changes;
    if (result.rowsLeftOut > 0) {
        QString rows = QStringLiteral("有 %1 行超出了该文件格式的容量, 没有导出。").arg(result.rowsLeftOut);
        if (result.kind == wb::Kind::Xls)
            rows += QStringLiteral("要导出全部图书, 请保存为 .xlsx 文件。");
        changes << rows;
    }
    if (result.cellsCut > 0)
        changes << QStringLiteral("有 %1 个单元格的文字超过了单元格能容纳的 %2 个字符, 超出的部分没有导出。")
                       .arg(result.cellsCut)
                       .arg(wb::kMaxCellText);
    if (result.cellsReplaced > 0)
        changes << QStringLiteral("有 %1 个单元格含有无效字符, 已替换为 \"\uFFFD\"。").arg(result.cellsReplaced);
    if (changes.isEmpty())
        return QStringLiteral("数据导出完成");
    // Each entry begins with "有", so it reads on after both "但" and the joining "另": two entries
    // give "数据导出完成, 但有…另有…".
    return QStringLiteral("数据导出完成, 但") + changes.join(QStringLiteral("另"));
}

}  // namespace catalogue
