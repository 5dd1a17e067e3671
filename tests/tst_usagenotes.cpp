// The usage-notes window: its frame, its labels' texts, places, fonts and colours.
#include "support/MainWindowFixture.h"
#include "support/ModalWindow.h"
#include "support/TestMain.h"

#include <QLabel>

// Opens the usage-notes window from the main window and checks it from inside a callback. The
// callback is handed to whenModalOpens before the window is triggered, and it closes the window at
// its end so that the triggering call can return. One test covers the frame and the opening
// paragraph, the other runs once per feature line, with a fresh main window each time.
class TestUsageNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window()
    {
        MainWindowFixture f;
        f.show();
        bool seen = false;
        whenModalOpens([&](QWidget* w) {
            seen = true;
            QCOMPARE(w->objectName(), QStringLiteral("FrmHelp"));
            verifyFixedModalWindow(w, &f.window(), QStringLiteral("使用说明"), QSize(499, 602));
            // A failed check in the helper returns only from the helper, so the failure has to be
            // looked up here to stop the rest.
            if (QTest::currentTestFailed())
                return;

            auto* intro = w->findChild<QLabel*>(QStringLiteral("Label4"));
            QCOMPARE(intro->geometry(), QRect(14, 6, 468, 79));
            QCOMPARE(intro->font().families().first(), QStringLiteral("微软雅黑"));
            QCOMPARE(intro->font().pointSizeF(), 10.5);
            QVERIFY(intro->font().bold());
            QVERIFY(intro->wordWrap());
            for (const char* topic : {"ISBN", "条形码", "学校图书馆", "书店", "出版社", "如下"})
                QVERIFY2(intro->text().contains(QString::fromUtf8(topic)), topic);
            // Wrapped at 468 pixels wide, the text may need at most 79 pixels of height.
            QVERIFY2(intro->heightForWidth(intro->width()) <= intro->height(), "the paragraph fits its label");
            QVERIFY(!intro->autoFillBackground());
            w->close();
        });
        f.window().findChild<QAction*>(QStringLiteral("SysHelp"))->trigger();
        // Without this, the test would pass even if the callback and its checks never ran.
        QVERIFY(seen);
    }

    void featureLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // Rows go from top to bottom, 24 pixels apart (90, 114, 138, 162), which is not the order
        // of the label names.
        QTest::newRow("1") << "Label3" << QRect(16, 90, 458, 19) << "1，界面简洁，功能实用、高效；";
        QTest::newRow("2") << "Label7" << QRect(16, 114, 456, 19) << "2，联网查询，速度快，准确率高；";
        QTest::newRow("3") << "Label1" << QRect(16, 138, 456, 19) << "3，图书扫描录入和查询结果可导出为Excel文件；";
        QTest::newRow("4") << "Label2" << QRect(16, 162, 456, 19) << "4，连接扫码枪使用，更加快捷（联系客服购买）；";
    }

    void featureLines()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        MainWindowFixture f;
        f.show();
        whenModalOpens([&](QWidget* w) {
            auto* line = w->findChild<QLabel*>(name);
            QVERIFY(line);
            QCOMPARE(line->text(), text);
            QCOMPARE(line->geometry(), geometry);
            QCOMPARE(line->font().families().first(), QStringLiteral("宋体"));
            QCOMPARE(line->font().pointSizeF(), 10.5);
            QVERIFY(line->font().bold());
            QCOMPARE(line->palette().color(line->foregroundRole()), QColor(192, 0, 0));
            QVERIFY(!line->wordWrap());
            // With wrapping off, a text wider than its label would be clipped.
            QVERIFY(QFontMetrics(line->font()).horizontalAdvance(text) <= line->width());
            QVERIFY(!line->autoFillBackground());
            w->close();
        });
        f.window().TB1_ButtonClick(7);
    }
};

SHELFWICK_TEST_MAIN(TestUsageNotes)
#include "tst_usagenotes.moc"
