/*
 * Reads the ini file into a Settings value and holds the one instance the program shares.
 */
#include "shared/Settings.h"

#include <QSettings>

Settings Settings::load(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    // A missing key or file gives an empty string, not an error; the part before the slash is the
    // ini section.
    auto text = [&ini](const char* key) { return ini.value(QLatin1String(key)).toString(); };

    Settings s;
    s.bookDatabasePassword = text("BookDatabase/Password");
    s.accountConnectionString = text("AccountDatabase/ConnectionString");
    s.interface1 = {text("Interface1/Endpoint"), text("Interface1/AppId"), text("Interface1/Sign")};
    s.interface2 = {text("Interface2/Endpoint"), text("Interface2/AppCode"), text("Interface2/AppKey")};
    s.textMessageGateway = {text("TextMessageGateway/Endpoint"), text("TextMessageGateway/Account"),
                            text("TextMessageGateway/PasswordDigest")};
    return s;
}

Settings& settings()
{
    // Empty until runShelfwick() assigns the loaded values.
    static Settings current;
    return current;
}
