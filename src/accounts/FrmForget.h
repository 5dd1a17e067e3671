#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FrmForget;
}

// Password retrieval: the user proves a registered mobile number with a code sent to it by text
// message and is shown the account name and password registered for it. Reads bookUsers only,
// through a connection of its own within each click. The code sent last is held for the life of
// the program, apart from the registration window's.
class FrmForget : public QDialog {
    Q_OBJECT

public:
    explicit FrmForget(QWidget* parent = nullptr);
    ~FrmForget() override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    std::unique_ptr<Ui::FrmForget> m_ui;
};
