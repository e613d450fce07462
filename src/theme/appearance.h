#pragma once
// Where the desktop's light or dark preference comes from. Qt 6.4 has no
// colour-scheme query, so the platform source asks the freedesktop settings
// portal and falls back to the lightness of the application palette. Tests
// install a fixed source instead.

#include <QColor>
#include <QVariant>
#include <memory>
#include <optional>

#include "theme/theme.h"

namespace korvid {

class AppearanceSource {
public:
    virtual ~AppearanceSource() = default;
    // Asked afresh each time a theme is chosen.
    virtual Appearance window_appearance() const = 0;
};

// The desktop's answer: the portal's "color-scheme", else the window colour of the palette
// the desktop gave the application (see keep_desktop_palette).
class PlatformAppearance : public AppearanceSource {
public:
    Appearance window_appearance() const override;

    // The portal's value (possibly wrapped in D-Bus variants): 1 prefers dark, 2 prefers
    // light; 0 (no preference) and anything unreadable give none.
    static std::optional<Appearance> from_portal_value(const QVariant& value);
    // Dark when the window colour is darker than mid-grey.
    static Appearance from_window_color(const QColor& window);

private:
    static std::optional<Appearance> ask_portal();
};

// Always answers the appearance it was given.
class FixedAppearance : public AppearanceSource {
public:
    explicit FixedAppearance(Appearance a) : appearance_(a) {}
    Appearance window_appearance() const override { return appearance_; }

private:
    Appearance appearance_;
};

// The source the program asks (the platform one unless replaced).
std::shared_ptr<const AppearanceSource> appearance_source();
void set_appearance_source(std::shared_ptr<const AppearanceSource> source);

// Shorthand for appearance_source().window_appearance().
Appearance window_appearance();

// Keeps the application's present palette as the desktop's. Call it before the application's
// palette is replaced by korvid's own; from then on PlatformAppearance reads the kept one, so
// the "System" theme does not follow korvid's own colours. The first call counts.
void keep_desktop_palette();

}  // namespace korvid
