// Keys typed on a real X keyboard with xdotool, through Qt's xcb platform into a
// terminal view: the bytes a program reads, the find field, and Ctrl over a link.
// Skipped without an X display or without xdotool.

#include <gtest/gtest.h>

#include <QApplication>

#include "common/test_util.h"
#include "terminal_view_x11/x11_window.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

// One live view filling a top-level window at the screen's top-left corner; the tests give
// it the X keyboard focus.
using KeyWindow = X11ViewWindow;

}  // namespace

// A program in raw mode shows each byte it reads (cat -v): ESC as ^[, NUL as ^@.
TEST(TerminalViewKeysOnX11, ModifiedKeysReachTheProgramAsXtermSendsThem) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    KeyWindow w("stty raw -echo; printf '\\033=ready\\r\\n'; exec cat -v");
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    ASSERT_TRUE(w.focus());
    struct Case {
        const char* keys;
        std::string shown;
    };
    const Case cases[] = {
        {"ctrl+alt+d", "^[^D"}, {"ctrl+slash", "^_"},     {"ctrl+2", "^@"},       {"ctrl+alt+space", "^[^@"},
        {"alt+shift+b", "^[B"}, {"shift+F5", "^[[15;2~"}, {"ctrl+F4", "^[[1;5S"}, {"alt+F12", "^[[24;3~"},
        {"KP_Add", "^[Ok"},  // application keypad mode, NumLock off
        {"KP_Enter", "^[OM"},   {"KP_Begin", "^[[E"},     {"ctrl+1", "1"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(xdotool({"key", "--clearmodifiers", c.keys}));
        expected += c.shown;
        EXPECT_TRUE(wait_until([&] { return w.unwrapped().find(expected) != std::string::npos; }, 5000))
            << "want " << expected << "\n"
            << w.live->screen();
    }
    EXPECT_EQ(w.live->exits, 0) << "Ctrl+Alt+D did not end the program";
}

TEST(TerminalViewKeysOnX11, FindFieldReplacesTheOldQueryAndTakesTheEditingKeys) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    KeyWindow w("printf 'alpha beta gamma\\n'; sleep 60");
    ASSERT_TRUE(w.live->wait_for_text("gamma"));
    ASSERT_TRUE(w.focus());
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+f"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "alpha"}));
    ASSERT_TRUE(wait_until([&] { return w.view().find_query == "alpha"; }));
    ASSERT_TRUE(xdotool({"key", "Escape", "ctrl+shift+f"}));
    ASSERT_TRUE(wait_until([&] { return w.view().find_open; }));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "beta"}));
    EXPECT_TRUE(wait_until([&] { return w.view().find_query == "beta"; }))
        << w.view().find_query.toStdString();
    ASSERT_TRUE(xdotool({"key", "--delay", "30", "Home", "Delete", "ctrl+a", "g", "End", "BackSpace"}));
    EXPECT_TRUE(wait_until([&] { return w.view().find_query == "" && w.view().find_open; }))
        << w.view().find_query.toStdString();
}

TEST(TerminalViewKeysOnX11, CtrlOverARestingPointerShowsTheLink) {
    if (!have_x_and_xdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    KeyWindow w("printf 'see https://example.org/page here\\n'; sleep 60");
    ASSERT_TRUE(w.live->wait_for_text("here"));
    ASSERT_TRUE(w.focus());
    const GridLayout g = w.view().layout()->get();
    const QPoint at = w.view().mapToGlobal(
        (g.origin + QPointF(10.5 * g.cell_size.width(), 0.5 * g.cell_size.height())).toPoint());
    ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
    ASSERT_TRUE(wait_until([&] { return !w.view().hovered_link; }));
    ASSERT_TRUE(xdotool({"keydown", "ctrl"}));
    EXPECT_TRUE(wait_until([&] { return w.view().hovered_link.has_value(); })) << "Ctrl pressed";
    ASSERT_TRUE(xdotool({"keyup", "ctrl"}));
    EXPECT_TRUE(wait_until([&] { return !w.view().hovered_link; })) << "Ctrl released";
}
