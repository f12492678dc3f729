#pragma once

class QWidget;

// The window's placement per user: QSettings of "Quorvel" (on Windows the registry key
// Software\Quorvel) under the values "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos" and
// "Visible". Nothing else is stored there; project settings never are.
namespace WindowPlacement {

// Applies the stored placement, if any, to a window that is about to be shown. True when one was found.
bool restore(QWidget& window);

// Stores the window's placement.
void store(const QWidget& window);

} // namespace WindowPlacement
