/*
 * Turns the current theme into a QPalette and puts it on the whole application, at the first call
 * and again after each replacement of the theme. A static flag guards the set-up, which ends by
 * connecting the notifier. apply_palette() reads the current theme itself, so the signal only has
 * to say that something changed.
 */
#include "ui/parts/application_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "theme/appearance.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

namespace korvid {

namespace {

// A translucent colour as it shows over an opaque one.
QColor over(const Hsla& base, const Hsla& c) {
    // The colour's own alpha is the mixing weight: alpha 0.25 gives a quarter of c and three
    // quarters of base, and the result is opaque.
    return qcolor(mix_colors(base, c, c.a));
}

void apply_palette() {
    const QPalette palette = application_palette(current_theme());
    // A new application palette makes Qt notify the widgets, so an equal one is not set again.
    if (QApplication::palette() != palette) QApplication::setPalette(palette);
}

}  // namespace

QPalette application_palette(const Theme& theme) {
    const QColor background = qcolor(theme.background);
    const QColor text = qcolor(theme.text);
    const QColor muted = qcolor(theme.muted);
    const QColor surface = qcolor(theme.surface);
    const QColor border = over(theme.background, theme.border);
    const QColor border_strong = over(theme.background, theme.border_strong);

    QPalette p;
    // Qt picks the group by the widget's state, so each one is filled. Disabled differs only in
    // its texts and its selection colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::WindowText, disabled ? muted : text);
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::AlternateBase, surface);
        p.setColor(group, QPalette::Text, disabled ? muted : text);
        p.setColor(group, QPalette::PlaceholderText, muted);
        p.setColor(group, QPalette::Button, surface);
        p.setColor(group, QPalette::ButtonText, disabled ? muted : text);
        p.setColor(group, QPalette::BrightText, qcolor(theme.accent_text));
        p.setColor(group, QPalette::ToolTipBase, qcolor(mix_colors(theme.background, theme.text, 0.07f)));
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Highlight, disabled ? qcolor(theme.hover) : qcolor(theme.accent));
        p.setColor(group, QPalette::HighlightedText, disabled ? muted : qcolor(theme.accent_text));
        p.setColor(group, QPalette::Link, qcolor(theme.accent));
        p.setColor(group, QPalette::LinkVisited, qcolor(theme.violet));
        // Bevels and frames: Fusion draws its outlines and scroll bar grooves from these.
        p.setColor(group, QPalette::Light, border_strong);
        p.setColor(group, QPalette::Midlight, border);
        p.setColor(group, QPalette::Mid, border_strong);
        p.setColor(group, QPalette::Dark, border_strong);
        p.setColor(group, QPalette::Shadow, theme.dark ? QColor(0, 0, 0) : border_strong);
    }
    return p;
}

void follow_theme_in_application_look() {
    static bool following = false;
    // Without an application object the flag stays false, so a later call can still do the work.
    if (following || !qApp) return;
    following = true;
    // Comes before apply_palette(): from then on QApplication::palette() returns the theme's
    // colours and no longer the desktop's.
    keep_desktop_palette();
    // Fusion draws every control from the palette; the platform's style may not.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    apply_palette();
    // With qApp as the context object, the connection ends when the application object does.
    QObject::connect(&theme_notifier(), &ThemeNotifier::replaced, qApp, [] { apply_palette(); });
}

}  // namespace korvid
