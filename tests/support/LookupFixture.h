#pragma once

#include "support/MainWindowFixture.h"

#include "loopback-http/HttpServer.h"

#include <QByteArray>
#include <QString>

// A main window whose two data interfaces point at a loopback HTTP server, with test credentials.
// The server answers every request with a book unless a test scripts another reply.
class LookupFixture {
public:
    static const QString kAppId;
    static const QString kSign;
    static const QString kAppCode;
    static const QString kAppKey;

    enum Load { LoadNow, LoadLater };

    // interfaceName: the API row made current before the load ("接口一", "接口二" or "" for none).
    // LoadLater leaves the window unloaded, for a test to prepare the folder and call main().show().
    explicit LookupFixture(const QString& interfaceName = QStringLiteral("接口一"), Load load = LoadNow);

    MainWindowFixture& main() { return m_main; }
    FrmMain& window() { return m_main.window(); }
    TestProgramFolder& folder() { return m_main.folder(); }
    loopback::HttpServer& server() { return m_server; }

    // Sets the ISBN box and presses Enter in it / clicks "查询并保存"; returns when the entry has.
    void enter(const QString& isbnBoxText);
    void click(const QString& isbnBoxText);

    QList<QStringList> books();  // ISBN书号, 名称, 复本 of every row, by ISBN

    // A reply that describes a book, as each interface gives one.
    static QByteArray bookReplyOne(const QString& title, const QByteArray& extraFields = {});
    static QByteArray bookReplyTwo(const QString& title, const QByteArray& extraFields = {});

private:
    MainWindowFixture m_main;
    loopback::HttpServer m_server;
};
