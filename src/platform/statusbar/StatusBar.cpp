/*
 * Builds a row of three fixed-width labels inside one stretching container and keeps the last two
 * showing date and time. The constructor creates the labels through addPanel, then calls showClock
 * once, which fills in the clock and starts the timer. From then on each timeout runs showClock
 * again, and it rearms the timer itself.
 */
#include "platform/statusbar/StatusBar.h"

#include "shared/Twips.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace statusbar {

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent),
      m_panels(new QWidget(this)),
      m_text(addPanel(QStringLiteral("Panel1"), 2400)),
      m_date(addPanel(QStringLiteral("Panel2"), 1440)),
      m_time(addPanel(QStringLiteral("Panel3"), 1440)),
      m_clock(new QTimer(this))
{
    // The panels keep their widths; a window narrower than they are cuts them off on the right.
    m_panels->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The cast holds because addPanel created this layout while the labels were being initialised.
    auto* layout = static_cast<QHBoxLayout*>(m_panels->layout());
    layout->addStretch();
    addWidget(m_panels, 1);
    setSizeGripEnabled(true);
    m_clock->setSingleShot(true);
    connect(m_clock, &QTimer::timeout, this, &StatusBar::showClock);
    showClock();
}

QLabel* StatusBar::addPanel(const QString& name, int widthTwips)
{
    // The first call comes from the constructor's initialiser list, so m_panels must stay declared
    // before the labels.
    if (!m_panels->layout()) {
        auto* layout = new QHBoxLayout(m_panels);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
    }
    auto* panel = new QLabel(m_panels);
    panel->setObjectName(name);
    panel->setFixedWidth(twipsToPixels(widthTwips));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    m_panels->layout()->addWidget(panel);
    return panel;
}

void StatusBar::showClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    // As on a Chinese desktop, whatever the process's locale.
    m_date->setText(QLocale(QLocale::Chinese, QLocale::China).toString(now.date(), QLocale::ShortFormat));
    m_time->setText(now.toString(QStringLiteral("HH:mm")));
    // Wake again just after the next minute begins.
    const int msIntoMinute = now.time().second() * 1000 + now.time().msec();
    // At 10:15:42.300 this waits 17750 ms and fires at 10:16:00.050; the extra 50 ms keep an early
    // timeout from showing the old minute.
    m_clock->start(60000 - msIntoMinute + 50);
}

// Other panel numbers are ignored. Text set on panel 2 or 3 lasts until the next showClock.
void StatusBar::setPanelText(int panel, const QString& text)
{
    QLabel* labels[] = {m_text, m_date, m_time};
    if (panel >= 1 && panel <= 3)
        labels[panel - 1]->setText(text);
}

QString StatusBar::panelText(int panel) const
{
    const QLabel* labels[] = {m_text, m_date, m_time};
    return panel >= 1 && panel <= 3 ? labels[panel - 1]->text() : QString();
}

}  // namespace statusbar
