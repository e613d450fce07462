// A terminal view on a real X server, driven with xdotool the way a person uses
// it: the pointer clicks through the X server and Qt's xcb platform, keys are
// typed on the X keyboard. Skipped without an X display or without xdotool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStyleHints>

#include "common/test_util.h"
#include "terminal_view_x11/x11_window.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

// The live view's window, with clicks through the X pointer and the selection they make.
struct XWindow : X11ViewWindow {
    using X11ViewWindow::X11ViewWindow;

    // `count` quick clicks of `button` (1 left, 3 right) on a cell.
    bool click(uint32_t column, uint32_t row, int count, const char* button = "1") {
        const QPoint at = screen_point(column, row);
        // Well apart from any earlier click, so that this one starts a new count.
        korvid::testing::spin(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                        "--repeat", QString::number(count), "--delay", "60", button});
    }

    std::optional<std::string> selection() { return view().terminal().selection_text(); }
};

}  // namespace

TEST(TerminalViewOnX11, DoubleClickSelectsAWordAndTripleClickTheLine) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    XWindow w("printf 'alpha beta-gamma (delta) epsilon\\nnext line\\n'; sleep 60");
    ASSERT_TRUE(w.live->wait_for_text("next line"));

    ASSERT_TRUE(w.click(8, 0, 2));
    EXPECT_TRUE(wait_until([&] { return w.selection() == "beta-gamma"; }))
        << w.selection().value_or("(none)");

    ASSERT_TRUE(w.click(19, 0, 2));
    EXPECT_TRUE(wait_until([&] { return w.selection() == "delta"; })) << "the brackets separate words";

    ASSERT_TRUE(w.click(8, 0, 3));
    EXPECT_TRUE(wait_until([&] { return w.selection() == "alpha beta-gamma (delta) epsilon"; }))
        << w.selection().value_or("(none)");

    ASSERT_TRUE(w.click(2, 1, 1));
    EXPECT_TRUE(wait_until([&] { return !w.selection(); })) << "a single click leaves no selection";
}

TEST(TerminalViewOnX11, MouseReportingProgramGetsEveryPressWithItsRelease) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    XWindow w("stty raw -echo; printf '\\033[?1000h\\033[?1006hready\\r\\n'; exec cat -v");
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    const std::string left = "^[[<0;5;3M^[[<0;5;3m";
    ASSERT_TRUE(w.click(4, 2, 2));
    EXPECT_TRUE(w.wait_for_run(left + left)) << w.live->screen();

    const std::string right = "^[[<2;7;4M^[[<2;7;4m";
    ASSERT_TRUE(w.click(6, 3, 2, "3"));
    EXPECT_TRUE(w.wait_for_run(left + left + right + right)) << w.live->screen();
    EXPECT_FALSE(w.view().context_menu) << "reported right presses open no menu";

    ASSERT_TRUE(w.click(4, 2, 3));
    EXPECT_TRUE(w.wait_for_run(left + left + right + right + left + left + left)) << w.live->screen();
}

TEST(TerminalViewOnX11, AltBMovesBackAWordInBash) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    if (QStandardPaths::findExecutable("bash").isEmpty()) GTEST_SKIP() << "needs bash";
    XWindow w("PS1='ready$ ' exec bash --norc --noprofile -i");
    ASSERT_TRUE(w.live->wait_for_text("ready$"));
    ASSERT_TRUE(w.focus());
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "echo one two three"}));
    ASSERT_TRUE(w.live->wait_for_text("echo one two three"));
    // Alt+B: back over "three"; then a word typed there; Alt+Backspace removes the word before the cursor.
    ASSERT_TRUE(xdotool({"key", "--delay", "40", "alt+b", "X", "alt+b", "alt+BackSpace", "Return"}));
    EXPECT_TRUE(w.live->wait_for_text("\none Xthree")) << w.live->screen();
}
