#pragma once
// A main window driven by a fast typist: keys queued back to back, then every deferred
// delete and the window's render let run, as the program would between two keystrokes.

#include <QApplication>
#include <QFile>
#include <QString>

#include "root/queued_keys.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "windows/app_fixture.h"

namespace korvid::testing {

// A small text file's content, trimmed; empty when it cannot be read.
inline QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

class TypistWindow : public AppFixture {
public:
    void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(5);
        }
        wait_until([&] { return !window()->root()->render_pending(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(10);
    }
    MainWindow* window() { return app->main_window("main"); }
    void activate() {
        window()->activateWindow();
        QApplication::setActiveWindow(window());
        ASSERT_TRUE(wait_until([&] { return window()->isActiveWindow(); }));
        settle();
    }
    // Every press and release posted to the window before any is handled: whatever a
    // key changes (a render, the focus) comes after the keys queued behind it.
    void queue(const std::vector<Key>& keys) {
        post_keys(window()->windowHandle(), keys);
        settle();
    }
    LiveTerminals& shells() { return *live_terminals_of(state()); }
    TerminalView* view(const std::string& pane) { return shells().view(pane); }
    // A file in the shells' home folder, where the test's shells write what they ran.
    QString home_file(const QString& name) const {
        return QString::fromStdString((root_dir / "home").string()) + "/" + name;
    }
};

}  // namespace korvid::testing
