#pragma once
// The one Theme of the running program. Views read it whenever they paint; it is
// never changed in place, only replaced as a whole, and every replacement is
// announced through ThemeNotifier::replaced(). UI thread only.

#include <QObject>
#include <functional>

#include "core/subscription.h"
#include "theme/theme.h"

namespace korvid {

class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted synchronously after every install_theme(), also when the new theme
    // equals the old one.
    void replaced();
};

// The installed theme; the dark palette until start-up installs the first one.
Theme current_theme();

// Replaces the global theme and tells every observer.
void install_theme(const Theme& theme);

ThemeNotifier& theme_notifier();

// Calls fn (in context's thread, while context lives) after every replacement of the theme.
Subscription observe_theme(QObject* context, std::function<void()> fn);

}  // namespace korvid
