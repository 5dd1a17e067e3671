/*
 * Lets the user choose the data interface and keeps the choice both in the database and in the
 * shared CurrentInterface. Loading preselects the entry from that variable; confirming writes the
 * database first and the variable only afterwards, so that the two agree.
 */
#include "catalogue/FrmISBN.h"

#include "ui_FrmISBN.h"

#include "catalogue/CatalogueChanges.h"
#include "platform/db/DbError.h"
#include "shared/FixedWindow.h"
#include "shared/Fonts.h"
#include "shared/MessageBox.h"
#include "shared/PubVar.h"

using namespace PubVar;

FrmISBN::FrmISBN(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::FrmISBN>())
{
    m_ui->setupUi(this);
    makeFixedWindow(*this, 4290, 2130);
    setFont(yaHei(10.5));
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmISBN::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmISBN::Command2_Click);
    Form_Load();
}

FrmISBN::~FrmISBN() = default;

void FrmISBN::Command1_Click()
{
    // Both entries are three characters long; nothing chosen gives the empty name.
    const QString name = m_ui->Combo1->currentText().left(3);
    try {
        catalogue::storeCurrentInterface(BookDb, name);
    } catch (const db::DbError& e) {
        // A failed store leaves the window open with CurrentInterface untouched, so the user can
        // try again or cancel.
        MessageBox::information(this, QStringLiteral("ISBN数据接口设置失败, 设置没有改变。\n%1").arg(e.description()));
        return;
    }
    CurrentInterface = name;
    MessageBox::information(this, QStringLiteral("ISBN数据接口设置成功!"));
    accept();
}

void FrmISBN::Command2_Click()
{
    reject();
}

void FrmISBN::Form_Load()
{
    // The indexes must follow the order of the entries in the form. Any other name leaves nothing
    // selected.
    if (CurrentInterface == QStringLiteral("接口一"))
        m_ui->Combo1->setCurrentIndex(0);
    else if (CurrentInterface == QStringLiteral("接口二"))
        m_ui->Combo1->setCurrentIndex(1);
    else
        m_ui->Combo1->setCurrentIndex(-1);
}
