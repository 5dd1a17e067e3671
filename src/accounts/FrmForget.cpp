/*
 * Shows a forgotten account name and password to someone who can read texts sent to the registered
 * phone. Command3_Click looks the number up in bookUsers, then holds and sends a code.
 * Command1_Click takes that code only with the number it went to, then looks the account up and
 * shows it. The two clicks share only heldCode() and the boxes' current texts, so each one trims
 * and checks the number afresh.
 */
#include "accounts/FrmForget.h"

#include "ui_FrmForget.h"

#include "accounts/AccountQuery.h"
#include "accounts/AccountWindowLook.h"
#include "accounts/StorableText.h"
#include "accounts/TextMessageGateway.h"
#include "accounts/VerificationCode.h"
#include "platform/db/DbError.h"
#include "shared/FixedWindow.h"
#include "shared/MessageBox.h"
#include "shared/Text.h"


namespace {

// Outlives every window: a code sent before the window was closed is still accepted.
VerificationCode& heldCode()
{
    static VerificationCode held;
    return held;
}

// The number is bound to the placeholder as a value, so its characters are never read as SQL.
const QString accountsByNumber = QStringLiteral("select * from bookUsers where 注册电话 = ?");

// The first row of the result; NULL shows as empty text.
QString accountMessage(db::Recordset& rows)
{
    return QStringLiteral("你注册的用户账号是：") + rows.Fields(QStringLiteral("用户账号")).Value().toString() +
           QStringLiteral(" 用户密码是：") + rows.Fields(QStringLiteral("用户密码")).Value().toString() +
           QStringLiteral("\r\n请牢记!!!");
}

}  // namespace

FrmForget::FrmForget(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FrmForget>())
{
    // Must run first: the m_ui pointers used below have no widgets behind them until then.
    m_ui->setupUi(this);
    makeFixedWindow(*this, 6000, 4770);
    accountlook::setWindowPicture(*this, QStringLiteral(":/images/banner-welcome.png"));
    accountlook::setLayoutFont({m_ui->Label4, m_ui->Label5, m_ui->Text1, m_ui->Text2, m_ui->Command1, m_ui->Command2});
    accountlook::setTransparentLabels({m_ui->Label4, m_ui->Label5});
    accountlook::setRequiredMarks({m_ui->Label3, m_ui->Label10});
    accountlook::removeDefaultButtons({m_ui->Command1, m_ui->Command2, m_ui->Command3});
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmForget::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmForget::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &FrmForget::Command3_Click);
    m_ui->Text2->setFocus();
}

FrmForget::~FrmForget() = default;

// "获取验证码"
void FrmForget::Command3_Click()
{
    const QString number = trimBlanks(m_ui->Text1->text());
    if (number.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定注册电话!"));
        return;
    }
    // Counts characters, not digits: eleven letters pass here and are left to the lookup below.
    if (number.size() != 11) {
        MessageBox::information(this, QStringLiteral("注册电话格式有错误,请确认!"));
        return;
    }
    if (!storableText(this, QStringLiteral("注册电话"), number))
        return;
    try {
        // The query object lives only inside this block, so it is gone before the synchronous
        // gateway request starts.
        AccountQuery accounts(accountsByNumber, {number});
        if (accounts.rowCount() == 0) {
            MessageBox::information(this, QStringLiteral("你输入的注册电话不存在!"));
            return;
        }
    } catch (const db::DbError& e) {
        MessageBox::information(this, e.description());
        return;
    }
    sendNewVerificationCode(this, heldCode(), number);
}

// "找回密码"
void FrmForget::Command1_Click()
{
    const QString number = trimBlanks(m_ui->Text1->text());
    if (number.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定注册电话!"));
        return;
    }
    if (!storableText(this, QStringLiteral("注册电话"), number))
        return;
    // Stands before the lookup, so nothing about an account is read without a matching code. The
    // number is compared as well: editing Text1 after the code was sent makes the code fail.
    if (!typedCodeAccepted(this, heldCode(), trimBlanks(m_ui->Text2->text()), number))
        return;
    try {
        // Closed once the user has confirmed the message, found or not.
        AccountQuery accounts(accountsByNumber, {number});
        if (accounts.rowCount() > 0)
            MessageBox::information(this, accountMessage(accounts.rows()));
        else
            MessageBox::information(this, QStringLiteral("你输入的注册电话不存在!"));
    } catch (const db::DbError& e) {
        MessageBox::information(this, e.description());
        // The dialog stays open with its texts after a database error, so the click can be
        // repeated with the same code.
        return;
    }
    accept();
}

// "取消返回"
void FrmForget::Command2_Click()
{
    reject();
}
