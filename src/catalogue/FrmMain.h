#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

namespace Ui {
class FrmMain;
}
namespace db {
class DbError;
}

// The main window: the book catalogue with the ISBN entry, its menu and toolbar commands, the
// grid of every book and the total number of copies. Its load opens the catalogue, its unload
// closes every database object still open; the program ends with it.
class FrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // Runs the load once, then shows the window maximized.
    void Show();

    // Shows the catalogue anew after a change of MainData.
    void RefreshBookGrid();
    // Shows the total number of copies in the first status-bar panel.
    void ShowBookTotal();

    // The toolbar's dispatch, by the number of the clicked button (1 to 9 from the left).
    void TB1_ButtonClick(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Command2_Click();
    void DataClear_Click();
    void DataDel_Click();
    void DataOut_Click();
    void DG1_GotFocus();
    void Form_Click();
    void Form_GotFocus();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void ISBN_Click();
    void MyQuit_Click();
    void SysHelp_Click();
    void TB1_Click();
    void Text1_KeyPress(int keyAscii);

    void buildToolbar();
    void setBookTotalPanel(qint64 total);
    // For the commands that go on after a failing step: what failed goes into the one box they show.
    void showBookTotalOrSay(QStringList& problems);
    static QString gridNotRefreshedText(const db::DbError& error);

    std::unique_ptr<Ui::FrmMain> m_ui;
    bool m_loaded = false;
    bool m_unloaded = false;
};
