// The stub-services program (both ISBN data interfaces and the text-message gateway on one
// loopback port), started as a process and asked over real HTTP.
#include "support/HttpFetch.h"
#include "support/TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// The same constants go to the program's command line and into the requests, so a request built
// from them is accepted and one with a value altered is not. The log test searches for most of
// them as plain substrings, so a replacement must be too distinctive to turn up in a log by
// chance.
const QString appId = QStringLiteral("54321");
const QString sign = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString appCode = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString appKey = QStringLiteral("87654321");
const QString smsAccount = QStringLiteral("testaccount");
const QString smsDigest = QStringLiteral("00112233445566778899aabbccddeeff");

const QString quickBook = QStringLiteral("9787536692930");  // "page" is a JSON number
const QString nullsBook = QStringLiteral("9787108112040");  // nulls among its fields
const QString slowBook = QStringLiteral("9787530216781");   // answers after 1.5 s

// The order matters: refusesToStartWithoutCredentials keeps the first ten entries, which are five
// option and value pairs, so the digest pair has to stay last.
QStringList credentialArguments()
{
    return {QStringLiteral("--appid"),       appId,      QStringLiteral("--sign"),       sign,
            QStringLiteral("--appcode"),     appCode,    QStringLiteral("--appkey"),     appKey,
            QStringLiteral("--sms-account"), smsAccount, QStringLiteral("--sms-digest"), smsDigest};
}

// The book as the sample file gives it, read independently of the program.
QJsonObject sampleBook(const QString& isbn)
{
    QFile f(QStringLiteral(STUB_SERVICES_BOOKS));
    // An unreadable file gives the same empty object as an unlisted ISBN. A reply without a book
    // also reads as an empty object and would compare equal, which is why the tests check one
    // field of the book as well.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
        if (v[QStringLiteral("isbn")].toString() == isbn)
            return v[QStringLiteral("book")].toObject();
    }
    return {};
}

// A body that is not a JSON object becomes an empty object, so bad JSON shows up as a failed field
// check in the caller.
QJsonObject parse(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Starts the program on a free port and reads that port from its one line.
class StubProcess {
public:
    // True only once the program has announced its address; until then url() has no host to build
    // on.
    bool start(const QStringList& arguments)
    {
        m_process.setProgram(QStringLiteral(STUB_SERVICES_PROGRAM));
        // Port 0 lets the system choose a free port, so a second instance can run beside the
        // shared one, as credentialsFromSettingsFile needs.
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // Output may arrive in pieces, so this waits for a whole line. It gives up when nothing
        // new comes for 5 seconds or the process ends, and the match below then fails.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        m_line = m_process.readLine();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:[1-9][0-9]*)\n$"))
                .match(QString::fromUtf8(m_line));
        m_url = m.hasMatch() ? m.captured(1) : QString();
        return m.hasMatch();
    }
    // Ends the process also when a failed check returns early from a test slot.
    ~StubProcess() { stop(); }
    void stop()
    {
        // The state check allows repeated calls: cleanupTestCase stops the shared process, and the
        // destructor comes here again.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    // The base address ends at the port, so the argument must begin with a slash.
    QUrl url(const QString& pathAndQuery) const { return QUrl(m_url + pathAndQuery); }
    QByteArray firstLine() const { return m_line; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_line;
    QString m_url;
};
}  // namespace

// One program process serves nearly all slots, from initTestCase to cleanupTestCase, and they add
// to one log. Qt Test runs the slots in the order they are declared, so moving one changes what
// the log holds when logHidesCredentials reads it.
class TestStubServices : public QObject {
    Q_OBJECT

private:
    // The defaults are the accepted credentials, so a test row can spoil just one of them.
    QUrl interfaceOneUrl(const QString& isbn, const QString& id = appId, const QString& signature = sign) const
    {
        return m_stub.url(QStringLiteral("/2218-1?isbn=%1&showapi_appid=%2&showapi_timestamp=20240102030405"
                                         "&showapi_sign=%3")
                              .arg(isbn, id, signature));
    }

    HttpFetch::Headers interfaceTwoHeaders(const QString& code = appCode, const QString& key = appKey) const
    {
        return {{"Authorization", "Appcode " + code.toUtf8()},
                {"Host", "127.0.0.1"},
                {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                {"X-Ca-Key", key.toUtf8()},
                {"X-Ca-Stage", "RELEASE"}};
    }

    // Read afresh at each call while the program is still running. textMessage looks as soon as
    // its reply is in, so the program has to have written the entry by then. A log that cannot be
    // opened reads as empty.
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("stub.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared before the process so that it is destroyed after it: the program is stopped before
    // the directory holding its log is removed.
    QTemporaryDir m_dir;
    StubProcess m_stub;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_stub.start(credentialArguments() +
                              QStringList{QStringLiteral("--books"), QStringLiteral(STUB_SERVICES_BOOKS),
                                          QStringLiteral("--log"), m_dir.filePath(QStringLiteral("stub.log"))}),
                 m_stub.firstLine().constData());
    }

    void cleanupTestCase()
    {
        // Stopping first means output written up to the exit is included below. The port line
        // itself was already consumed by start().
        m_stub.stop();
        // The port line is all it ever prints.
        QCOMPARE(m_stub.process().readAllStandardOutput(), QByteArray());
    }

    void interfaceOne_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("found");
        QTest::newRow("known") << quickBook << appId << sign << true;
        QTest::newRow("unknown") << QStringLiteral("9780000000002") << appId << sign << false;
        QTest::newRow("empty isbn") << QString() << appId << sign << false;
        QTest::newRow("wrong appid") << quickBook << QStringLiteral("54322") << sign << false;
        // The real value begins with 0, so this differs in one character and keeps its length.
        QTest::newRow("wrong sign") << quickBook << appId << QString(sign).replace(0, 1, QLatin1Char('f')) << false;
    }

    void interfaceOne()
    {
        QFETCH(QString, isbn);
        QFETCH(QString, id);
        QFETCH(QString, signature);
        QFETCH(bool, found);
        HttpFetch fetch("POST", interfaceOneUrl(isbn, id, signature),
                        {{"Content-Type", "application/json;charset=utf-8"}});
        QVERIFY(fetch.wait());
        // This interface answers 200 to refused credentials too; the refusal is only in the body.
        QCOMPARE(fetch.status(), 200);
        const QJsonObject reply = parse(fetch.body());
        const QJsonObject body = reply[QStringLiteral("showapi_res_body")].toObject();
        // Checked before the value because toInt() gives 0 for a missing field, which would pass
        // as a refusal.
        QVERIFY2(reply[QStringLiteral("showapi_fee_num")].isDouble(), fetch.body().constData());
        if (found) {
            QCOMPARE(reply[QStringLiteral("showapi_fee_num")].toInt(), 1);
            // The expected book is fixed, so another found row with a different ISBN would need
            // its own.
            QCOMPARE(body[QStringLiteral("datas")][0].toObject(), sampleBook(quickBook));
            QVERIFY(body[QStringLiteral("datas")][0][QStringLiteral("page")].isDouble());
        } else {
            QCOMPARE(reply[QStringLiteral("showapi_fee_num")].toInt(), 0);
            // Every refusal says why, in the service's error or in its body's remark.
            QVERIFY(!reply[QStringLiteral("showapi_res_error")].toString().isEmpty() ||
                    !body[QStringLiteral("remark")].toString().isEmpty());
        }
    }

    void interfaceTwo_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("found");
        QTest::newRow("known, with nulls") << nullsBook << appCode << appKey << 200 << true;
        QTest::newRow("unknown") << QStringLiteral("9780000000002") << appCode << appKey << 200 << false;
        QTest::newRow("wrong appcode") << nullsBook << QString(appCode).replace(0, 1, QLatin1Char('0')) << appKey
                                       << 401 << false;
        QTest::newRow("wrong key") << nullsBook << appCode << QStringLiteral("87654320") << 401 << false;
    }

    void interfaceTwo()
    {
        QFETCH(QString, isbn);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(bool, found);
        HttpFetch fetch("POST", m_stub.url(QStringLiteral("/isbn/query")), interfaceTwoHeaders(code, key),
                        "isbn=" + isbn.toUtf8());
        QVERIFY(fetch.wait());
        QCOMPARE(fetch.status(), status);
        const QJsonObject reply = parse(fetch.body());
        if (found) {
            QCOMPARE(reply[QStringLiteral("msg")].toString(), QStringLiteral("成功"));
            const QJsonObject book = reply[QStringLiteral("data")][QStringLiteral("details")][0].toObject();
            QCOMPARE(book, sampleBook(nullsBook));
            // A missing key would be undefined, not null, so this proves that the null was sent.
            QVERIFY(book[QStringLiteral("keyword")].isNull());
        } else if (status == 200) {
            QVERIFY(reply[QStringLiteral("msg")].toString() != QStringLiteral("成功"));
            QVERIFY(reply[QStringLiteral("data")].isNull());
        } else {
            // Refused credentials get the bare 401, unlike an unknown ISBN, which gets 200 with a
            // message.
            QVERIFY(fetch.body().isEmpty());
        }
    }

    // A book's delay holds back its own answer only.
    void delayHonoured()
    {
        HttpFetch slow("POST", interfaceOneUrl(slowBook));
        HttpFetch slowTwo("POST", m_stub.url(QStringLiteral("/isbn/query")), interfaceTwoHeaders(),
                          "isbn=" + slowBook.toUtf8());
        // Created last but waited for first: if the delays blocked the program, this answer could
        // not finish ahead of the slow one.
        HttpFetch quick("POST", interfaceOneUrl(quickBook));
        QVERIFY(quick.wait());
        QVERIFY(slow.wait());
        QVERIFY(slowTwo.wait());
        QVERIFY2(slow.finishedAfterMs() >= 1500, qPrintable(QString::number(slow.finishedAfterMs())));
        QVERIFY2(slowTwo.finishedAfterMs() >= 1500, qPrintable(QString::number(slowTwo.finishedAfterMs())));
        QVERIFY(quick.finishedAfterMs() < slow.finishedAfterMs());
        // The late answers must be the real book, not a refusal that took its time.
        QCOMPARE(parse(slow.body())[QStringLiteral("showapi_fee_num")].toInt(), 1);
        QCOMPARE(parse(slowTwo.body())[QStringLiteral("msg")].toString(), QStringLiteral("成功"));
    }

    void textMessage()
    {
        const QString message = QStringLiteral("【Quenby】欢迎使用Shelfwick，注册验证码：042917，只用于当次注册。");
        // Three arguments fill the three lowest markers, so the escapes %20 and %26 stay as they
        // are; a fourth argument would overwrite one. Unescaped, the ampersand would end the
        // number at "138 0013".
        const QString query = QStringLiteral("/sms?u=%1&p=%2&m=138%200013%268000&c=%3")
                                  .arg(smsAccount, smsDigest, QString::fromLatin1(message.toUtf8().toPercentEncoding()));
        const HttpFetch::Headers headers = {{"Content-Type", "application/x-www-form-urlencoded;charset=utf-8"}};

        HttpFetch sent("GET", m_stub.url(query), headers);
        QVERIFY(sent.wait());
        QCOMPARE(sent.body(), QByteArray("0"));
        // The log must show number and message decoded, though both were sent percent-encoded.
        QVERIFY2(log().contains(QStringLiteral("text message to \"138 0013&8000\": ") + message), qPrintable(log()));

        HttpFetch wrongDigest("GET", m_stub.url(QString(query).replace(smsDigest, QString(32, QLatin1Char('1')))),
                              headers);
        QVERIFY(wrongDigest.wait());
        QVERIFY(wrongDigest.body() != QByteArray("0"));
        HttpFetch wrongAccount("GET", m_stub.url(QString(query).replace(smsAccount, QStringLiteral("other"))),
                               headers);
        QVERIFY(wrongAccount.wait());
        QVERIFY(wrongAccount.body() != QByteArray("0"));
    }

    // Runs after the others: every request so far, and one with a secret where none belongs,
    // is in the log with each credential hidden.
    void logHidesCredentials()
    {
        // The digest also stands under "note", so hiding only the values of known parameter names
        // would not pass.
        HttpFetch stray("POST", m_stub.url(QStringLiteral("/isbn/query")), interfaceTwoHeaders(),
                        "isbn=1&note=" + smsDigest.toUtf8() + "&p=" + smsDigest.toUtf8());
        QVERIFY(stray.wait());

        // Run alone, this slot fails: the interface one request looked for below was logged by
        // earlier slots.
        const QString text = log();
        QVERIFY(text.contains(QStringLiteral("/2218-1?isbn=9787536692930&showapi_appid=***")));
        QVERIFY(text.contains(QStringLiteral("body: isbn=") + nullsBook));
        QVERIFY(text.contains(QStringLiteral("Authorization: Appcode ***")));
        QVERIFY(text.contains(QStringLiteral("X-Ca-Stage: RELEASE")));
        for (const QString& secret : {sign, appCode, appKey, smsDigest})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        // The appid is short enough to occur inside other digits, so it is searched for together
        // with its parameter name.
        QVERIFY(!text.contains(QStringLiteral("showapi_appid=") + appId));
        QVERIFY(!text.contains(QStringLiteral("u=") + smsAccount));
    }

    void credentialsFromSettingsFile()
    {
        const QString ini = m_dir.filePath(QStringLiteral("Shelfwick.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Interface1]\nAppId=%1\nSign=%2\n[Interface2]\nAppCode=%3\nAppKey=%4\n"
                               "[TextMessageGateway]\nAccount=%5\nPasswordDigest=%6\n")
                    .arg(appId, sign, appCode, appKey, smsAccount, smsDigest)
                    .toUtf8());
        // Closing flushes the text to disk before the program reads it.
        f.close();

        StubProcess stub;
        QVERIFY(stub.start({QStringLiteral("--settings"), ini, QStringLiteral("--log"),
                            m_dir.filePath(QStringLiteral("second.log"))}));
        // Only the gateway's credentials are tried here; an answer of "0" shows they came from the
        // file.
        HttpFetch sent("GET", stub.url(QStringLiteral("/sms?u=%1&p=%2&m=1&c=x").arg(smsAccount, smsDigest)));
        QVERIFY(sent.wait());
        QCOMPARE(sent.body(), QByteArray("0"));
    }

    void refusesToStartWithoutCredentials()
    {
        QProcess process;
        process.start(QStringLiteral(STUB_SERVICES_PROGRAM),
                      credentialArguments().mid(0, 10));  // no --sms-digest
        // A program that started serving despite the missing option would still be running, and
        // this wait would fail.
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--sms-digest"));
        // No port line either, so a caller waiting for an address is never given one.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }
};

SHELFWICK_TEST_MAIN(TestStubServices)
#include "tst_stub_services.moc"
