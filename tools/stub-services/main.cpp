// stub-services: the loopback stand-in of both ISBN data interfaces and the text-message gateway.
#include "BookCatalogue.h"
#include "RequestLog.h"
#include "StubOptions.h"
#include "StubServices.h"

#include "loopback-http/HttpServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Has to exist before parse(), which is given its arguments and looks for the default book
    // file in the application's directory.
    QCoreApplication app(argc, argv);

    StubOptions options;
    QString error;
    // Exit codes: 0 after help, 2 for bad options, books or log, 1 if listening fails. On Help,
    // error holds the usage text.
    switch (StubOptions::parse(app.arguments(), options, error)) {
    case StubOptions::Parsed::Ok:
        break;
    case StubOptions::Parsed::Help:
        std::fputs(qPrintable(error), stdout);
        return 0;
    case StubOptions::Parsed::Error:
        std::fputs(qPrintable(error), stderr);
        return 2;
    }
    BookCatalogue books;
    if (!books.load(options.booksFile, error)) {
        std::fprintf(stderr, "stub-services: %s\n", qPrintable(error));
        return 2;
    }
    RequestLog log(options.credentials);
    if (!log.open(options.logFile, error)) {
        std::fprintf(stderr, "stub-services: %s\n", qPrintable(error));
        return 2;
    }

    // services refers to books and log, and the server's handler to services; declared in this
    // order, each is destroyed before what it uses.
    StubServices services(books, options.credentials, log);
    loopback::HttpServer server([&services](const loopback::Request& r) { return services.handle(r); });
    if (!server.listen(options.port)) {
        std::fprintf(stderr, "stub-services: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options.port),
                     qPrintable(server.errorString()));
        return 1;
    }
    // Scripts read the port from this one line.
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    // Piped stdout is buffered and exec() does not return while serving, so without the flush a
    // waiting script might not see the line.
    std::fflush(stdout);
    return app.exec();
}
