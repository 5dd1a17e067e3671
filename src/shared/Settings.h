#pragma once

#include <QString>

// Every setting of Shelfwick.ini. Read once at start; several hold secrets, so none of them is
// ever logged or shown.
struct Settings {
    QString bookDatabasePassword;
    QString accountConnectionString;

    struct Interface1 {
        QString endpoint;  // scheme and host, e.g. https://host
        QString appId;
        QString sign;
    } interface1;

    struct Interface2 {
        QString endpoint;
        QString appCode;
        QString appKey;
    } interface2;

    struct TextMessageGateway {
        QString endpoint;
        QString account;
        QString passwordDigest;
    } textMessageGateway;

    static Settings load(const QString& iniPath);
};

// An endpoint setting (scheme and host) without a trailing "/", for a path to follow.
inline QString endpointBase(const QString& endpoint)
{
    return endpoint.endsWith(QLatin1Char('/')) ? endpoint.chopped(1) : endpoint;
}

// The settings the program runs with.
Settings& settings();
