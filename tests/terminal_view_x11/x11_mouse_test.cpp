// What a program that asked for the mouse or the focus reads when a person uses the
// pointer and the windows on a real X server: motion during a drag, one report per wheel
// notch, the middle button, focus in and out. Driven with xdotool; skipped without an X
// display or without xdotool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleHints>
#include <QWindow>

#include "common/test_util.h"
#include "terminal_view_x11/x11_window.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

// A program that asks for `modes` and shows what it reads, escape as ^[.
std::string reader(const std::string& modes) {
    return "stty raw -echo; printf '" + modes + "ready\\r\\n'; exec cat -v";
}

// The live view's window, with cells named as xdotool takes a place on the screen.
struct MouseWindow : X11ViewWindow {
    using X11ViewWindow::X11ViewWindow;

    // The centre of a cell on the X screen, as xdotool arguments.
    QStringList at(uint32_t column, uint32_t row) {
        const QPoint p = screen_point(column, row);
        return {QString::number(p.x()), QString::number(p.y())};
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
