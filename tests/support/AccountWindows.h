#pragma once

#include "support/AccountDatabase.h"

#include "loopback-http/HttpServer.h"
#include "shared/Settings.h"

#include <QLineEdit>
#include <QList>
#include <QRect>
#include <QPushButton>
#include <QWidget>

#include <initializer_list>
#include <utility>

// What the registration and password-retrieval windows reach: a fresh bookusers on the private
// PostgreSQL, and a text-message gateway on loopback that answers "0" and records each request.
// The settings point at both while the fixture lives; recorded message boxes start empty.
class AccountWindows {
public:
    static const QString gatewayAccount;
    static const QString gatewayDigest;

    AccountWindows();
    ~AccountWindows();

    AccountDatabase& accounts() { return m_accounts; }
    loopback::HttpServer& gateway() { return m_gateway; }

    // The account database or the gateway on a port nothing listens on, or back again.
    void stopAccountServer();
    void restartAccountServer();
    void pointGatewayAtClosedPort();

    // What the gateway was asked to send: the number (value of "m") and the code in the message
    // (value of "c"), each decoded; empty when nothing was sent.
    int textsSent() const { return m_gateway.requestCount(); }
    QString lastNumber() const;
    QString lastCode() const;

private:
    Settings m_saved;
    AccountDatabase m_accounts;
    loopback::HttpServer m_gateway;
};

// A code of six digits other than `code`.
QString otherCode(const QString& code);
// How many connections to any database are open in the program (each click's own shows here).
int openConnections();
bool hasRedPixels(QWidget* widget);

// The layout both account windows share in kind: a frame with labels ("宋体" 10.5, the "*" marks
// bold and red), boxes and a button; two big buttons ("宋体") below it; "获取验证码" and the window
// in the platform's font; no default or cancel button (Enter and Esc in the first box do
// nothing); the banner at the top left; the tab order from the first focus. The window must be
// shown and active; check QTest::currentTestFailed() after it.
struct AccountWindowLayout {
    QRect frame;
    QList<std::pair<const char*, QRect>> inFrame;
    QList<std::pair<const char*, QRect>> inWindow;
    QList<std::pair<const char*, const char*>> labels;
    QList<std::pair<const char*, const char*>> buttons;
    QList<const char*> layoutFont;  // boxes and buttons in "宋体" 10.5
    QString banner;
    QSize bannerSize;
    QStringList tabOrder;  // from the control with the first focus, round to it again
};
void verifyAccountWindowLayout(QWidget* window, const AccountWindowLayout& layout);

// Controls of a window by their layout names.
QLineEdit* box(QWidget* window, const char* name);
void click(QWidget* window, const char* button);
// Sets the named boxes' texts; others keep theirs.
void fill(QWidget* window, std::initializer_list<std::pair<const char*, QString>> texts);
// The boxes' texts in the order given.
QStringList texts(QWidget* window, std::initializer_list<const char*> names);
