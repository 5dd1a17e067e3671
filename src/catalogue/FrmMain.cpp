/*
 * Runs the main window: an entered ISBN is looked up at the current data interface, the book found
 * is recorded, and the grid and total are read again. Show opens the database through Form_Load
 * and closeEvent closes it through Form_Unload, each at most once. In between, the commands share
 * BookDb, BookList and CurrentInterface. The grid is bound to BookList and is therefore unbound
 * before the list is requeried or closed. Menu actions and toolbar buttons end in the same
 * handlers, while the event filter and the event overrides lead to the others.
 */
#include "catalogue/FrmMain.h"

#include "ui_FrmMain.h"

#include "catalogue/BookCatalogue.h"
#include "catalogue/BookRecorder.h"
#include "catalogue/CatalogueChanges.h"
#include "catalogue/FrmHelp.h"
#include "catalogue/FrmISBN.h"
#include "catalogue/GridExport.h"
#include "catalogue/IsbnInterface1.h"
#include "catalogue/IsbnInterface2.h"
#include "catalogue/LookupFrame.h"
#include "platform/db/DbError.h"
#include "platform/sound/SoundPlayer.h"
#include "shared/FileDialog.h"
#include "shared/Fonts.h"
#include "shared/MessageBox.h"
#include "shared/ProgramFolder.h"
#include "shared/PubVar.h"
#include "shared/RestoredSize.h"
#include "shared/Settings.h"
#include "shared/Text.h"
#include "shared/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolButton>

using namespace PubVar;

namespace {
// Toolbar buttons: caption and picture, or a gap.
struct ToolbarButton {
    const char* caption;
    const char* icon;
};
// An entry's index plus one is the number that TB1_ButtonClick switches on: index 3, "删减图书", is
// button 4 and runs DataDel_Click. Adding, moving or removing an entry, gaps included, means
// changing that switch and the loop bound in buildToolbar as well.
const ToolbarButton kToolbar[9] = {
    {"ISBN数据接口", ":/images/books-pair-az.png"},
    {nullptr, nullptr},
    {"导出图书", ":/images/books-row.png"},
    {"删减图书", ":/images/book-open-green.png"},
    {"清空图书", ":/images/book-red-az.png"},
    {nullptr, nullptr},
    {"使用说明", ":/images/book-open-bookmark.png"},
    {nullptr, nullptr},
    {"退出", ":/images/exit-cross.png"},
};
constexpr int kGridColumn0Twips = 480;
// The restored window's outer size, its frame included.
constexpr int kRestoredWidthTwips = 12195;
constexpr int kRestoredHeightTwips = 7155;

// The toolbar's buttons have no tooltips; Qt would show each button's caption.
class NoToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the tooltip event before the button sees it; all other events pass
    // through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};
}  // namespace

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::FrmMain>())
{
    m_ui->setupUi(this);
    setFont(yaHei(10.5));
    m_ui->Frame1->setFont(simSun(9));
    m_ui->DG1->setFont(yaHei(10.5));
    m_ui->SysSet->insertSeparator(m_ui->DataOut)->setObjectName(QStringLiteral("L1"));
    m_ui->SysSet->insertSeparator(m_ui->MyQuit)->setObjectName(QStringLiteral("L2"));
    buildToolbar();
    // The order ends at the grid, whose focus handler sends the focus back to Text1, so tabbing
    // goes round in a circle.
    setTabOrder(m_ui->Text1, m_ui->Text2);
    setTabOrder(m_ui->Text2, m_ui->Command2);
    setTabOrder(m_ui->Command2, m_ui->DG1);
    m_ui->Text1->setFocus();

    connect(m_ui->ISBN, &QAction::triggered, this, &FrmMain::ISBN_Click);
    connect(m_ui->DataOut, &QAction::triggered, this, &FrmMain::DataOut_Click);
    connect(m_ui->DataDel, &QAction::triggered, this, &FrmMain::DataDel_Click);
    connect(m_ui->DataClear, &QAction::triggered, this, &FrmMain::DataClear_Click);
    connect(m_ui->MyQuit, &QAction::triggered, this, &FrmMain::MyQuit_Click);
    connect(m_ui->SysHelp, &QAction::triggered, this, &FrmMain::SysHelp_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmMain::Command2_Click);
    connect(m_ui->DG1, &grid::FlexGrid::gotFocus, this, &FrmMain::DG1_GotFocus);
    // These three objects are the ones eventFilter tells apart; one that is not installed here
    // never reaches its handler.
    m_ui->Text1->installEventFilter(this);
    m_ui->TB1->installEventFilter(this);
    m_ui->centralwidget->installEventFilter(this);
    new RestoredSize(*this, QSize(twipsToPixels(kRestoredWidthTwips), twipsToPixels(kRestoredHeightTwips)));
}

FrmMain::~FrmMain() = default;

void FrmMain::buildToolbar()
{
    // One filter serves all the buttons. As a child of the toolbar it is destroyed together with
    // it.
    auto* noToolTips = new NoToolTips(m_ui->TB1);
    for (int number = 1; number <= 9; ++number) {
        const ToolbarButton& button = kToolbar[number - 1];
        QAction* action;
        if (!button.caption) {
            // A gap is a fixed-width widget that still uses up a number, which keeps the numbers
            // of the buttons after it in line with the table.
            auto* gap = new QWidget(m_ui->TB1);
            gap->setFixedWidth(8);
            action = m_ui->TB1->addWidget(gap);
        } else {
            action = m_ui->TB1->addAction(QIcon(QString::fromLatin1(button.icon)), QString::fromUtf8(button.caption));
            // At least the layout's size; wider where a caption needs it.
            QWidget* toolButton = m_ui->TB1->widgetForAction(action);
            toolButton->setMinimumSize(twipsToPixels(1260), twipsToPixels(1080));
            toolButton->installEventFilter(noToolTips);
            // The number is captured by value, because the loop variable is gone by the time a
            // button is clicked.
            connect(action, &QAction::triggered, this, [this, number] { TB1_ButtonClick(number); });
        }
        action->setObjectName(QStringLiteral("TB1Button%1").arg(number));
    }
    m_ui->TB1->setFixedHeight(twipsToPixels(1170));
}

void FrmMain::Show()
{
    // The flag is set before the load, whose message boxes let events run, so a nested call could
    // not load a second time. A load that failed is not repeated either.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    showMaximized();
}

// ---- event handlers ------------------------------------------------------------------------

void FrmMain::Command2_Click()
{
    // The copies are tested first and the second test is skipped when they fail, so the user gets
    // one box at a time.
    if (!copiesAccepted() || !catalogueOpenForEntry())
        return;
    lookUpAtCurrentInterface(trimBlanks(m_ui->Text1->text()));
    m_ui->Text1->clear();
    m_ui->Text1->setFocus();
}

void FrmMain::DataClear_Click()
{
    if (MessageBox::question(this, QStringLiteral("你确定要清空全部图书信息吗?")) != MessageBox::Yes)
        return;
    QStringList problems;
    bool cleared = true;
    try {
        catalogue::deleteAllBooks(BookDb);
    } catch (const db::DbError& e) {
        cleared = false;
        problems.append(QStringLiteral("清空图书失败, 图书没有删除: %1").arg(e.description()));
    }
    // The grid is read again even when the delete failed. After a successful delete the total is
    // known to be 0 and needs no query; after a failed one it is counted only if the grid could be
    // read, so that a broken connection is not reported once more.
    const bool shown = refreshBookGridOrSay(problems);
    if (cleared) {
        setBookTotalPanel(0);
        // Put in front, so that the success is told before a grid that could not be refreshed.
        problems.prepend(QStringLiteral("已经清空全部图书信息!"));
    } else if (shown) {
        showBookTotalOrSay(problems);
    }
    if (!problems.isEmpty())
        MessageBox::information(this, problems.join(QLatin1Char('\n')));
}

void FrmMain::DataDel_Click()
{
    // No current row: the catalogue is empty (or was never opened).
    if (BookList.State() != db::adStateOpen || BookList.IsBOF() || BookList.IsEOF()) {
        MessageBox::information(this, QStringLiteral("请选择要删减的图书!"));
        return;
    }
    grid::FlexGrid* grid = m_ui->DG1;
    // Read while bound; a selection dragged upwards ends above where it began.
    const int first = std::max(1, std::min(grid->Row(), grid->RowSel()));
    // With Row 7 and RowSel 4 the range is 4 to 7. The lower bound of 1 keeps row 0 out of the
    // deletion, and the upper bound keeps the range inside the grid.
    const int last = std::min(grid->Rows() - 1, std::max(grid->Row(), grid->RowSel()));
    // The ISBNs are read from the texts the unbound grid goes on showing.
    grid->setDataSource(nullptr);

    QStringList problems;
    for (int row = first; row <= last; ++row) {
        // Column 1 must hold the ISBN, since deleteBook finds the rows by it. If two selected rows
        // share an ISBN, the first pass deletes both and the second deletes nothing.
        const QString isbn = grid->TextMatrix(row, 1);
        try {
            catalogue::deleteBook(BookDb, isbn);
        } catch (const db::DbError& e) {
            // The row that failed is not counted as deleted: with rows 4 to 7 selected and a
            // failure at row 6, the text says 4 selected and 2 deleted. No transaction is begun
            // around the loop, so the earlier deletes stay.
            problems.append(QStringLiteral("删减图书 %1 失败: %2\n选中的 %3 种图书中已删减 %4 种, 其余没有删减。")
                                .arg(isbn, e.description())
                                .arg(last - first + 1)
                                .arg(row - first));
            break;
        }
    }
    // When the requery throws, the binding is skipped and the unbound grid keeps the old texts,
    // which is what the added problem text says.
    try {
        // RefreshBookGrid after its unbinding, which came before the deletes.
        BookList.Requery();
        bindBookGrid();
    } catch (const db::DbError& e) {
        problems.append(gridNotRefreshedText(e));
    }
    // The books are gone even when the list cannot be shown again: the panel says how many are left.
    showBookTotalOrSay(problems);
    if (!problems.isEmpty())
        MessageBox::information(this, problems.join(QLatin1Char('\n')));
}

void FrmMain::DataOut_Click()
{
    const QString fileName =
        FileDialog::getSaveFileName(this, QString(), QStringLiteral("Excel文件(*.xls)|*.xls"));
    // The ending of the name decides the file format. An empty name has no format, so nothing is
    // written and no box follows.
    const catalogue::ExportResult result = catalogue::exportGrid(*m_ui->DG1, fileName);
    if (result.saved)
        MessageBox::information(this, catalogue::completionMessage(result));
}

void FrmMain::DG1_GotFocus()
{
    m_ui->Text1->setFocus();
}

void FrmMain::Form_Click()
{
    m_ui->Text1->setFocus();
}

void FrmMain::Form_GotFocus()
{
    m_ui->Text1->setFocus();
}

void FrmMain::Form_Load()
{
    // Each step runs only when the one before it succeeded.
    try {
        // When this fails, the window still opens but the catalogue counts as closed, and
        // catalogueOpenForEntry refuses each entry from then on.
        BookDb.Open(catalogue::bookDatabaseConnectionString());
    } catch (const db::DbError& e) {
        MessageBox::information(this, QStringLiteral("无法打开图书数据库。\n%1").arg(e.description()));
        return;
    }
    try {
        // The total is read first but shown last, so the panel is filled only when the interface,
        // the list and the grid have all succeeded. The list must be open before the grid is bound
        // to it.
        const qint64 total = catalogue::readBookTotal(BookDb);
        CurrentInterface = catalogue::readCurrentInterface(BookDb);
        catalogue::openBookList(BookList, BookDb);
        bindBookGrid();
        setBookTotalPanel(total);
    } catch (const db::DbError& e) {
        MessageBox::information(this, QStringLiteral("读取图书数据库 %1 失败。\n%2")
                                          .arg(catalogue::bookDatabasePath(), e.description()));
    }
}

void FrmMain::Form_Resize()
{
    // A minimized window has no useful size; the change back to a normal state calls this again
    // through changeEvent.
    if (isMinimized())
        return;
    repaint();
    m_ui->TB1->hide();
    m_ui->TB1->show();
    const QSize outer = frameGeometry().size();
    // The grid gets what the outer frame leaves after fixed margins in twips: a frame of 12195 by
    // 7155 gives 11835 by 3555. A frame smaller than the margins would give a negative size, which
    // is raised to 0 below.
    const float width = static_cast<float>(pixelsToTwips(outer.width())) - 360.0f;
    const float height = static_cast<float>(pixelsToTwips(outer.height())) - 3600.0f;
    m_ui->DG1->resize(twipsToPixels(std::max(width, 0.0f)), twipsToPixels(std::max(height, 0.0f)));
}

void FrmMain::Form_Unload()
{
    // The order follows the dependencies: the grid lets go of the list, the list is closed, and
    // then the connection it was read from.
    m_ui->DG1->setDataSource(nullptr);
    closeIfOpen(BookList);
    closeIfOpen(BookDb);
    closeAccountObjects();
}

void FrmMain::ISBN_Click()
{
    // Made anew for each showing; lives on this stack until its loop has returned.
    FrmISBN window(this);
    // The result is not needed: on success the window has already set CurrentInterface, which the
    // next lookup reads.
    window.exec();
}

void FrmMain::MyQuit_Click()
{
    // Quitting goes through closeEvent, so the database objects are closed here just as with the
    // close box.
    close();
}

void FrmMain::SysHelp_Click()
{
    FrmHelp window(this);
    window.exec();
}

void FrmMain::TB1_ButtonClick(int button)
{
    switch (button) {
    case 1:
        ISBN_Click();
        break;
    case 3:
        DataOut_Click();
        break;
    case 4:
        DataDel_Click();
        break;
    case 5:
        DataClear_Click();
        break;
    case 7:
        SysHelp_Click();
        break;
    case 9:
        MyQuit_Click();
        break;
    default:  // 2, 6, 8: gaps
        break;
    }
}

void FrmMain::TB1_Click()
{
    m_ui->Text1->setFocus();
}

void FrmMain::Text1_KeyPress(int keyAscii)
{
    // 13 is the carriage return, which eventFilter passes for both Enter keys.
    if (keyAscii != 13)
        return;
    // The copies are tested before the ISBN, so Enter on an empty ISBN still reports missing
    // copies, while with valid copies it does nothing.
    if (!copiesAccepted())
        return;
    const QString isbn = trimBlanks(m_ui->Text1->text());
    if (isbn.isEmpty() || !catalogueOpenForEntry())
        return;
    lookUpAtCurrentInterface(isbn);
    m_ui->Text1->clear();
}

// ---- shared steps --------------------------------------------------------------------------

void FrmMain::RefreshBookGrid()
{
    // If the requery throws, the grid stays unbound and goes on showing its old texts; callers
    // must be ready for db::DbError.
    m_ui->DG1->setDataSource(nullptr);
    BookList.Requery();
    bindBookGrid();
}

void FrmMain::bindBookGrid()
{
    m_ui->DG1->setDataSource(&BookList);
    // Set together with the binding, so that the first load and every refresh give the column the
    // same width.
    m_ui->DG1->setColWidth(0, kGridColumn0Twips);
}

void FrmMain::ShowBookTotal()
{
    setBookTotalPanel(catalogue::readBookTotal(BookDb));
}

void FrmMain::setBookTotalPanel(qint64 total)
{
    m_ui->SB1->setPanelText(1, catalogue::bookTotalText(total));
}

// Returns whether the grid was read again, so that a caller can decide if counting the total is
// still worthwhile.
bool FrmMain::refreshBookGridOrSay(QStringList& problems)
{
    try {
        RefreshBookGrid();
        return true;
    } catch (const db::DbError& e) {
        problems.append(gridNotRefreshedText(e));
        return false;
    }
}

void FrmMain::showBookTotalOrSay(QStringList& problems)
{
    try {
        ShowBookTotal();
    } catch (const db::DbError& e) {
        problems.append(QStringLiteral("无法统计图书总数: %1").arg(e.description()));
    }
}

QString FrmMain::gridNotRefreshedText(const db::DbError& error)
{
    return QStringLiteral("无法重新读取图书列表, 表格中仍是先前的内容: %1").arg(error.description());
}

// ---- the ISBN entry's shared steps ---------------------------------------------------------

bool FrmMain::copiesAccepted()
{
    // Only an empty text and exactly "0" are refused before the request. A text such as "abc"
    // passes here and is refused in lookUp, where ReadCopies parses it.
    const QString copies = trimBlanks(m_ui->Text2->text());
    if (copies.isEmpty()) {
        MessageBox::information(this, QStringLiteral("复本不允许为空!"));
        return false;
    }
    if (copies == QLatin1String("0")) {
        MessageBox::information(this, QStringLiteral("复本不允许为 0 !"));
        return false;
    }
    return true;
}

bool FrmMain::catalogueOpenForEntry()
{
    if (catalogueOpen())
        return true;
    // The load opens the catalogue once; nothing opens it again while the program runs.
    MessageBox::information(this, QStringLiteral("图书数据库没有打开, 不能查询和保存图书。\n"
                                                 "图书数据库只在程序启动时打开: 请检查文件 %1 "
                                                 "是否存在、是否被其他程序占用或已损坏, 然后重新启动程序。")
                                      .arg(catalogue::bookDatabasePath()));
    return false;
}

// A CurrentInterface that is neither of the two names sends no request.
void FrmMain::lookUpAtCurrentInterface(const QString& isbn)
{
    // The lookup's result is not used: every ending leaves the entry the same.
    if (CurrentInterface == QStringLiteral("接口一"))
        QueryIsbnInterface1(isbn);
    else if (CurrentInterface == QStringLiteral("接口二"))
        QueryIsbnInterface2(isbn);
}

// ---- the lookups ---------------------------------------------------------------------------

bool FrmMain::QueryIsbnInterface1(const QString& isbn)
{
    // The interface object is a temporary that lives until lookUp has returned, so the reference
    // held there stays valid. It is built from the settings anew for each lookup.
    return lookUp(catalogue::IsbnInterface1(settings().interface1), isbn);
}

bool FrmMain::QueryIsbnInterface2(const QString& isbn)
{
    return lookUp(catalogue::IsbnInterface2(settings().interface2), isbn);
}

// Takes one ISBN from request to stored row. Each step that fails returns false before RecordBook
// is reached, so MainData changes only when a reply, a readable book and a valid number of copies
// have all been obtained.
bool FrmMain::lookUp(const catalogue::IsbnInterface& dataInterface, const QString& isbn)
{
    // The frame is given a test of the catalogue rather than its state now, because the window can
    // be closed while the request is running.
    catalogue::LookupFrame frame(this, [this] { return catalogueOpen(); });
    const std::optional<QJsonObject> reply = frame.fetchFound(dataInterface, isbn);
    if (!reply)
        return false;
    // From here to the end of the recording nothing lets window events run.
    PlayFoundSound();
    // A reply can count as found and still hold no readable book; the sound has been played by
    // then.
    const std::optional<BookRecord> book = dataInterface.readBook(*reply);
    if (!book) {
        frame.showFailure(catalogue::LookupFrame::noBookDataText());
        return false;
    }
    // Read after the reply, so an edit made while waiting counts. If the box was emptied
    // meanwhile, the reading is 1 copy. The status must be tested before the number is used, as a
    // refused text carries 0.
    const catalogue::CopiesReading copies = ReadCopies();
    if (copies.status != catalogue::CopiesReading::Ok) {
        MessageBox::information(this, copies.status == catalogue::CopiesReading::NotANumber
                                          ? QStringLiteral("复本必须是数字!")
                                          : QStringLiteral("复本超出允许的范围!"));
        return false;
    }
    try {
        // Only a failed store arrives here as an exception. Trouble with the grid or the total is
        // reported inside RecordBook, and the lookup still returns true.
        RecordBook(isbn, *book, copies.copies);
    } catch (const db::DbError& e) {
        MessageBox::information(this, QStringLiteral("保存图书失败: %1").arg(e.description()));
        return false;
    }
    return true;
}

bool FrmMain::catalogueOpen() const
{
    // The connection alone is not enough: when a step after Open fails in Form_Load, BookDb stays
    // open although the list may not be.
    return BookDb.State() == db::adStateOpen && BookList.State() == db::adStateOpen;
}

// ---- recording a looked-up book --------------------------------------------------------------

void FrmMain::PlayFoundSound()
{
    sound::SoundPlayer::play(ProgramFolder::file(QStringLiteral("提示音.wav")));
}

catalogue::CopiesReading FrmMain::ReadCopies() const
{
    return catalogue::readCopiesText(m_ui->Text2->text());
}

void FrmMain::RecordBook(const QString& isbn, const BookRecord& book, qint32 copies)
{
    // An exception leaves from here before the grid and the total are touched, and is reported by
    // lookUp.
    catalogue::BookRecorder(BookDb).record(isbn, book, copies);
    // The book is stored: what cannot be shown now is said as such, never as a failed save.
    QStringList problems;
    // The result is ignored on purpose: the total is tried even when the grid could not be read,
    // and both problems share one box.
    refreshBookGridOrSay(problems);
    showBookTotalOrSay(problems);
    if (!problems.isEmpty()) {
        problems.prepend(QStringLiteral("图书已经保存!"));
        MessageBox::information(this, problems.join(QLatin1Char('\n')));
    }
}

// ---- Qt events to the handlers -------------------------------------------------------------

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Text1 && event->type() == QEvent::KeyPress) {
        // The filter sees the key before the line edit does. Key_Return is the main key and
        // Key_Enter the one on the keypad.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            Text1_KeyPress(13);
    } else if (watched == m_ui->TB1 && event->type() == QEvent::MouseButtonRelease) {
        TB1_Click();
    } else if (watched == m_ui->centralwidget && event->type() == QEvent::MouseButtonRelease) {
        Form_Click();
    }
    // Handled events are not swallowed: they go on to the base class, and the watched widget still
    // receives them.
    return QMainWindow::eventFilter(watched, event);
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void FrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // This event comes both on gaining and on losing activation, so the second test keeps the
    // focus from being moved when the window is left.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_GotFocus();
    else if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

QMenu* FrmMain::createPopupMenu()
{
    // No menu to hide the toolbar with: nothing would show it again.
    return nullptr;
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    // The unload is never cancelled, and runs once.
    if (!m_unloaded) {
        // Set before the unload, so that another close event, even a nested one, only gets
        // accepted.
        m_unloaded = true;
        Form_Unload();
    }
    event->accept();
}
