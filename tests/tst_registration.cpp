// The registration window: its layout, every check of both buttons in order, duplicates by name
// or by number, texts that look like SQL, the account server or the gateway failing or silent,
// the held code (replaced, surviving the window), a full registration, and the way from
// registration through retrieval to a login with the new account.
#include "support/AccountTableLock.h"
#include "support/AccountWindows.h"
#include "support/MainWindowFixture.h"
#include "support/ModalWindow.h"
#include "support/TestMain.h"

#include "accounts/FrmReg.h"
#include "accounts/FrmWelcome.h"
#include "shared/MessageBox.h"
#include "shared/PubVar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <optional>

namespace {
// These texts are compared whole, punctuation included, so a change to the wording shown by the
// window has to be made here as well.
const QString sent = QStringLiteral("注册验证码已发送到你的注册手机上,请注意查收!");
const QString wrongCode = QStringLiteral("验证码输入错误,请重新输入!");
const QString registered = QStringLiteral("新用户注册成功");
// The two duplicate messages differ by one character: with 要 it comes from the code button,
// without it from the register button. The tests use that to tell which button's check answered.
const QString duplicateAtCode = QStringLiteral("你要注册的用户信息已经存在(用户账号\\联系电话存在重复)!");
const QString duplicateAtRegister = QStringLiteral("你注册的用户信息已经存在(用户账号\\联系电话存在重复)!");

// The order is account, password, number, code, the same as in the typed lists of checksInOrder.
// texts() results are compared with such lists position by position, so reordering the names
// breaks those comparisons.
const std::initializer_list<const char*> boxes = {"Text1", "Text2", "Text4", "Text5"};

// "获取验证码" with these texts; returns the code the gateway was asked to send.
QString requestCode(AccountWindows& f, QWidget* window, const QString& account, const QString& number)
{
    // Only the account and the number are filled in; a password or code already typed stays, and
    // duplicates() relies on that to see that both survive a refusal.
    fill(window, {{"Text1", account}, {"Text4", number}});
    // The count is taken before the click because the last code alone could be an older one. When
    // the window refuses, the count stays the same and an empty string is returned, which callers
    // read as "no text went out".
    const int before = f.textsSent();
    click(window, "Command3");
    return f.textsSent() > before ? f.lastCode() : QString();
}

QStringList row(const char* account, const char* password, const char* number)
{
    return {QString::fromUtf8(account), QString::fromUtf8(password), QString::fromUtf8(number)};
}

// Every row without its registration time.
QList<QStringList> accountsWithoutTime(AccountWindows& f)
{
    // The time is the last column, so a row of account, password, number and time becomes
    // comparable with row(). Rows are compared by position, so expected lists of several rows must
    // be in the same order.
    QList<QStringList> rows = f.accounts().users();
    for (QStringList& r : rows)
        r.removeLast();
    return rows;
}

}  // namespace

// The held code belongs to the program, not to a window or a test: it outlives both. Qt Test runs
// the slots in the order they are declared, so noCodeBeforeTheFirstRequest has to stay ahead of
// every test that requests a code. The later tests that register first request a code of their
// own, and so do not depend on what an earlier test left held.
class TestRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before all test functions and skips them if it fails, so a missing
    // database environment is reported once with its description instead of as a failure of each
    // test.
    void initTestCase()
    {
        const QString missing = AccountDatabase::missingEnvironment();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // First of all: before any code of this window since the program started, no code counts.
    void noCodeBeforeTheFirstRequest()
    {
        AccountWindows f;
        FrmReg w;
        w.show();
        // Two codes of the right length and one blank. The first two must fail against a held code
        // that does not exist yet; the blank never gets that far, because the check for an empty
        // code comes first. Hence two wrong-code messages and then the request to enter a code.
        for (const QString& code : {QStringLiteral("000000"), QStringLiteral("123456"), QStringLiteral(" ")}) {
            fill(&w, {{"Text1", QStringLiteral("newuser")}, {"Text2", QStringLiteral("pw")},
                      {"Text4", QStringLiteral("13911112222")}, {"Text5", code}});
            click(&w, "Command1");
        }
        QCOMPARE(MessageBox::shownTexts(), (QStringList{wrongCode, wrongCode, QStringLiteral("请输入验证码!")}));
        QVERIFY(f.accounts().users().isEmpty());
        QVERIFY(w.isVisible());
    }

    void layout()
    {
        MessageBox::clearShown();
        QWidget owner;
        owner.show();
        // The callback has to be set up before exec(), which does not return until the dialog
        // closes. It runs while exec() is waiting, and its last step, the click on Command2, is
        // what ends the dialog with Rejected.
        whenModalOpens([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmReg"));
            verifyFixedModalWindow(w, &owner, QStringLiteral("新用户注册"), QSize(354, 482));
            // A failed check inside a helper returns only from that helper. Asking
            // currentTestFailed() stops the callback here, so that later checks do not pile up on
            // a window already known to be wrong.
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QTest::qWaitForWindowActive(w));
            // The first list of positions is relative to the frame at (10, 134), the second to the
            // window. Line1 at y 104 in the frame is therefore at 134 + 104 = 238 in the window,
            // where the pixel is read below. Command1 and Command2 at y 352 lie under the frame,
            // which ends at 134 + 201 = 335.
            verifyAccountWindowLayout(
                w, {QRect(10, 134, 329, 201),
                    {{"Label1", {16, 28, 77, 23}},    {"Text1", {84, 24, 209, 25}},     {"Label6", {300, 26, 15, 15}},
                     {"Label2", {16, 68, 77, 23}},    {"Text2", {84, 64, 209, 25}},     {"Label7", {300, 66, 15, 15}},
                     {"Line1", {10, 104, 306, 1}},    {"Label4", {16, 124, 77, 23}},    {"Text4", {86, 120, 141, 25}},
                     {"Label3", {230, 126, 15, 15}},  {"Command3", {242, 120, 71, 25}}, {"Label5", {30, 164, 55, 23}},
                     {"Text5", {86, 160, 141, 25}},   {"Label10", {230, 166, 15, 15}}},
                    {{"Command1", {48, 352, 115, 39}}, {"Command2", {190, 352, 115, 39}}},
                    {{"Label1", "用户账号"}, {"Label2", "用户密码"}, {"Label4", "注册电话:"}, {"Label5", "验证码:"},
                     {"Label6", "*"}, {"Label7", "*"}, {"Label3", "*"}, {"Label10", "*"}},
                    {{"Command1", "确认注册"}, {"Command2", "取消返回"}, {"Command3", "获取验证码"}},
                    {"Text1", "Text2", "Text4", "Text5", "Command1", "Command2"},
                    QStringLiteral(":/images/banner-register.png"),
                    QSize(360, 124),
                    {"Text1", "Text2", "Text5", "Command2", "Command1", "Text4", "Command3"}});
            if (QTest::currentTestFailed())
                return;
            // The grey line between name and password, and number and code.
            QCOMPARE(w->grab().toImage().pixelColor(10 + 150, 134 + 104), QColor(192, 192, 192));

            // The password box: "*" for each character, no input method.
            QLineEdit* password = box(w, "Text2");
            // The echo mode only says that the text is masked; which character masks it is up to
            // the style. That is why the displayed text is checked separately: "ab c" has four
            // characters with its blank, so four asterisks.
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            password->setText(QStringLiteral("ab c"));
            QCOMPARE(password->displayText(), QStringLiteral("****"));
            QVERIFY(!password->testAttribute(Qt::WA_InputMethodEnabled));
            password->clear();

            click(w, "Command2");
        });
        FrmReg window(&owner);
        QCOMPARE(window.exec(), int(QDialog::Rejected));
    }

    // The program's skin is an application style sheet, in place before this window is made: the
    // password box still shows "*", and the asterisks and the line keep their colours.
    void lookUnderTheSkin()
    {
        QFile skin(QStringLiteral(SHELFWICK_BIN_DIR "/office.she"));
        QVERIFY(skin.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        // The style sheet belongs to the application and would colour every later test. A failed
        // check returns from the function at once, so the reset sits in a destructor. It is
        // declared before the window, which is therefore destroyed first and never restyled on the
        // way out.
        struct Unskin {
            ~Unskin() { qApp->setStyleSheet(QString()); }
        } unskin;
        FrmReg w;
        w.show();
        box(&w, "Text2")->setText(QStringLiteral("abc"));
        // A style sheet puts its own style in front of the one that normally supplies the mask
        // character, so the asterisks seen in layout() prove nothing for a skinned window.
        QCOMPARE(box(&w, "Text2")->displayText(), QStringLiteral("***"));
        QVERIFY(hasRedPixels(w.findChild<QLabel*>(QStringLiteral("Label10"))));
        // The point is (160, 238) in the window: x 150 lies within the line, which runs from 10 to
        // 315 in the frame, and y 104 is its single row of pixels.
        QCOMPARE(w.grab().toImage().pixelColor(10 + 150, 134 + 104), QColor(192, 192, 192));
    }

    // Each check of both buttons in its order; a code is held for 13911112222 first.
    void checksInOrder_data()
    {
        // The test function runs once per row, with fixture and window made anew. Plain literals
        // streamed into a row become QStrings read as UTF-8, so the Chinese messages need no
        // wrapper.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("typed");  // account, password, number, code ("<code>" the held one)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentTo");     // the number a new code went to, or empty
        QTest::addColumn<QStringList>("written");

        // "获取验证码" and "确认注册"
        const QString get = QStringLiteral("Command3");
        const QString reg = QStringLiteral("Command1");
        auto typed = [](const char* a, const char* p, const char* n, const char* c) {
            return QStringList{QString::fromUtf8(a), QString::fromUtf8(p), QString::fromUtf8(n), QString::fromUtf8(c)};
        };
        // With all boxes empty, both the account and the number are wrong. Only the account
        // message may appear, which fixes the order of the two checks and shows that the first
        // failure ends the click.
        QTest::newRow("get: all empty") << get << typed("", "", "", "") << "请确定用户账号!" << "" << QStringList();
        QTest::newRow("get: account blanks") << get << typed("   ", "pw", "13911112222", "") << "请确定用户账号!" << ""
                                             << QStringList();
        QTest::newRow("get: number empty") << get << typed("newuser", "", "", "") << "请确定联系电话!" << ""
                                           << QStringList();
        QTest::newRow("get: number blanks") << get << typed("newuser", "", "   ", "") << "请确定联系电话!" << ""
                                            << QStringList();
        // One character short and, in the next row, one too many: only exactly 11 passes.
        QTest::newRow("get: 10 characters") << get << typed("newuser", "", "1391111222", "")
                                            << "联系电话格式有错误,请确认!" << "" << QStringList();
        QTest::newRow("get: 12 characters") << get << typed("newuser", "", "139111122223", "")
                                            << "联系电话格式有错误,请确认!" << "" << QStringList();
        // The number is trimmed before it is measured: 14 characters are typed, 11 remain, and the
        // gateway gets the trimmed text. The empty password also shows that this button does not
        // ask for one.
        QTest::newRow("get: 11 with blanks around, password empty")
            << get << typed(" newuser ", "", "  13911113333 ", "") << sent << "13911113333" << QStringList();
        // Only the length is checked, not that the characters are digits.
        QTest::newRow("get: 11 letters") << get << typed("newuser", "", "abcdefghijk", "") << sent << "abcdefghijk"
                                         << QStringList();

        QTest::newRow("register: all empty") << reg << typed("", "", "", "") << "请确定用户账号!" << ""
                                             << QStringList();
        // The register rows fill one box wrongly and keep the others right, so the message can
        // come only from the check under test. The code typed is the held one, or the row would
        // not show that the earlier check stopped it.
        QTest::newRow("register: password blanks") << reg << typed("newuser", "  ", "13911112222", "<code>")
                                                   << "请确定用户密码!" << "" << QStringList();
        QTest::newRow("register: number blanks") << reg << typed("newuser", "pw", " ", "<code>")
                                                 << "请确定注册电话!" << "" << QStringList();
        QTest::newRow("register: code blanks") << reg << typed("newuser", "pw", "13911112222", "  ")
                                               << "请输入验证码!" << "" << QStringList();
        QTest::newRow("register: wrong code") << reg << typed("newuser", "pw", "13911112222", "<other>") << wrongCode
                                              << "" << QStringList();
        // A code counts only together with the number it was sent to. Here the code is right but
        // the number is another one of valid length, and the answer is the wrong-code message.
        QTest::newRow("register: number changed") << reg << typed("newuser", "pw", "13911113333", "<code>")
                                                  << wrongCode << "" << QStringList();
        // The register button has no length check of its own: nine characters get the wrong-code
        // message, not the one about the format, because no code is held for that number.
        QTest::newRow("register: number of 9, the code") << reg << typed("newuser", "pw", "139111122", "<code>")
                                                         << wrongCode << "" << QStringList();
        // The account database ends a text at U+0000: refused before any query or code is sent.
        const QString nul(QChar(0));
        // These lists are built from QStrings because typed() takes C strings, which would end at
        // the U+0000 and lose the very character being tested.
        QTest::newRow("get: U+0000 in the account") << get << QStringList{"new" + nul + "user", "", "13911113333", ""}
                                                    << "用户账号中含有空字符(U+0000),请删除后重新输入!" << "" << QStringList();
        // Ten digits and the U+0000 make 11 characters, so the length check alone would let this
        // number through. U+0000 is not white space either, so trimming does not remove it.
        QTest::newRow("get: U+0000 in the number") << get << QStringList{"newuser", "", "1391111333" + nul, ""}
                                                   << "联系电话中含有空字符(U+0000),请删除后重新输入!" << "" << QStringList();
        QTest::newRow("register: U+0000 in the account")
            << reg << QStringList{"newuser" + nul, "pw", "13911112222", "<code>"}
            << "用户账号中含有空字符(U+0000),请删除后重新输入!" << "" << QStringList();
        QTest::newRow("register: U+0000 in the password")
            << reg << QStringList{"newuser", "nul" + nul + "tail", "13911112222", "<code>"}
            << "用户密码中含有空字符(U+0000),请删除后重新输入!" << "" << QStringList();
        QTest::newRow("register: U+0000 in the number")
            << reg << QStringList{"newuser", "pw", nul + "13911112222", "<code>"}
            << "注册电话中含有空字符(U+0000),请删除后重新输入!" << "" << QStringList();
        // A hex escape takes in every hex digit that follows; \x01 ends correctly here only
        // because "u" is not one. Neither \x01 nor \x7f counts as white space, so the \x7f at the
        // end of the password survives trimming, and the tab inside it is kept too.
        QTest::newRow("register: other control characters stored as typed")
            << reg << typed("new\x01user", "p\tw\x7f", "13911112222", "<code>") << registered << ""
            << row("new\x01user", "p\tw\x7f", "13911112222");
        // All four texts are trimmed, the code included, but only at their ends: " p w  " is
        // stored as "p w".
        QTest::newRow("register: blanks around every text")
            << reg << typed("  newuser ", " p w  ", " 13911112222  ", "  <code> ") << registered << ""
            << row("newuser", "p w", "13911112222");
    }

    void checksInOrder()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, sentTo);
        QFETCH(QStringList, written);
        AccountWindows f;
        FrmReg w;
        w.show();
        // The code is requested in every row, also for those of Command3, so that each check is
        // seen with a valid code held for 13911112222.
        const QString code = requestCode(f, &w, QStringLiteral("newuser"), QStringLiteral("13911112222"));
        QCOMPARE(code.size(), 6);
        MessageBox::clearShown();
        // From here the count of texts starts at zero, so it speaks only of the click under test:
        // 1 if the row names a number in sentTo, otherwise 0.
        f.gateway().clearRequests();

        // The code is random, so the rows carry placeholders that are replaced here. Surrounding
        // blanks stay: with the code 123456, "  <code> " becomes "  123456 ". The result is also
        // what the box must still show after a refusal.
        typed[3].replace(QStringLiteral("<code>"), code).replace(QStringLiteral("<other>"), otherCode(code));
        fill(&w, {{"Text1", typed[0]}, {"Text2", typed[1]}, {"Text4", typed[2]}, {"Text5", typed[3]}});
        click(&w, button.toLatin1().constData());

        QCOMPARE(MessageBox::shownTexts(), QStringList{message});
        QCOMPARE(f.textsSent(), sentTo.isEmpty() ? 0 : 1);
        if (!sentTo.isEmpty())
            QCOMPARE(f.lastNumber(), sentTo);
        // The written column decides three things together: the row in the table, the window
        // closing, and the boxes. With nothing written the table is empty and the window stays
        // open with the typed texts untouched, blanks included.
        QCOMPARE(accountsWithoutTime(f), written.isEmpty() ? QList<QStringList>() : QList<QStringList>{written});
        QCOMPARE(w.isVisible(), written.isEmpty());
        if (written.isEmpty())
            QCOMPARE(texts(&w, boxes), typed);
        QCOMPARE(openConnections(), 0);
    }

    // A name or a number already there: "获取验证码" makes no code (the one held before still
    // works) and "确认注册" writes nothing when it turned up after the code went out. The
    // connection stays open until the message has been confirmed.
    void duplicates_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("number");
        QTest::newRow("by name") << "alice" << "13922223333";
        QTest::newRow("by number") << "bob" << "13900000001";
        QTest::newRow("both") << "alice" << "13900000001";
    }

    void duplicates()
    {
        QFETCH(QString, account);
        QFETCH(QString, number);
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        QList<int> connectionsAtBox;
        // The connections are counted at the moment a box is shown. Afterwards the difference
        // between closing before and closing after the message could no longer be seen.
        MessageBox::setOnShown([&](const MessageBox::Shown&) { connectionsAtBox << openConnections(); });

        FrmReg w;
        w.show();
        const QString earlier = requestCode(f, &w, QStringLiteral("carol"), QStringLiteral("13955556666"));
        QCOMPARE(earlier.size(), 6);
        fill(&w, {{"Text2", QStringLiteral("pw")}, {"Text5", QStringLiteral("123")}});
        QCOMPARE(requestCode(f, &w, account, number), QString());
        QCOMPARE(MessageBox::shownTexts(), (QStringList{sent, duplicateAtCode}));
        // The first box reports the code sent, with the connection already closed; the second
        // reports the duplicate while the connection is still open. It has to be gone once the
        // click is over.
        QCOMPARE(connectionsAtBox, (QList<int>{0, 1}));
        QCOMPARE(openConnections(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(texts(&w, boxes), (QStringList{account, QStringLiteral("pw"), number, QStringLiteral("123")}));

        // Registered elsewhere after the code went out.
        MessageBox::clearShown();
        connectionsAtBox.clear();
        // The one row is changed so that it clashes with carol and 13955556666 in the same way as
        // the data row did. "By name" makes it carol with 13900000001, "by number" alice with
        // 13955556666, "both" changes both. There is no where clause because the table holds just
        // this row.
        f.accounts().exec(QStringLiteral("update bookusers set 用户账号 = :'v1', 注册电话 = :'v2'"),
                          {account == QLatin1String("alice") ? QStringLiteral("carol") : QStringLiteral("alice"),
                           number == QLatin1String("13900000001") ? QStringLiteral("13955556666")
                                                                  : QStringLiteral("13900000001")});
        const QList<QStringList> before = f.accounts().users();
        // The code is the one requested before the refused attempt. Reaching the duplicate message
        // with it, rather than the wrong-code one, shows that the refusal did not replace it.
        fill(&w, {{"Text1", QStringLiteral("carol")}, {"Text4", QStringLiteral("13955556666")}, {"Text5", earlier}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(), QStringList{duplicateAtRegister});
        QCOMPARE(connectionsAtBox, QList<int>{1});
        QCOMPARE(openConnections(), 0);
        QCOMPARE(f.accounts().users(), before);
        QVERIFY(w.isVisible());
        QCOMPARE(texts(&w, boxes),
                 (QStringList{QStringLiteral("carol"), QStringLiteral("pw"), QStringLiteral("13955556666"), earlier}));

        // Gone again: the same code registers.
        f.accounts().exec(QStringLiteral("delete from bookusers"));
        MessageBox::clearShown();
        // The boxes are still filled from the attempt before, so the click needs no new input. It
        // succeeds only if the refused registration neither used up the code nor changed the
        // boxes.
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(), QStringList{registered});
        QCOMPARE(accountsWithoutTime(f), QList<QStringList>{row("carol", "pw", "13955556666")});
    }

    // Texts with quotation marks or that look like SQL are compared, stored and sent as they are:
    // none of them finds alice as a duplicate, and each is written as typed.
    void textsTakenLiterally_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("number");  // 11 characters
        // Each number has to be exactly 11 characters long, or the length check would refuse it
        // before it reached the database. Some rows are padded for that, such as the "-" at the
        // end of "always true".
        QTest::newRow("quotation marks") << "O'Brien \"小明\"" << "pa'ss\"word" << "13'0\"000000";
        QTest::newRow("always true") << "' or '1'='1" << "' or '1'='1" << "' or ''=''-";
        QTest::newRow("second statement") << "x'; drop table bookUsers; --" << "'); delete from bookUsers; --"
                                          << "1;drop--xxx";
        QTest::newRow("backslashes") << "\\' or 1=1 --" << "\\" << "\\'\\'\\'\\'\\'1";
        QTest::newRow("placeholder and percent") << "?" << "%" << "%_?%_?%_?%_";
    }

    void textsTakenLiterally()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, number);
        // This guards the data: a row edited to another length would otherwise fail further down,
        // at the missing code, where the cause is hard to see.
        QCOMPARE(number.size(), 11);
        AccountWindows f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("13900000001"));
        FrmReg w;
        w.show();
        const QString code = requestCode(f, &w, account, number);
        QCOMPARE(MessageBox::shownTexts(), QStringList{sent});
        QCOMPARE(f.lastNumber(), number);
        fill(&w, {{"Text2", password}, {"Text5", code}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts(), (QStringList{sent, registered}));
        QList<QStringList> expected = {row("alice", "secret", "13900000001"), {account, password, number}};
        // The table's rows are compared in sorted order, and where the new account belongs depends
        // on its name: "' or '1'='1" comes before alice, "x'; drop table..." after her.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(accountsWithoutTime(f), expected);
    }

    // The account server down at either button, not answering, or refusing the row: a clear
    // message without the login's password, no code made or sent, the window open as it was,
    // nothing left open (a connection given up ends once the server lets go of it). Nothing is
    // written, except by an insert that was given up: the server may still carry that out, and
    // the message says so. The held code still registers once the server is back.
    void accountServerFailures_data()
    {
        // The message column holds only the beginning of the expected text, since the rest may
        // carry details from the database.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString noAnswer = QStringLiteral("账号数据库没有应答, 请稍后再试。");
        QTest::newRow("获取验证码, server down") << "Command3" << "down" << "无法连接账号数据库";
        QTest::newRow("确认注册, server down") << "Command1" << "down" << "无法连接账号数据库";
        QTest::newRow("确认注册, row refused") << "Command1" << "refuse" << "新用户注册失败";
        QTest::newRow("确认注册, table gone") << "Command1" << "no table" << "账号数据库查询失败";
        QTest::newRow("获取验证码, table locked") << "Command3" << "locked" << noAnswer;
        QTest::newRow("确认注册, table locked") << "Command1" << "locked" << noAnswer;
        // This lock lets reads through, so the check for duplicates passes and only the insert
        // waits. When it is given up, nobody can say whether the row will be written, hence the
        // different message.
        QTest::newRow("确认注册, writes locked")
            << "Command1" << "writes locked" << "账号数据库没有应答, 新用户的账号可能没有写入。\n请稍后用该账号登录确认。";
    }

    void accountServerFailures()
    {
        QFETCH(QString, button);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        AccountWindows f;
        FrmReg w;
        w.show();
        const QString code = requestCode(f, &w, QStringLiteral("erin"), QStringLiteral("13955556666"));
        QCOMPARE(code.size(), 6);
        fill(&w, {{"Text2", QStringLiteral("pw")}, {"Text5", code}});
        const QStringList typed = texts(&w, boxes);

        // Only some rows need a lock, so it is made in place when the fault calls for it. An empty
        // optional later means that the failure was immediate.
        std::optional<AccountTableLock> lock;
        if (fault == QLatin1String("down")) {
            f.stopAccountServer();
        } else if (fault == QLatin1String("refuse")) {
            f.accounts().exec(QStringLiteral(
                "create function refuse() returns trigger language plpgsql as "
                "$$ begin raise exception 'no new accounts'; end $$;"
                "create trigger refuse before insert on bookusers for each row execute function refuse();"));
        } else if (fault == QLatin1String("no table")) {
            f.accounts().exec(QStringLiteral("alter table bookusers rename to elsewhere"));
        } else {
            lock.emplace(f.accounts(), fault == QLatin1String("locked") ? AccountTableLock::Mode::ReadsAndWrites
                                                                        : AccountTableLock::Mode::Writes);
        }
        MessageBox::clearShown();
        QElapsedTimer clock;
        clock.start();
        click(&w, button.toLatin1().constData());
        const qint64 took = clock.elapsed();

        const QStringList shown = MessageBox::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        QVERIFY2(!shown.first().contains(f.accounts().password()), qPrintable(shown.first()));
        // A locked table is given up after about ten seconds, and the bounds leave some slack. The
        // connections are not counted in this case, because the server may hold on to one until
        // the lock is gone.
        if (lock)
            QVERIFY2(took >= 9500 && took < 12000, qPrintable(QString::number(took)));
        else
            QCOMPARE(openConnections(), 0);
        // The one text is from requestCode() at the start, as the requests are not cleared in this
        // test. A second would mean that the failing click had sent a code.
        QCOMPARE(f.textsSent(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(texts(&w, boxes), typed);

        if (fault == QLatin1String("down"))
            f.restartAccountServer();
        else if (fault == QLatin1String("refuse"))
            f.accounts().exec(QStringLiteral("drop trigger refuse on bookusers"));
        else if (fault == QLatin1String("no table"))
            f.accounts().exec(QStringLiteral("alter table elsewhere rename to bookusers"));
        else
            lock->release();
        // This waits, checking repeatedly, for abandoned connections to end. It has to come before
        // the next click: only then has an insert that was given up finished, so that the check
        // for duplicates can see its row.
        QTRY_COMPARE(openConnections(), 0);
        MessageBox::clearShown();
        // The register button is clicked in every row, also where the code button had failed,
        // because the held code must have survived either failure.
        click(&w, "Command1");
        if (fault == QLatin1String("writes locked")) {
            // Carried out once the lock went: this very registration.
            QCOMPARE(MessageBox::shownTexts(), QStringList{duplicateAtRegister});
        } else {
            QCOMPARE(MessageBox::shownTexts(), QStringList{registered});
        }
        QCOMPARE(accountsWithoutTime(f), QList<QStringList>{row("erin", "pw", "13955556666")});
    }

    // A request that fails shows the platform's description and still replaces the held code.
    void gatewayUnreachable()
    {
        AccountWindows f;
        FrmReg w;
        w.show();
        const QString first = requestCode(f, &w, QStringLiteral("frank"), QStringLiteral("13966667777"));
        QCOMPARE(first.size(), 6);
        fill(&w, {{"Text2", QStringLiteral("pw")}});

        // Nothing listens: the code made is never seen, but the first one is no longer held.
        f.pointGatewayAtClosedPort();
        MessageBox::clearShown();
        // The button is clicked directly, as the boxes still hold the account and number and no
        // gateway is there to report a code.
        click(&w, "Command3");
        const QStringList refused = MessageBox::shownTexts();
        QCOMPARE(refused.size(), 1);
        // The text is the platform's and not known in advance. The test therefore checks only what
        // it must not be or contain: the success message and the gateway's digest.
        QVERIFY2(refused.first() != sent && !refused.first().contains(f.gatewayDigest), qPrintable(refused.first()));
        fill(&w, {{"Text5", first}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts().last(), wrongCode);

        // Received, then the connection dropped without an answer: that code is held.
        f.restartAccountServer();
        // This undoes the closed port. The gateway now receives the request and records the code,
        // but drops the connection, so the window sees a failure although a text may have gone
        // out.
        settings().textMessageGateway.endpoint = f.gateway().url().toString();
        f.gateway().setReply(loopback::Reply::closeWithoutAnswer());
        MessageBox::clearShown();
        // requestCode() still returns a code because it counts requests received, not answers
        // given. That makes it possible to type in the code of a failed request and find that it
        // registers.
        const QString dropped = requestCode(f, &w, QStringLiteral("frank"), QStringLiteral("13966667777"));
        QCOMPARE(dropped.size(), 6);
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY(MessageBox::shownTexts().first() != sent);
        QVERIFY(w.isVisible());
        fill(&w, {{"Text5", dropped}});
        click(&w, "Command1");
        QCOMPARE(MessageBox::shownTexts().last(), registered);
        QCOMPARE(accountsWithoutTime(f), QList<QStringList>{row("frank", "pw", "13966667777")});
    }

    // Two codes in a row: only the second counts; it outlives the window, and a new window opens
    // with empty boxes; once registered, the number is a duplicate for both buttons.
    void heldCodeReplacedAndSurvivesClosing()
    {
        AccountWindows f;
        QString first;
        QString second;
        {
            FrmReg w;
            w.show();
            first = requestCode(f, &w, QStringLiteral("grace"), QStringLiteral("13977778888"));
            // Two random codes can be equal, and then the first would rightly be accepted below.
            // Requests are repeated until they differ. A failed request returns an empty string,
            // which also ends the loop and is caught by the size check that follows.
            do
                second = requestCode(f, &w, QStringLiteral("grace"), QStringLiteral("13977778888"));
            while (second == first);
            QCOMPARE(second.size(), 6);
            click(&w, "Command2");
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
        QVERIFY(f.accounts().users().isEmpty());

        FrmReg again;
        again.show();
        QCOMPARE(texts(&again, boxes), (QStringList{QString(), QString(), QString(), QString()}));
        MessageBox::clearShown();
        fill(&again, {{"Text1", QStringLiteral("grace")}, {"Text2", QStringLiteral("pw")},
                      {"Text4", QStringLiteral("13977778888")}, {"Text5", first}});
        // The replaced code is tried first, then the current one in the same window. The second
        // click succeeds only if a wrong entry leaves the held code as it was.
        click(&again, "Command1");
        fill(&again, {{"Text5", second}});
        click(&again, "Command1");
        QCOMPARE(MessageBox::shownTexts(), (QStringList{wrongCode, registered}));
        QVERIFY(!again.isVisible());
        QCOMPARE(again.result(), int(QDialog::Accepted));

        FrmReg third;
        third.show();
        MessageBox::clearShown();
        fill(&third, {{"Text2", QStringLiteral("pw")}, {"Text5", second}});
        // Another account with the registered number is refused by the number alone. The register
        // button then gets the original account and the code already used, and has to answer with
        // its own duplicate message.
        QCOMPARE(requestCode(f, &third, QStringLiteral("someone"), QStringLiteral("13977778888")), QString());
        fill(&third, {{"Text1", QStringLiteral("grace")}});
        click(&third, "Command1");
        QCOMPARE(MessageBox::shownTexts(), (QStringList{duplicateAtCode, duplicateAtRegister}));
        QCOMPARE(f.accounts().users().size(), 1);
    }

    // Shown modally, typed into, registered: one row with the four trimmed texts and the time of
    // writing, the connection closed before the success message, the window closed after it.
    void fullRegistration()
    {
        AccountWindows f;
        QList<int> connectionsAtBox;
        MessageBox::setOnShown([&](const MessageBox::Shown&) { connectionsAtBox << openConnections(); });
        QWidget owner;
        owner.show();
        QDateTime before;
        whenModalOpens([&](QWidget* w) {
            // Simulated key presses cover only Latin characters, so the Chinese name is set
            // directly; the other boxes are filled by keys, as a user would.
            box(w, "Text1")->setText(QStringLiteral("  张三 "));
            QTest::keyClicks(box(w, "Text2"), QStringLiteral(" s3cret pw "));
            QTest::keyClicks(box(w, "Text4"), QStringLiteral(" 13900000009 "));
            click(w, "Command3");
            QCOMPARE(MessageBox::shownTexts(), QStringList{sent});
            QCOMPARE(f.lastNumber(), QStringLiteral("13900000009"));
            QTest::keyClicks(box(w, "Text5"), f.lastCode());
            // Taken right before the click that writes the row, so that the allowed range for its
            // time is as narrow as possible.
            before = QDateTime::currentDateTime();
            click(w, "Command1");
        });
        FrmReg window(&owner);
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(MessageBox::shownTexts(), (QStringList{sent, registered}));
        // Both boxes appear with no connection open. A successful registration closes it before
        // the message, unlike a duplicate, where it stays open until the box is confirmed.
        QCOMPARE(connectionsAtBox, (QList<int>{0, 0}));
        const QList<QStringList> rows = f.accounts().users();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().mid(0, 3), row("张三", "s3cret pw", "13900000009"));
        const QDateTime at = QDateTime::fromString(rows.first().at(3), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The stored time has whole seconds, so the lower bound is cut to the second as well. With
        // before at 10:00:05.700, a row written at once reads 10:00:05, which is earlier; without
        // the 700 ms the bound is 10:00:05.000 and the row passes.
        QVERIFY2(at >= before.addMSecs(-before.time().msec()) && at <= after, qPrintable(rows.first().at(3)));
    }

    // The whole way through the login window: "新用户注册" registers an account with a code from
    // the gateway, "忘记密码" shows its password for the number, and the account logs in. No box
    // limits the length of its text.
    void registerRetrieveAndLogIn_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("a short one") << "新密码 1";
        // Four characters repeated 10,000 times. A QLineEdit holds 32,767 characters unless told
        // otherwise, so this password would be cut short in any box that kept the default.
        QTest::newRow("40,000 characters") << QStringLiteral("pw密码").repeated(10000);
    }

    void registerRetrieveAndLogIn()
    {
        QFETCH(QString, password);
        MainWindowFixture main;  // first: its program folder starts the settings afresh
        AccountWindows f;
        // The style sheet is cleared however the test ends, so the next row and later tests start
        // without one.
        struct Unskin {
            ~Unskin() { qApp->setStyleSheet(QString()); }
        } unskin;
        FrmWelcome login(main.window());
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));

        // Set up before the click on Label3, because that click returns only when the registration
        // window has closed. The login window is hidden while the other is open and has to be
        // visible again afterwards.
        whenModalOpens([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmReg"));
            QVERIFY(!login.isVisible());
            fill(w, {{"Text1", QStringLiteral(" 王五 ")}, {"Text2", password}, {"Text4", QStringLiteral("13912345678")}});
            QCOMPARE(box(w, "Text2")->text(), password);
            click(w, "Command3");
            fill(w, {{"Text5", f.lastCode()}});
            click(w, "Command1");
        });
        QTest::mouseClick(login.findChild<QWidget*>(QStringLiteral("Label3")), Qt::LeftButton);
        QVERIFY(login.isVisible());
        QCOMPARE(MessageBox::shownTexts(), (QStringList{sent, registered}));
        // value() gives an empty text where a row or column is missing, so a failed registration
        // shows up as a failed comparison and not as a crash.
        QCOMPARE(f.accounts().users().value(0).value(1), password);

        whenModalOpens([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmForget"));
            fill(w, {{"Text1", QStringLiteral("13912345678")}});
            click(w, "Command3");
            // In this window Text1 is the number and Text2 the code, unlike in the registration
            // window, where Text2 is the password.
            fill(w, {{"Text2", f.lastCode()}});
            click(w, "Command1");
        });
        QTest::mouseClick(login.findChild<QWidget*>(QStringLiteral("Label4")), Qt::LeftButton);
        QVERIFY(login.isVisible());
        // The first two boxes belong to the registration and are skipped. The account appears
        // without the blanks typed around it, and the long password has to come back complete.
        QCOMPARE(MessageBox::shownTexts().mid(2),
                 (QStringList{sent, QStringLiteral("你注册的用户账号是：王五 用户密码是：") + password +
                                        QStringLiteral("\r\n请牢记!!!")}));

        box(&login, "Text1")->setText(QStringLiteral("王五"));
        box(&login, "Text2")->setText(password);
        QCOMPARE(box(&login, "Text2")->text(), password);
        click(&login, "Command1");
        // Two boxes from registering and two from retrieving make four, so the login itself showed
        // none.
        QCOMPARE(MessageBox::shownTexts().size(), 4);
        QVERIFY(main.window().isVisible());
        QVERIFY(!login.isVisible());
        // The current user's record is read by number, a value never typed into the login window,
        // so it must have come from the account's row.
        QCOMPARE(PubVar::CurrentUser.Fields(QStringLiteral("注册电话")).Value().toString(), QStringLiteral("13912345678"));
        main.unload();
        QCOMPARE(PubVar::AccountDb.State(), db::adStateClosed);
    }
};

// The class is declared in a .cpp file, so moc's output has to be included here, after the class.
// Without it the test slots would have no meta-object code and the program would not link.
SHELFWICK_TEST_MAIN(TestRegistration)
#include "tst_registration.moc"
