#pragma once

#include <QString>

#include <memory>

// A spreadsheet workbook of one kind, written through one small interface: formats, sheets,
// string cells, save. The workbook owns its formats and sheets; destroying it releases them all.
namespace wb {

enum class Kind { Xls, Xlsx };

enum class BorderStyle { None, Thin };

class Format {
public:
    virtual ~Format() = default;
    // The same line on all four sides of a cell.
    virtual void setBorder(BorderStyle style) = 0;
};

class Sheet {
public:
    virtual ~Sheet() = default;
    // Writes a string cell, a lone surrogate in it as U+FFFD. A null format keeps the format the
    // cell has (none for a new cell). False, and nothing written, for a cell outside the kind's rows
    // and columns (.xls 65,536 x 256, .xlsx 1,048,576 x 16,384), a text longer than a cell holds
    // (32,767 UTF-16 units; fitToCell in CellText.h cuts it) or a format of another workbook.
    virtual bool writeStr(int row, int col, const QString& text, Format* format = nullptr) = 0;
    // Gives a cell a format (null: none); a cell without a value becomes an empty formatted cell.
    // Ignored for a cell outside the sheet or a format of another workbook.
    virtual void setCellFormat(int row, int col, Format* format) = 0;
};

class Workbook {
public:
    // A new, empty workbook; null when none can be made.
    static std::unique_ptr<Workbook> create(Kind kind);

    virtual ~Workbook() = default;
    Workbook() = default;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Null when the kind's number of formats is reached.
    virtual Format* addFormat() = 0;
    // Null for a name no spreadsheet accepts: empty, over 31 characters, holding one of []:*?/\,
    // starting or ending with an apostrophe, or the name of another sheet (in any case).
    virtual Sheet* addSheet(const QString& name) = 0;
    // Writes the whole workbook under the name, replacing a file there only once the new one is
    // complete; on failure no file of it is left and a file that was there is untouched. A workbook
    // without sheets is saved with an empty "Sheet1". May be called again, under another name.
    virtual bool save(const QString& fileName) = 0;
};

}  // namespace wb
