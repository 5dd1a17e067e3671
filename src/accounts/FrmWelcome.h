#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

#include <memory>

class FrmMain;

namespace Ui {
class FrmWelcome;
}

// The start-up window: logs the user in against bookUsers of the account database and hands the
// program over to the main window for a known account; links to registration and to password
// retrieval. "退出" and the close box end the program. Its load (run by the constructor) applies
// the skin and makes the window topmost.
class FrmWelcome : public QWidget {
    Q_OBJECT

public:
    // `main` is shown on a successful login; it must outlive this window.
    explicit FrmWelcome(FrmMain& main, QWidget* parent = nullptr);
    ~FrmWelcome() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Form_Load();
    void Label3_Click();
    void Label4_Click();

    // The account database did not answer within its bound: one box, both account objects closed.
    void accountDatabaseSilent();
    void setUpLink(QWidget* label);
    // Hides this window while `window` is open modally, then shows this one again.
    void showModally(QDialog& window);

    std::unique_ptr<Ui::FrmWelcome> m_ui;
    FrmMain& m_main;
    QPixmap m_banner;
};
