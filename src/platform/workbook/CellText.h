#pragma once

#include <QString>

// What a cell's text can be: at most 32,767 UTF-16 units (Excel's limit, in both kinds) of
// whole characters.
namespace wb {

constexpr int kMaxCellText = 32767;

// A text made fit for a cell, and what that changed in it.
struct CellText {
    QString text;
    bool cut = false;       // it was longer than a cell holds; the rest is left out
    bool replaced = false;  // lone surrogates (halves of no character) became U+FFFD
};

// Cut at the cell's limit, one unit sooner where the cut would split a surrogate pair; then each
// lone surrogate replaced by U+FFFD. A text that fits comes back unchanged and uncopied.
CellText fitToCell(const QString& text);

bool hasLoneSurrogate(QStringView text);
QString withLoneSurrogatesReplaced(QStringView text);

}  // namespace wb
