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

// "desc|*.a|desc2|*.b" -> "desc (*.a);;desc2 (*.b)"
QString toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries.append(parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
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
