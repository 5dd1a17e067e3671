#include "platform/workbook/Biff8Workbook.h"

#include "platform/workbook/Biff8Records.h"
#include "platform/workbook/Biff8Stream.h"
#include "platform/workbook/CompoundFileWriter.h"
#include "platform/workbook/OutputBuffer.h"
#include "platform/workbook/PendingFile.h"
#include "platform/workbook/SharedStringTable.h"

#include <QtEndian>

#include <algorithm>

namespace wb {

namespace {
constexpr Limits kXlsLimits{65536, 256, 4000 - 16};

constexpr quint16 kGlobalsSubstream = 0x0005;
constexpr quint16 kWorksheetSubstream = 0x0010;
constexpr quint16 kUtf16CodePage = 1200;
constexpr quint16 kDefaultCellXf = 15;  // XFs 0-14 are style XFs
constexpr quint16 kStyleXfCount = 15;
constexpr quint8 kThin = 1;
constexpr quint8 kAutomaticColour = 0x40;

void writeBof(Biff8Stream& s, quint16 substream)
{
    s.begin(biff8::kBof);
    s.put16(0x0600);  // BIFF8
    s.put16(substream);
    s.put16(0x0DBB);  // build and year of the application that wrote it
    s.put16(0x07CC);
    s.put32(0);  // file history
    s.put32(6);  // lowest BIFF version that reads it
    s.end();
}

void writeEof(Biff8Stream& s)
{
    s.begin(biff8::kEof);
    s.end();
}

// A string with an 8-bit length, as in FONT and BOUNDSHEET.
void putShortString(Biff8Stream& s, QStringView text)
{
    const char16_t* units = text.utf16();
    const bool wide = std::any_of(units, units + text.size(), [](char16_t u) { return u > 0xFF; });
    s.put8(quint8(text.size()));
    s.put8(wide ? 1 : 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (wide)
            s.put16(units[i]);
        else
            s.put8(quint8(units[i]));
    }
}

void writeFont(Biff8Stream& s)
{
    s.begin(biff8::kFont);
    s.put16(200);     // 10 points, in twips
    s.put16(0);       // not italic, not struck out
    s.put16(0x7FFF);  // automatic colour
    s.put16(400);     // normal weight
    s.put16(0);       // no super- or subscript
    s.put8(0);        // not underlined
    s.put8(0);        // family
    s.put8(0);        // character set
    s.put8(0);
    putShortString(s, u"Arial");
    s.end();
}

struct XfData {
    quint16 font = 0;
    bool style = false;
    quint8 usedAttributes = 0;  // which attribute groups the XF sets (style XFs: which it leaves out)
    bool thinBorders = false;
};

void writeXf(Biff8Stream& s, const XfData& xf)
{
    s.begin(biff8::kXf);
    s.put16(xf.font);
    s.put16(0);                             // number format General
    s.put16(xf.style ? 0xFFF5 : 0x0001);    // locked; a style XF, or a cell XF whose parent is XF 0
    s.put8(0x20);                           // general alignment, bottom
    s.put8(0);                              // no rotation
    s.put8(0);                              // no indent
    s.put8(quint8(xf.usedAttributes << 2));
    quint32 lines = 0;
    quint32 lineColours = 0;
    if (xf.thinBorders) {
        lines = kThin | kThin << 4 | kThin << 8 | kThin << 12 | quint32(kAutomaticColour) << 16 |
                quint32(kAutomaticColour) << 23;
        lineColours = kAutomaticColour | kAutomaticColour << 7;
    }
    s.put32(lines);        // left, right, top, bottom lines; left and right colours
    s.put32(lineColours);  // top and bottom colours; no diagonal; no fill
    s.put16(0x20C0);       // fill colours: automatic foreground and background
    s.end();
}

void writeWindow1(Biff8Stream& s)
{
    s.begin(biff8::kWindow1);
    s.put16(0x0000);  // position and size, in twips
    s.put16(0x0000);
    s.put16(0x4000);
    s.put16(0x2000);
    s.put16(0x0038);  // scroll bars and sheet tabs shown
    s.put16(0);       // active sheet
    s.put16(0);       // first tab shown
    s.put16(1);       // sheets selected
    s.put16(0x0258);  // tab bar width, per mille
    s.end();
}

void writeWindow2(Biff8Stream& s, bool selected)
{
    s.begin(biff8::kWindow2);
    // Grid, headers, zeros, outline symbols shown; the first sheet selected and active.
    s.put16(selected ? 0x06B6 : 0x00B6);
    s.put16(0);  // top row
    s.put16(0);  // left column
    s.put32(kAutomaticColour);  // grid line colour
    s.put16(0);  // zoom of page-break preview: default
    s.put16(0);  // zoom of normal view: default
    s.put32(0);
    s.end();
}
}  // namespace

Biff8Workbook::Biff8Workbook() : BufferedWorkbook(kXlsLimits) {}

bool Biff8Workbook::writeTo(PendingFile& file)
{
    quint32 textCells = 0;
    for (const auto& sheet : sheets()) {
        const std::vector<Cell>& cells = sheet->cells();
        textCells += quint32(std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return c.text != Cell::kBlank; }));
    }

    OutputBuffer out(file.handle());
    CompoundFileWriter compound(out);
    Biff8Stream stream(out, compound.streamStart());
    const std::vector<qint64> sheetPositions = writeGlobals(stream, textCells);
    for (std::size_t i = 0; i < sheets().size(); ++i) {
        stream.patch32(sheetPositions[i], quint32(stream.position()));
        writeSheet(stream, sheets()[i]->cells(), i == 0);
    }
    return compound.finish(QStringLiteral("Workbook")) && out.finish();
}

std::vector<qint64> Biff8Workbook::writeGlobals(Biff8Stream& s, quint32 textCells) const
{
    writeBof(s, kGlobalsSubstream);
    s.begin(biff8::kCodePage);
    s.put16(kUtf16CodePage);
    s.end();
    writeWindow1(s);
    s.begin(biff8::kDateMode);
    s.put16(0);  // dates count from 1900
    s.end();

    // Font index 4 does not exist in BIFF; four fonts make the indexes the style XFs use valid.
    for (int i = 0; i < 4; ++i)
        writeFont(s);

    // The style XFs every workbook has: Normal (0), then the outline styles, which only set a font.
    writeXf(s, {0, true, 0x00, false});
    for (quint16 i = 1; i < kStyleXfCount; ++i)
        writeXf(s, {quint16(i <= 2 ? 1 : i <= 4 ? 2 : 0), true, 0x3D, false});
    writeXf(s, {0, false, 0x00, false});  // the default cell XF
    constexpr quint8 kBorderAttributes = 0x08;
    for (const auto& format : formats()) {
        const bool thin = format->border() == BorderStyle::Thin;
        writeXf(s, {0, false, thin ? kBorderAttributes : quint8(0), thin});
    }

    s.begin(biff8::kStyle);
    s.put16(0x8000);  // built-in style on XF 0
    s.put8(0);        // Normal
    s.put8(0xFF);
    s.end();

    std::vector<qint64> positions;
    for (const auto& sheet : sheets()) {
        s.begin(biff8::kBoundSheet);
        positions.push_back(s.position());
        s.put32(0);  // the substream's position, known once it is written
        s.put8(0);   // visible
        s.put8(0);   // a worksheet
        putShortString(s, sheet->name());
        s.end();
    }

    SharedStringTable(s).write(strings(), textCells);
    writeEof(s);
    return positions;
}

void Biff8Workbook::writeSheet(Biff8Stream& s, const std::vector<Cell>& cells, bool selected) const
{
    writeBof(s, kWorksheetSubstream);

    s.begin(biff8::kDimensions);
    if (cells.empty()) {
        s.zeros(14);
    } else {
        const auto [minColumn, maxColumn] = std::minmax_element(
            cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
        s.put32(quint32(cells.front().row));
        s.put32(quint32(cells.back().row) + 1);
        s.put16(minColumn->column);
        s.put16(quint16(maxColumn->column + 1));
        s.put16(0);
    }
    s.end();

    for (const Cell& cell : cells) {
        const quint16 xf = quint16(kDefaultCellXf + cell.format);
        if (cell.text == Cell::kBlank) {
            s.begin(biff8::kBlank);
            s.put16(quint16(cell.row));
            s.put16(cell.column);
            s.put16(xf);
        } else {
            s.begin(biff8::kLabelSst);
            s.put16(quint16(cell.row));
            s.put16(cell.column);
            s.put16(xf);
            s.put32(cell.text);
        }
        s.end();
    }

    writeWindow2(s, selected);
    writeEof(s);
}

}  // namespace wb
