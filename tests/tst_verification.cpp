// Verification codes and their text message: the codes themselves, UrlEncodeUtf8, the exact
// request the gateway gets, and each window holding a code of its own.
#include "support/AccountWindows.h"
#include "support/TestMain.h"

#include "accounts/FrmForget.h"
#include "accounts/FrmReg.h"
#include "accounts/TextMessageGateway.h"
#include "accounts/UrlCode.h"
#include "accounts/VerificationCode.h"
#include "shared/MessageBox.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

namespace {
const QString sent = QStringLiteral("注册验证码已发送到你的注册手机上,请注意查收!");
const QString wrongCode = QStringLiteral("验证码输入错误,请重新输入!");
}  // namespace

class TestVerification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = AccountDatabase::missingEnvironment();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Six digits with leading zeros, every digit in every place, and no two draws alike beyond
    // chance: draws made within the same millisecond differ, as a clock-seeded generator's would not.
    void codesAreSixUnpredictableDigits()
    {
        const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
        constexpr int draws = 3000;
        QSet<QString> distinct;
        int leadingZero = 0;
        int seen[6][10] = {};
        for (int i = 0; i < draws; ++i) {
            const QString code = MakeVerificationCode();
            QVERIFY2(sixDigits.match(code).hasMatch(), qPrintable(code));
            distinct.insert(code);
            if (code.startsWith(QLatin1Char('0')))
                ++leadingZero;
            for (int place = 0; place < 6; ++place)
                ++seen[place][code.at(place).digitValue()];
        }
        // About 4.5 repeats are expected among 3000 draws of a million.
        QVERIFY2(distinct.size() >= draws - 25, qPrintable(QString::number(distinct.size())));
        // A tenth start with 0: 300 expected, fewer than 200 is not chance.
        QVERIFY2(leadingZero >= 200 && leadingZero <= 400, qPrintable(QString::number(leadingZero)));
        for (int place = 0; place < 6; ++place) {
            for (int digit = 0; digit < 10; ++digit)
                QVERIFY2(seen[place][digit] >= 200, qPrintable(QStringLiteral("%1 at %2").arg(digit).arg(place)));
        }
    }

    void urlEncodeUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("注") << QStringLiteral("注") << QStringLiteral("%E6%B3%A8");
        QTest::newRow("é") << QStringLiteral("é") << QStringLiteral("%C3%A9");
        QTest::newRow("below 128 unchanged, none escaped")
            << QStringLiteral("Shelfwick 012345 &=+%?#/~\x7f") << QStringLiteral("Shelfwick 012345 &=+%?#/~\x7f");
        QTest::newRow("two-byte bounds") << QString(QChar(0x80)) + QChar(0x7FF) << QStringLiteral("%C2%80%DF%BF");
        QTest::newRow("three-byte bounds") << QString(QChar(0x800)) + QChar(0xFFFF)
                                           << QStringLiteral("%E0%A0%80%EF%BF%BF");
        QTest::newRow("full-width punctuation")
            << QStringLiteral("【，：。】") << QStringLiteral("%E3%80%90%EF%BC%8C%EF%BC%9A%E3%80%82%E3%80%91");
        // U+1F600: the halves D83D and DE00, three bytes each, not one four-byte sequence.
        QTest::newRow("outside the BMP") << QStringLiteral("a\U0001F600b") << QStringLiteral("a%ED%A0%BD%ED%B8%80b");
    }

    void urlEncodeUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(UrlEncodeUtf8(text), encoded);
    }

    void wholeMessageEncoded()
    {
        QCOMPARE(verificationMessage(QStringLiteral("004217")),
                 QStringLiteral("【Quenby】欢迎使用Shelfwick，注册验证码：004217，只用于当次注册。"));
        QCOMPARE(UrlEncodeUtf8(verificationMessage(QStringLiteral("004217"))),
                 QStringLiteral("%E3%80%90Quenby%E3%80%91%E6%AC%A2%E8%BF%8E%E4%BD%BF%E7%94%A8Shelfwick%EF%BC%8C"
                                "%E6%B3%A8%E5%86%8C%E9%AA%8C%E8%AF%81%E7%A0%81%EF%BC%9A004217%EF%BC%8C"
                                "%E5%8F%AA%E7%94%A8%E4%BA%8E%E5%BD%93%E6%AC%A1%E6%B3%A8%E5%86%8C%E3%80%82"));
    }

    // Method, path, keys in order, the one header, no body; "m" escaped by RFC 3986 (a blank and
    // "&" included), "c" as UrlEncodeUtf8 gives it; the gateway's answer never read for its meaning.
    void gatewayRequest_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QByteArray>("m");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("digits, sent") << "13800138000" << QByteArray("13800138000") << 200 << QByteArray("0");
        QTest::newRow("blank and &, refused") << "138 0013&80" << QByteArray("138%200013%2680") << 200
                                              << QByteArray("30");
        QTest::newRow("quotes, = and non-ASCII, server error")
            << "1'3\"=+号%/?" << QByteArray("1%273%22%3D%2B%E5%8F%B7%25%2F%3F") << 500 << QByteArray("oops");
    }

    void gatewayRequest()
    {
        QFETCH(QString, number);
        QFETCH(QByteArray, m);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        AccountWindows f;
        f.gateway().setReply(loopback::Reply::text(answer, status));

        SendVerificationText(nullptr, number, QStringLiteral("012345"));

        QCOMPARE(MessageBox::shownTexts(), QStringList{sent});
        QCOMPARE(MessageBox::shown().first().title, QStringLiteral("信息提示"));
        QCOMPARE(f.textsSent(), 1);
        const loopback::Request r = f.gateway().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/sms"));
        const QByteArray c = UrlEncodeUtf8(verificationMessage(QStringLiteral("012345"))).toLatin1();
        QCOMPARE(r.query,
                 "u=" + f.gatewayAccount.toLatin1() + "&p=" + f.gatewayDigest.toLatin1() + "&m=" + m + "&c=" + c);
        QCOMPARE(QUrl::fromPercentEncoding(m), number);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded;charset=utf-8"));
        QCOMPARE(r.headerNames().count("Content-Type"), 1);
        // Beside it only what the transport adds of its own.
        const QByteArrayList transport = {"Host", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent",
                                          "Content-Length"};
        for (const QByteArray& name : r.headerNames())
            QVERIFY2(name == "Content-Type" || transport.contains(name), name.constData());
        QVERIFY(!r.hasHeader("Content-Length") || r.header("Content-Length") == "0");
        QVERIFY(r.body.isEmpty());
    }

    // No whole answer: the platform's description in the box, never the digest of the address.
    // An answer that trickles on is given up 30 s after the send, however busy the gateway is.
    void gatewayFailureShown_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("box");  // how it starts
        QTest::newRow("closed port") << "closed port" << "服务器拒绝连接";
        QTest::newRow("closed without answer") << "closed without answer" << "服务器关闭了连接";
        QTest::newRow("answer broken off") << "broken" << "连接在回复途中断开";
        QTest::newRow("answer trickling on") << "trickling" << "连接服务器超时";
    }

    void gatewayFailureShown()
    {
        QFETCH(QString, fault);
        QFETCH(QString, box);
        AccountWindows f;
        if (fault == QLatin1String("closed port")) {
            f.pointGatewayAtClosedPort();
        } else if (fault == QLatin1String("closed without answer")) {
            f.gateway().setReply(loopback::Reply::closeWithoutAnswer());
        } else if (fault == QLatin1String("broken")) {
            loopback::Reply broken;
            broken.rawResponse = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0";
            broken.closeAfter = true;
            f.gateway().setReply(broken);
        } else {
            f.gateway().setReply(loopback::Reply::text(QByteArray(200, '0')).trickled(200));
        }

        QElapsedTimer clock;
        clock.start();
        SendVerificationText(nullptr, QStringLiteral("13800138000"), QStringLiteral("012345"));
        const qint64 took = clock.elapsed();

        const QStringList boxes = MessageBox::shownTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(box), qPrintable(boxes.first()));
        QVERIFY2(!boxes.first().contains(f.gatewayDigest), qPrintable(boxes.first()));
        QCOMPARE(MessageBox::shown().first().title, QStringLiteral("信息提示"));
        if (fault == QLatin1String("trickling"))
            QVERIFY2(took >= 29500 && took < 32000, qPrintable(QString::number(took)));
    }

    // A code made in one window is refused by the other, both ways; the code check comes before
    // any lookup, so an unregistered number tells a refused code from an accepted one.
    void eachWindowHoldsItsOwnCode()
    {
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("pw"), QStringLiteral("13900000001"));

        FrmReg reg;
        reg.show();
        fill(&reg, {{"Text1", QStringLiteral("bob")}, {"Text4", QStringLiteral("13900000002")}});
        click(&reg, "Command3");
        const QString regCode = f.lastCode();
        QCOMPARE(f.lastNumber(), QStringLiteral("13900000002"));

        FrmForget forget;
        forget.show();
        fill(&forget, {{"Text1", QStringLiteral("13900000001")}});
        click(&forget, "Command3");
        const QString forgetCode = f.lastCode();
        QCOMPARE(f.lastNumber(), QStringLiteral("13900000001"));
        QCOMPARE(MessageBox::shownTexts(), (QStringList{sent, sent}));
        MessageBox::clearShown();

        // The retrieval window, the registration window's number and code.
        fill(&forget, {{"Text1", QStringLiteral("13900000002")}, {"Text2", regCode}});
        click(&forget, "Command1");
        // The registration window, the retrieval window's number and code (registered: a
        // duplicate, were the code taken).
        fill(&reg, {{"Text2", QStringLiteral("pw")}, {"Text4", QStringLiteral("13900000001")}, {"Text5", forgetCode}});
        click(&reg, "Command1");
        QCOMPARE(MessageBox::shownTexts(), (QStringList{wrongCode, wrongCode}));
        QVERIFY(forget.isVisible());
        QVERIFY(reg.isVisible());

        // Each window's own code still works.
        MessageBox::clearShown();
        fill(&reg, {{"Text4", QStringLiteral("13900000002")}, {"Text5", regCode}});
        click(&reg, "Command1");
        fill(&forget, {{"Text1", QStringLiteral("13900000001")}, {"Text2", forgetCode}});
        click(&forget, "Command1");
        QCOMPARE(MessageBox::shownTexts(),
                 (QStringList{QStringLiteral("新用户注册成功"),
                              QStringLiteral("你注册的用户账号是：alice 用户密码是：pw\r\n请牢记!!!")}));
    }
};

SHELFWICK_TEST_MAIN(TestVerification)
#include "tst_verification.moc"
