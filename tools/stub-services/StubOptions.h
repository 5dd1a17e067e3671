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

    enum class Parsed { Ok, Help, Error };
    // Fills options from the arguments. Help: the usage text is in message; Error: the message
    // says what is wrong (an unknown option, a missing credential, ...).
    static Parsed parse(const QStringList& arguments, StubOptions& options, QString& message);
};
