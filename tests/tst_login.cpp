// The login window against the private PostgreSQL account server through the real ODBC driver:
// its layout and load (skin, topmost, password echo), the login with its matches and misses, the
// account database opened once and kept, the server unreachable or gone, the links and the exit.
#include "support/AccountDatabase.h"
#include "support/AccountTableLock.h"
#include "support/DroppingNetwork.h"
#include "support/Fallback.h"
#include "support/MainWindowFixture.h"
#include "support/ModalWindow.h"
#include "support/Ports.h"
#include "support/PrivateAccountServer.h"
#include "support/TestMain.h"

#include "accounts/FrmWelcome.h"
#include "shared/MessageBox.h"
#include "shared/PubVar.h"
#include "shared/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QInputMethodQueryEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace PubVar;

namespace {

using Shown = QList<QPair<QString, QString>>;  // title, text of each box

Shown shownBoxes()
{
    Shown out;
    for (const MessageBox::Shown& box : MessageBox::shown())
        out.append({box.title, box.text});
    return out;
}

Shown loginError()
{
    return {{QStringLiteral("信息提示"), QStringLiteral("登录信息错误!")}};
}

// The account string with another port and password.
QString connectionStringTo(const QString& good, quint16 port, const QString& password)
{
    QString s = good;
    s.replace(QRegularExpression(QStringLiteral("port=[^;]*")), QStringLiteral("port=%1").arg(port));
    s.replace(QRegularExpression(QStringLiteral("pwd=[^;]*")), QStringLiteral("pwd=") + password);
    return s;
}

// Runs the application's event loop, as the program does, with `step` as its first event. Returns
// what exec returns: 0 when the last window closed (the program ended), -1 when the loop was still
// running after 20 seconds.
int runProgramLoop(const std::function<void()>& step)
{
    QTimer::singleShot(0, qApp, step);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    guard.start(20000);
    return QApplication::exec();
}

constexpr int kStillRunning = 7;

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A shown login window over a fresh bookusers, with a main window over a fresh program folder
// to hand over to. The account objects are closed again at the end.
class LoginFixture {
public:
    LoginFixture() : m_window(m_main.window())
    {
        settings().accountConnectionString = m_accounts.connectionString();
        m_window.show();
        if (!QTest::qWaitForWindowActive(&m_window))
            qWarning("login window did not become active");
    }

    ~LoginFixture()
    {
        m_window.close();
        m_main.unload();
        if (CurrentUser.State() == db::adStateOpen)
            CurrentUser.Close();
        if (AccountDb.State() == db::adStateOpen)
            AccountDb.Close();
    }

    AccountDatabase& accounts() { return m_accounts; }
    MainWindowFixture& main() { return m_main; }
    FrmWelcome& window() { return m_window; }

    template <typename T = QWidget>
    T* control(const char* name)
    {
        return m_window.findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* Text1() { return control<QLineEdit>("Text1"); }
    QLineEdit* Text2() { return control<QLineEdit>("Text2"); }

    void type(const QString& account, const QString& password)
    {
        Text1()->setText(account);
        Text2()->setText(password);
    }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    void login() { click("Command1"); }

    // The server's sessions on this test's database, other than psql's own.
    QList<QStringList> serverSessions() const
    {
        return m_accounts.rows(QStringLiteral("select pid from pg_stat_activity "
                                              "where datname = current_database() and pid <> pg_backend_pid()"));
    }

    // The login window still there as the user left it, nothing handed over.
    void verifyStillThere(const QString& account, const QString& password)
    {
        QVERIFY(m_window.isVisible());
        QCOMPARE(Text1()->text(), account);
        QCOMPARE(Text2()->text(), password);
        QCOMPARE(CurrentUser.State(), db::adStateClosed);
        QVERIFY(!m_main.window().isVisible());
    }

private:
    AccountDatabase m_accounts;
    MainWindowFixture m_main;
    FrmWelcome m_window;
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = AccountDatabase::missingEnvironment();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void init() { qApp->setStyleSheet(QString()); }

    void layoutAndLoad()
    {
        LoginFixture f;
        FrmWelcome& w = f.window();
        QCOMPARE(w.windowTitle(), QStringLiteral("欢迎"));
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QCOMPARE(w.minimumSize(), QSize(400, 367));
        QCOMPARE(w.maximumSize(), QSize(400, 367));
        const QPoint offCentre = w.frameGeometry().center() - w.screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 4, "centred on the screen");
        QVERIFY(!w.windowIcon().isNull());

        struct Control {
            const char* name;
            const char* parent;
            QRect place;
            const char* text;
        };
        const Control controls[] = {
            {"Frame1", "FrmWelcome", {8, 140, 385, 153}, ""},
            {"Label1", "Frame1", {52, 42, 81, 25}, "用户账号："},
            {"Label2", "Frame1", {52, 84, 81, 25}, "用户密码："},
            {"Text1", "Frame1", {128, 38, 195, 28}, ""},
            {"Text2", "Frame1", {128, 84, 195, 28}, ""},
            {"Label3", "Frame1", {66, 126, 77, 19}, "新用户注册"},
            {"Label4", "Frame1", {264, 126, 65, 19}, "忘记密码"},
            {"Command1", "FrmWelcome", {60, 308, 107, 45}, "确定"},
            {"Command2", "FrmWelcome", {226, 308, 107, 45}, "退出"},
        };
        for (const Control& c : controls) {
            QWidget* control = f.control(c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(c.parent));
            QCOMPARE(control->geometry(), c.place);
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            else if (auto* button = qobject_cast<QPushButton*>(control))
                text = button->text();
            else if (auto* box = qobject_cast<QLineEdit*>(control))
                text = box->text();
            else
                text = static_cast<QGroupBox*>(control)->title();
            QCOMPARE(text, QString::fromUtf8(c.text));
            QCOMPARE(control->font().families().value(0), QStringLiteral("微软雅黑"));
            QCOMPARE(control->font().pointSizeF(), 10.5);
        }
        QCOMPARE(w.font().families().value(0), QStringLiteral("微软雅黑"));
        QCOMPARE(w.font().pointSizeF(), 10.5);

        // The links: light blue, underlined, the pointing hand with its fingertip at (5, 0).
        for (const char* name : {"Label3", "Label4"}) {
            QWidget* link = f.control(name);
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(128, 128, 255));
            QVERIFY(link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(link->cursor().hotSpot(), QPoint(5, 0));
            QCOMPARE(link->cursor().pixmap().size(), QSize(32, 32));
        }
        for (const char* name : {"Command1", "Command2"}) {
            auto* button = f.control<QPushButton>(name);
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }

        // The banner is the window's background at the top left, at its own size.
        const QImage banner = QImage(QStringLiteral(":/images/banner-welcome.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(banner.size(), QSize(400, 138));
        const QImage shown = w.grab(QRect(0, 0, 400, 138)).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, banner);

        // Focus starts in the account box and goes on in the window's order.
        QCOMPARE(QApplication::focusWidget(), f.Text1());
        for (const char* next : {"Text2", "Command1", "Command2", "Text1"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
        }

        // One filled circle per character; no input method composes in the box.
        QLineEdit* password = f.Text2();
        QTest::keyClicks(password, QStringLiteral("ab c1"));
        QCOMPARE(password->text(), QStringLiteral("ab c1"));
        QCOMPARE(password->displayText(), QStringLiteral("●●●●●"));
        QVERIFY(!password->testAttribute(Qt::WA_InputMethodEnabled));
        // What the platform asks before it lets an input method compose.
        QInputMethodQueryEvent asked(Qt::ImEnabled | Qt::ImHints | Qt::ImCursorRectangle);
        QCoreApplication::sendEvent(password, &asked);
        QCOMPARE(asked.value(Qt::ImEnabled), QVariant(false));
        QVERIFY(asked.value(Qt::ImCursorRectangle).toRect().isValid());
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("中"));
        QCoreApplication::sendEvent(password, &composed);
        QCOMPARE(password->text(), QStringLiteral("ab c1"));
        QVERIFY(password->inputMethodHints() & Qt::ImhHiddenText);
        QVERIFY(password->inputMethodHints() & Qt::ImhSensitiveData);
        QInputMethodQueryEvent askedAccount(Qt::ImEnabled);
        QCoreApplication::sendEvent(f.Text1(), &askedAccount);
        QCOMPARE(askedAccount.value(Qt::ImEnabled), QVariant(true));
        QCOMPARE(f.Text1()->echoMode(), QLineEdit::Normal);
    }

    // Neither button is default or cancel: Enter in a box and Esc do nothing, even for an account
    // that would log in.
    void enterAndEscapePressNoButton()
    {
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        f.type(QStringLiteral("alice"), QStringLiteral("secret"));
        for (QLineEdit* box : {f.Text1(), f.Text2()}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
            QTest::keyClick(box, Qt::Key_Escape);
        }
        QTest::qWait(50);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        f.verifyStillThere(QStringLiteral("alice"), QStringLiteral("secret"));
    }

    void skinFromProgramFolder_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("applied");
        QTest::newRow("the shipped skin") << "shipped" << true;
        QTest::newRow("a style sheet of its own") << "own" << true;
        QTest::newRow("no skin file") << "missing" << false;
        QTest::newRow("a folder of that name") << "folder" << false;
    }

    void skinFromProgramFolder()
    {
        QFETCH(QString, skin);
        QFETCH(bool, applied);
        // The shipped sheet must parse: Qt says so in a warning and ignores the whole sheet.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Cc]ould not parse")));
        TestProgramFolder folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("office.she"));
        QByteArray sheet;
        if (skin == QLatin1String("shipped")) {
            QFile shipped(QStringLiteral(SHELFWICK_BIN_DIR "/office.she"));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            sheet = shipped.readAll();
            QVERIFY(sheet.contains("QPushButton"));
        } else if (skin == QLatin1String("own")) {
            sheet = "QPushButton { color: rgb(1, 2, 3); } /* 办公 */";
        }
        if (!sheet.isEmpty())
            writeFile(path, sheet);
        if (skin == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));

        FrmMain main;
        FrmWelcome window(main);
        QCOMPARE(qApp->styleSheet(), applied ? QString::fromUtf8(sheet) : QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (skin == QLatin1String("own"))
            QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("Command1"))->palette().color(QPalette::ButtonText),
                     QColor(1, 2, 3));
        // The password box keeps its circles under any skin.
        auto* password = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
        password->setText(QStringLiteral("xy"));
        QCOMPARE(password->displayText(), QStringLiteral("●●"));
        window.close();
        qApp->setStyleSheet(QString());
    }

    // One attempt: a match hands over to the loaded main window, anything else says so and keeps
    // the window and the connection. Texts reach the query only as values.
    void attempt_data()
    {
        QTest::addColumn<QStringList>("stored");  // account, password, account, password, ...
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("rows");  // 0: no match

        const QStringList alice{QStringLiteral("alice"), QStringLiteral("secret")};
        QTest::newRow("exact") << alice << "alice" << "secret" << 1;
        QTest::newRow("Chinese") << QStringList{"张三", "密码一"} << "张三" << "密码一" << 1;
        QTest::newRow("blanks around ignored") << alice << "  alice " << " secret  " << 1;
        QTest::newRow("blanks inside kept") << QStringList{"alice smith", "open sesame"} << " alice smith"
                                            << "open sesame " << 1;
        QTest::newRow("blank inside missing") << QStringList{"alice smith", "secret"} << "alicesmith" << "secret" << 0;
        QTest::newRow("blank inside added") << alice << "alice" << "sec ret" << 0;
        QTest::newRow("a tab is no blank") << alice << "alice\t" << "secret" << 0;
        QTest::newRow("a full-width blank is no blank") << alice << "alice" << "secret\u3000" << 0;
        QTest::newRow("control characters count as typed") << QStringList{"a\x01lice", "se\x7f\x1b" "cret"}
                                                         << "a\x01lice" << "se\x7f\x1b" "cret" << 1;
        QTest::newRow("wrong password") << alice << "alice" << "secret2" << 0;
        QTest::newRow("letter case counts") << alice << "Alice" << "secret" << 0;
        QTest::newRow("both boxes empty") << alice << "" << "" << 0;
        QTest::newRow("blanks only") << alice << "   " << " " << 0;
        QTest::newRow("two matching rows") << (alice + alice) << "alice" << "secret" << 2;
        QTest::newRow("quotation marks are values") << QStringList{"O'Brien", "pa\"ss'"} << "O'Brien" << "pa\"ss'" << 1;
        QTest::newRow("always-true text in both") << alice << "' or '1'='1" << "' or '1'='1" << 0;
        QTest::newRow("always-true text as password") << alice << "alice" << "' or '1'='1" << 0;
        QTest::newRow("comment after the name") << alice << "alice' --" << "x" << 0;
        QTest::newRow("a quotation mark alone") << alice << "'" << "'" << 0;
    }

    void attempt()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(int, rows);
        LoginFixture f;
        for (int i = 0; i + 1 < stored.size(); i += 2)
            f.accounts().addUser(stored[i], stored[i + 1]);
        f.main().folder().addBook(QStringLiteral("9787506365437"), 5, QStringLiteral("2026-01-02 03:04:05"));
        const QList<QStringList> before = f.accounts().users();

        f.type(account, password);
        // Handing over to the main window must not end the program.
        QCOMPARE(runProgramLoop([&] {
                     f.login();
                     QCoreApplication::exit(kStillRunning);
                 }),
                 kStillRunning);

        QCOMPARE(AccountDb.State(), db::adStateOpen);
        if (rows == 0) {
            QCOMPARE(shownBoxes(), loginError());
            f.verifyStillThere(account, password);
        } else {
            QVERIFY(MessageBox::shown().isEmpty());
            QVERIFY(f.main().window().isVisible());
            QCOMPARE(f.main().totalPanel(), QStringLiteral("全部图书: 5"));
            QCOMPARE(f.main().gridIsbns(), QStringList{QStringLiteral("9787506365437")});
            QVERIFY(!f.window().isVisible());
            QCOMPARE(CurrentUser.State(), db::adStateOpen);
            QCOMPARE(CurrentUser.RecordCount(), rows);
            QCOMPARE(CurrentUser.Fields(QStringLiteral("用户账号")).Value().toString(), stored[0]);
            QCOMPARE(CurrentUser.Fields(QStringLiteral("用户密码")).Value().toString(), stored[1]);

            // The main window's unload closes both.
            f.main().window().close();
            QCOMPARE(CurrentUser.State(), db::adStateClosed);
            QCOMPARE(AccountDb.State(), db::adStateClosed);
        }
        QCOMPARE(f.accounts().users(), before);
    }

    // The account database ends a text at U+0000: such a text is refused, box by box, before
    // anything is sent, and never compared cut short ("secret\0x" is not "secret").
    void textHoldingNulIsRefused_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString nul(QChar(0));
        QTest::newRow("in the password") << "alice" << "secret" + nul + "x" << "用户密码中含有空字符(U+0000),请删除后重新输入!";
        QTest::newRow("in the account") << "alice" + nul << "secret" << "用户账号中含有空字符(U+0000),请删除后重新输入!";
        QTest::newRow("in both, the account first") << nul + "alice" << nul << "用户账号中含有空字符(U+0000),请删除后重新输入!";
    }

    void textHoldingNulIsRefused()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        f.type(account, password);
        f.login();
        QCOMPARE(shownBoxes(), (Shown{{QStringLiteral("信息提示"), message}}));
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        QVERIFY(f.serverSessions().isEmpty());
        f.verifyStillThere(account, password);
    }

    // A box of the main window's load (here: no book database) must not open under the topmost
    // login window: that window is out of sight by then, and gone afterwards.
    void mainWindowLoadBoxIsNotCoveredByTheLoginWindow()
    {
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        QVERIFY(QFile::remove(f.main().folder().databasePath()));
        bool loginWindowShown = true;
        MessageBox::setOnShown([&](const MessageBox::Shown&) { loginWindowShown = f.window().isVisible(); });
        f.type(QStringLiteral("alice"), QStringLiteral("secret"));
        f.login();
        MessageBox::setOnShown({});
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY2(MessageBox::shown()[0].text.startsWith(QStringLiteral("无法打开图书数据库")),
                 qPrintable(MessageBox::shown()[0].text));
        QVERIFY(!loginWindowShown);
        QVERIFY(!f.window().isVisible());
        QVERIFY(f.main().window().isVisible());
        QCOMPARE(CurrentUser.State(), db::adStateOpen);
    }

    void wrongThenRightOpensTheConnectionOnce()
    {
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        QVERIFY(f.serverSessions().isEmpty());

        f.type(QStringLiteral("alice"), QStringLiteral("wrong"));
        f.login();
        QCOMPARE(shownBoxes(), loginError());
        const QList<QStringList> sessions = f.serverSessions();
        QCOMPARE(sessions.size(), 1);
        f.login();
        QCOMPARE(shownBoxes(), loginError() + loginError());

        f.Text2()->setText(QStringLiteral("secret"));
        f.login();
        QCOMPARE(shownBoxes().size(), 2);
        QVERIFY(f.main().window().isVisible());
        QCOMPARE(CurrentUser.RecordCount(), 1);
        QCOMPARE(f.serverSessions(), sessions);
    }

    // The account server out of reach or refusing: one box within seconds, never the password;
    // nothing kept open, so that a later attempt connects afresh.
    void serverUnreachable_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("closed port") << "closed";
        QTest::newRow("login refused") << "wrong password";
        QTest::newRow("server never answers") << "silent";
    }

    void serverUnreachable()
    {
        QFETCH(QString, server);
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        QTcpServer silent;  // accepts (the kernel completes the handshake) and never says a word
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QString good = f.accounts().connectionString();
        const QString wrongPassword = QStringLiteral("Wr0ngPassw0rd");
        quint16 port = closedLoopbackPort();
        QString password = f.accounts().password();
        if (server == QLatin1String("silent")) {
            port = silent.serverPort();
        } else if (server == QLatin1String("wrong password")) {
            port = qEnvironmentVariable("PGPORT").toUShort();
            password = wrongPassword;
        }
        settings().accountConnectionString = connectionStringTo(good, port, password);

        f.type(QStringLiteral(" alice"), QStringLiteral("secret"));
        QElapsedTimer clock;
        clock.start();
        f.login();
        QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));

        const Shown boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].first, QStringLiteral("信息提示"));
        QVERIFY2(boxes[0].second.startsWith(QStringLiteral("无法连接账号数据库")), qPrintable(boxes[0].second));
        QVERIFY2(boxes[0].second.size() > 12, "with the driver's description");
        for (const QString& secret : {f.accounts().password(), wrongPassword})
            QVERIFY2(!boxes[0].second.contains(secret), qPrintable(boxes[0].second));
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        f.verifyStillThere(QStringLiteral(" alice"), QStringLiteral("secret"));

        settings().accountConnectionString = good;
        f.login();
        QCOMPARE(shownBoxes().size(), 1);
        QVERIFY(f.main().window().isVisible());
        QCOMPARE(CurrentUser.RecordCount(), 1);
    }

    // The server gone under an open connection: the query fails with a box, nothing stays open,
    // and the next attempt connects again instead of reusing the broken link.
    void serverStoppedAfterAFirstAttempt()
    {
        LoginFixture f;
        PrivateAccountServer server;
        QVERIFY(!server.connectionString().isEmpty());
        settings().accountConnectionString = server.connectionString();

        f.type(QStringLiteral("alice"), QStringLiteral("secret"));
        f.login();
        QCOMPARE(shownBoxes(), loginError());
        QCOMPARE(AccountDb.State(), db::adStateOpen);

        server.stop();
        MessageBox::clearShown();
        f.login();
        Shown boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].second.startsWith(QStringLiteral("查询账号信息失败")), qPrintable(boxes[0].second));
        QVERIFY(!boxes[0].second.contains(server.password()));
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        f.verifyStillThere(QStringLiteral("alice"), QStringLiteral("secret"));

        MessageBox::clearShown();
        f.login();
        boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].second.startsWith(QStringLiteral("无法连接账号数据库")), qPrintable(boxes[0].second));
        f.verifyStillThere(QStringLiteral("alice"), QStringLiteral("secret"));
    }

    // The account database stops answering under an open connection: the attempt gives up at the
    // bound with one box, nothing stays open, and once the database answers again the next
    // attempt connects afresh and logs in.
    void accountDatabaseStopsAnswering_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("server stopped (SIGSTOP)") << "stopped";
        QTest::newRow("table locked by another session") << "locked";
        QTest::newRow("packets dropped on the way") << "dropped";
    }

    void accountDatabaseStopsAnswering()
    {
        QFETCH(QString, fault);
        LoginFixture f;
        std::unique_ptr<PrivateAccountServer> server;
        std::unique_ptr<DroppingNetwork> network;
        std::unique_ptr<DroppingNetwork::NearSide> nearSide;
        if (fault == QLatin1String("stopped")) {
            server = std::make_unique<PrivateAccountServer>();
            QVERIFY(!server->connectionString().isEmpty());
            server->exec(QStringLiteral("insert into bookusers values ('alice', 'secret', '13800000000', now())"));
            settings().accountConnectionString = server->connectionString();
        } else {
            f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        }
        if (fault == QLatin1String("dropped")) {
            network = std::make_unique<DroppingNetwork>(qEnvironmentVariable("PGPORT").toUShort());
            if (!network->whyNot().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no network of the test's own here: ") + network->whyNot()));
            settings().accountConnectionString =
                connectionStringTo(f.accounts().connectionString(), network->farPort(), f.accounts().password())
                    .replace(QStringLiteral("server=127.0.0.1"), QStringLiteral("server=") + network->farAddress());
            // The login's connections, made on threads this one starts, go through that network.
            nearSide = std::make_unique<DroppingNetwork::NearSide>(*network);
        }

        f.type(QStringLiteral("alice"), QStringLiteral("wrong"));
        f.login();
        QCOMPARE(shownBoxes(), loginError());
        QCOMPARE(AccountDb.State(), db::adStateOpen);

        // Each fault mends itself in the end, so that a login that waits for ever fails the test.
        std::unique_ptr<AccountTableLock> lock;
        std::function<void()> mend;
        if (server) {
            server->freeze();
            mend = [&] { server->thaw(); };
        } else if (network) {
            network->drop();
            mend = [&] { network->restore(); };
        } else {
            lock = std::make_unique<AccountTableLock>(f.accounts(), AccountTableLock::Mode::ReadsAndWrites);
            mend = [&] { lock->release(); };
        }
        std::optional<Fallback> mendLater;
        if (!lock)
            mendLater.emplace(std::chrono::seconds(40), mend);

        MessageBox::clearShown();
        f.Text2()->setText(QStringLiteral("secret"));
        QElapsedTimer clock;
        clock.start();
        f.login();
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= 9500 && took < 12000, qPrintable(QString::number(took)));
        QCOMPARE(shownBoxes(), (Shown{{QStringLiteral("信息提示"), QStringLiteral("账号数据库没有应答, 请稍后重新登录。")}}));
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        f.verifyStillThere(QStringLiteral("alice"), QStringLiteral("secret"));

        mendLater.reset();
        mend();
        MessageBox::clearShown();
        f.login();
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shownTexts().join('|')));
        QVERIFY(f.main().window().isVisible());
        QCOMPARE(CurrentUser.RecordCount(), 1);
        QCOMPARE(AccountDb.State(), db::adStateOpen);
    }

    void linksHideTheWindowWhileTheirWindowIsOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opens");
        QTest::newRow("新用户注册") << "Label3" << "FrmReg";
        QTest::newRow("忘记密码") << "Label4" << "FrmForget";
    }

    void linksHideTheWindowWhileTheirWindowIsOpen()
    {
        QFETCH(QString, link);
        QFETCH(QString, opens);
        LoginFixture f;
        f.type(QStringLiteral(" alice "), QStringLiteral("pass word"));
        QWidget* label = f.control(link.toLatin1().constData());
        bool opened = false;
        const auto clickTheLink = [&] {
            whenModalOpens([&](QWidget* w) {
                opened = true;
                QCOMPARE(QString::fromLatin1(w->metaObject()->className()), opens);
                QVERIFY(w->isModal());
                QVERIFY(!f.window().isVisible());
                w->close();
            });
            QTest::mouseClick(label, Qt::LeftButton);  // returns when that window has closed
            QCoreApplication::exit(kStillRunning);
        };
        // Inside the program's loop: the program must not end while its only window is hidden.
        QCOMPARE(runProgramLoop(clickTheLink), kStillRunning);
        QVERIFY(opened);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(AccountDb.State(), db::adStateClosed);
        f.verifyStillThere(QStringLiteral(" alice "), QStringLiteral("pass word"));

        // A press that ends outside the link is no click.
        QTest::mousePress(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
        QTest::qWait(50);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(f.window().isVisible());
    }

    // "退出" and the close box unload the window and open nothing: the program ends.
    void exitEndsTheProgram_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<bool>("failedFirst");
        QTest::newRow("退出") << "退出" << false;
        QTest::newRow("close box") << "close box" << false;
        QTest::newRow("退出 after a failed attempt") << "退出" << true;
    }

    void exitEndsTheProgram()
    {
        QFETCH(QString, by);
        QFETCH(bool, failedFirst);
        LoginFixture f;
        f.accounts().addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        f.type(QStringLiteral("alice"), QStringLiteral("secret"));
        if (failedFirst) {
            f.Text2()->setText(QStringLiteral("wrong"));
            f.login();
            QCOMPARE(shownBoxes(), loginError());
        }
        const int ended = runProgramLoop([&] {
            if (by == QLatin1String("退出"))
                f.click("Command2");
            else
                f.window().close();
        });

        QCOMPARE(ended, 0);
        QVERIFY(!f.window().isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(MessageBox::shown().size(), failedFirst ? 1 : 0);
        QVERIFY(f.main().totalPanel().isEmpty());  // never loaded
        QCOMPARE(CurrentUser.State(), db::adStateClosed);
        // After a failed attempt the connection ends with the program.
        QCOMPARE(AccountDb.State(), failedFirst ? db::adStateOpen : db::adStateClosed);
    }
};

SHELFWICK_TEST_MAIN(TestLogin)
#include "tst_login.moc"
