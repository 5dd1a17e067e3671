#pragma once

class QWidget;

// A window with a fixed single border: a title bar with its close button only (no minimize, no
// maximize), a client area of the layout's size in twips that the user cannot resize, and a
// place centred on the screen. Call before the window is shown.
void makeFixedWindow(QWidget& window, int clientWidthTwips, int clientHeightTwips);
