/*
 * Reads a saved workbook back through a Python script, so that tests can compare what another
 * program finds in it. readBack() picks the script by kind, runs it on the file and turns the JSON
 * it prints into sheets and cells. On failure it returns early with the reason in error.
 */
#include "support/SpreadsheetReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using wb::Kind;

QString extension(Kind kind)
{
    return kind == Kind::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
}

void addKindRows()
{
    // Test functions that use these rows fetch the value under the name "kind" and run once for
    // each row.
    QTest::addColumn<Kind>("kind");
    QTest::newRow("xls") << Kind::Xls;
    QTest::newRow("xlsx") << Kind::Xlsx;
}

ReadBack readBack(const QString& savedFile, Kind kind)
{
    ReadBack result;
    // openpyxl reads only names ending in .xlsx; a file saved under another name is read as a copy.
    QTemporaryDir copyFolder;
    QString file = savedFile;
    // "book.tmp" read as Xlsx is copied to "copy.xlsx", and "book.xlsx" read as Xls to "copy.xls".
    // The copy lasts until this function returns, after the reader has ended.
    if (!savedFile.endsWith(extension(kind))) {
        file = copyFolder.filePath(QStringLiteral("copy") + extension(kind));
        if (!QFile::copy(savedFile, file)) {
            result.error = QStringLiteral("cannot copy ") + savedFile;
            return result;
        }
    }
    // mid(1) drops the dot, so ".xls" leads to read_xls.py.
    const QString reader = QStringLiteral(SHELFWICK_SOURCE_DIR "/tests/readers/read_%1.py").arg(extension(kind).mid(1));
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {reader, file});
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.error = QString::fromUtf8(process.readAllStandardError());
        // A reader that ran out of its five minutes, or failed without a word, may leave no error
        // text, yet the caller must still see a failure.
        if (result.error.isEmpty())
            result.error = QStringLiteral("the reader did not finish");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = parseError.errorString();
        return result;
    }
    result.longestRecord = json.object().value(QLatin1String("longestRecord")).toInt();
    // Qt gives an empty array, an empty string or 0 for a missing key, so an absent entry shows up
    // as empty data and not as an error.
    for (const QJsonValue sheetValue : json.object().value(QLatin1String("sheets")).toArray()) {
        const QJsonObject sheet = sheetValue.toObject();
        ReadSheet read;
        read.name = sheet.value(QLatin1String("name")).toString();
        for (const QJsonValue cellValue : sheet.value(QLatin1String("cells")).toArray()) {
            const QJsonObject cell = cellValue.toObject();
            ReadCell c;
            c.type = cell.value(QLatin1String("type")).toString();
            c.text = cell.value(QLatin1String("value")).toString();
            for (const QJsonValue border : cell.value(QLatin1String("borders")).toArray())
                c.borders << border.toString();
            read.cells.insert({cell.value(QLatin1String("row")).toInt(), cell.value(QLatin1String("col")).toInt()}, c);
        }
        result.sheets << read;
    }
    return result;
}

