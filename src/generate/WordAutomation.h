#pragma once

#include <string>

// Word's automation interface on Windows, in plain C++ without Qt, so that it can be cross-compiled
// on its own (scripts/check-windows.sh). Only Windows builds compile it; WordConverter_win.cpp puts
// the Qt-facing function on top.
namespace WordAutomation {

// Opens the document at documentPath in an invisible Word and saves it as Word's plain text (8-bit
// text in the system's ANSI code page, no byte-order mark) at textPath; Word is closed again, also
// after a failure. Both paths are absolute, with the system's separators. False with the cause in
// *cause (Word is not installed, cannot start, or refuses the document).
// Whether Word is installed (registered for automation) for this user.
bool isInstalled();

[[nodiscard]] bool saveAsPlainText(const std::wstring& documentPath, const std::wstring& textPath, std::wstring* cause);

} // namespace WordAutomation
