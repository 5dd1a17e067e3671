#include "platform/workbook/XlsxWorkbook.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/PendingFile.h"
#include "platform/workbook/ScratchFolder.h"

#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

namespace wb {

namespace {
constexpr Limits kXlsxLimits{1048576, 16384, 64000};
}

XlsxWorkbook::XlsxWorkbook() : BufferedWorkbook(kXlsxLimits) {}

bool XlsxWorkbook::writeTo(PendingFile& file)
{
    file.closeHandle();  // libxlsxwriter opens the file by name
    // libxlsxwriter does not notice when writing its scratch files fails: kept beside the target,
    // they fill a full disk no sooner than the file itself, whose writes it does check.
    ScratchFolder scratch(file.temporaryPath() + QStringLiteral(".parts"));
    if (!scratch.isValid())
        return false;
    QByteArray scratchPath = scratch.nativePath();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchPath.data();
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(file.temporaryPath()).constData(), &options);
    if (!book)
        return false;

    std::vector<lxw_format*> cellFormats{nullptr};  // index 0: no format
    for (const auto& format : formats()) {
        lxw_format* cellFormat = workbook_add_format(book);
        if (format->border() == BorderStyle::Thin)
            format_set_border(cellFormat, LXW_BORDER_THIN);
        cellFormats.push_back(cellFormat);
    }

    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray utf8(int(toUtf8.requiredSpace(kMaxCellText)) + 1, Qt::Uninitialized);
    auto encoded = [&](QStringView text) {
        *toUtf8.appendToBuffer(utf8.data(), text) = '\0';
        return utf8.constData();
    };

    bool ok = true;
    for (const auto& sheet : sheets()) {
        lxw_worksheet* worksheet = workbook_add_worksheet(book, encoded(sheet->name()));
        if (!worksheet) {
            ok = false;
            break;
        }
        for (const Cell& cell : sheet->cells()) {
            lxw_format* format = cellFormats[cell.format];
            const lxw_error error =
                cell.text == Cell::kBlank
                    ? worksheet_write_blank(worksheet, lxw_row_t(cell.row), cell.column, format)
                    : worksheet_write_string(worksheet, lxw_row_t(cell.row), cell.column,
                                             encoded(strings().text(cell.text)), format);
            if (error != LXW_NO_ERROR) {
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    // Closing writes the file and frees the workbook, also after a failure.
    const lxw_error closed = workbook_close(book);
    return ok && closed == LXW_NO_ERROR;
}

}  // namespace wb
