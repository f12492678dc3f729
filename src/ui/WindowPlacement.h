#pragma once

#include <QRect>

class QWidget;

// The window's placement per user: QSettings of "Quorvel" (on Windows the registry key
// Software\Quorvel) under the values "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos" and
// "Visible", and the widths of the My Articles panes under "ArticlePanes". Nothing else is stored
// there; project settings never are.
namespace WindowPlacement {

// Applies the stored placement, if any, to a window that is about to be shown. True when one was found.
bool restore(QWidget& window);

// The rectangle moved (and, if larger, shrunk) so that all of it lies inside area.
QRect fitIntoArea(QRect geometry, const QRect& area);

// Stores the window's placement.
void store(const QWidget& window);

} // namespace WindowPlacement
