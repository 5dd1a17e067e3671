// The password-retrieval window: its layout, every check of both buttons in order, the account
// shown for a number, texts that look like SQL, the account server failing or silent, and the
// held code.
#include "support/AccountTableLock.h"
#include "support/AccountWindows.h"
#include "support/ModalWindow.h"
#include "support/TestMain.h"

#include "accounts/FrmForget.h"
#include "shared/MessageBox.h"

#include <QElapsedTimer>

#include <optional>


namespace {
const QString sent = QStringLiteral("注册验证码已发送到你的注册手机上,请注意查收!");
const QString wrongCode = QStringLiteral("验证码输入错误,请重新输入!");
const QString unknownNumber = QStringLiteral("你输入的注册电话不存在!");

QString shownAccount(const QString& account, const QString& password)
{
    return QStringLiteral("你注册的用户账号是：") + account + QStringLiteral(" 用户密码是：") + password +
           QStringLiteral("\r\n请牢记!!!");
}

// "获取验证码" for this number; returns the code the gateway was asked to send, or empty.
QString requestCode(AccountWindows& f, QWidget* window, const QString& number)
{
    fill(window, {{"Text1", number}});
    const int before = f.textsSent();
    click(window, "Command3");
    return f.textsSent() > before ? f.lastCode() : QString();
}

}  // namespace

class TestRetrieval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = AccountDatabase::missingEnvironment();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // First of all: before any code of this window since the program started, no code counts.
    void noCodeBeforeTheFirstRequest()
    {
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        FrmForget w;
        w.show();
        fill(&w, {{"Text1", QStringLiteral("13900000001")}, {"Text2", QStringLiteral("000000")}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(), QStringList{wrongCode});
        QVERIFY(w.isVisible());
    }

    void layout()
    {
        MessageBox::clearShown();
        QWidget owner;
        owner.show();
        whenModalOpens([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmForget"));
            verifyFixedModalWindow(w, &owner, QStringLiteral("账号密码找回"), QSize(400, 318));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QTest::qWaitForWindowActive(w));
            verifyAccountWindowLayout(
                w, {QRect(32, 142, 329, 111),
                    {{"Label4", {16, 30, 77, 23}},   {"Text1", {86, 26, 141, 25}}, {"Label3", {230, 32, 15, 15}},
                     {"Command3", {242, 26, 71, 25}}, {"Label5", {30, 70, 55, 23}}, {"Text2", {86, 66, 141, 25}},
                     {"Label10", {230, 72, 15, 15}}},
                    {{"Command1", {70, 266, 115, 39}}, {"Command2", {212, 266, 115, 39}}},
                    {{"Label4", "注册电话:"}, {"Label5", "验证码:"}, {"Label3", "*"}, {"Label10", "*"}},
                    {{"Command1", "找回密码"}, {"Command2", "取消返回"}, {"Command3", "获取验证码"}},
                    {"Text1", "Text2", "Command1", "Command2"},
                    QStringLiteral(":/images/banner-welcome.png"),
                    QSize(400, 138),
                    {"Text2", "Command2", "Command1", "Text1", "Command3"}});
            if (QTest::currentTestFailed())
                return;
            // The code shows as typed.
            QCOMPARE(box(w, "Text2")->echoMode(), QLineEdit::Normal);

            click(w, "Command2");
        });
        FrmForget window(&owner);
        QCOMPARE(window.exec(), int(QDialog::Rejected));
    }

    // Each check of both buttons in its order; alice (13900000001) and bob (13900000002) are
    // registered, and a code is held for alice's number first.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");  // "<code>": the held one, "<other>": another
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentTo");
        QTest::addColumn<bool>("closes");

        // "获取验证码" and "找回密码"
        const QString get = QStringLiteral("Command3");
        const QString find = QStringLiteral("Command1");
        QTest::newRow("get: empty") << get << "" << "" << "请确定注册电话!" << "" << false;
        QTest::newRow("get: blanks") << get << "   " << "" << "请确定注册电话!" << "" << false;
        QTest::newRow("get: 10 characters") << get << "1390000000" << "" << "注册电话格式有错误,请确认!" << ""
                                            << false;
        QTest::newRow("get: 12 characters") << get << "139000000012" << "" << "注册电话格式有错误,请确认!" << ""
                                            << false;
        QTest::newRow("get: not registered") << get << "13900000003" << "" << unknownNumber << "" << false;
        QTest::newRow("get: blanks around") << get << "  13900000002 " << "" << sent << "13900000002" << false;
        QTest::newRow("get: 11 letters, registered") << get << "abcdefghijk" << "" << sent << "abcdefghijk" << false;

        // The account database ends a text at U+0000: refused before any query or code is sent.
        const QString nul(QChar(0));
        QTest::newRow("get: U+0000 in the number") << get << "1390000000" + nul << ""
                                                   << "注册电话中含有空字符(U+0000),请删除后重新输入!" << "" << false;
        QTest::newRow("find: U+0000 in the number") << find << "13900000001" + nul << "<code>"
                                                    << "注册电话中含有空字符(U+0000),请删除后重新输入!" << "" << false;
        QTest::newRow("find: both empty") << find << "" << "" << "请确定注册电话!" << "" << false;
        QTest::newRow("find: code blanks") << find << "13900000001" << "  " << "请输入验证码!" << "" << false;
        QTest::newRow("find: wrong code") << find << "13900000001" << "<other>" << wrongCode << "" << false;
        QTest::newRow("find: another registered number")
            << find << "13900000002" << "<code>" << wrongCode << "" << false;
        QTest::newRow("find: blanks around both") << find << " 13900000001  " << "  <code> "
                                                  << shownAccount("alice", "secret") << "" << true;
    }

    void checksInOrder()
    {
        QFETCH(QString, button);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, sentTo);
        QFETCH(bool, closes);
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        f.accounts().addUser(QStringLiteral("bob"), QStringLiteral("hunter2"), QStringLiteral("13900000002"));
        f.accounts().addUser(QStringLiteral("carol"), QStringLiteral("x"), QStringLiteral("abcdefghijk"));
        FrmForget w;
        w.show();
        const QString held = requestCode(f, &w, QStringLiteral("13900000001"));
        QCOMPARE(held.size(), 6);
        MessageBox::clearShown();
        f.gateway().clearRequests();

        code.replace(QStringLiteral("<code>"), held).replace(QStringLiteral("<other>"), otherCode(held));
        fill(&w, {{"Text1", number}, {"Text2", code}});
        click(&w, button.toLatin1().constData());

        QCOMPARE(MessageBox::shownTexts(), QStringList{message});
        QCOMPARE(f.textsSent(), sentTo.isEmpty() ? 0 : 1);
        if (!sentTo.isEmpty())
            QCOMPARE(f.lastNumber(), sentTo);
        QCOMPARE(w.isVisible(), !closes);
        if (!closes)
            QCOMPARE(texts(&w, {"Text1", "Text2"}), (QStringList{number, code}));
        QCOMPARE(openConnections(), 0);
        // Nothing written, ever.
        QCOMPARE(f.accounts().users().size(), 3);
    }

    // Shown modally: the code for a number shows its account and password; the window closes
    // with the connection still open under the message; the code stays held for a later window.
    // With two rows for the number only the first shows; a NULL shows as empty text.
    void fullRetrieval()
    {
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        f.accounts().addUser(QStringLiteral("张三"), QStringLiteral(" 密 码 "), QStringLiteral("13900000005"));
        f.accounts().addUser(QStringLiteral("李四"), QStringLiteral("other"), QStringLiteral("13900000005"));
        QList<int> connectionsAtBox;
        MessageBox::setOnShown([&](const MessageBox::Shown&) { connectionsAtBox << openConnections(); });
        QWidget owner;
        owner.show();
        QString code;
        whenModalOpens([&](QWidget* w) {
            QTest::keyClicks(box(w, "Text1"), QStringLiteral("13900000005"));
            click(w, "Command3");
            QCOMPARE(MessageBox::shownTexts(), QStringList{sent});
            code = f.lastCode();
            // The registration's wording: both windows send the same text.
            QCOMPARE(QUrl::fromPercentEncoding(f.gateway().lastRequest().queryValue("c")),
                     QStringLiteral("【Quenby】欢迎使用Shelfwick，注册验证码：%1，只用于当次注册。").arg(code));
            QTest::keyClicks(box(w, "Text2"), code);
            click(w, "Command1");
        });
        FrmForget first(&owner);
        QCOMPARE(first.exec(), int(QDialog::Accepted));
        QCOMPARE(MessageBox::shownTexts(),
                 (QStringList{sent, shownAccount(QStringLiteral("张三"), QStringLiteral(" 密 码 "))}));
        QCOMPARE(connectionsAtBox, (QList<int>{0, 1}));
        QCOMPARE(openConnections(), 0);

        // A later window, the same number and code; the row's password gone to NULL.
        f.accounts().exec(QStringLiteral("update bookusers set 用户密码 = null"));
        MessageBox::clearShown();
        FrmForget again;
        again.show();
        QCOMPARE(texts(&again, {"Text1", "Text2"}), (QStringList{QString(), QString()}));
        fill(&again, {{"Text1", QStringLiteral("13900000005")}, {"Text2", code}});
        click(&again, "Command1");
        QCOMPARE(MessageBox::shownTexts(), QStringList{shownAccount(QStringLiteral("张三"), QString())});
        QVERIFY(!again.isVisible());

        // The rows deleted meanwhile: not found, and the window closes all the same.
        f.accounts().exec(QStringLiteral("delete from bookusers where 注册电话 = '13900000005'"));
        MessageBox::clearShown();
        FrmForget third;
        third.show();
        fill(&third, {{"Text1", QStringLiteral("13900000005")}, {"Text2", code}});
        click(&third, "Command1");
        QCOMPARE(MessageBox::shownTexts(), QStringList{unknownNumber});
        QVERIFY(!third.isVisible());
        QCOMPARE(third.result(), int(QDialog::Accepted));
    }

    // Two codes in a row: only the second counts. A number nobody holds makes no code, and the
    // code held before still works for its own number.
    void heldCodeReplacedNotByAFailedLookup()
    {
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        FrmForget w;
        w.show();
        const QString first = requestCode(f, &w, QStringLiteral("13900000001"));
        QString second;
        do
            second = requestCode(f, &w, QStringLiteral("13900000001"));
        while (second == first);
        QCOMPARE(second.size(), 6);
        QCOMPARE(requestCode(f, &w, QStringLiteral("13900000009")), QString());
        MessageBox::clearShown();
        fill(&w, {{"Text1", QStringLiteral("13900000001")}, {"Text2", first}});
        click(&w, "Command1");
        fill(&w, {{"Text2", second}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(),
                 (QStringList{wrongCode, shownAccount(QStringLiteral("alice"), QStringLiteral("secret"))}));
    }

    // A number with quotation marks or SQL in it finds its own row only, and the account's texts
    // show as stored.
    void textsTakenLiterally_data()
    {
        QTest::addColumn<QString>("number");  // 11 characters
        QTest::newRow("quotation marks") << "13'0\"000000";
        QTest::newRow("always true") << "' or ''=''-";
        QTest::newRow("second statement") << "1;drop--xxx";
        QTest::newRow("backslashes") << "\\'\\'\\'\\'\\'1";
        QTest::newRow("placeholder and percent") << "%_?%_?%_?%_";
    }

    void textsTakenLiterally()
    {
        QFETCH(QString, number);
        QCOMPARE(number.size(), 11);
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        f.accounts().addUser(QStringLiteral("O'Brien \"x\""), QStringLiteral("a' or 1=1 --"), number);
        FrmForget w;
        w.show();
        const QString code = requestCode(f, &w, number);
        QCOMPARE(f.lastNumber(), number);
        fill(&w, {{"Text2", code}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(),
                 (QStringList{sent, shownAccount(QStringLiteral("O'Brien \"x\""), QStringLiteral("a' or 1=1 --"))}));

        // A look-alike of the number that is not held by any row.
        FrmForget other;
        other.show();
        MessageBox::clearShown();
        QCOMPARE(requestCode(f, &other, QStringLiteral("' or '1'='1")), QString());
        QCOMPARE(MessageBox::shownTexts(), QStringList{unknownNumber});
    }

    // The account server down or not answering at either button: one clear message without the
    // login's password, no code made, no account shown, the window open as it was, nothing left
    // open (a connection given up ends once the server lets go of it); the held code still works
    // once the server is back.
    void accountServerFailures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // the start of the one box
        const QString noAnswer = QStringLiteral("账号数据库没有应答, 请稍后再试。");
        QTest::newRow("获取验证码, server down") << "Command3" << "down" << "无法连接账号数据库";
        QTest::newRow("找回密码, server down") << "Command1" << "down" << "无法连接账号数据库";
        QTest::newRow("获取验证码, table locked") << "Command3" << "locked" << noAnswer;
        QTest::newRow("找回密码, table locked") << "Command1" << "locked" << noAnswer;
    }

    void accountServerFailures()
    {
        QFETCH(QString, button);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        FrmForget w;
        w.show();
        const QString code = requestCode(f, &w, QStringLiteral("13900000001"));
        fill(&w, {{"Text2", code}});

        std::optional<AccountTableLock> lock;
        if (fault == QLatin1String("down"))
            f.stopAccountServer();
        else
            lock.emplace(f.accounts(), AccountTableLock::Mode::ReadsAndWrites);
        MessageBox::clearShown();
        QElapsedTimer clock;
        clock.start();
        click(&w, button.toLatin1().constData());
        const qint64 took = clock.elapsed();
        const QStringList shown = MessageBox::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        QVERIFY2(!shown.first().contains(f.accounts().password()), qPrintable(shown.first()));
        if (lock)
            QVERIFY2(took >= 9500 && took < 12000, qPrintable(QString::number(took)));
        else
            QCOMPARE(openConnections(), 0);
        QCOMPARE(f.textsSent(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(texts(&w, {"Text1", "Text2"}), (QStringList{QStringLiteral("13900000001"), code}));

        if (lock)
            lock->release();
        else
            f.restartAccountServer();
        QTRY_COMPARE(openConnections(), 0);
        MessageBox::clearShown();
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{shownAccount(QStringLiteral("alice"), QStringLiteral("secret"))});
    }
};

SHELFWICK_TEST_MAIN(TestRetrieval)
#include "tst_retrieval.moc"
