// The connection and recordset semantics over ODBC, against the private PostgreSQL account server
// through the real psqlODBC driver, and FreeTDS under the driver name "SQL Server".
#include "support/AccountDatabase.h"
#include "support/AccountTableLock.h"
#include "support/Ports.h"
#include "support/PrivateAccountServer.h"
#include "support/SilentTdsServer.h"
#include "support/TestMain.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTcpServer>

using namespace db;

namespace {

// Runs the connection and recordset classes against live servers and checks what they read, what
// they write and how they fail. A typical test creates an AccountDatabase, opens a Connection with
// openAccounts and a Recordset with openRecordset, then reads written rows back through the
// AccountDatabase rather than through the classes under test. Later tests stop the server or keep
// it from answering, and time the failing call and the close after it. The list of QSqlDatabase
// connection names shows when a link is really gone.
const QDateTime registered(QDate(2026, 1, 2), QTime(3, 4, 5));

// Opens with a client-side cursor, set before Open. Errors are not caught here, so a caller can
// expect the DbError itself.
void openAccounts(Connection& conn, const QString& connectionString)
{
    conn.setCursorLocation(adUseClient);
    conn.Open(connectionString);
}

// Sets cursor and lock before Open and binds params to the question marks in order. The default
// lock serves the tests that write through the recordset; those that only read can pass
// adLockReadOnly. A Recordset that was closed, or whose Open failed, may be passed in again.
void openRecordset(Recordset& rs, Connection& conn, const QString& sql, const QVariantList& params,
                   LockTypeEnum lock = adLockOptimistic)
{
    rs.setCursorLocation(adUseClient);
    rs.setCursorType(adOpenDynamic);
    rs.setLockType(lock);
    rs.Open(sql, conn, params);
}

// The first value is the account, the second the password. PostgreSQL folds the unquoted bookUsers
// to bookusers, the spelling used in the statements that go straight to the server.
const QString loginQuery = QStringLiteral("select * from bookUsers where 用户账号 = ? and 用户密码 = ?");

}  // namespace

class TestOdbc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test skips the other test functions, so a missing server setting
    // is reported once and not as a row of connection errors.
    void initTestCase()
    {
        const QString missing = AccountDatabase::missingEnvironment();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Follows one recordset from an empty result through a match and a Requery, then checks the
    // count on a large result and NULL from an aggregate.
    void snapshotCountAndFieldsByName()
    {
        AccountDatabase accounts;
        accounts.addUser(QStringLiteral("张三"), QStringLiteral("pw1"), QStringLiteral("13800000001"), registered);
        Connection conn;
        openAccounts(conn, accounts.connectionString());
        QCOMPARE(conn.State(), adStateOpen);

        Recordset none;
        // Only the case of the password differs from the stored pw1, so a comparison that ignored
        // case would find a row here.
        openRecordset(none, conn, loginQuery, {QStringLiteral("张三"), QStringLiteral("PW1")});
        QCOMPARE(none.RecordCount(), 0);
        // On an empty result both ends are true at once; on a row, as below, neither is.
        QVERIFY(none.IsBOF());
        QVERIFY(none.IsEOF());

        Recordset user;
        openRecordset(user, conn, loginQuery, {QStringLiteral("张三"), QStringLiteral("pw1")});
        QCOMPARE(user.RecordCount(), 1);
        QVERIFY(!user.IsBOF());
        QVERIFY(!user.IsEOF());
        QCOMPARE(user.snapshot()->columns(),
                 (QStringList{QStringLiteral("用户账号"), QStringLiteral("用户密码"), QStringLiteral("注册电话"),
                              QStringLiteral("注册时间")}));
        QCOMPARE(user.Fields(QStringLiteral("用户账号")).Value().toString(), QStringLiteral("张三"));
        QCOMPARE(user.Fields(QStringLiteral("注册电话")).Value().toString(), QStringLiteral("13800000001"));
        QCOMPARE(user.Fields(QStringLiteral("注册时间")).Value().toDateTime(), registered);

        // The shown snapshot stays as it was; Requery runs the statement again.
        const auto shown = user.snapshot();
        // The same account and password are added a second time, so the login query now matches
        // two rows. Only Requery may bring the second one in.
        accounts.addUser(QStringLiteral("张三"), QStringLiteral("pw1"), QStringLiteral("13800000002"));
        user.Requery();
        QCOMPARE(shown->rowCount(), 1);
        QCOMPARE(user.RecordCount(), 2);
        // Requery leaves the recordset on the first row: one step reaches the second row, the next
        // passes the end.
        user.MoveNext();
        user.MoveNext();
        QVERIFY(user.IsEOF());

        // The driver reports no row count: the recordset counts what it fetched.
        accounts.exec(QStringLiteral("insert into bookusers select 'u' || g, 'p', '1', now() from generate_series(1, 1000) g"));
        Recordset all;
        openRecordset(all, conn, QStringLiteral("select * from bookUsers"), {}, adLockReadOnly);
        // The two rows for 张三 and the 1000 generated ones make 1002.
        QCOMPARE(all.RecordCount(), 1002);

        // Aliases as the server gives them; NULL from an aggregate over no row.
        Recordset sums;
        openRecordset(sums, conn,
                      QStringLiteral("select count(*) as 账号数, max(注册时间) as 最近 from bookUsers where 用户账号 = ?"),
                      {QStringLiteral("nobody")}, adLockReadOnly);
        // An aggregate without a group by gives one row even when nothing matches: the count is 0
        // and the maximum is NULL.
        QCOMPARE(sums.RecordCount(), 1);
        QCOMPARE(sums.Fields(QStringLiteral("账号数")).Value().toInt(), 0);
        QVERIFY(sums.Fields(QStringLiteral("最近")).Value().isNull());
    }

    // Takes one row through its whole life: added, edited before and after a Requery, edited
    // against a foreign change, set to NULL and deleted. Each step starts from the row the
    // previous one left, so their order matters.
    void addNewUpdateAndExecuteWriteBoundValues()
    {
        AccountDatabase accounts;
        Connection conn;
        openAccounts(conn, accounts.connectionString());

        // Milliseconds on the clock: rows are written in whole seconds, as they read back.
        const QDateTime now(QDate(2026, 5, 6), QTime(7, 8, 9, 876));
        Recordset rs;
        openRecordset(rs, conn, QStringLiteral("select * from bookUsers where 用户账号 = ?"), {QStringLiteral("李四")});
        QCOMPARE(rs.RecordCount(), 0);
        // The query matched nothing, yet its columns are known, so a new row can be filled by
        // field name. Nothing is expected in the table until Update.
        rs.AddNew();
        rs.Fields(QStringLiteral("用户账号")).SetValue(QStringLiteral("李四"));
        // The apostrophe would end a quoted literal if the value were pasted into the statement.
        rs.Fields(QStringLiteral("用户密码")).SetValue(QStringLiteral("密码'1"));
        rs.Fields(QStringLiteral("注册电话")).SetValue(QStringLiteral("13900000000"));
        rs.Fields(QStringLiteral("注册时间")).SetValue(now);
        rs.Update();
        // The added row counts at once, without a Requery.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(accounts.users(), (QList<QStringList>{{QStringLiteral("李四"), QStringLiteral("密码'1"),
                                                          QStringLiteral("13900000000"), QStringLiteral("2026-05-06 07:08:09")}}));

        // The new row, unchanged since, is found again by the values the recordset holds.
        rs.Fields(QStringLiteral("用户密码")).SetValue(QStringLiteral("新密码"));
        rs.Update();
        rs.Requery();
        QCOMPARE(rs.Fields(QStringLiteral("用户密码")).Value().toString(), QStringLiteral("新密码"));
        // 07:08:09.876 less 876 milliseconds is 07:08:09.000. If the recordset kept the
        // milliseconds after the first Update, the second would look for a time the table does not
        // hold and find no row.
        QCOMPARE(rs.Fields(QStringLiteral("注册时间")).Value().toDateTime(), now.addMSecs(-876));
        rs.Fields(QStringLiteral("注册电话")).SetValue(QStringLiteral("13900000001"));
        rs.Update();
        QCOMPARE(accounts.users().value(0).value(2), QStringLiteral("13900000001"));

        // Changed by someone else in between: refused, nothing written.
        accounts.exec(QStringLiteral("update bookusers set 用户密码 = 'other'"));
        rs.Fields(QStringLiteral("注册电话")).SetValue(QStringLiteral("13900000002"));
        // The recordset still holds 新密码 as the old password while the table now has other, so no
        // row matches and Update throws.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Update());
        // The phone number still ends in 1: the refused edit, which would have made it 2, did not
        // reach the table.
        QCOMPARE(accounts.users().value(0).value(2), QStringLiteral("13900000001"));
        rs.Close();

        // No value is NULL, whatever the column's type.
        QCOMPARE(conn.Execute(QStringLiteral("update bookUsers set 注册时间 = ?, 注册电话 = ? where 用户账号 = ?"),
                              {QVariant(), QVariant(), QStringLiteral("李四")}),
                 1);
        // The statement names two columns, so the password other stays. <null> is how the reader
        // spells NULL, which keeps it apart from an empty text.
        QCOMPARE(accounts.users(), (QList<QStringList>{{QStringLiteral("李四"), QStringLiteral("other"),
                                                          QStringLiteral("<null>"), QStringLiteral("<null>")}}));

        // Execute returns the number of rows the statement changed, here the single row for 李四.
        QCOMPARE(conn.Execute(QStringLiteral("delete from bookUsers where 用户账号 = ?"), {QStringLiteral("李四")}), 1);
        QVERIFY(accounts.users().isEmpty());
    }

    // Every text comes back as it was stored, a leading U+FEFF included, values and column names
    // alike: the row is found again by what was read.
    void textsComeBackExactly()
    {
        AccountDatabase accounts;
        const QString mark(QChar(0xFEFF));
        // A leading U+FEFF is easily taken for a byte order mark and dropped, which would leave
        // plain 张三, another account.
        const QString account = mark + QStringLiteral("张三");
        // Longer than one piece the driver hands over, with a mark and a pair of surrogates inside.
        const QString password = mark + mark + QStringLiteral("密码😀").repeated(3000) + mark;
        // The repeated piece is four UTF-16 units, two for 密码 and two for the surrogate pair, so
        // 3000 repeats and three marks make 12003 units. Joining the pieces wrongly would lose a
        // unit or split a pair.
        accounts.addUser(account, password);
        Connection conn;
        openAccounts(conn, accounts.connectionString());

        Recordset user;
        openRecordset(user, conn, loginQuery, {account, password});
        QCOMPARE(user.RecordCount(), 1);
        QCOMPARE(user.Fields(QStringLiteral("用户账号")).Value().toString(), account);
        QVERIFY(user.Fields(QStringLiteral("用户密码")).Value().toString() == password);
        user.Fields(QStringLiteral("注册电话")).SetValue(QStringLiteral("13900000009"));
        // Update searches for the row by the texts just read. One lost mark in either of them
        // would match no row.
        user.Update();
        QCOMPARE(accounts.users().value(0).value(2), QStringLiteral("13900000009"));

        Recordset named;
        // A column name cannot be bound as a value, so the mark is put into the statement itself,
        // inside the quoted alias.
        openRecordset(named, conn, QStringLiteral("select 用户账号 as \"%1账号\" from bookUsers").arg(mark), {},
                      adLockReadOnly);
        QCOMPARE(named.snapshot()->columns(), QStringList{mark + QStringLiteral("账号")});
        QCOMPARE(named.snapshot()->text(0, 0), account);
    }

    // Texts that would change the statement if they were pasted into it, and two that binding
    // itself could mishandle: a lone question mark and an empty text.
    void textsAreOnlyEverValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("always true") << QStringLiteral("' or '1'='1");
        QTest::newRow("quotation marks") << QStringLiteral("O'Brien \"小明\"");
        QTest::newRow("second statement") << QStringLiteral("x'; drop table bookUsers; --");
        QTest::newRow("backslash escape") << QStringLiteral("\\' or 1=1 --");
        QTest::newRow("placeholder") << QStringLiteral("?");
        // This default QString has to go out as an empty text, not as NULL, because = never
        // matches NULL and the row could not be found again.
        QTest::newRow("empty") << QString();
    }

    // Tries each text first as a login that must fail, then registers it as account and password,
    // after which the same login must succeed.
    void textsAreOnlyEverValues()
    {
        QFETCH(QString, text);
        AccountDatabase accounts;
        accounts.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        Connection conn;
        openAccounts(conn, accounts.connectionString());

        Recordset login;
        openRecordset(login, conn, loginQuery, {text, text});
        QCOMPARE(login.RecordCount(), 0);
        login.Close();
        // With a real account name only the password stands in the way, so a text that altered the
        // condition would let alice in.
        openRecordset(login, conn, loginQuery, {QStringLiteral("alice"), text});
        QCOMPARE(login.RecordCount(), 0);
        login.Close();

        Recordset reg;
        openRecordset(reg, conn, QStringLiteral("select * from bookUsers where 用户账号 = ?"), {text});
        reg.AddNew();
        reg.Fields(QStringLiteral("用户账号")).SetValue(text);
        reg.Fields(QStringLiteral("用户密码")).SetValue(text);
        reg.Update();
        // Counted without the recordset: :'v1' is psql's notation for a variable quoted as a
        // literal. A count of 1 means that both columns hold the text exactly.
        QCOMPARE(accounts.rows(QStringLiteral("select count(*) from bookusers where 用户账号 = :'v1' and 用户密码 = :'v1'"),
                               {text}),
                 (QList<QStringList>{{QStringLiteral("1")}}));
        openRecordset(login, conn, loginQuery, {text, text});
        QCOMPARE(login.RecordCount(), 1);
        QCOMPARE(login.Fields(QStringLiteral("用户账号")).Value().toString(), text);
        // alice and the new row: the table is still there and nothing was added or removed on the
        // side.
        QCOMPARE(accounts.users().size(), 2);
    }

    // The drivers end a text at U+0000: such a value is refused, never compared or stored cut.
    void textHoldingNulIsRefused()
    {
        AccountDatabase accounts;
        accounts.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        Connection conn;
        openAccounts(conn, accounts.connectionString());
        // Cut at the NUL, this would be secret, the right password for alice, and the login below
        // would succeed.
        const QString cut = QStringLiteral("secret") + QChar(0) + QStringLiteral("x");

        Recordset login;
        QVERIFY_THROWS_EXCEPTION(DbError, openRecordset(login, conn, loginQuery, {QStringLiteral("alice"), cut}));
        QCOMPARE(login.State(), adStateClosed);
        const QString insert = QStringLiteral("insert into bookUsers (用户账号, 用户密码) values (?, ?)");
        QVERIFY_THROWS_EXCEPTION(DbError, conn.Execute(insert, {QStringLiteral("nul"), cut}));
        // Only alice is left: the refused insert did not store a shortened password either.
        QCOMPARE(accounts.users().size(), 1);
        // Other control characters go as they are.
        const QString controls = QStringLiteral("a\x01\t\x7f\x1b" "b");
        // The literal above is split before its last letter because b is a hexadecimal digit:
        // written in one piece, \x1bb would be read as a single escape.
        conn.Execute(insert, {controls, controls});
        QCOMPARE(accounts.rows(QStringLiteral("select count(*) from bookusers where 用户账号 = :'v1'"), {controls}),
                 (QList<QStringList>{{QStringLiteral("1")}}));
    }

    // Each failure ends within seconds with the driver's own words, never the password, and
    // leaves the connection closed for the next attempt.
    void openFailures_data()
    {
        // The server column holds a keyword that openFailures turns into a port, a password and a
        // database name. The expected text is a part of the error description, compared with case.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PostgreSQL, closed port") << "PostgreSQL Unicode" << "closed" << "Connection refused";
        QTest::newRow("PostgreSQL, silent server") << "PostgreSQL Unicode" << "silent" << "timeout expired";
        QTest::newRow("PostgreSQL, wrong password") << "PostgreSQL Unicode" << "wrong password"
                                                    << "password authentication failed";
        // The server's message names the database, here spelt like the password: it is blanked out.
        QTest::newRow("PostgreSQL, message holding the password") << "PostgreSQL Unicode" << "database as password"
                                                                  << "database \"***\" does not exist";
        // The driver name resolves to FreeTDS: its own network error, not "Can't open lib".
        QTest::newRow("SQL Server, closed port") << "SQL Server" << "closed" << "[FreeTDS]";
        // The capital T is FreeTDS's wording, while the PostgreSQL row above expects a small one.
        QTest::newRow("SQL Server, silent server") << "SQL Server" << "silent" << "Timeout expired";
        // The driver manager fails to load the driver before any network is involved, so the port
        // plays no part.
        QTest::newRow("unknown driver") << "No Such Driver" << "closed" << "Can't open lib 'No Such Driver'";
    }

    // Starts from valid account data and a closed port, changes only what the row's keyword asks
    // for, and then checks the error, its duration and whether the same Connection can be opened
    // afterwards.
    void openFailures()
    {
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        AccountDatabase accounts;
        QTcpServer silent;  // accepts (the kernel completes the handshake) and never says a word
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));

        QString password = accounts.password();
        QString database = accounts.name();
        // Stays in force for the closed rows; the other keywords replace it below.
        quint16 port = closedLoopbackPort();
        if (server == QLatin1String("silent")) {
            port = silent.serverPort();
        } else if (server == QLatin1String("wrong password")) {
            // The real server has to be reached here, since only it can reject a password.
            port = qEnvironmentVariable("PGPORT").toUShort();
            password = QStringLiteral("Wr0ngPassw0rd");
        } else if (server == QLatin1String("database as password")) {
            port = qEnvironmentVariable("PGPORT").toUShort();
            // From here on password and database are the same text, so the server's message about
            // the missing database would give the password away if it were passed on unchanged.
            database = password;
        }
        // User, password and database go in with a single arg call, which replaces all three
        // together. In separate calls, a %5 inside the password would be taken for the place of
        // the database.
        const QString connectionString =
            QStringLiteral("Driver={%1};server=127.0.0.1;port=%2;uid=%3;pwd=%4;database=%5;")
                .arg(driver)
                .arg(port)
                .arg(qEnvironmentVariable("PGUSER"), password, database);

        Connection conn;
        conn.setCursorLocation(adUseClient);
        QElapsedTimer clock;
        clock.start();
        try {
            conn.Open(connectionString);
            QFAIL("opened");
        } catch (const DbError& e) {
            // Nine seconds cover the silent servers too, where nothing but a timeout ends the
            // attempt.
            QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
            // Both texts of the error are searched, the description here and what() below, since
            // either may end up in a message or a log.
            QVERIFY2(!e.description().contains(password), qPrintable(e.description()));
            QVERIFY(!QString::fromUtf8(e.what()).contains(password));
        }
        QCOMPARE(conn.State(), adStateClosed);

        // The next attempt opens afresh.
        conn.Open(accounts.connectionString());
        // The same object is used again with valid data, so anything left over from the failed
        // attempt would show here.
        QCOMPARE(conn.State(), adStateOpen);
    }

    // Uses a server of its own, since stopping the shared one would break the other tests. After
    // the stop it tries a Requery, an Execute and a new Open, and then closes and reconnects.
    void serverStoppedAfterOpen()
    {
        PrivateAccountServer server;
        const QString connectionString = server.connectionString();
        QVERIFY(!connectionString.isEmpty());
        const QString password = server.password();
        // The searches for the password below mean something only if there is a real password to
        // look for.
        QCOMPARE(password.size(), 12);

        Connection conn;
        openAccounts(conn, connectionString);
        Recordset rs;
        openRecordset(rs, conn, loginQuery, {QStringLiteral("a"), QStringLiteral("b")});
        // This query succeeds while the server runs, so the failures that follow come from the
        // stop and not from the statement.
        QCOMPARE(rs.RecordCount(), 0);

        server.stop();

        // Collects the three descriptions so that the password check below covers each way of
        // failing.
        QStringList errors;
        try {
            rs.Requery();
            QFAIL("requeried");
        } catch (const DbError& e) {
            errors << e.description();
        }
        try {
            conn.Execute(QStringLiteral("delete from bookUsers"));
            QFAIL("executed");
        } catch (const DbError& e) {
            errors << e.description();
        }
        Recordset again;
        try {
            openRecordset(again, conn, loginQuery, {QStringLiteral("a"), QStringLiteral("b")});
            QFAIL("opened");
        } catch (const DbError& e) {
            errors << e.description();
        }
        QCOMPARE(again.State(), adStateClosed);
        for (const QString& error : errors)
            QVERIFY2(!error.contains(password), qPrintable(error));

        // Closing a connection whose server is gone has to work without an error, as an exception
        // here would fail the test.
        conn.Close();
        QCOMPARE(conn.State(), adStateClosed);
        QVERIFY_THROWS_EXCEPTION(DbError, conn.Open(connectionString));
    }

    // A statement the server does not answer: given up at the bound, whatever the driver would
    // wait; the connection then fails at once and closes without waiting, and the link's thread,
    // once the server lets go, cleans up by itself.
    void statementWithoutAnswerIsGivenUp()
    {
        AccountDatabase accounts;
        accounts.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        Connection conn;
        openAccounts(conn, accounts.connectionString());
        // Holds the table against reads as well, so the login select below waits in the server
        // until the lock is released.
        AccountTableLock lock(accounts, AccountTableLock::Mode::ReadsAndWrites);

        Recordset rs;
        QElapsedTimer clock;
        clock.start();
        const QVariantList alice = {QStringLiteral("alice"), QStringLiteral("secret")};
        QVERIFY_THROWS_EXCEPTION(NoAnswer, openRecordset(rs, conn, loginQuery, alice));
        // The bound is about ten seconds. The lower limit shows that the call really waited, the
        // upper one that it was given up and did not go on waiting for the lock.
        QVERIFY2(clock.elapsed() >= 9500 && clock.elapsed() < 11000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(rs.State(), adStateClosed);
        clock.restart();
        // The connection has already given up, so this throws without a new wait. The clock covers
        // both this call and the Close, and half a second has to do for the two.
        QVERIFY_THROWS_EXCEPTION(NoAnswer, conn.Execute(QStringLiteral("delete from bookUsers")));
        conn.Close();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QSqlDatabase::connectionNames().size(), 1);  // its thread still waits for the server

        lock.release();
        // The thread ends in its own time after the release, so the list is polled, by default for
        // up to five seconds.
        QTRY_VERIFY(QSqlDatabase::connectionNames().isEmpty());
        QCOMPARE(accounts.users().size(), 1);  // the delete never went out
        // Connection and Recordset are the ones that failed above; both must work again once
        // opened afresh.
        openAccounts(conn, accounts.connectionString());
        openRecordset(rs, conn, loginQuery, alice);
        QCOMPARE(rs.RecordCount(), 1);
    }

    // FreeTDS under the driver name "SQL Server", logged in to a server that then never answers
    // a statement: FreeTDS's own waits do not end, the program's bound does.
    void sqlServerThatNeverAnswersAStatement()
    {
        SilentTdsServer server;
        QVERIFY(server.port() != 0);
        Connection conn;
        // The login is answered, so Open succeeds, and the silence begins only with the first
        // statement.
        openAccounts(conn, QStringLiteral("Driver={SQL Server};server=127.0.0.1;port=%1;uid=sa;pwd=S3cretPassw0;"
                                          "database=accounts;")
                               .arg(server.port()));
        QCOMPARE(conn.State(), adStateOpen);

        Recordset rs;
        QElapsedTimer clock;
        clock.start();
        try {
            openRecordset(rs, conn, loginQuery, {QStringLiteral("alice"), QStringLiteral("secret")});
            QFAIL("answered");
        } catch (const NoAnswer& e) {
            // Only NoAnswer is caught, so an error that FreeTDS itself reported as a plain DbError
            // would fail the test.
            QVERIFY2(!e.description().contains(QLatin1String("S3cretPassw0")), qPrintable(e.description()));
        }
        QVERIFY2(clock.elapsed() >= 9500 && clock.elapsed() < 11000, qPrintable(QString::number(clock.elapsed())));
        // The server did receive the statement, so the time measured is a wait for an answer and
        // not for a connection.
        QCOMPARE(server.statementsHeld(), 1);
        QCOMPARE(rs.State(), adStateClosed);
        clock.restart();
        conn.Close();
        // Close must not join the wait that is still going on in the driver.
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    }

    // The program ending while a link's thread still waits in the driver: the exit neither waits
    // for it nor crashes. Run in a process of its own, which gives up a statement and ends.
    void exitWithALinkStillWaiting()
    {
        // The same function serves both processes. With the variable set it is the child, which
        // gives up a statement and returns; without it, the parent, which starts that child.
        if (qEnvironmentVariableIsSet("SHELFWICK_EXIT_WITH_A_WAITING_LINK")) {
            Connection conn;
            openAccounts(conn, qEnvironmentVariable("SHELFWICK_TEST_ACCOUNT_DB"));
            // Thirty seconds outlast the ten-second bound and the parent's limit of 14, so an exit
            // that waited for the statement would be noticed.
            QVERIFY_THROWS_EXCEPTION(NoAnswer, conn.Execute(QStringLiteral("select pg_sleep(30)")));
            return;  // with the connection given up, not closed
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is passed on, as the child reads its connection string from
        // there.
        environment.insert(QStringLiteral("SHELFWICK_EXIT_WITH_A_WAITING_LINK"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        // The argument makes the child run this one function and not the whole class.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("exitWithALinkStillWaiting")});
        // This is only the outer stop. The limit that counts is the 14 seconds below: about ten
        // for the statement, the rest for starting and ending.
        QVERIFY(child.waitForFinished(25000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(clock.elapsed() < 14000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(said));
        // The three are initTestCase, this function and cleanupTestCase. The line also shows that
        // the child got as far as its summary before it ended.
        QVERIFY2(said.contains(QLatin1String("Totals: 3 passed, 0 failed")), qPrintable(said));
    }

    void connectionsAreIndependentAndCleanedUp()
    {
        // Qt only warns when a connection is removed while a query still uses it, or when a name
        // is given twice. This turns either warning into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use|duplicate connection name")));
        AccountDatabase accounts;
        accounts.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        {
            // The inner block ends the lives of these objects before the last check. Recordsets go
            // first, in reverse order of declaration, then the connections; second is left open so
            // that its destructor has to clean up.
            Connection first;
            Connection second;
            openAccounts(first, accounts.connectionString());
            openAccounts(second, accounts.connectionString());
            Recordset overFirst;
            Recordset overSecond;
            openRecordset(overFirst, first, QStringLiteral("select * from bookUsers"), {}, adLockReadOnly);
            openRecordset(overSecond, second, QStringLiteral("select * from bookUsers"), {}, adLockReadOnly);
            // Each Connection has its own name in Qt's list, so closing one cannot take the other
            // along.
            QCOMPARE(QSqlDatabase::connectionNames().size(), 2);

            first.Close();
            // A recordset depends on its connection: over the closed one Requery throws, while the
            // other still reads its row.
            QVERIFY_THROWS_EXCEPTION(DbError, overFirst.Requery());
            overSecond.Requery();
            QCOMPARE(overSecond.RecordCount(), 1);
            QCOMPARE(QSqlDatabase::connectionNames().size(), 1);
        }
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    // psqlODBC's CommLog writes every statement to /tmp; and QSQLITE must never be loaded.
    void noStatementLogAndNoSqlitePlugin()
    {
        AccountDatabase accounts;
        Connection conn;
        openAccounts(conn, accounts.connectionString());
        Recordset rs;
        openRecordset(rs, conn, loginQuery, {QStringLiteral("a"), QStringLiteral("b")});
        // A login with bound values has run and the connection is closed by the time the log files
        // are looked for.
        conn.Close();

        // The process id in the pattern keeps logs of other processes from being counted.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QStringList logs = QDir(QStringLiteral("/tmp"))
                                     .entryList({QStringLiteral("psqlodbc_*") + pid + QStringLiteral("*"),
                                                 QStringLiteral("mylog_*") + pid + QStringLiteral("*")},
                                                QDir::Files);
        QVERIFY2(logs.isEmpty(), qPrintable(logs.join(QLatin1Char(' '))));

        // On Linux this file lists the libraries mapped into the running process, plugins
        // included.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // Finding the ODBC plugin shows that the list was read and names plugins, without which
        // the absence of the other would prove nothing.
        QVERIFY(mapped.contains("libqsqlodbc"));
        QVERIFY(!mapped.contains("libqsqlite"));
    }
};

SHELFWICK_TEST_MAIN(TestOdbc)
#include "tst_odbc.moc"
