#pragma once

#include "BookCatalogue.h"
#include "RequestLog.h"
#include "StubOptions.h"

#include "loopback-http/Message.h"

// The three outside services on one port: "/2218-1" (ISBN data interface one), "/isbn/query"
// (interface two) and "/sms" (the text-message gateway). Each request is logged with its answer.
class StubServices {
public:
    StubServices(const BookCatalogue& books, const Credentials& credentials, RequestLog& log);

    loopback::Reply handle(const loopback::Request& request);

private:
    loopback::Reply interfaceOne(const loopback::Request& request, QStringList& notes) const;
    loopback::Reply interfaceTwo(const loopback::Request& request, QStringList& notes) const;
    loopback::Reply textMessage(const loopback::Request& request, QStringList& notes) const;

    const BookCatalogue& m_books;
    Credentials m_credentials;
    RequestLog& m_log;
};
