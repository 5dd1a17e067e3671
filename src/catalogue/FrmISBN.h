#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FrmISBN;
}

// The window that chooses the current ISBN data interface. Made anew for each showing: its load
// chooses the entry of CurrentInterface; "确定" stores the choice in API and in CurrentInterface,
// "取消" and the close box change nothing.
class FrmISBN : public QDialog {
    Q_OBJECT

public:
    explicit FrmISBN(QWidget* parent = nullptr);
    ~FrmISBN() override;

private:
    void Command1_Click();
    void Command2_Click();
    void Form_Load();

    std::unique_ptr<Ui::FrmISBN> m_ui;
};
