#include "catalogue/FrmHelp.h"

#include "ui_FrmHelp.h"

#include "shared/FixedWindow.h"
#include "shared/Fonts.h"

FrmHelp::FrmHelp(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::FrmHelp>())
{
    m_ui->setupUi(this);
    makeFixedWindow(*this, 7485, 9030);
    m_ui->Label4->setFont(yaHei(10.5, true));
    m_ui->Label4->setStyleSheet(QStringLiteral("background: transparent;"));
    for (QLabel* feature : {m_ui->Label3, m_ui->Label7, m_ui->Label1, m_ui->Label2}) {
        feature->setFont(simSun(10.5, true));
        // A sheet of the label's own, so that the program's skin cannot recolour it.
        feature->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); background: transparent;"));
    }
}

FrmHelp::~FrmHelp() = default;
