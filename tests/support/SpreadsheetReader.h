#pragma once

#include "platform/workbook/Workbook.h"

#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QStringList>

Q_DECLARE_METATYPE(wb::Kind)

// Spreadsheets read back by an independent reader (python3-xlrd with formatting for .xls,
// python3-openpyxl for .xlsx), never by the program's own code.
using CellKey = QPair<int, int>;

struct ReadCell {
    QString type;
    QString text;
    QStringList borders;  // left, right, top, bottom: "thin" or empty
};

struct ReadSheet {
    QString name;
    QMap<CellKey, ReadCell> cells;
};

// What the independent reader finds in the file; empty with error set when it cannot read it.
struct ReadBack {
    QString error;
    QList<ReadSheet> sheets;
    int longestRecord = 0;  // .xls: data bytes of the longest BIFF record

    QStringList names() const
    {
        QStringList result;
        for (const ReadSheet& s : sheets)
            result << s.name;
        return result;
    }
};

QString extension(wb::Kind kind);
// For a test run once for each kind: the data column "kind", a row "xls" and a row "xlsx".
void addKindRows();
ReadBack readBack(const QString& file, wb::Kind kind);
