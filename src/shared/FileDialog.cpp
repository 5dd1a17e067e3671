#include "shared/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include <optional>

namespace {
struct Hook {
    std::optional<QString> nextFileName;
    int timesShown = 0;
    QString lastFileName;
    QString lastFilter;
};

Hook& hook()
{
    static Hook h;
    return h;
}

// "desc|*.a|desc2 (*.b)|*.b" -> "desc (*.a);;desc2 (*.b)". Qt shows a filter's whole text and
// reads its patterns from the parentheses at its end, so a description that already ends with
// its own pattern is shown as it is.
QString toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString ownPattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        entries.append(description.endsWith(ownPattern) ? description
                                                         : description + QLatin1Char(' ') + ownPattern);
    }
    return entries.join(QStringLiteral(";;"));
}
}  // namespace

QString FileDialog::getSaveFileName(QWidget* parent, const QString& fileName, const QString& filter)
{
    Hook& h = hook();
    ++h.timesShown;
    h.lastFileName = fileName;
    h.lastFilter = filter;
    if (h.nextFileName) {
        const QString name = *h.nextFileName;
        h.nextFileName.reset();
        return name;
    }
    return QFileDialog::getSaveFileName(parent, QString(), fileName, toQtFilter(filter));
}

void FileDialog::setNextFileName(const QString& fileName)
{
    hook().nextFileName = fileName;
}

int FileDialog::timesShown()
{
    return hook().timesShown;
}

QString FileDialog::lastFileName()
{
    return hook().lastFileName;
}

QString FileDialog::lastFilter()
{
    return hook().lastFilter;
}

void FileDialog::reset()
{
    hook() = Hook{};
}
