#pragma once

#include "platform/workbook/Workbook.h"

#include <QString>

#include <optional>

namespace grid {
class FlexGrid;
}

// Saving the catalogue, as the grid shows it, into a spreadsheet workbook with one sheet "Sheet1":
// grid row r and column c (c from 1; column 0 is the row headers) to sheet cell (r, c - 1), every
// cell a string with a thin border.
namespace catalogue {

// ".xls" or "xlsx" as the name's last four characters, compared exactly; none otherwise.
std::optional<wb::Kind> workbookKindFor(const QString& fileName);

// What the saved file holds of the grid, where it differs from what the grid shows.
struct ExportResult {
    bool saved = false;
    wb::Kind kind = wb::Kind::Xls;
    int rowsLeftOut = 0;    // rows the sheet refused: beyond the kind's rows (65,536 in .xls)
    int cellsCut = 0;       // texts longer than a cell holds, written up to its limit
    int cellsReplaced = 0;  // texts with lone surrogates, written with U+FFFD in their place
};

// Ends without saving when the name asks for no kind or the library gives no workbook or sheet.
ExportResult exportGrid(const grid::FlexGrid& grid, const QString& fileName);

// The box after a save: "数据导出完成", and what of the grid the file leaves out or changed.
QString completionMessage(const ExportResult& result);

}  // namespace catalogue
