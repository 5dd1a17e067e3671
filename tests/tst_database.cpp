// The recordset and connection semantics the catalogue and account code rely on, against a real
// encrypted SQLCipher file.
#include "support/BookDatabase.h"
#include "support/DatabaseLock.h"
#include "support/TestMain.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QFile>

using namespace db;

namespace {
// Fills the file into %1 and the password into %2. The two-argument arg() replaces both markers in
// one pass, so a "%2" that happens to stand in the file path is not filled in a second time.
QString jet(const QString& file, const QString& password)
{
    return QStringLiteral("provider=microsoft.jet.oledb.4.0; data source=%1; jet oledb:database password=%2; "
                          "Persist Security Info=False")
        .arg(file, password);
}

// The cursor and lock settings are made before Open. The read-only lock is what the AddNew refusal
// in readOnlyRefusesWritesAndClosedConnectionIsNoticed depends on; tests that write set
// adLockOptimistic themselves.
void openReadOnly(Recordset& rs, Connection& conn, const QString& sql, const QVariantList& params = {})
{
    rs.setCursorLocation(adUseClient);
    rs.setCursorType(adOpenDynamic);
    rs.setLockType(adLockReadOnly);
    rs.Open(sql, conn, params);
}
}  // namespace

// Every test makes its own TestProgramFolder, so none depends on rows left by another or on the
// order of the tests. The folder is declared before the connection and the recordsets: locals are
// destroyed in reverse order, so the database is let go before its folder.
class TestDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "kind" picks the file that openFailures prepares; "missing" matches no branch there, so no
    // file is made. "expected" is only a part of the message, since the description must hold the
    // file's path as well.
    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing" << "找不到数据库文件";
        QTest::newRow("not a database") << "garbage" << "文件已损坏、不是数据库或密码错误";
        QTest::newRow("wrong password") << "wrongkey" << "文件已损坏、不是数据库或密码错误";
        QTest::newRow("a folder") << "folder" << "不是数据库文件";
        QTest::newRow("locked by another program") << "locked" << "database is locked (文件被其他程序锁定)";
    }

    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TestProgramFolder folder;
        const QString file = folder.path() + QStringLiteral("/other.mdb");
        // Stays empty for a missing file and for a folder, which later skips the comparison of
        // bytes.
        QByteArray before;
        if (kind == QLatin1String("garbage")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
            f.close();
        } else if (kind == QLatin1String("wrongkey")) {
            // A well-formed database under another password. SQLCipher cannot tell a wrong key
            // from a file that is no database, which is why this row expects the same message as
            // the garbage one.
            createBookDatabase(file, QStringLiteral("otherpass"));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("other.mdb")));
        }
        // Declared outside the if so that the lock is held through Open and to the end of the
        // test. The pointer also tells the catch block that this is the locked case.
        std::unique_ptr<DatabaseLock> lock;
        if (kind == QLatin1String("locked")) {
            createBookDatabase(file, testBookPassword());
            lock = std::make_unique<DatabaseLock>(file, testBookPassword());
        }
        // Read before Open is tried, as the reference for the check that a failed Open leaves the
        // file byte for byte as it was.
        if (QFileInfo(file).isFile()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }

        Connection conn;
        try {
            conn.Open(jet(file, testBookPassword()));
            // QFAIL records the failure and leaves the test, so the checks in the catch block run
            // only when Open itself threw.
            QFAIL("opened");
        } catch (const DbError& e) {
            // The message has to say what is wrong and name the file, yet must not give away the
            // password, which is part of the same connection string.
            QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
            QVERIFY(e.description().contains(file));
            QVERIFY(!e.description().contains(testBookPassword()));
            // A lock is no damage and no wrong password.
            if (lock)
                QVERIFY2(!e.description().contains(QStringLiteral("损坏")) && !e.description().contains(QStringLiteral("密码")),
                         qPrintable(e.description()));
        }
        QCOMPARE(conn.State(), adStateClosed);
        // Nothing created or overwritten.
        if (kind == QLatin1String("missing")) {
            // SQLite by default creates a file that does not exist, so a mistyped path could
            // otherwise end as a new, empty catalogue.
            QVERIFY(!QFile::exists(file));
        } else if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    void recordCountBofEofAndNullSum()
    {
        TestProgramFolder folder;
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        QCOMPARE(conn.State(), adStateOpen);

        Recordset sum;
        // An SQL sum over no rows still returns one row, holding NULL. The count is therefore 1
        // and the value null, not 0.
        openReadOnly(sum, conn, QStringLiteral("select sum(复本) as 图书总数 from MainData"));
        QCOMPARE(sum.RecordCount(), 1);
        QVERIFY(sum.Fields(QStringLiteral("图书总数")).Value().isNull());
        sum.Close();

        Recordset empty;
        // Without rows the cursor is before the first and after the last row at once, so both
        // flags are set.
        openReadOnly(empty, conn, QStringLiteral("select * from MainData"));
        QCOMPARE(empty.RecordCount(), 0);
        QVERIFY(empty.IsBOF());
        QVERIFY(empty.IsEOF());

        folder.addBook(QStringLiteral("9787000000001"), 3, QStringLiteral("2026-01-01 10:00:00"));
        folder.addBook(QStringLiteral("9787000000002"), 4, QStringLiteral("2026-01-02 10:00:00"));
        // The two books were added through the folder, not through this recordset; Requery runs
        // the statement again and the count goes from 0 to 2.
        empty.Requery();
        QCOMPARE(empty.RecordCount(), 2);
        QVERIFY(!empty.IsBOF());
        QVERIFY(!empty.IsEOF());
        // Requery left the cursor on the first of two rows: one step reaches the second, the next
        // passes the end.
        empty.MoveNext();
        empty.MoveNext();
        QVERIFY(empty.IsEOF());

        // The closed recordset is opened again with the same query, which now adds up 3 + 4 = 7.
        sum.Open(QStringLiteral("select sum(复本) as 图书总数 from MainData"), conn);
        QCOMPARE(sum.Fields(QStringLiteral("图书总数")).Value().toInt(), 7);
    }

    void snapshotIsNotChangedByRequery()
    {
        TestProgramFolder folder;
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        folder.addBook(QStringLiteral("A"), 1, QStringLiteral("2026-01-01 10:00:00"));
        Recordset list;
        openReadOnly(list, conn, QStringLiteral("select * from MainData order by 录入时间 desc"));
        // Held across the Requery below. It must go on showing one row while the recordset's new
        // snapshot has two, so Requery has to put a new snapshot in place and not alter the one
        // handed out.
        const auto shown = list.snapshot();
        folder.addBook(QStringLiteral("B"), 1, QStringLiteral("2026-01-02 10:00:00"));
        list.Requery();
        QCOMPARE(shown->rowCount(), 1);
        QCOMPARE(list.snapshot()->rowCount(), 2);
        // The order is newest first, so the later B takes row 0 from A.
        QCOMPARE(list.snapshot()->text(0, 0), QStringLiteral("B"));
        QCOMPARE(list.snapshot()->columns().first(), QStringLiteral("ISBN书号"));
        QCOMPARE(list.snapshot()->columnCount(), 15);
    }

    void addNewUpdateAndQuotedParameters()
    {
        TestProgramFolder folder;
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        // Single quote, double quote, semicolon and comment marks together: pasted into the
        // statement this text would end the literal, so it survives only as a bound parameter.
        const QString isbn = QStringLiteral("978'7\"; drop table MainData; --");

        Recordset rs;
        rs.setCursorLocation(adUseClient);
        rs.setCursorType(adOpenDynamic);
        rs.setLockType(adLockOptimistic);
        rs.Open(QStringLiteral("select * from MainData where ISBN书号 = ?"), conn, {isbn});
        // No row matches, but the open recordset still knows the table's columns, which AddNew and
        // Fields need.
        QCOMPARE(rs.RecordCount(), 0);
        rs.AddNew();
        rs.Fields(QStringLiteral("ISBN书号")).SetValue(isbn);
        rs.Fields(QStringLiteral("名称")).SetValue(QStringLiteral("O'Brien"));
        rs.Fields(QStringLiteral("复本")).SetValue(2);
        rs.Fields(QStringLiteral("备注")).SetValue(QString(""));
        rs.Update();
        rs.Close();
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from MainData where ISBN书号 = ?"), {isbn}),
                 QStringLiteral("1"));
        QCOMPARE(folder.scalar(QStringLiteral("select 备注 from MainData")), QString(""));

        // The existing row: only the changed field is written.
        rs.Open(QStringLiteral("select * from MainData where ISBN书号 = ?"), conn, {isbn});
        QCOMPARE(rs.RecordCount(), 1);
        // 2 copies read plus 5 makes 7, checked both in the recordset after Update and in the
        // file.
        rs.Fields(QStringLiteral("复本")).SetValue(rs.Fields(QStringLiteral("复本")).Value().toInt() + 5);
        rs.Update();
        QCOMPARE(rs.Fields(QStringLiteral("复本")).Value().toInt(), 7);
        rs.Close();
        QCOMPARE(folder.rows(QStringLiteral("select 复本, 名称 from MainData")),
                 (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("O'Brien")}}));

        // Changed by someone else in between: refused, nothing written.
        rs.Open(QStringLiteral("select * from MainData where ISBN书号 = ?"), conn, {isbn});
        // The recordset has read 7 while the file now holds 100. Writing 1 would lose that change,
        // so Update must throw and 100 must stay.
        folder.exec(QStringLiteral("update MainData set 复本 = 100"));
        rs.Fields(QStringLiteral("复本")).SetValue(1);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Update());
        QCOMPARE(folder.scalar(QStringLiteral("select 复本 from MainData")), QStringLiteral("100"));
    }

    // An update finds its row by the row's own key: of two rows alike in every value only the one
    // read is changed; a real comes back exactly, so the values still match it.
    void updateFindsItsOwnRow()
    {
        TestProgramFolder folder;
        // 0.1 + 0.2 is not the double nearest to 0.3, so a value rounded on its way through text
        // would no longer match the stored one. The two rows differ in their rowid alone.
        for (int copy = 0; copy < 2; ++copy)
            folder.exec(QStringLiteral("insert into MainData (ISBN书号, 名称, 复本) values ('TWIN', 'twin', 0.1 + 0.2)"));
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        Recordset rs;
        rs.setCursorLocation(adUseClient);
        rs.setCursorType(adOpenDynamic);
        rs.setLockType(adLockOptimistic);
        // Ordering by rowid makes the row inserted first the current one, so the result must read
        // "first", "twin".
        rs.Open(QStringLiteral("select * from MainData where ISBN书号 = ? order by rowid"), conn, {QStringLiteral("TWIN")});
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.Fields(QStringLiteral("复本")).Value().toDouble(), 0.1 + 0.2);
        rs.Fields(QStringLiteral("名称")).SetValue(QStringLiteral("first"));
        rs.Update();
        rs.Close();
        QCOMPARE(folder.rows(QStringLiteral("select 名称 from MainData order by rowid")),
                 (QList<QStringList>{{"first"}, {"twin"}}));
    }

    void readOnlyRefusesWritesAndClosedConnectionIsNoticed()
    {
        TestProgramFolder folder;
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        Recordset rs;
        openReadOnly(rs, conn, QStringLiteral("select * from MainData"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.AddNew());
        // AddNew was refused while the connection was still open, so by the lock type. From here
        // on the closed connection is the cause, and closing the recordset must still work.
        conn.Close();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Requery());
        QVERIFY_THROWS_EXCEPTION(DbError, conn.Execute(QStringLiteral("delete from MainData")));
        rs.Close();
        QCOMPARE(rs.State(), adStateClosed);
    }

    void executeWithParameterAndFailingStatement()
    {
        TestProgramFolder folder;
        folder.addBook(QStringLiteral("X'1"), 1, QStringLiteral("2026-01-01 10:00:00"));
        folder.addBook(QStringLiteral("X2"), 1, QStringLiteral("2026-01-01 10:00:00"));
        Connection conn;
        conn.Open(jet(folder.databasePath(), testBookPassword()));
        // Execute returns the number of rows affected: one of the two books, found although its
        // number holds a quote.
        QCOMPARE(conn.Execute(QStringLiteral("delete from MainData where ISBN书号 = ?"), {QStringLiteral("X'1")}), 1);
        QCOMPARE(folder.scalar(QStringLiteral("select group_concat(ISBN书号) from MainData")), QStringLiteral("X2"));
        try {
            conn.Execute(QStringLiteral("update NoSuchTable set a = 1"));
            QFAIL("ran");
        } catch (const DbError& e) {
            // The description carries the database's own reason, here the name of the table it did
            // not find.
            QVERIFY(e.description().contains(QStringLiteral("NoSuchTable")));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
SHELFWICK_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
