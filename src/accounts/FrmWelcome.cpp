#include "accounts/FrmWelcome.h"

#include "ui_FrmWelcome.h"

#include "accounts/AccountLogin.h"
#include "accounts/FrmForget.h"
#include "accounts/FrmReg.h"
#include "accounts/StorableText.h"
#include "catalogue/FrmMain.h"
#include "platform/db/DbError.h"
#include "platform/skin/Skin.h"
#include "shared/FixedWindow.h"
#include "shared/Fonts.h"
#include "shared/MessageBox.h"
#include "shared/PasswordBox.h"
#include "shared/ProgramFolder.h"
#include "shared/PubVar.h"
#include "shared/Settings.h"
#include "shared/Text.h"

#include <QMouseEvent>
#include <QPainter>

using namespace PubVar;

FrmWelcome::FrmWelcome(FrmMain& main, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FrmWelcome>()), m_main(main),
      m_banner(QStringLiteral(":/images/banner-welcome.png"))
{
    m_ui->setupUi(this);
    makeFixedWindow(*this, 6000, 5505);
    setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));
    setFont(yaHei(10.5));
    setUpLink(m_ui->Label3);
    setUpLink(m_ui->Label4);
    m_ui->Text1->setFocus();

    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmWelcome::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmWelcome::Command2_Click);
    Form_Load();
}

FrmWelcome::~FrmWelcome() = default;

void FrmWelcome::setUpLink(QWidget* label)
{
    QFont font = this->font();
    font.setUnderline(true);
    label->setFont(font);
    // A sheet of the label's own, so that the program's skin cannot recolour it.
    label->setStyleSheet(QStringLiteral("color: rgb(128, 128, 255); background: transparent;"));
    label->setCursor(QCursor(QPixmap(QStringLiteral(":/images/hand-cursor.png")), 5, 0));
    label->installEventFilter(this);
}

// ---- event handlers ------------------------------------------------------------------------

void FrmWelcome::Command1_Click()
{
    const QString account = trimBlanks(m_ui->Text1->text());
    const QString password = trimBlanks(m_ui->Text2->text());
    if (!storableText(this, QStringLiteral("用户账号"), account) || !storableText(this, QStringLiteral("用户密码"), password))
        return;
    try {
        if (AccountDb.State() != db::adStateOpen)
            accounts::openAccountDatabase(AccountDb, settings().accountConnectionString);
    } catch (const db::NoAnswer&) {
        accountDatabaseSilent();
        return;
    } catch (const db::DbError& e) {
        MessageBox::information(this, e.description());
        return;
    }
    try {
        accounts::openLoginQuery(CurrentUser, AccountDb, account, password);
    } catch (const db::NoAnswer&) {
        accountDatabaseSilent();
        return;
    } catch (const db::DbError& e) {
        // A link that broke under us is not kept: the next attempt connects afresh.
        AccountDb.Close();
        MessageBox::information(this, QStringLiteral("查询账号信息失败, 请重新登录。\n%1").arg(e.description()));
        return;
    }
    if (CurrentUser.RecordCount() <= 0) {
        MessageBox::information(this, QStringLiteral("登录信息错误!"));
        CurrentUser.Close();
        return;
    }
    // Out of sight first: a box of the main window's load must not open under a topmost window.
    hide();
    m_main.Show();
    close();
}

void FrmWelcome::accountDatabaseSilent()
{
    // The link was given up (its thread may still wait for the server): the next attempt
    // connects afresh.
    closeAccountObjects();
    MessageBox::information(this, QStringLiteral("账号数据库没有应答, 请稍后重新登录。"));
}

void FrmWelcome::Command2_Click()
{
    close();
}

void FrmWelcome::Form_Load()
{
    // A filled circle per character, drawn in the box's own font.
    makePasswordBox(*m_ui->Text2, QChar(0x25CF));
    skin::SkinH_AttachEx(ProgramFolder::file(QStringLiteral("office.she")));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void FrmWelcome::Label3_Click()
{
    FrmReg window(this);
    showModally(window);
}

void FrmWelcome::Label4_Click()
{
    FrmForget window(this);
    showModally(window);
}

void FrmWelcome::showModally(QDialog& window)
{
    // Hidden, not unloaded: the boxes keep their texts.
    hide();
    window.exec();
    show();
}

// ---- Qt events to the handlers -------------------------------------------------------------

bool FrmWelcome::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_ui->Label3 || watched == m_ui->Label4)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* label = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (watched == m_ui->Label3)
                Label3_Click();
            else
                Label4_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmWelcome::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The window's background picture, at the top left, at its own size.
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_banner);
}
