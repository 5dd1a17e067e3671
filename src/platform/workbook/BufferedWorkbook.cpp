/*
 * Holds a workbook's formats and sheets in memory until save, which leaves the file format itself
 * to the subclass's writeTo. Sheets are checked for a usable name before they are added.
 */
#include "platform/workbook/BufferedWorkbook.h"

#include "platform/workbook/PendingFile.h"

namespace wb {

namespace {
constexpr int kMaxSheetName = 31;
}

BufferedWorkbook::BufferedWorkbook(const Limits& limits) : m_limits(limits) {}

Format* BufferedWorkbook::addFormat()
{
    if (int(m_formats.size()) >= m_limits.formats)
        return nullptr;
    // Indexes start at 1, leaving 0 for cells without a format; Biff8Workbook adds the index to
    // 15, so the first format becomes XF 16.
    m_formats.push_back(std::make_unique<CellFormat>(this, quint16(m_formats.size() + 1)));
    return m_formats.back().get();
}

Sheet* BufferedWorkbook::addSheet(const QString& name)
{
    if (!acceptsSheetName(name))
        return nullptr;
    m_sheets.push_back(std::make_unique<SheetBuffer>(name, m_limits, m_strings, this));
    return m_sheets.back().get();
}

bool BufferedWorkbook::save(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    if (m_sheets.empty())
        addSheet(QStringLiteral("Sheet1"));
    PendingFile file(fileName);
    // The order matters: commit is reached only after writeTo has succeeded.
    return file.isOpen() && writeTo(file) && file.commit();
}

bool BufferedWorkbook::acceptsSheetName(const QString& name) const
{
    if (name.isEmpty() || name.size() > kMaxSheetName)
        return false;
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    // Names differing only in case count as duplicates: "Data" bars "DATA".
    for (const auto& sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

}  // namespace wb
