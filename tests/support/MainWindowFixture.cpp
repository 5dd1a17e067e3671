/*
 * Opens and closes a main window for a test and finds its controls by object name, which findChild
 * answers with null when no child of that type has the name.
 */
#include "support/MainWindowFixture.h"

#include "platform/grid/FlexGrid.h"
#include "platform/statusbar/StatusBar.h"
#include "shared/MessageBox.h"

#include <QTest>

MainWindowFixture::MainWindowFixture() : m_window(std::make_unique<FrmMain>())
{
    MessageBox::startRecording();
}

MainWindowFixture::~MainWindowFixture()
{
    // The window is closed while the folder still exists; m_window, declared after m_folder, is
    // also destroyed before it.
    unload();
}

void MainWindowFixture::show()
{
    m_window->Show();
    m_window->showNormal();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("main window did not become active");
}

void MainWindowFixture::unload()
{
    if (m_window)
        m_window->close();
}

QLineEdit* MainWindowFixture::Text1() const
{
    return m_window->findChild<QLineEdit*>(QStringLiteral("Text1"));
}

QLineEdit* MainWindowFixture::Text2() const
{
    return m_window->findChild<QLineEdit*>(QStringLiteral("Text2"));
}

QPushButton* MainWindowFixture::Command2() const
{
    return m_window->findChild<QPushButton*>(QStringLiteral("Command2"));
}

grid::FlexGrid* MainWindowFixture::DG1() const
{
    return m_window->findChild<grid::FlexGrid*>(QStringLiteral("DG1"));
}

statusbar::StatusBar* MainWindowFixture::SB1() const
{
    return m_window->findChild<statusbar::StatusBar*>(QStringLiteral("SB1"));
}

QString MainWindowFixture::totalPanel() const
{
    return SB1()->panelText(1);
}

QStringList MainWindowFixture::gridIsbns() const
{
    QStringList isbns;
    // Row 0 is left out: with Rows() at 3 the list holds column 1 of rows 1 and 2.
    for (int r = 1; r < DG1()->Rows(); ++r)
        isbns.append(DG1()->TextMatrix(r, 1));
    return isbns;
}
