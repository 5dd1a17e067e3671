// The menu entries and the toolbar buttons of the commands reach their handlers: one and the
// same handler for an entry and its button.
#include "support/MainWindowFixture.h"
#include "support/ModalWindow.h"
#include "support/TestMain.h"

#include "shared/MessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QToolBar>

// Drives four commands twice, once by triggering the menu's action and once by clicking the
// matching toolbar button, and expects the same result from both. The data rows name either the
// modal window a command opens or the first message box it shows. The last test triggers the
// export, reads what its dialog offers and rejects it.
class TestMenuCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reachTheirHandlers_data()
    {
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("window");  // the modal window it opens, or none
        QTest::addColumn<QString>("box");     // else the first box it shows
        QTest::newRow("ISBN") << "ISBN" << 1 << "FrmISBN" << "";
        QTest::newRow("DataDel") << "DataDel" << 4 << "" << "请选择要删减的图书!";
        QTest::newRow("DataClear") << "DataClear" << 5 << "" << "你确定要清空全部图书信息吗?";
        QTest::newRow("SysHelp") << "SysHelp" << 7 << "FrmHelp" << "";
    }

    void reachTheirHandlers()
    {
        QFETCH(QString, menuEntry);
        QFETCH(int, button);
        QFETCH(QString, window);
        QFETCH(QString, box);
        MainWindowFixture f;
        f.show();
        auto* toolbar = f.window().findChild<QToolBar*>(QStringLiteral("TB1"));
        QWidget* toolButton =
            toolbar->widgetForAction(toolbar->findChild<QAction*>(QStringLiteral("TB1Button%1").arg(button)));
        const std::function<void()> ways[] = {
            [&] { f.window().findChild<QAction*>(menuEntry)->trigger(); },
            [&] { QTest::mouseClick(toolButton, Qt::LeftButton); },
        };
        // Both ways run on one window, so the second meets the state the first left. Boxes are
        // cleared and the answer set again each time, or the second way could pass on the first
        // one's box.
        for (const auto& way : ways) {
            MessageBox::clearShown();
            MessageBox::setNextAnswer(MessageBox::No);
            QString opened;
            // With no window expected, no hook is set and opened stays empty, which is what the
            // comparison then wants.
            if (!window.isEmpty()) {
                whenModalOpens([&](QWidget* w) {
                    opened = w->objectName();
                    w->close();
                });
            }
            way();
            QCOMPARE(opened, window);
            // value(0) yields an empty text when no box was shown, so the ISBN and SysHelp rows
            // also check that no text appears.
            QCOMPARE(MessageBox::shownTexts().value(0), box);
        }
    }

    // The export's Save dialog offers one type, worded once, that shows .xls files; Cancel ends
    // the export without a word.
    void exportOffersOneFileType()
    {
        MainWindowFixture f;
        f.show();
        QStringList types;
        QStringList patterns;
        whenModalOpens([&](QWidget* dialog) {
            QVERIFY(qobject_cast<QFileDialog*>(dialog));
            // fileTypeCombo is a child of Qt's own widget dialog. If it is not found, types stays
            // empty and the comparison below fails.
            const auto* list = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; list && i < list->count(); ++i)
                types.append(list->itemText(i));
            if (const auto* files = dialog->findChild<QFileSystemModel*>())
                patterns = files->nameFilters();
            static_cast<QFileDialog*>(dialog)->reject();
        });
        f.window().findChild<QAction*>(QStringLiteral("DataOut"))->trigger();
        QCOMPARE(types, QStringList{QStringLiteral("Excel文件(*.xls)")});
        QCOMPARE(patterns, QStringList{QStringLiteral("*.xls")});
        QVERIFY(MessageBox::shown().isEmpty());
    }
};

SHELFWICK_TEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
