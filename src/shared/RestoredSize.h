#pragma once

#include <QObject>
#include <QSize>

#include <optional>

class QWidget;

// Gives a top-level window an outer size, its frame included, the first time it is restored
// (shown neither maximized, minimized nor full screen). Qt sizes the client area, so the frame
// the window system adds is taken off; a window manager may tell the restored window's frame
// only after the state change, so the size is fitted again while the window still has the size
// it was given. Once anyone else resizes the window, the user most likely, that size stands.
class RestoredSize : public QObject {
public:
    RestoredSize(QWidget& window, QSize outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void give(QSize frame);

    QWidget& m_window;
    const QSize m_outer;
    bool m_restoredOnce = false;
    std::optional<QSize> m_givenClientSize;  // while the size may still need fitting
    QSize m_givenFrame;
    int m_fitsLeft = 3;  // bounds the fitting where a window manager will not settle
};
