#pragma once
// korvid's theme applied to Qt itself. Most of what korvid shows paints its own colours,
// but Qt draws the rest with the application's style and palette: the menu bar and its
// menus, scroll bars, Qt's own tooltips, the folder prompt (QFileDialog). korvid uses the
// Fusion style, which follows the palette, and an application palette made from the theme,
// so that everything korvid opens looks like the rest of it and changes with the theme.

#include <QPalette>

namespace korvid {

struct Theme;

// The application palette of a theme: window and base in Theme.background, buttons in
// Theme.surface, texts in Theme.text (Theme.muted when disabled or a placeholder),
// selections in Theme.accent, frames from Theme.border and Theme.border_strong laid over
// the background, tooltips on the popover panel's colour.
QPalette application_palette(const Theme& theme);

// Sets the Fusion style and the installed theme's palette on the application, and sets the
// palette again after every replacement of the theme, for the life of the application.
// Keeps the desktop's own palette first (keep_desktop_palette), so that the "System" theme
// still follows the desktop. Calling it again does nothing more.
void follow_theme_in_application_look();

}  // namespace korvid
