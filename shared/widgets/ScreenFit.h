#pragma once
// Windows sized for a large screen still fit a small one: the window, its frame included,
// is shrunk to the free area of its screen (without panels and docks) and moved into it.

class QSize;
class QWidget;

namespace vtx {

// Fits the window of widget into the available geometry of its screen now, and again every
// time it is shown (a dialog kept for the whole run may next open on another screen).
// Maximised and full-screen windows are left to the window manager. A window whose layout
// needs more room than the screen has keeps its minimum size.
void FitToAvailableScreen(QWidget *widget);

// The largest size the window of widget can have inside the available geometry of its
// screen, its frame left out.
QSize RoomOnScreen(const QWidget *widget);

} // namespace vtx
