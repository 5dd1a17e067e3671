#pragma once

#include "support/AccountDatabase.h"

#include "loopback-http/HttpServer.h"
#include "shared/Settings.h"

#include <QLineEdit>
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

// Controls of a window by their layout names.
QLineEdit* box(QWidget* window, const char* name);
void click(QWidget* window, const char* button);
// Sets the named boxes' texts; others keep theirs.
void fill(QWidget* window, std::initializer_list<std::pair<const char*, QString>> texts);
// The boxes' texts in the order given.
QStringList texts(QWidget* window, std::initializer_list<const char*> names);
