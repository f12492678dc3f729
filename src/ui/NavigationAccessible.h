#pragma once

// Screen readers see the five navigation buttons as the tabs of a tab list (the widget named
// "NavigationTabs" that holds them), each selected while its page shows, not as check boxes.
void installNavigationAccessibility();
