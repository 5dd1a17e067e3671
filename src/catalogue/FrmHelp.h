#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FrmHelp;
}

// The usage notes: fixed text on what the product offers. It only shows its labels; the close
// box closes it.
class FrmHelp : public QDialog {
    Q_OBJECT

public:
    explicit FrmHelp(QWidget* parent = nullptr);
    ~FrmHelp() override;

private:
    std::unique_ptr<Ui::FrmHelp> m_ui;
};
