/*
 * Holds the program's one theme in a function-local static; installing overwrites it first and
 * only then emits the notifier's signal, so observers that call current_theme() already read the
 * new colours.
 */
#include "theme/global_theme.h"

namespace korvid {

namespace {

Theme& global_theme() {
    static Theme theme = Theme::make_dark();
    return theme;
}

}  // namespace

Theme current_theme() {
    return global_theme();
}

void install_theme(const Theme& theme) {
    global_theme() = theme;
    emit theme_notifier().replaced();
}

ThemeNotifier& theme_notifier() {
    static ThemeNotifier notifier;
    return notifier;
}

Subscription observe_theme(QObject* context, std::function<void()> fn) {
    return observe(&theme_notifier(), &ThemeNotifier::replaced, context, [fn = std::move(fn)] { fn(); });
}

}  // namespace korvid
