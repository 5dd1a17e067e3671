#pragma once

#include "support/BookDatabase.h"

#include "catalogue/FrmMain.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace grid {
class FlexGrid;
}
namespace statusbar {
class StatusBar;
}

// A main window over a fresh test program folder. The window is loaded and shown only when
// asked, so a test can prepare the database first; the destructor unloads it.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    TestProgramFolder& folder() { return m_folder; }
    FrmMain& window() { return *m_window; }

    // Load and show (restored, not maximized, so that sizes are the test's own).
    void show();
    void unload();

    QLineEdit* Text1() const;
    QLineEdit* Text2() const;
    QPushButton* Command2() const;
    grid::FlexGrid* DG1() const;
    statusbar::StatusBar* SB1() const;
    QString totalPanel() const;
    // The ISBNs the grid shows, top to bottom.
    QStringList gridIsbns() const;

private:
    TestProgramFolder m_folder;
    std::unique_ptr<FrmMain> m_window;
};
