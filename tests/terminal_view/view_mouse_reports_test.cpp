// What a program that asked for the mouse or the focus reads: motion while a button is
// held or at any time, the middle button, one report per wheel notch, and focus in and
// out, each in the encoding the program chose. Pointer events enter through the window
// as the platform delivers them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "capture_fixture.h"
#include "common/test_util.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::wait_until;

namespace {

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// A drag and a move without a button: press at (1,1), a move inside that cell, two moves
// to new cells with the left button held, the release, a move with no button.
TEST(TerminalViewMouseReports, MotionByModeAndEncoding) {
    struct Case {
        const char* modes;
        std::string expected;
    };
    const Case cases[] = {
        {"\x1b[?1000h\x1b[?1006h", "\x1b[<0;2;2M\x1b[<0;4;3m"},
        {"\x1b[?1002h\x1b[?1006h", "\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<32;4;3M\x1b[<0;4;3m"},
        {"\x1b[?1003h\x1b[?1006h", "\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<32;4;3M\x1b[<0;4;3m\x1b[<35;5;3M"},
        {"\x1b[?1002h", "\x1b[M \"\"\x1b[M@#\"\x1b[M@$#\x1b[M#$#"},
        {"\x1b[?1003h", "\x1b[M \"\"\x1b[M@#\"\x1b[M@$#\x1b[M#$#\x1b[MC%#"},
        {"\x1b[?1002h\x1b[?1005h", "\x1b[M \"\"\x1b[M@#\"\x1b[M@$#\x1b[M#$#"},
        {"\x1b[?1003h\x1b[?1015h", "\x1b[32;2;2M\x1b[64;3;2M\x1b[64;4;3M\x1b[35;4;3M\x1b[67;5;3M"},
        {"\x1b[?1002h\x1b[?1006h\x1b[?1002l", ""},  // turned off: korvid's selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes + 1);
        CaptureView cv;
        cv.feed(c.modes);
        cv.move(cv.cell_left(1, 1));  // where the pointer comes from: no news for the press
        cv.take();
        cv.press(Qt::LeftButton, cv.cell_left(1, 1));
        cv.move(cv.cell_center(1, 1), Qt::LeftButton);  // the same cell: nothing new
        cv.move(cv.cell_center(2, 1), Qt::LeftButton);
        cv.move(cv.cell_center(3, 2), Qt::LeftButton);
        cv.release(Qt::LeftButton, cv.cell_center(3, 2));
        cv.move(cv.cell_left(3, 2));  // the cell of the release
        cv.move(cv.cell_center(4, 2));
        EXPECT_EQ(cv.take(), c.expected);
        EXPECT_EQ(cv.selection().has_value(), c.expected.empty()) << "a reported drag selects nothing";
    }
}

TEST(TerminalViewMouseReports, MotionNamesTheHeldButtonAndModifiers) {
    struct Case {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        std::string expected;
    };
    const Case cases[] = {
        {"middle", Qt::MiddleButton, {}, "\x1b[<1;1;1M\x1b[<33;3;1M\x1b[<1;3;1m"},
        {"right", Qt::RightButton, {}, "\x1b[<2;1;1M\x1b[<34;3;1M\x1b[<2;3;1m"},
        {"left with ctrl and alt", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
         "\x1b[<24;1;1M\x1b[<56;3;1M\x1b[<24;3;1m"},
        {"left with shift: korvid's selection", Qt::LeftButton, Qt::ShiftModifier, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureView cv;
        cv.feed("some text\x1b[?1002h\x1b[?1006h");
        cv.press(c.button, cv.cell_left(0, 0), c.mods);
        cv.move(cv.cell_center(2, 0), c.button, c.mods);
        cv.release(c.button, cv.cell_center(2, 0), c.mods);
        EXPECT_EQ(cv.take(), c.expected);
        EXPECT_FALSE(cv.view().context_menu) << "a reported right press opens no menu";
    }

    // A selection started with Shift goes on without Shift: still korvid's, never reported.
    CaptureView cv;
    cv.feed("some text\x1b[?1003h\x1b[?1006h");
    cv.press(Qt::LeftButton, cv.cell_left(0, 0), Qt::ShiftModifier);
    cv.move(cv.cell_center(3, 0), Qt::LeftButton);
    cv.release(Qt::LeftButton, cv.cell_center(3, 0));
    EXPECT_EQ(cv.selection(), "some");
    EXPECT_EQ(cv.take(), "");
    // A button pressed with Shift is not the program's: moving on with it held and no
    // Shift reports motion with no button (any-event tracking), not a drag it never saw.
    cv.press(Qt::RightButton, cv.cell_left(5, 1), Qt::ShiftModifier);
    ASSERT_TRUE(cv.view().context_menu);
    cv.take();
    cv.move(cv.cell_center(6, 1), Qt::RightButton);
    EXPECT_EQ(cv.take(), "\x1b[<35;7;2M");
    cv.release(Qt::RightButton, cv.cell_center(6, 1), Qt::ShiftModifier);
}

TEST(TerminalViewMouseReports, DragOutsideTheViewReportsTheEdgeCell) {
    CaptureView cv;
    cv.feed("\x1b[?1002h\x1b[?1006h");
    const uint32_t cols = cv.view().terminal().term()->emulator.columns();
    cv.press(Qt::LeftButton, cv.cell_left(2, 0));
    cv.move(QPointF(cv.view().width() + 40, cv.cell_center(0, 0).y()), Qt::LeftButton);
    cv.move(QPointF(cv.view().width() + 80, cv.cell_center(0, 0).y()), Qt::LeftButton);  // the same edge cell
    cv.release(Qt::LeftButton, QPointF(cv.view().width() + 80, cv.cell_center(0, 0).y()));
    const std::string edge = std::to_string(cols) + ";1";
    EXPECT_EQ(cv.take(), "\x1b[<0;3;1M\x1b[<32;" + edge + "M\x1b[<0;" + edge + "m");
}

TEST(TerminalViewMouseReports, MiddleButtonGoesOnlyToAProgramThatAsked) {
    struct Case {
        const char* modes;
        Qt::KeyboardModifiers mods;
        std::string expected;
    };
    const Case cases[] = {
        {"\x1b[?1000h\x1b[?1006h", {}, "\x1b[<1;5;3M\x1b[<1;5;3m"},
        {"\x1b[?1000h", {}, "\x1b[M!%#\x1b[M#%#"},
        {"\x1b[?1000h\x1b[?1006h", Qt::ControlModifier, "\x1b[<17;5;3M\x1b[<17;5;3m"},
        {"\x1b[?1000h\x1b[?1006h", Qt::ShiftModifier, ""},
        {"", {}, ""},  // no mouse mode: no paste, nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modes).empty() ? "no mouse mode" : c.modes + 1);
        QApplication::clipboard()->setText("never pasted");
        CaptureView cv;
        cv.feed(c.modes);
        cv.click(cv.cell_center(4, 2), 1000, Qt::MiddleButton, c.mods);
        EXPECT_EQ(cv.take(), c.expected);
        EXPECT_FALSE(cv.selection());
        EXPECT_FALSE(cv.view().context_menu);
    }
}

// One report per notch in every mouse mode; a finer wheel reports each time its steps
// add up to a notch. The history and the alternate screen's arrow keys keep their lines.
TEST(TerminalViewMouseReports, OneReportPerWheelNotch) {
    QApplication::setWheelScrollLines(3);
    struct Case {
        const char* modes;
        std::vector<int> angles;  // wheel events, in eighths of a degree
        std::string expected;
    };
    const std::string up = "\x1b[<64;3;2M", down = "\x1b[<65;3;2M";
    const Case cases[] = {
        {"\x1b[?1000h\x1b[?1006h", {120}, up},
        {"\x1b[?1002h\x1b[?1006h", {-120}, down},
        {"\x1b[?1003h\x1b[?1006h", {240, -360}, times(2, up) + times(3, down)},
        {"\x1b[?1000h\x1b[?1006h", {15, 15, 15, 15, 15, 15, 15}, ""},  // seven eighths of a notch
        {"\x1b[?1000h\x1b[?1006h", {15, 15, 15, 15, 15, 15, 15, 15, 15}, up},
        {"\x1b[?1000h\x1b[?1006h", {40, 40, 40, 40, 40, 40}, times(2, up)},
        // Turning back drops what was left of a notch the other way.
        {"\x1b[?1000h\x1b[?1006h", {60, -60, -60}, down},
        {"\x1b[?1000h\x1b[?1006h", {1000}, times(8, up)},
        {"\x1b[?1000h\x1b[?1006h", {120 * 30}, times(10, up)},  // at most ten for one event
        {"\x1b[?1000h", {120, -120}, "\x1b[M`#\"\x1b[Ma#\""},
        {"\x1b[?1000h\x1b[?1005h", {120}, "\x1b[M`#\""},
        {"\x1b[?1000h\x1b[?1015h", {-120}, "\x1b[97;3;2M"},
        {"\x1b[?1049h\x1b[?1007h", {120}, times(3, "\x1b[A")},
        {"\x1b[?1049h\x1b[?1007h\x1b[?1h", {-120}, times(3, "\x1bOB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modes + 1) + " " + std::to_string(c.angles.size()) + " events");
        CaptureView cv;
        cv.feed(c.modes);
        for (int angle : c.angles) cv.wheel_angle(cv.cell_center(2, 1), angle);
        EXPECT_EQ(cv.take(), c.expected);
    }

    // Known only in pixels (a touchpad): a notch is as many pixels as it scrolls lines.
    CaptureView cv;
    cv.feed("\x1b[?1000h\x1b[?1006h");
    const double notch = 3 * cv.cell_size().height();
    cv.wheel_pixels(cv.cell_center(2, 1), notch / 2);
    EXPECT_EQ(cv.take(), "");
    cv.wheel_pixels(cv.cell_center(2, 1), notch / 2 + 1);
    EXPECT_EQ(cv.take(), up);

    // Outside mouse mode a notch still scrolls three lines of history.
    CaptureView history;
    for (int i = 0; i < 50; ++i) history.feed("line " + std::to_string(i) + "\r\n");
    history.wheel_angle(history.cell_center(0, 0), 120);
    EXPECT_EQ(history.display_offset(), 3u);
    EXPECT_EQ(history.take(), "");
}

TEST(TerminalViewMouseReports, FocusInAndOutWhenAsked) {
    CaptureView cv;
    QWidget elsewhere;  // another top-level window
    elsewhere.resize(200, 100);
    elsewhere.show();
    auto activate = [](QWidget* w) {
        QApplication::setActiveWindow(w);
        wait_until([&] { return w->isActiveWindow(); });
    };

    // Not asked: nothing.
    cv.other()->setFocus();
    cv.view().setFocus();
    EXPECT_EQ(cv.take(), "");

    cv.feed("\x1b[?1004h");
    cv.other()->setFocus();  // another widget of the window
    EXPECT_EQ(cv.take(), "\x1b[O");
    cv.view().setFocus();
    EXPECT_EQ(cv.take(), "\x1b[I");
    cv.view().setFocus();
    EXPECT_EQ(cv.take(), "") << "no news, no report";

    activate(&elsewhere);  // the window loses the keyboard
    EXPECT_EQ(cv.take(), "\x1b[O");
    activate(&cv.window());
    EXPECT_TRUE(cv.view().hasFocus());
    EXPECT_EQ(cv.take(), "\x1b[I");

    // Turned off: nothing more; the state is kept, so turning it on again reports changes only.
    cv.feed("\x1b[?1004l");
    cv.other()->setFocus();
    EXPECT_EQ(cv.take(), "");
    cv.feed("\x1b[?1004h");
    cv.view().setFocus();
    EXPECT_EQ(cv.take(), "\x1b[I");

    // Not the user's typing: reports pass no input gate that holds keys back.
    std::string gated;
    cv.view().on_input([&](InputSource, std::string_view bytes) {
        gated.append(bytes);
        return false;
    });
    cv.other()->setFocus();
    EXPECT_EQ(cv.take(), "\x1b[O");
    EXPECT_EQ(gated, "");
}
