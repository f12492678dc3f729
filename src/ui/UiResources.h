#pragma once

// Makes the window's pictures and style sheet available (they live in this static library's resource
// file, which must be registered before use) and applies the style sheet to the application once.
void ensureUiResources();
