#pragma once

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

// Drives a modal window from inside its own event loop: call before the action that opens it.
// `drive` gets the window once it is the active modal one (the opener is blocked in exec
// meanwhile) and must leave it closed; a window it leaves open is closed and fails the test
// instead of hanging it.
inline void whenModalOpens(std::function<void(QWidget*)> drive)
{
    QTimer::singleShot(0, qApp, [drive = std::move(drive)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        drive(modal);
        if (modal && modal->isVisible()) {
            const bool failedAlready = QTest::currentTestFailed();
            modal->close();
            if (!failedAlready)
                QFAIL("the modal window was left open");
        }
    });
}

// A modal window over `owner` with a fixed single border (close button only, a client area of
// `size` that cannot change), centred on its screen give or take the frame the window system adds.
// Check QTest::currentTestFailed() after it.
inline void verifyFixedModalWindow(const QWidget* window, const QWidget* owner, const QString& caption, QSize size)
{
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(window->isModal());
    QCOMPARE(window->parentWidget(), owner);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    const QPoint offCentre = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 4, "centred on the screen");
}
