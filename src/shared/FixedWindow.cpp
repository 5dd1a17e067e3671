/*
 * Sets a window's flags, fixes its client size and centres it on its screen.
 */
#include "shared/FixedWindow.h"

#include "shared/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void makeFixedWindow(QWidget& window, int clientWidthTwips, int clientHeightTwips)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    // At 15 twips to a pixel, 4500 x 3000 twips give 300 x 200 pixels.
    const QSize client(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips));
    window.setFixedSize(client);

    // A moved window is not placed over its parent again when it opens.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen at all the window is left where it is.
    if (screen) {
        QRect place(QPoint(), client);
        place.moveCenter(screen->availableGeometry().center());
        window.move(place.topLeft());
    }
}
