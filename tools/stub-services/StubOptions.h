#pragma once

#include <QString>
#include <QStringList>

// The credentials each service accepts.
struct Credentials {
    QString appId;       // interface one: showapi_appid
    QString sign;        // interface one: showapi_sign
    QString appCode;     // interface two: "Authorization: Appcode <code>"
    QString appKey;      // interface two: X-Ca-Key
    QString smsAccount;  // gateway: u
    QString smsDigest;   // gateway: p

    // The secret values, which the log hides wherever they turn up (the id and the account
    // name are hidden where they belong: short, they could match other text).
    QStringList secrets() const { return {sign, appCode, appKey, smsDigest}; }
};

// What the command line asks for.
struct StubOptions {
    quint16 port = 0;
    QString booksFile;
    QString logFile;  // empty: stderr
    Credentials credentials;

    // Fills options from the arguments; false with a message in error (usage included) when they
    // are wrong or a credential is missing.
    static bool parse(const QStringList& arguments, StubOptions& options, QString& error);
};
