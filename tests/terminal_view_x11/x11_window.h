#pragma once
// A terminal view in a top-level window on a real X server, driven with xdotool.

#include <QGuiApplication>
#include <QPoint>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>

#include "common/test_util.h"
#include "terminal_view/view_fixture.h"

namespace korvid::testing {

// Qt runs on xcb and xdotool is installed.
inline bool have_x_and_xdotool() {
    return QGuiApplication::platformName() == "xcb" && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

// Runs xdotool while the event loop keeps serving the window.
inline bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForStarted(5000)) return false;
    wait_until([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A top-level window at the screen's top-left corner holding one live view.
struct X11ViewWindow {
    QWidget window;
    std::unique_ptr<LiveView> live;

    explicit X11ViewWindow(const std::string& script) : live(start_view(script, test_config())) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(live->view.get());
        window.setGeometry(0, 0, 800, 480);
        window.show();
        wait_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        live->view->setFocus();
        wait_until([&] { return live->view->layout()->get().cell_size.width() > 0; });
    }
    ~X11ViewWindow() { live->view->setParent(nullptr); }

    TerminalView& view() { return *live->view; }

    // The centre of a cell on the X screen.
    QPoint screen_point(uint32_t column, uint32_t row) {
        const GridLayout g = view().layout()->get();
        const QPointF local =
            g.origin + QPointF((column + 0.5) * g.cell_size.width(), (row + 0.5) * g.cell_size.height());
        return view().mapToGlobal(local.toPoint());
    }

    // Gives the window the X keyboard focus.
    bool focus() {
        if (!xdotool({"windowfocus", "--sync", QString::number(window.winId())})) return false;
        return wait_until([&] { return window.isActiveWindow() && view().hasFocus(); });
    }

    // The screen's rows joined without line breaks: output that wrapped reads as one run.
    std::string unwrapped() {
        std::string text = live->screen();
        std::erase(text, '\n');
        return text;
    }
    bool wait_for_run(const std::string& run) {
        return wait_until([&] { return unwrapped().find(run) != std::string::npos; }, 10000);
    }
};

}  // namespace korvid::testing
