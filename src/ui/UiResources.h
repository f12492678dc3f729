#pragma once

// Makes the window's pictures and style sheet available (they live in this static library's resource
// file, which must be registered before use) and applies the window's colours (WindowTheme) to the
// application once.
void ensureUiResources();

// Only the registration, for code that reads the resources itself.
void registerUiResources();
