// The web-request object against a real HTTP server on loopback, checked on the bytes it received.
#include "support/Ports.h"
#include "support/TestMain.h"

#include "loopback-http/HttpServer.h"
#include "platform/http/XmlHttpRequest.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using http::HttpError;
using http::XmlHttpRequest;
using loopback::HttpServer;
using loopback::Reply;

namespace {

// Listens before it returns, so the port in the server's address is settled when a test builds its
// URL. Without a server no test could say anything, so a failure to listen ends the whole program.
// The caller owns the server and keeps it alive for as long as requests are to be answered.
std::unique_ptr<HttpServer> startServer(const Reply& reply)
{
    auto server = std::make_unique<HttpServer>();
    if (!server->listen())
        qFatal("loopback server: %s", qPrintable(server->errorString()));
    server->setReply(reply);
    return server;
}

// The target is appended as plain text and begins with "/". It does not pass through a QUrl here,
// so the request object gets each character just as the test wrote it.
QString urlOf(const HttpServer& server, const QString& target)
{
    return server.url().toString() + target;
}

}  // namespace

// Server and request live in the same thread, so a synchronous send has to keep the sockets
// running while it waits, or the reply could never come. Each test has a server or peer of its own
// where it needs one, and failures are expected as HttpError with a readable description.
class TestHttp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asyncSendReturnsAtOnceAndCompletes()
    {
        // The delay of 300 ms makes the check right after send meaningful: a send that waited for
        // the reply would come back with state 4.
        auto server = startServer(Reply::json(R"({"ok":1})").after(300));
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        QList<int> states;
        // Connected before open, so that no change of state is missed.
        connect(&request, &XmlHttpRequest::readyStateChanged, this, [&](int s) { states.append(s); });
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/a")), true);
        QCOMPARE(request.readyState(), 1);
        request.send();
        QVERIFY(request.readyState() < 4);
        QTRY_COMPARE_WITH_TIMEOUT(request.readyState(), 4, 5000);
        QCOMPARE(request.responseText(), QStringLiteral(R"({"ok":1})"));
        QCOMPARE(states.last(), 4);
        // State 2 must be reported on the way; a jump from 1 straight to 4 would not do.
        QVERIFY(states.contains(2));
    }

    // A synchronous send returns with the reply complete; timers and sockets run meanwhile, real
    // user input waits until it has returned.
    void syncSendHoldsUserInput()
    {
        // The reply takes 400 ms and the timer below fires after 100 ms, so the key arrives while
        // send is still waiting.
        auto server = startServer(Reply::text("书目", 200).after(400));
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        // Key events go to the focused widget of the active window. Without this wait the key
        // could get lost, and the empty field below would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QWindow* window = edit.windowHandle();
        bool timerRan = false;
        QTimer::singleShot(100, this, [&] {
            timerRan = true;
            // Queued with the window system's events, the way a real key press comes in.
            // QTest::keyClick would deliver the key at once and so bypass the waiting that is
            // tested here.
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        });

        XmlHttpRequest request(QStringLiteral("Microsoft.XMLHTTP"));
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/isbn/query")), false);
        request.send(QStringLiteral("isbn=1"));
        QCOMPARE(request.readyState(), 4);
        QCOMPARE(request.responseText(), QStringLiteral("书目"));
        QVERIFY(timerRan);
        QCOMPARE(edit.text(), QString());  // the key is still waiting
        // QTRY_COMPARE processes events while it waits, so the key held back is now delivered: it
        // was delayed, not dropped.
        QTRY_COMPARE(edit.text(), QStringLiteral("x"));
    }

    // Destroying the object abandons its request: the reply that comes later is never read and
    // nothing reaches the destroyed object.
    void destroyedRequestIsAbandoned()
    {
        auto server = startServer(Reply::json(R"({"late":true})").after(200));
        int signalsAfterDestruction = 0;
        {
            auto request = std::make_unique<XmlHttpRequest>(QStringLiteral("Msxml2.XmlHttp"));
            request->open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/gone")), true);
            request->send();
            // Makes sure that the request has reached the server, so it is really under way when
            // its object is destroyed.
            QVERIFY(server->waitForRequestCount(1));
            // Connected only now, so the changes of state from open and send are not counted.
            connect(request.get(), &XmlHttpRequest::readyStateChanged, this, [&] { ++signalsAfterDestruction; });
            request.reset();
        }
        // A further request on the same transport, while the first reply falls due.
        XmlHttpRequest next(QStringLiteral("Msxml2.XmlHttp"));
        // The server gives each request the same reply, so this one must get its full text
        // although the one before was abandoned.
        next.open(QStringLiteral("get"), urlOf(*server, QStringLiteral("/next")), false);
        next.send();
        QCOMPARE(next.responseText(), QStringLiteral(R"({"late":true})"));
        // Longer than the 200 ms delay, so a late reply to the first request would have shown
        // itself by now.
        QTest::qWait(300);
        QCOMPARE(signalsAfterDestruction, 0);
    }

    void failuresCarryADescription_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("async");
        QTest::addColumn<QString>("expected");
        // The query holds a made-up signature, which the test then looks for in the description:
        // an error text may be shown or logged, and the URL's secrets must not get into it.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/2218-1?isbn=1&showapi_sign=SECRETSIGN").arg(closedLoopbackPort());
        QTest::newRow("refused, async") << refused << true << "服务器拒绝连接";
        QTest::newRow("refused, sync") << refused << false << "服务器拒绝连接";
        // The top-level domain ".invalid" is reserved and never resolves, so the lookup fails on
        // any network.
        QTest::newRow("unknown host, async") << "http://no-such-host.invalid/x?showapi_sign=SECRETSIGN" << true << "找不到服务器";
        QTest::newRow("unknown host, sync") << "http://no-such-host.invalid/x?showapi_sign=SECRETSIGN" << false << "找不到服务器";
    }

    void failuresCarryADescription()
    {
        QFETCH(QString, url);
        QFETCH(bool, async);
        QFETCH(QString, expected);
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        request.open(QStringLiteral("post"), url, async);
        QString description;
        // One try block serves both modes: a failure may come out of send itself or only when the
        // finished reply is read. Without any exception the description stays empty and the check
        // of its beginning fails.
        try {
            request.send();
            QTRY_COMPARE_WITH_TIMEOUT(request.readyState(), 4, 10000);
            request.responseText();
        } catch (const HttpError& e) {
            description = e.description();
        }
        QVERIFY2(description.startsWith(expected), qPrintable(description));
        QVERIFY2(!description.contains(QLatin1String("SECRETSIGN")), qPrintable(description));
    }

    // A reply that breaks off after its status line is a failure that says so, never a short body.
    void replyBrokenOff_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("sync") << false;
        QTest::newRow("async") << true;
    }

    void replyBrokenOff()
    {
        QFETCH(bool, async);
        Reply broken;
        // Promises 100 bytes and sends 22. With closeAfter the connection then ends, so the
        // missing 78 can never follow.
        broken.rawResponse = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"showapi_res_code\":0,";
        broken.closeAfter = true;
        auto server = startServer(broken);
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/x")), async);
        QString description;
        try {
            request.send();
            QTRY_COMPARE(request.readyState(), 4);
            request.responseText();
        } catch (const HttpError& e) {
            description = e.description();
        }
        QVERIFY2(description.startsWith(QStringLiteral("连接在回复途中断开")), qPrintable(description));
    }

    // A synchronous request is given up 30 s after its send, however steadily the server goes on
    // sending (each byte would restart an idle timeout).
    void syncRequestGivenUpAfterThirtySeconds()
    {
        // 200 bytes at 250 ms each take 50 s, well beyond the limit, so the reply cannot be
        // complete before the request is given up.
        auto server = startServer(Reply::text(QByteArray(200, 'x')).trickled(250));
        XmlHttpRequest request(QStringLiteral("Microsoft.XMLHTTP"));
        QList<int> states;
        connect(&request, &XmlHttpRequest::readyStateChanged, this, [&](int s) { states.append(s); });
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/isbn/query")), false);
        QElapsedTimer clock;
        clock.start();
        try {
            request.send(QStringLiteral("isbn=1"));
            QFAIL("complete");
        } catch (const HttpError& e) {
            QCOMPARE(e.description(), QStringLiteral("连接服务器超时"));
        }
        // Not earlier than 30 s, and at most 1.5 s late to allow for a busy machine. That is far
        // below the 50 s of the whole reply, so the end of the sending cannot be taken for the
        // timeout.
        QVERIFY2(clock.elapsed() >= 30000 && clock.elapsed() < 31500, qPrintable(QString::number(clock.elapsed())));
        // The request counts as finished after the timeout, but the bytes received so far are not
        // handed out: reading the text throws again.
        QCOMPARE(request.readyState(), 4);
        QVERIFY(states.contains(XmlHttpRequest::Receiving));  // the server was still at it
        QVERIFY_THROWS_EXCEPTION(HttpError, request.responseText());
    }

    // HTTPS to a peer that answers the handshake with plain text: the handshake fails.
    void tlsFailure()
    {
        QTcpServer peer;
        // Port 0 lets the system choose a free one; the URL below asks for it with serverPort().
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        connect(&peer, &QTcpServer::newConnection, this, [&peer] {
            // One signal may stand for several waiting connections, so all of them are fetched.
            // The handler runs in this thread, while send below is waiting.
            while (QTcpSocket* socket = peer.nextPendingConnection())
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        });
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        request.open(QStringLiteral("post"), QStringLiteral("https://127.0.0.1:%1/x").arg(peer.serverPort()), false);
        try {
            request.send();
            QFAIL("no HttpError");
        } catch (const HttpError& e) {
            QVERIFY2(e.description().contains(QLatin1String("TLS")), qPrintable(e.description()));
        }
    }

    void badUrlOrClassName()
    {
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        // Both addresses are refused by open already, before anything is sent: one is no absolute
        // URL, the other has a scheme other than HTTP or HTTPS. An unknown class name fails even
        // earlier, in the constructor.
        QVERIFY_THROWS_EXCEPTION(HttpError, request.open(QStringLiteral("post"), QStringLiteral("no address"), true));
        QVERIFY_THROWS_EXCEPTION(HttpError, request.open(QStringLiteral("get"), QStringLiteral("ftp://127.0.0.1/x"), true));
        QVERIFY_THROWS_EXCEPTION(HttpError, XmlHttpRequest(QStringLiteral("Some.Other.Object")));
    }

    // An error status is still an answer: its body is the response text.
    void errorStatusBodyIsRead()
    {
        auto server = startServer(Reply::json(R"({"showapi_res_code":-1})", 500));
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/x")), false);
        // Status 500 must not throw here. The services put their own error code into the body, and
        // the caller can read it only if the body gets through.
        request.send();
        QCOMPARE(request.responseText(), QStringLiteral(R"({"showapi_res_code":-1})"));
    }

    void methodGoesOutInCapitals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("post") << "post" << QByteArray("POST");
        QTest::newRow("get") << "get" << QByteArray("GET");
        QTest::newRow("POST") << "POST" << QByteArray("POST");
    }

    void methodGoesOutInCapitals()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, sent);
        auto server = startServer(Reply::text("ok"));
        // The class name is in lower case here, unlike in the other tests, so its case must not
        // matter.
        XmlHttpRequest request(QStringLiteral("msxml2.xmlhttp"));
        request.open(method, urlOf(*server, QStringLiteral("/m")), false);
        request.send();
        QCOMPARE(server->lastRequest().method, sent);
        // Checked on the raw bytes as well: the request line has to begin with the method in
        // capitals, followed by the target exactly as given.
        QVERIFY(server->lastRequest().raw.startsWith(sent + " /m HTTP/1.1\r\n"));
    }

    // The headers set come first, in the order set; a set Host replaces Qt's own.
    void headersInOrderWithHost()
    {
        auto server = startServer(Reply::text("ok"));
        XmlHttpRequest request(QStringLiteral("Microsoft.XMLHTTP"));
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/isbn/query")), false);
        // Set after open and before send. The order of these four calls is the order expected on
        // the wire.
        request.setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("Appcode abc"));
        request.setRequestHeader(QStringLiteral("Host"), QStringLiteral("books.example:8080"));
        request.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8"));
        request.setRequestHeader(QStringLiteral("X-Ca-Stage"), QStringLiteral("RELEASE"));
        request.send(QStringLiteral("isbn=97 8&书"));
        const loopback::Request got = server->lastRequest();
        // Only the first four are compared, because Qt adds headers of its own behind them.
        QCOMPARE(got.headerNames().mid(0, 4),
                 (QList<QByteArray>{"Authorization", "Host", "Content-Type", "X-Ca-Stage"}));
        QCOMPARE(got.headers.at(1).second, QByteArray("books.example:8080"));
        // Counted without regard to case, so a second "host" added by Qt in another spelling would
        // be found too.
        QCOMPARE(std::count_if(got.headers.begin(), got.headers.end(),
                               [](const loopback::Header& h) { return h.first.compare("host", Qt::CaseInsensitive) == 0; }),
                 1);
        // The body goes out as the UTF-8 bytes of the text, without form encoding: the blank and
        // the "&" stay as they are.
        QCOMPARE(got.body, QStringLiteral("isbn=97 8&书").toUtf8());
    }

    // What the transport does to a URL taken as given: only what cannot stand in a request line
    // is percent-encoded (a blank, a double quotation mark, non-ASCII text as UTF-8, a lone "%");
    // "&", "=", "'", "+", "/" go out raw.
    void urlGoesOutAsGiven_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "isbn=9787020024759&k=1" << QByteArray("isbn=9787020024759&k=1");
        QTest::newRow("empty value") << "isbn=&k=1" << QByteArray("isbn=&k=1");
        QTest::newRow("blank") << "isbn=978 7&k=1" << QByteArray("isbn=978%207&k=1");
        // Nothing marks this "&" as part of the value, so it goes out like a separator: a server
        // would read isbn as 978, followed by a parameter named 7. Whoever builds the query has to
        // escape it first.
        QTest::newRow("ampersand") << "isbn=978&7&k=1" << QByteArray("isbn=978&7&k=1");
        QTest::newRow("equals and quotes") << "isbn=a=b'c\"d&k=1" << QByteArray("isbn=a=b'c%22d&k=1");
        QTest::newRow("plus and slash") << "isbn=1+2/3&k=1" << QByteArray("isbn=1+2/3&k=1");
        // "书" is E4 B9 A6 in UTF-8, and each byte becomes one escape.
        QTest::newRow("Chinese") << "isbn=书&k=1" << QByteArray("isbn=%E4%B9%A6&k=1");
        // An escaped unreserved character means that character (RFC 3986): QUrl sends it plain.
        QTest::newRow("escaped letter") << "isbn=%41&k=1" << QByteArray("isbn=A&k=1");
        // Decoding this one would change the meaning, since a plain "&" separates parameters, so
        // the escape stays.
        QTest::newRow("escaped ampersand kept") << "isbn=%26&k=1" << QByteArray("isbn=%26&k=1");
        // "%&k" is no escape, as two hexadecimal digits would have to follow the percent sign. It
        // is therefore taken as a plain character and becomes "%25".
        QTest::newRow("lone percent") << "isbn=5%&k=1" << QByteArray("isbn=5%25&k=1");
    }

    void urlGoesOutAsGiven()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, sent);
        auto server = startServer(Reply::text("ok"));
        XmlHttpRequest request(QStringLiteral("Msxml2.XmlHttp"));
        request.open(QStringLiteral("post"), urlOf(*server, QStringLiteral("/2218-1?") + query), false);
        request.send();
        // The target is compared as the bytes the server received, not after parsing them, so any
        // further encoding or decoding on the way would show.
        QCOMPARE(server->lastRequest().target, QByteArray("/2218-1?") + sent);
    }
};

// The offscreen platform is set before the application object exists, so the window and key test
// above runs without a display.
SHELFWICK_TEST_MAIN(TestHttp)
#include "tst_http.moc"
