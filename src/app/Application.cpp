#include "app/Application.h"

#include "accounts/FrmWelcome.h"
#include "catalogue/FrmMain.h"

#include "shared/ProgramFolder.h"
#include "shared/PubVar.h"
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

    settings() = Settings::load(ProgramFolder::file(QStringLiteral("Shelfwick.ini")));

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));

    // Both windows live until the event loop has returned: none is destroyed while one of its
    // handlers may still be running. The main window is shown (and loaded) by a successful login.
    FrmMain main;
    FrmWelcome welcome(main);
    welcome.show();
    const int exitCode = app.exec();

    // Ended from the login window after an attempt: the account database is still open.
    PubVar::closeAccountObjects();
    return exitCode;
}
