#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The window's placement per user: QSettings of "Quorvel" (on Windows the registry key
// HKEY_CURRENT_USER\Quorvel\Software\Quorvel, every value a text) under the values "Flags", "ShowCmd", "PixelsPerInch",
// "MinMaxPos", "NormPos" and "Visible", and the widths of the My Articles panes under "ArticlePanes". Nothing else is
// stored there; project settings never are.
namespace WindowPlacement {

// Applies the stored placement, if any, to a window that is about to be shown. True when one was found.
bool restore(QWidget& window);

// The rectangle moved (and, if larger, shrunk) so that all of it lies inside area.
QRect fitIntoArea(QRect geometry, const QRect& area);

// The part of a screen's available area the window's inside may take so that its frame, title bar
// included, stays on the screen (a title bar above the screen's edge cannot be dragged).
QRect clientArea(const QRect& available, const QMargins& frame);

// The window's frame as the window manager drew it once shown; before that, a title bar's height.
QMargins frameOf(const QWidget& window);

// Places a window that has no stored placement: as large as it asks, within the screen, centred.
void placeFirstTime(QWidget& window);

// Moves a shown window whose frame reaches outside its screen back onto it.
void keepFrameOnScreen(QWidget& window);

// The My Articles panes were shown, so their widths are the user's to keep.
void notePanesShown(QWidget& window);

// Stores the window's placement.
void store(const QWidget& window);

} // namespace WindowPlacement
