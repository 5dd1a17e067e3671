/*
 * Watches the window's state, move and resize events and sets its client size so that the size
 * with the frame comes out as asked.
 */
#include "shared/RestoredSize.h"

#include <QEvent>
#include <QWidget>

RestoredSize::RestoredSize(QWidget& window, QSize outer) : QObject(&window), m_window(window), m_outer(outer)
{
    window.installEventFilter(this);
}

bool RestoredSize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Resize:
        case QEvent::Move:
            fit();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void RestoredSize::fit()
{
    if (m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    if (!m_restoredOnce) {
        m_restoredOnce = true;
        give(frame);
        return;
    }
    if (!m_givenClientSize)
        return;
    if (m_window.size() != *m_givenClientSize) {
        // Forgetting the given size ends the fitting for good.
        m_givenClientSize.reset();
        return;
    }
    if (frame != m_givenFrame && m_fitsLeft > 0) {
        --m_fitsLeft;
        give(frame);
    }
}

void RestoredSize::give(QSize frame)
{
    // Both values are set before resize(), whose Resize event can lead back into fit(). For an
    // outer size of 800 x 600 and a frame of 16 x 39 the client area gets 784 x 561.
    m_givenFrame = frame;
    m_givenClientSize = m_outer - frame;
    m_window.resize(*m_givenClientSize);
}
