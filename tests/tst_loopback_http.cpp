// The loopback HTTP server the other tests stand their outside services on: exact recording,
// framing across reads and on keep-alive connections, delays that never block, and the faults.
#include "support/HttpFetch.h"
#include "support/TestMain.h"

#include "loopback-http/HttpServer.h"

#include <QSignalSpy>
#include <QTcpSocket>

using loopback::HttpServer;
using loopback::Reply;
using loopback::Request;

namespace {
// Writes the pieces one at a time, letting the server read each before the next, and collects
// what comes back until the server closes or timeoutMs pass.
QByteArray talk(quint16 port, const QList<QByteArray>& pieces, int timeoutMs = 5000)
{
    // The wait calls below run the event loop, which moves the socket's traffic, so the function
    // can be called from the test body without a thread of its own.
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // On failure the returned text is no HTTP answer, so the callers' checks on the status line
    // fail and print it.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return "not connected";
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        // Without a pause that runs the event loop, consecutive writes could reach the server in a
        // single read, and the splits the caller chose would test nothing.
        QTest::qWait(2);
    }
    (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    received += socket.readAll();
    return received;
}

// Splits the data so that every possible boundary falls between two writes, including the ones
// between \r and \n and inside the body. Empty data gives an empty list.
QList<QByteArray> bytewise(const QByteArray& data)
{
    QList<QByteArray> pieces;
    for (char c : data)
        pieces.append(QByteArray(1, c));
    return pieces;
}
}  // namespace

class TestLoopbackHttp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsExactlyWhatWasSent()
    {
        HttpServer server;
        server.setReply(Reply::text("answer"));
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HttpServer::requestReceived);

        // The request is odd on purpose: a lower-case method, escapes and a plus sign, a parameter
        // without a name, one without a value, and blanks around a header value. The body is nine
        // bytes with its final \n, matching content-length. Connection: close lets talk() return
        // as soon as the answer is complete.
        const QByteArray request = "post /a%2Fb?isbn=978+7&k=%E6%B3%A8&=x&empty= HTTP/1.1\r\n"
                                "host: 127.0.0.1\r\n"
                                "X-Ca-Key:   12345678  \r\n"
                                "content-length: 9\r\n"
                                "Connection: close\r\n"
                                "\r\n"
                                "isbn=a&b\n";
        const QByteArray answer = talk(server.port(), bytewise(request));

        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(spy.count(), 1);
        const Request r = server.lastRequest();
        // The raw bytes must match exactly, so the padding around the X-Ca-Key value survives here
        // although header() strips it below.
        QCOMPARE(r.raw, request);
        QCOMPARE(r.method, QByteArray("post"));
        QCOMPARE(r.target, QByteArray("/a%2Fb?isbn=978+7&k=%E6%B3%A8&=x&empty="));
        QCOMPARE(r.path, QByteArray("/a%2Fb"));
        QCOMPARE(r.query, QByteArray("isbn=978+7&k=%E6%B3%A8&=x&empty="));
        // Values come back undecoded: the plus stays a plus and the escapes stay escapes, so a
        // test can check how a client encoded its query.
        QCOMPARE(r.queryValue("isbn"), QByteArray("978+7"));
        QCOMPARE(r.queryValue("k"), QByteArray("%E6%B3%A8"));
        // Names keep the spelling and order in which they were sent, while the lookup below
        // ignores case.
        QCOMPARE(r.headerNames(),
                 (QList<QByteArray>{"host", "X-Ca-Key", "content-length", "Connection"}));
        QCOMPARE(r.header("x-ca-key"), QByteArray("12345678"));
        QCOMPARE(r.body, QByteArray("isbn=a&b\n"));
        // The signal carries the whole Request as its first argument, equal to the recorded one.
        QCOMPARE(spy.first().first().value<Request>().raw, request);

        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        QVERIFY(answer.contains("\r\nContent-Length: 6\r\n"));
        QVERIFY(answer.endsWith("\r\n\r\nanswer"));
    }

    // Several requests on one connection, the first delayed: answers keep the requests' order.
    void keepAliveAnswersInOrder()
    {
        HttpServer server([](const Request& r) {
            Reply reply = Reply::text(r.path);
            return r.path == "/first" ? reply.after(300) : reply;
        });
        QVERIFY(server.listen());

        const QByteArray first = "GET /first HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray second = "POST /second HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
        const QByteArray third = "GET /third HTTP/1.1\r\nConnection: close\r\n\r\n";
        // The first write ends inside the second request: its 20 bytes are "POST /second HTTP/1.",
        // cut before the last digit of the version. The server has to keep that remainder while
        // the first answer is still delayed. The third request closes the connection and so ends
        // talk().
        const QByteArray answer = talk(server.port(), {first + second.left(20), second.mid(20), third});

        QCOMPARE(server.requestCount(), 3);
        const QList<Request> requests = server.requests();
        QCOMPARE(requests.at(1).raw, second);
        QCOMPARE(requests.at(1).body, QByteArray("abc"));
        // One shared connection value shows that all three requests came over the same socket.
        for (const Request& r : requests)
            QCOMPARE(r.connection, requests.first().connection);
        const qsizetype a = answer.indexOf("\r\n\r\n/first");
        const qsizetype b = answer.indexOf("\r\n\r\n/second");
        const qsizetype c = answer.indexOf("\r\n\r\n/third");
        // indexOf gives -1 for a missing body, and then one of these comparisons fails, so this
        // checks presence as well as order.
        QVERIFY2(a > 0 && a < b && b < c, answer.constData());
        QVERIFY(answer.endsWith("/third"));
    }

    // A delayed answer runs on a timer: other requests are served meanwhile, and a client
    // waiting in a nested event loop gets it.
    void delayDoesNotBlock()
    {
        HttpServer server([](const Request& r) {
            return r.path == "/slow" ? Reply::text("slow").after(800) : Reply::text("quick");
        });
        QVERIFY(server.listen());

        HttpFetch slow("GET", QUrl(server.url().toString() + QStringLiteral("/slow")));
        // The slow request must have arrived before the quick one is sent, otherwise the quick
        // answer would not prove that a pending delay lets others through.
        QVERIFY(server.waitForRequestCount(1));
        HttpFetch quick("GET", QUrl(server.url().toString() + QStringLiteral("/quick")));
        QVERIFY(quick.wait());
        QCOMPARE(quick.body(), QByteArray("quick"));
        QVERIFY(!slow.isFinished());
        QVERIFY(slow.wait());
        QCOMPARE(slow.body(), QByteArray("slow"));
        QVERIFY2(slow.finishedAfterMs() >= 800, qPrintable(QString::number(slow.finishedAfterMs())));
    }

    // A trickled reply: whole in the end, one byte per interval, the next reply after it.
    void trickledReply()
    {
        HttpServer server([](const Request& r) {
            return r.path == "/slow" ? Reply::text("slow").trickled(20) : Reply::text("next");
        });
        QVERIFY(server.listen());
        // The second request is sent while the first answer is still trickling, so its reply has
        // to queue behind the unfinished one.
        const QByteArray answer =
            talk(server.port(), {"GET /slow HTTP/1.1\r\n\r\n", "GET /next HTTP/1.1\r\nConnection: close\r\n\r\n"});
        // Searching from index 1 skips the status line at 0, so this is the start of the second
        // answer and also the length of the first.
        const qsizetype next = answer.indexOf("HTTP/1.1 200 OK", 1);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK") && answer.mid(0, next).endsWith("\r\n\r\nslow") &&
                     answer.endsWith("\r\n\r\nnext"),
                 answer.constData());

        HttpFetch slow("GET", QUrl(server.url().toString() + QStringLiteral("/slow")));
        QVERIFY(slow.wait());
        QCOMPARE(slow.body(), QByteArray("slow"));
        // The first byte needs no interval before it, so n bytes take at least n - 1 intervals: an
        // answer of 60 bytes would take 59 * 20 = 1180 ms.
        QVERIFY2(slow.finishedAfterMs() >= 20 * (next - 1), qPrintable(QString::number(slow.finishedAfterMs())));
    }

    // Three ways an outside service can fail: closing without a byte, staying silent, and closing
    // in the middle of a body. The handler picks one by path, and any path other than the first
    // two gets the cut-off body.
    void faults()
    {
        HttpServer server([](const Request& r) {
            if (r.path == "/close")
                return Reply::closeWithoutAnswer(200);
            if (r.path == "/never")
                return Reply::neverAnswer();
            Reply raw;
            // Promises ten bytes but delivers the five of "short". Together with closeAfter the
            // client sees the connection end too early.
            raw.rawResponse = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort";
            raw.closeAfter = true;
            return raw;
        });
        QVERIFY(server.listen());

        HttpFetch closed("GET", QUrl(server.url().toString() + QStringLiteral("/close")));
        QVERIFY(closed.wait());
        QCOMPARE(closed.error(), QNetworkReply::RemoteHostClosedError);

        HttpFetch never("GET", QUrl(server.url().toString() + QStringLiteral("/never")));
        QVERIFY(!never.wait(1500));
        // The request did arrive, so the wait above ran out for lack of an answer and not for lack
        // of a connection.
        QCOMPARE(server.lastRequest().path, QByteArray("/never"));

        HttpFetch truncated("GET", QUrl(server.url().toString() + QStringLiteral("/raw")));
        QVERIFY(truncated.wait());
        // Any error will do; what matters is that a cut-off body is not reported as success.
        QVERIFY(truncated.error() != QNetworkReply::NoError);
    }

    // The first three rows are malformed: a target containing a blank, a line without method and
    // version, and a negative length. The chunked row is valid HTTP in a framing the server does
    // not support, hence 501 instead of 400.
    void refusesWhatItCannotFrame_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("request line") << QByteArray("GET /a b HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << QByteArray("400");
        QTest::newRow("length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << QByteArray("400");
        QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                 << QByteArray("501");
    }

    void refusesWhatItCannotFrame()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        HttpServer server;
        // A request let through by mistake would be answered 200 with this text, so it could not
        // pass for a refusal.
        server.setReply(Reply::text("fine"));
        QVERIFY(server.listen());
        const QByteArray answer = talk(server.port(), {request});
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.constData());
        // Refused input is not recorded, so tests that count requests see only well-framed ones.
        QCOMPARE(server.requestCount(), 0);
    }
};

SHELFWICK_TEST_MAIN(TestLoopbackHttp)
#include "tst_loopback_http.moc"
