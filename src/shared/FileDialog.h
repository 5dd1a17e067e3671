#pragma once

#include <QString>

class QWidget;

// The Save dialog. The filter is given as "description|pattern[|description|pattern...]".
// Tests give the next file name instead of showing the dialog (an empty name is Cancel).
class FileDialog {
public:
    static QString getSaveFileName(QWidget* parent, const QString& fileName, const QString& filter);

    // --- test hooks ---
    static void setNextFileName(const QString& fileName);
    static int timesShown();
    static QString lastFileName();  // the name the dialog was opened with
    static QString lastFilter();    // the filter it was given
    static void reset();
};
