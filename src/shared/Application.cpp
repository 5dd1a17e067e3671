/*
 * Sets up the application, runs its main window until the event loop ends and returns the exit
 * code.
 */
#include "shared/Application.h"

#include "catalogue/FrmMain.h"

#include "shared/ProgramFolder.h"
#include "shared/Settings.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int runShelfwick(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelfwick"));

    // Standard buttons ("确定", "是", "否") and dialogs in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // Needs the QApplication above, as the default folder comes from applicationDirPath(), and
    // comes before FrmMain so that the settings are filled when the window is made.
    settings() = Settings::load(ProgramFolder::file(QStringLiteral("Shelfwick.ini")));

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));

    FrmMain main;
    main.Show();
    return app.exec();
}
