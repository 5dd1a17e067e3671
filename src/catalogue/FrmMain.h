#pragma once

#include "catalogue/BookRecord.h"
#include "catalogue/CopiesText.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

namespace Ui {
class FrmMain;
}
namespace db {
class DbError;
}
namespace catalogue {
class IsbnInterface;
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

    // What both lookups run once a reply describes a book: the found sound (never blocks, never
    // reports), the copies box read at that moment, and the book written to MainData followed by the
    // grid and the total. Throws db::DbError when the book could not be stored; once it is, a grid
    // or total that cannot be read again is said in one box.
    void PlayFoundSound();
    catalogue::CopiesReading ReadCopies() const;
    void RecordBook(const QString& isbn, const BookRecord& book, qint32 copies);

    // The toolbar's dispatch, by the number of the clicked button (1 to 9 from the left).
    void TB1_ButtonClick(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // Look one ISBN up at a data interface and record the book it describes; true when recorded.
    bool QueryIsbnInterface1(const QString& isbn);
    bool QueryIsbnInterface2(const QString& isbn);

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
    // Binds the grid to BookList, column 0 at its width.
    void bindBookGrid();
    // The ISBN entry's shared steps: the copies tests, then the current interface's lookup.
    bool copiesAccepted();
    void lookUpAtCurrentInterface(const QString& isbn);
    bool lookUp(const catalogue::IsbnInterface& dataInterface, const QString& isbn);
    // BookDb and BookList open: the load succeeded and the window has not been unloaded meanwhile.
    bool catalogueOpen() const;
    // The entry's check before any request: a closed catalogue is said in a box.
    bool catalogueOpenForEntry();
    void setBookTotalPanel(qint64 total);
    // For the commands that go on after a failing step: what failed goes into the one box they show.
    bool refreshBookGridOrSay(QStringList& problems);
    void showBookTotalOrSay(QStringList& problems);
    static QString gridNotRefreshedText(const db::DbError& error);

    std::unique_ptr<Ui::FrmMain> m_ui;
    bool m_loaded = false;
    bool m_unloaded = false;
};
