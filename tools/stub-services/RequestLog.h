#pragma once

#include "StubOptions.h"

#include "loopback-http/Message.h"

#include <QFile>

// The stub services' log: one entry a request (time, method, target, headers, body) with what
// it was answered. Credentials never appear in it: the query keys, form keys and headers that
// carry them are shown as "***", and any secret value found elsewhere is hidden too.
class RequestLog {
public:
    explicit RequestLog(const Credentials& credentials);

    // An empty file name logs to stderr.
    bool open(const QString& file, QString& error);
    void write(const loopback::Request& request, const loopback::Reply& reply, const QStringList& notes);

private:
    QString hideSecrets(QString text) const;

    QFile m_file;
    QStringList m_secrets;
    int m_count = 0;
};
