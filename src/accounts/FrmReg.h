#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FrmReg;
}

// New-user registration: account name, password and mobile number, the number proven by a code
// sent to it by text message. "获取验证码" checks name and number, makes sure neither is registered
// and sends a code; "确认注册" checks the four boxes and the code, makes sure again and writes the
// account. Each click that needs the account database opens and closes a connection of its own.
// The code sent last is held for the life of the program, apart from the retrieval window's.
class FrmReg : public QDialog {
    Q_OBJECT

public:
    explicit FrmReg(QWidget* parent = nullptr);
    ~FrmReg() override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    std::unique_ptr<Ui::FrmReg> m_ui;
};
