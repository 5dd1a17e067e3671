#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

namespace statusbar {

// The main window's status bar: panel 1 holds a text the program sets, panel 2 the current date
// (the short form of a Chinese desktop), panel 3 the current time in hours and minutes, which the
// bar keeps current by itself. Each panel has a fixed width.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);  // panels are numbered from 1
    QString panelText(int panel) const;

private:
    void showClock();
    QLabel* addPanel(const QString& name, int widthTwips);

    QWidget* m_panels;
    QLabel* m_text;
    QLabel* m_date;
    QLabel* m_time;
    QTimer* m_clock;
};

}  // namespace statusbar
