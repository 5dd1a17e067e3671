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

struct ExportResult {
    bool saved = false;
    int rowsRefused = 0;  // rows of which a cell did not fit the workbook (beyond the .xls rows, say)
};

// Ends without saving when the name asks for no kind or the library gives no workbook or sheet.
ExportResult exportGrid(const grid::FlexGrid& grid, const QString& fileName);

}  // namespace catalogue
