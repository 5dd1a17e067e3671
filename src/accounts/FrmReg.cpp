/*
 * Registers a new account once its phone number has been proven by a texted code. Command3_Click
 * refuses a name or number already in bookUsers, then holds and sends a code through heldCode().
 * Command1_Click checks the four boxes and that code, repeats the duplicate query and adds the row
 * through the recordset that query opened. The code is tied to the number alone, so the account
 * name may change between the two clicks. A failed check shows a message and leaves the dialog
 * open; only a completed write accepts it.
 */
#include "accounts/FrmReg.h"

#include "ui_FrmReg.h"

#include "accounts/AccountQuery.h"
#include "accounts/AccountWindowLook.h"
#include "accounts/StorableText.h"
#include "accounts/TextMessageGateway.h"
#include "accounts/VerificationCode.h"
#include "platform/db/DbError.h"
#include "shared/FixedWindow.h"
#include "shared/MessageBox.h"
#include "shared/PasswordBox.h"
#include "shared/Text.h"

#include <QDateTime>

namespace {

// Outlives every window: a code sent before the window was closed still registers.
VerificationCode& heldCode()
{
    static VerificationCode held;
    return held;
}

// One matching column is enough: a new name with a known number is refused just like a known name
// with a new number. The values bind by position, so callers must pass the account first and the
// number second.
const QString duplicateQuery = QStringLiteral("select * from bookUsers where 用户账号 = ? or 注册电话 = ?");

// Adds one account to an open recordset and rewords failures for the user. The two error types
// stay distinct on the way out: NoAnswer means the outcome is unknown, any other DbError is
// reported as nothing written.
void writeAccount(db::Recordset& rows, const QString& account, const QString& password, const QString& number)
{
    try {
        // AddNew has to come first: the SetValue calls fill the new row and Update then writes it
        // as a whole. An error in between skips Update.
        rows.AddNew();
        rows.Fields(QStringLiteral("用户账号")).SetValue(account);
        // As typed (trimmed): existing accounts on the server are stored so, and the login compares so.
        rows.Fields(QStringLiteral("用户密码")).SetValue(password);
        rows.Fields(QStringLiteral("注册电话")).SetValue(number);
        // Local time by this computer's clock, not the server's.
        rows.Fields(QStringLiteral("注册时间")).SetValue(QDateTime::currentDateTime());
        rows.Update();
    } catch (const db::NoAnswer&) {
        // The insert may still be carried out by the server: nothing is known either way.
        throw db::NoAnswer(QStringLiteral("账号数据库没有应答, 新用户的账号可能没有写入。\n请稍后用该账号登录确认。"));
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("新用户注册失败, 账号没有写入。\n") + e.description());
    }
}

}  // namespace

FrmReg::FrmReg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FrmReg>())
{
    m_ui->setupUi(this);
    makeFixedWindow(*this, 5310, 7230);
    accountlook::setWindowPicture(*this, QStringLiteral(":/images/banner-register.png"));
    accountlook::setLayoutFont({m_ui->Label1, m_ui->Label2, m_ui->Label4, m_ui->Label5, m_ui->Text1, m_ui->Text2,
                                m_ui->Text4, m_ui->Text5, m_ui->Command1, m_ui->Command2});
    accountlook::setTransparentLabels({m_ui->Label1, m_ui->Label2, m_ui->Label4, m_ui->Label5});
    accountlook::setRequiredMarks({m_ui->Label6, m_ui->Label7, m_ui->Label3, m_ui->Label10});
    makePasswordBox(*m_ui->Text2, QLatin1Char('*'));
    accountlook::removeDefaultButtons({m_ui->Command1, m_ui->Command2, m_ui->Command3});
    m_ui->Line1->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 192); border: none;"));
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmReg::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmReg::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &FrmReg::Command3_Click);
    m_ui->Text1->setFocus();
}

FrmReg::~FrmReg() = default;

// "获取验证码"
void FrmReg::Command3_Click()
{
    const QString account = trimBlanks(m_ui->Text1->text());
    if (account.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定用户账号!"));
        return;
    }
    if (!storableText(this, QStringLiteral("用户账号"), account))
        return;
    const QString number = trimBlanks(m_ui->Text4->text());
    if (number.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定联系电话!"));
        return;
    }
    if (number.size() != 11) {
        MessageBox::information(this, QStringLiteral("联系电话格式有错误,请确认!"));
        return;
    }
    if (!storableText(this, QStringLiteral("联系电话"), number))
        return;
    try {
        // Asked before sending, so that no message goes out for a registration the duplicate check
        // would refuse.
        AccountQuery duplicates(duplicateQuery, {account, number});
        if (duplicates.rowCount() > 0) {
            // Closed once the user has confirmed.
            MessageBox::information(this, QStringLiteral("你要注册的用户信息已经存在(用户账号\\联系电话存在重复)!"));
            return;
        }
    } catch (const db::DbError& e) {
        MessageBox::information(this, e.description());
        return;
    }
    // Replaces the code held before, so only the latest one counts: after a code for one number
    // and then another for a second number, the first number has to request a new one.
    sendNewVerificationCode(this, heldCode(), number);
}

// "确认注册"
void FrmReg::Command1_Click()
{
    const QString account = trimBlanks(m_ui->Text1->text());
    if (account.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定用户账号!"));
        return;
    }
    if (!storableText(this, QStringLiteral("用户账号"), account))
        return;
    const QString password = trimBlanks(m_ui->Text2->text());
    if (password.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定用户密码!"));
        return;
    }
    if (!storableText(this, QStringLiteral("用户密码"), password))
        return;
    const QString number = trimBlanks(m_ui->Text4->text());
    if (number.isEmpty()) {
        MessageBox::information(this, QStringLiteral("请确定注册电话!"));
        return;
    }
    if (!storableText(this, QStringLiteral("注册电话"), number))
        return;
    // The number's length needs no check of its own in this method: a code is held only by
    // Command3_Click, which insists on 11 characters, and the number must equal the held one
    // exactly.
    if (!typedCodeAccepted(this, heldCode(), trimBlanks(m_ui->Text5->text()), number))
        return;
    try {
        // Asked again: someone may have registered the name or the number since the code went out.
        AccountQuery duplicates(duplicateQuery, {account, number});
        if (duplicates.rowCount() > 0) {
            MessageBox::information(this, QStringLiteral("你注册的用户信息已经存在(用户账号\\联系电话存在重复)!"));
            return;
        }
        // The duplicate query found no row; its recordset selects all columns and so can take the
        // new one.
        writeAccount(duplicates.rows(), account, password, number);
        // Closed inside the try, so that a DbError from closing reaches the handler below, and
        // before the success message waits for the user.
        duplicates.close();
    } catch (const db::DbError& e) {
        MessageBox::information(this, e.description());
        // The texts and the held code remain, so the click can be repeated. A repeat after
        // NoAnswer meets the duplicate query first, and an insert that has gone through by then is
        // not added twice.
        return;
    }
    MessageBox::information(this, QStringLiteral("新用户注册成功"));
    accept();
}

// "取消返回"
void FrmReg::Command2_Click()
{
    reject();
}
