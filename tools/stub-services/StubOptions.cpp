/*
 * Turns the argument list into a filled StubOptions, or into a message for the caller to print.
 * Syntax and help come first, then the port and file names, then the credentials, which are read
 * from the ini file and overlaid with the single options. The completeness check comes last
 * because a credential may come from either source. Nothing is printed here and the process is not
 * ended; the returned Parsed value tells the caller how to go on.
 */
#include "StubOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

// options is written as parsing goes on, so after Error it can be half filled, for instance with
// the port and file names but no credentials. Use it only when Ok comes back; message is set only
// for Help and Error.
StubOptions::Parsed StubOptions::parse(const QStringList& arguments, StubOptions& options, QString& message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loopback stand-in of ISBN data interfaces one (/2218-1) and two (/isbn/query) and of the\n"
        "text-message gateway (/sms), all on one port of 127.0.0.1. Prints one line\n"
        "\"listening on http://127.0.0.1:PORT\" once it serves.\n"
        "Credentials come from --settings (a Shelfwick.ini; keeps them off the process list) and/or\n"
        "the single options, which win; all six are needed."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 takes a free one."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption books(QStringLiteral("books"), QStringLiteral("The books to serve (JSON)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Request log, appended to (default: stderr)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Read the credentials from this Shelfwick.ini."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption appId(QStringLiteral("appid"), QStringLiteral("Interface one: showapi_appid."),
                                   QStringLiteral("ID"));
    const QCommandLineOption sign(QStringLiteral("sign"), QStringLiteral("Interface one: showapi_sign."),
                                  QStringLiteral("SIGN"));
    const QCommandLineOption appCode(QStringLiteral("appcode"), QStringLiteral("Interface two: the AppCode."),
                                     QStringLiteral("CODE"));
    const QCommandLineOption appKey(QStringLiteral("appkey"), QStringLiteral("Interface two: X-Ca-Key."),
                                    QStringLiteral("KEY"));
    const QCommandLineOption smsAccount(QStringLiteral("sms-account"), QStringLiteral("Gateway: the account (u)."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption smsDigest(QStringLiteral("sms-digest"),
                                       QStringLiteral("Gateway: the password digest (p)."), QStringLiteral("DIGEST"));
    parser.addOptions({port, books, log, settings, appId, sign, appCode, appKey, smsAccount, smsDigest});

    // parse() is used rather than process(), which would print and exit by itself. That is why
    // help has to be tested by hand below.
    if (!parser.parse(arguments)) {
        message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        return Parsed::Error;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        message = parser.helpText();
        return Parsed::Help;
    }

    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // A negative number or plain text makes toUInt() clear ok. The range test must come before the
    // cast to quint16: 65536 would wrap to 0 there and quietly ask for a free port.
    if (!ok || portNumber > 65535) {
        message = QStringLiteral("--port takes a number from 0 to 65535\n");
        return Parsed::Error;
    }
    options.port = quint16(portNumber);
    options.booksFile = parser.isSet(books)
                            ? parser.value(books)
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/sample-books.json");
    // Without --log this is an empty string, as the option has no default value.
    options.logFile = parser.value(log);

    Credentials& c = options.credentials;
    if (parser.isSet(settings)) {
        const QString file = parser.value(settings);
        // QSettings does not complain about a file that is not there, it just yields empty values.
        // Testing first names the real cause instead of reporting credentials as missing.
        if (!QFileInfo(file).isReadable()) {
            message = QStringLiteral("cannot read %1\n").arg(file);
            return Parsed::Error;
        }
        const QSettings ini(file, QSettings::IniFormat);
        c.appId = ini.value(QStringLiteral("Interface1/AppId")).toString();
        c.sign = ini.value(QStringLiteral("Interface1/Sign")).toString();
        c.appCode = ini.value(QStringLiteral("Interface2/AppCode")).toString();
        c.appKey = ini.value(QStringLiteral("Interface2/AppKey")).toString();
        c.smsAccount = ini.value(QStringLiteral("TextMessageGateway/Account")).toString();
        c.smsDigest = ini.value(QStringLiteral("TextMessageGateway/PasswordDigest")).toString();
    }
    // Copies an option only if it was given, so an absent one leaves the ini value alone. An
    // option given with an empty value still overrides, and then counts as missing below.
    const auto take = [&parser](const QCommandLineOption& option, QString& value) {
        if (parser.isSet(option))
            value = parser.value(option);
    };
    take(appId, c.appId);
    take(sign, c.sign);
    take(appCode, c.appCode);
    take(appKey, c.appKey);
    take(smsAccount, c.smsAccount);
    take(smsDigest, c.smsDigest);

    QStringList missing;
    const QList<QPair<QString, QString>> given = {
        {QStringLiteral("--appid"), c.appId},       {QStringLiteral("--sign"), c.sign},
        {QStringLiteral("--appcode"), c.appCode},   {QStringLiteral("--appkey"), c.appKey},
        {QStringLiteral("--sms-account"), c.smsAccount}, {QStringLiteral("--sms-digest"), c.smsDigest}};
    // The gaps are gathered before failing, so one run names them all: with just --appid and
    // --sign given, the message lists --appcode, --appkey, --sms-account and --sms-digest.
    for (const auto& g : given) {
        if (g.second.isEmpty())
            missing.append(g.first);
    }
    if (!missing.isEmpty()) {
        message = QStringLiteral("missing credentials: %1 (or --settings)\n").arg(missing.join(QStringLiteral(", ")));
        return Parsed::Error;
    }
    return Parsed::Ok;
}
