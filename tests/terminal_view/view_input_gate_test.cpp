// The user's input on its way to the shell: every path that writes to the PTY passes
// the view's input gate, with where it came from; what stays in the view (copy, find,
// the menu opening, the wheel over the history) and the terminal's answers to queries
// do not. And output of the program's own, told from the echo of keys typed ahead.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "vt/dump.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::wait_until;

namespace {

// One call of the gate: the source it was told and the bytes it was offered. Equality is
// memberwise, so a test compares whole sequences, including how the input was split into calls.
struct Passed {
    InputSource source;
    std::string bytes;
    friend bool operator==(const Passed&, const Passed&) = default;
};

// gtest uses this to print a mismatch. names is indexed by the enumerator's number, so it must
// keep the order of InputSource. Control bytes are shown in caret form: 0x0d + 0x40 is 'M', so
// Enter prints as Key:^M, and ESC (0x1b) prints as ^[.
std::ostream& operator<<(std::ostream& os, const Passed& p) {
    static const char* names[] = {"Key", "Text", "Paste", "Pointer", "Menu"};
    os << names[int(p.source)] << ":";
    for (char c : p.bytes) {
        if (static_cast<unsigned char>(c) < 0x20)
            os << "^" << char(c + 0x40);
        else
            os << c;
    }
    return os;
}

// Records what passes the gate; lets it through while `open`.
struct Gate {
    // Filled whether or not the gate is open, so a test can also see what was held back.
    std::vector<Passed> passed;
    bool open = true;
    // The callback records first and answers second. It copies the bytes into a string, since a
    // string_view does not own them, and it keeps a pointer to this Gate, which therefore must not
    // move while input arrives.
    void install(TerminalView& view) {
        view.on_input([this](InputSource source, std::string_view bytes) {
            passed.push_back({source, std::string(bytes)});
            return open;
        });
    }
};

// The text is not worked out from the key: the caller gives what the platform would have attached.
// The release is sent too, so one that wrote bytes by itself would show up as an extra entry.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    QTest::sendKeyEvent(QTest::Press, w, k, text, mods);
    QTest::sendKeyEvent(QTest::Release, w, k, text, mods);
}

// The preedit string is empty and only the commit string is set, so the text arrives with no key
// event, as from an input method.
void commit(QWidget* w, const QString& text) {
    QInputMethodEvent e(QString(), {});
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Qt hands a drop to the widget that accepted the drag's enter event, so the enter has to be sent
// first. Both events only point at mime, which lives until the function returns.
void drop_file(QWidget* w, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
}

// A wheel notch as the platform delivers it: to the window, which hands it to the widget
// under the pointer.
void wheel_notch(CaptureView& cv, QPointF at, int angle) {
    // The event goes to the QWindow, so the position is mapped from the view to its window. The
    // angle is in eighths of a degree: 120 is one notch of 15 degrees, positive for scrolling up.
    QWindow* window = cv.window().windowHandle();
    const QPointF local = cv.view().mapTo(&cv.window(), at);
    QWheelEvent e(local, window->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &e);
}

// Opens the menu with a right click, finds the row by its object name and clicks its centre. That
// centre goes through global coordinates, because the row has its own origin while click takes a
// position in the view. A failed ASSERT leaves only this helper, not the calling test.
void open_menu_and_choose(CaptureView& cv, const char* row) {
    cv.click(cv.cell_center(2, 1), 1000, Qt::RightButton);
    cv.view().render();
    QWidget* item = cv.view().findChild<QWidget*>(row);
    ASSERT_NE(item, nullptr) << row;
    ASSERT_TRUE(item->isVisible()) << row;
    const QPointF at = cv.view().mapFromGlobal(item->mapToGlobal(item->rect().center()));
    cv.click(at, 1000);
}

// One way for input to arise: the modes are fed first, then act runs, and expected lists the gate
// calls in order.
struct PathCase {
    const char* name;
    const char* modes;  // program output that sets the modes first
    std::function<void(CaptureView&)> act;
    std::vector<Passed> expected;  // empty: nothing passes, nothing is written
};

}  // namespace

TEST(TerminalViewInputGate, EveryWriteOfTheUserPassesItAndNothingElse) {
    const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    // Mouse reports count cells from 1, so a click at cell (2, 1) is reported as 3;2, with M for
    // the press and m for the release. Wheel up has button code 64. On the alternate screen with
    // mode 1007, one notch down becomes three Down keys in a single gate call.
    const PathCase cases[] = {
        {"typed letter",
         "",
         [](CaptureView& cv) { key(&cv.view(), Qt::Key_A, {}, "a"); },
         {{InputSource::Text, "a"}}},
        {"enter",
         "",
         [](CaptureView& cv) { key(&cv.view(), Qt::Key_Return, {}, "\r"); },
         {{InputSource::Key, "\r"}}},
        {"shift enter",
         "",
         [](CaptureView& cv) { key(&cv.view(), Qt::Key_Return, Qt::ShiftModifier, "\r"); },
         {{InputSource::Key, "\r"}}},
        {"alt enter",
         "",
         [](CaptureView& cv) { key(&cv.view(), Qt::Key_Return, Qt::AltModifier, "\r"); },
         {{InputSource::Key, "\x1b\r"}}},
        {"ctrl d",
         "",
         [](CaptureView& cv) { key(&cv.view(), Qt::Key_D, Qt::ControlModifier, "\x04"); },
         {{InputSource::Key, "\x04"}}},
        {"input method commit",
         "",
         [](CaptureView& cv) { commit(&cv.view(), "exit\n"); },
         {{InputSource::Text, "exit\r"}}},
        {"paste by key",
         "",
         [&](CaptureView& cv) {
             QApplication::clipboard()->setText("exit");
             key(&cv.view(), Qt::Key_V, ctrl_shift);
         },
         {{InputSource::Paste, "exit"}}},
        {"paste from the menu",
         "",
         [](CaptureView& cv) {
             QApplication::clipboard()->setText("exit");
             open_menu_and_choose(cv, "menu-paste");
         },
         {{InputSource::Paste, "exit"}}},
        {"clear from the menu",
         "",
         [](CaptureView& cv) { open_menu_and_choose(cv, "menu-clear"); },
         {{InputSource::Menu, "\x0c"}}},
        {"dropped file",
         "",
         [](CaptureView& cv) { drop_file(&cv.view(), "/tmp/a b"); },
         {{InputSource::Paste, "'/tmp/a b' "}}},
        {"mouse click reported",
         "\x1b[?1000h\x1b[?1006h",
         [](CaptureView& cv) { cv.click(cv.cell_center(2, 1)); },
         {{InputSource::Pointer, "\x1b[<0;3;2M"}, {InputSource::Pointer, "\x1b[<0;3;2m"}}},
        {"wheel reported",
         "\x1b[?1000h\x1b[?1006h",
         [](CaptureView& cv) { wheel_notch(cv, cv.cell_center(2, 1), 120); },
         {{InputSource::Pointer, "\x1b[<64;3;2M"}}},
        {"wheel as arrow keys",
         "\x1b[?1049h\x1b[?1007h",
         [](CaptureView& cv) { wheel_notch(cv, cv.cell_center(2, 1), -120); },
         {{InputSource::Pointer, "\x1b[B\x1b[B\x1b[B"}}},
        // What stays in korvid.
        {"copy",
         "",
         [&](CaptureView& cv) {
             // There must be a selection for the shortcut to copy. The copy goes to the clipboard,
             // so nothing is expected at the gate.
             cv.feed("some text");
             cv.view().terminal().select_all();
             key(&cv.view(), Qt::Key_C, ctrl_shift);
         },
         {}},
        {"find: open, type, next, previous, close",
         "",
         [&](CaptureView& cv) {
             // Once the find bar is open it takes the letter, the committed text, both forms of
             // Enter, the paste and Backspace. If one of them slipped through to the shell, the
             // gate would record it.
             key(&cv.view(), Qt::Key_F, ctrl_shift);
             key(&cv.view(), Qt::Key_E, {}, "e");
             commit(&cv.view(), "x");
             key(&cv.view(), Qt::Key_Return, {}, "\r");
             key(&cv.view(), Qt::Key_Return, Qt::ShiftModifier, "\r");
             QApplication::clipboard()->setText("it");
             key(&cv.view(), Qt::Key_V, ctrl_shift);
             key(&cv.view(), Qt::Key_Backspace, {}, "\x08");
             key(&cv.view(), Qt::Key_Escape, {}, "\x1b");
         },
         {}},
        {"modifier keys alone",
         "",
         [](CaptureView& cv) {
             for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}) key(&cv.view(), k);
         },
         {}},
        {"korvid's own shortcut", "", [&](CaptureView& cv) { key(&cv.view(), Qt::Key_T, ctrl_shift); }, {}},
        {"menu opened and closed",
         "",
         [](CaptureView& cv) {
             // Escape is used up by closing the menu, so it does not reach the gate as a key.
             cv.click(cv.cell_center(2, 1), 1000, Qt::RightButton);
             cv.view().render();
             key(&cv.view(), Qt::Key_Escape, {}, "\x1b");
         },
         {}},
        {"wheel over the history",
         "",
         [](CaptureView& cv) {
             // The lines build up a history to scroll. No mouse mode is on, so the notch moves the
             // view instead of being reported.
             for (int i = 0; i < 60; ++i) cv.feed("line\r\n");
             wheel_notch(cv, cv.cell_center(2, 1), 120);
         },
         {}},
        {"answer to a query", "", [](CaptureView& cv) { cv.feed("\x1b[5n"); }, {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view and gate for each case, so that modes, history, an open menu or a selection
        // cannot carry over to the next one.
        CaptureView cv;
        Gate gate;
        gate.install(cv.view());
        cv.feed(c.modes);
        c.act(cv);
        cv.view().render();
        EXPECT_EQ(gate.passed, c.expected);
        // The recorded pieces are joined because take() returns the written bytes as one string.
        // Comparing the two catches both a write that went round the gate and input that passed it
        // but was lost.
        std::string through_gate;
        for (const Passed& p : gate.passed) through_gate += p.bytes;
        const std::string written = cv.take();
        // The reply to ESC[5n is the one case where bytes are written while the gate sees nothing,
        // so the comparison with through_gate would fail here.
        if (std::string(c.name) == "answer to a query")
            EXPECT_EQ(written, "\x1b[0n") << "answers reach the program without passing the gate";
        else
            EXPECT_EQ(written, through_gate) << "what passed the gate reached the PTY, and nothing else";
    }
}

// A closed gate keeps the user's input from the PTY, whatever its path; the terminal's
// answers to the program still go.
TEST(TerminalViewInputGate, AClosedGateKeepsTheInputFromThePty) {
    CaptureView cv;
    Gate gate;
    gate.open = false;
    gate.install(cv.view());
    key(&cv.view(), Qt::Key_A, {}, "a");
    key(&cv.view(), Qt::Key_Return, {}, "\r");
    commit(&cv.view(), "ls");
    QApplication::clipboard()->setText("pasted");
    key(&cv.view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    drop_file(&cv.view(), "/tmp/x");
    // One call for each action: the letter, Enter, the commit, the paste and the drop. The refused
    // input is still counted, and take() then shows that none of it was written.
    EXPECT_EQ(gate.passed.size(), 5u);
    EXPECT_EQ(cv.take(), "");
    cv.feed("\x1b[5n");
    EXPECT_EQ(cv.take(), "\x1b[0n");
}

// Output that comes while keys typed ahead still echo is not the program's own; output
// that comes with no input since the output before it is. The end of the output shows.
TEST(TerminalViewInputGate, OwnOutputIsToldFromTheEchoOfKeysTypedAhead) {
    CaptureView cv;
    auto screen = [&] {
        SharedEmulator& shared = *cv.view().terminal().term();
        // Output is applied to the emulator while the test runs, so the screen is read only under
        // its mutex.
        std::lock_guard lock(shared.mutex);
        return vt::screen_text(shared.emulator);
    };
    EXPECT_FALSE(cv.view().has_own_output());
    key(&cv.view(), Qt::Key_L, {}, "l");
    key(&cv.view(), Qt::Key_S, {}, "s");
    EXPECT_EQ(cv.take(), "ls");
    cv.send_output("ls");  // the echo of the keys
    // Wait until the echo is on the screen before checking the flag. Checked earlier, it could be
    // false merely because the output had not arrived.
    ASSERT_TRUE(wait_until([&] { return screen().find("ls") != std::string::npos; }));
    EXPECT_FALSE(cv.view().has_own_output()) << "an echo is not the program's output";
    EXPECT_FALSE(cv.view().own_output_shown_at());
    key(&cv.view(), Qt::Key_Return, {}, "\r");
    cv.send_output("\r\n");
    ASSERT_TRUE(wait_until([&] {
        SharedEmulator& shared = *cv.view().terminal().term();
        std::lock_guard lock(shared.mutex);
        return shared.emulator.cursor().point.line == 1;
    }));
    EXPECT_FALSE(cv.view().has_own_output());
    // The echo of Enter was the last output and no key came after it, so this output counts as the
    // program's own.
    cv.send_output("$ ");  // the prompt, with nothing typed since the echo
    ASSERT_TRUE(wait_until([&] { return cv.view().has_own_output(); }));
    EXPECT_TRUE(wait_until([&] { return cv.view().own_output_shown_at().has_value(); }));
    EXPECT_FALSE(cv.view().output_ended());
    cv.end_output();
    EXPECT_TRUE(wait_until([&] { return cv.view().output_ended(); }));
}
