// What a program that asked for the mouse or the focus reads when a person uses the
// pointer and the windows on a real X server: motion during a drag, one report per wheel
// notch, the middle button, focus in and out. Driven with xdotool; skipped without an X
// display or without xdotool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWindow>

#include "common/test_util.h"
#include "terminal_view/view_fixture.h"

using namespace korvid;
using korvid::testing::LiveView;
using korvid::testing::wait_until;

namespace {

bool have_x_and_xdotool() {
    return QGuiApplication::platformName() == "xcb" && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

// Runs xdotool while the event loop keeps serving the window.
bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForStarted(5000)) return false;
    wait_until([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A program that asks for `modes` and shows what it reads, escape as ^[.
std::string reader(const std::string& modes) {
    return "stty raw -echo; printf '" + modes + "ready\\r\\n'; exec cat -v";
}

// A top-level window at the screen's top-left corner holding one live view.
struct MouseWindow {
    QWidget window;
    std::unique_ptr<LiveView> live;

    explicit MouseWindow(const std::string& script)
        : live(korvid::testing::start_view(script, korvid::testing::test_config())) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(live->view.get());
        window.setGeometry(0, 0, 800, 480);
        window.show();
        wait_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        live->view->setFocus();
        wait_until([&] { return live->view->layout()->get().cell_size.width() > 0; });
    }
    ~MouseWindow() { live->view->setParent(nullptr); }

    TerminalView& view() { return *live->view; }

    // The centre of a cell on the X screen, as xdotool arguments.
    QStringList at(uint32_t column, uint32_t row) {
        const GridLayout g = view().layout()->get();
        const QPointF local =
            g.origin + QPointF((column + 0.5) * g.cell_size.width(), (row + 0.5) * g.cell_size.height());
        const QPoint p = view().mapToGlobal(local.toPoint());
        return {QString::number(p.x()), QString::number(p.y())};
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

}  // namespace

TEST(MouseReportsOnX11, DragSendsMotionWithTheButton) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    MouseWindow w(reader("\\033[?1002h\\033[?1006h"));
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + w.at(2, 2) + QStringList{"mousedown", "1"}));
    ASSERT_TRUE(w.wait_for_run("^[[<0;3;3M")) << w.live->screen();
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + w.at(5, 2)));
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + w.at(5, 4) + QStringList{"mouseup", "1"}));
    EXPECT_TRUE(w.wait_for_run("^[[<32;6;3M^[[<32;6;5M^[[<0;6;5m")) << w.live->screen();
    EXPECT_FALSE(w.view().terminal().selection_text()) << "the program's drag selects nothing";
}

TEST(MouseReportsOnX11, OneReportPerWheelNotchAndTheMiddleButton) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    QApplication::setWheelScrollLines(3);
    MouseWindow w(reader("\\033[?1000h\\033[?1006h"));
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    // Two notches up, one down, then a middle click: each notch is one report.
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + w.at(4, 2) +
                        QStringList{"click", "--repeat", "2", "--delay", "50", "4", "click", "5"}));
    ASSERT_TRUE(xdotool({"click", "2"}));
    EXPECT_TRUE(w.wait_for_run("ready^[[<64;5;3M^[[<64;5;3M^[[<65;5;3M^[[<1;5;3M^[[<1;5;3m"))
        << w.live->screen();
}

TEST(MouseReportsOnX11, FocusInAndOutWithTheWindow) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    MouseWindow w(reader("\\033[?1004h"));
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    QWidget other;
    other.setGeometry(0, 520, 300, 200);
    other.show();
    wait_until([&] { return other.windowHandle() && other.windowHandle()->isExposed(); });

    auto focus = [](QWidget& window) {
        return xdotool({"windowfocus", "--sync", QString::number(window.winId())}) &&
               wait_until([&] { return window.isActiveWindow(); });
    };
    ASSERT_TRUE(focus(w.window));
    ASSERT_TRUE(wait_until([&] { return w.view().hasFocus(); }));
    ASSERT_TRUE(focus(other));
    ASSERT_TRUE(focus(w.window));
    EXPECT_TRUE(w.wait_for_run("^[[O^[[I")) << w.live->screen();
    EXPECT_EQ(w.unwrapped().find("^[[I^[[I"), std::string::npos) << "once per change";
}
