// Keys pressed in a terminal view, as Qt delivers them, and the bytes the shell gets.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "terminal-view/widgets/context_menu.h"
#include "terminal-view/widgets/find_bar.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::wait_until;

namespace {

// A key event with an explicit text, as the platform sends it.
void key_with_text(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    // Key and text are given separately, so a case can describe what a layout did, such as the E
    // key with the text "€".
    QTest::sendKeyEvent(QTest::Press, w, key, text, mods);
    // The release is sent as well: if it wrote anything, the bytes taken afterwards would be too
    // many.
    QTest::sendKeyEvent(QTest::Release, w, key, text, mods);
}

}  // namespace

// Runs a table of key events through one view and compares the bytes written for each. Since the
// view is shared, each case sets both the cursor mode and the meta option anew.
TEST(TerminalViewKeyboard, KeysReachTheShellAsBytes) {
    CaptureView cv;
    // text is what the platform attaches to the event, which can differ from what is sent:
    // Backspace carries 0x08 but sends 0x7f. app_cursor selects cursor key mode 1, and meta sets
    // option_as_meta.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool app_cursor;
        bool meta;
        std::string expected;
    };
    const Qt::KeyboardModifiers none;
    // A modified key carries 1 plus Shift 1, Alt 2 and Ctrl 4, so Ctrl+Left has 5 and Ctrl+Alt+F3
    // has 7. Application cursor mode changes plain Up to ESC O A, while Shift+Up keeps the ESC [
    // form. Literals such as "\x1b" "A" are split because a hex escape would take in the A as
    // another digit. A lone NUL needs std::string(1, '\0'), since "\0" converts to an empty
    // string.
    const Case cases[] = {
        {"letter", Qt::Key_A, none, "a", false, false, "a"},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", false, false, "A"},
        {"non-ASCII text", Qt::Key_Eacute, none, QString::fromUtf8("é"), false, false, "\xc3\xa9"},
        {"space", Qt::Key_Space, none, " ", false, false, " "},
        {"enter", Qt::Key_Return, none, "\r", false, false, "\r"},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", false, false, "\r"},
        {"backspace", Qt::Key_Backspace, none, "\x08", false, false, "\x7f"},
        {"escape", Qt::Key_Escape, none, "\x1b", false, false, "\x1b"},
        {"tab", Qt::Key_Tab, none, "\t", false, false, "\t"},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, "", false, false, "\x1b[Z"},
        {"up", Qt::Key_Up, none, "", false, false, "\x1b[A"},
        {"up, application cursor", Qt::Key_Up, none, "", true, false, "\x1bOA"},
        {"ctrl left", Qt::Key_Left, Qt::ControlModifier, "", false, false, "\x1b[1;5D"},
        {"shift end", Qt::Key_End, Qt::ShiftModifier, "", false, false, "\x1b[1;2F"},
        {"delete", Qt::Key_Delete, none, "", false, false, "\x1b[3~"},
        {"alt page down", Qt::Key_PageDown, Qt::AltModifier, "", false, false, "\x1b[6;3~"},
        {"f1", Qt::Key_F1, none, "", false, false, "\x1bOP"},
        {"f5", Qt::Key_F5, none, "", false, false, "\x1b[15~"},
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, "\x03", false, false, "\x03"},
        {"ctrl space", Qt::Key_Space, Qt::ControlModifier, "\0", false, false, std::string(1, '\0')},
        {"alt letter, meta off", Qt::Key_X, Qt::AltModifier, "x", false, false, "\x1bx"},
        {"alt letter as meta", Qt::Key_X, Qt::AltModifier, "x", false, true, "\x1bx"},
        {"alt shift letter as meta", Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, "A", false, true,
         "\x1b"
         "A"},
        {"shift up, application cursor", Qt::Key_Up, Qt::ShiftModifier, "", true, false, "\x1b[1;2A"},
        {"home, application cursor", Qt::Key_Home, none, "", true, false, "\x1b[H"},
        {"end, application cursor", Qt::Key_End, none, "", true, false, "\x1b[F"},
        {"ctrl delete", Qt::Key_Delete, Qt::ControlModifier, "", false, false, "\x1b[3;5~"},
        {"shift f5", Qt::Key_F5, Qt::ShiftModifier, "", false, false, "\x1b[15;2~"},
        {"f12", Qt::Key_F12, none, "", false, false, "\x1b[24~"},
        {"ctrl [", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", false, false, "\x1b"},
        {"ctrl ?", Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, "\x7f", false, false, "\x7f"},
        {"alt backspace", Qt::Key_Backspace, Qt::AltModifier, "\x08", false, true, "\x1b\x7f"},
        {"ctrl alt 1", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "1", false, false,
         "\x1b"
         "1"},
        {"ctrl alt letter", Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, "\x02", false, false,
         "\x1b\x02"},
        {"ctrl /", Qt::Key_Slash, Qt::ControlModifier, "\x1f", false, false, "\x1f"},
        {"ctrl 2", Qt::Key_2, Qt::ControlModifier, "", false, false, std::string(1, '\0')},
        {"ctrl 1 types 1", Qt::Key_1, Qt::ControlModifier, "1", false, false, "1"},
        {"ctrl alt f3", Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier, "", false, false, "\x1b[1;7R"},
        {"super letter", Qt::Key_K, Qt::MetaModifier, "k", false, false, "k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is switched off as well as on, or a case would inherit it from the one before.
        cv.feed(c.app_cursor ? "\x1b[?1h" : "\x1b[?1l");
        cv.view().option_as_meta = c.meta;
        key_with_text(&cv.view(), c.key, c.mods, c.text);
        EXPECT_EQ(cv.take(), c.expected);
    }
    // Checked after the table, which includes Tab and Shift+Tab, the keys Qt normally uses to move
    // between widgets.
    EXPECT_TRUE(cv.view().hasFocus()) << "Tab and Shift+Tab never move the focus away";
}

// Alt on Linux composes nothing, so Alt with a key that types its own character is
// Meta whatever optionAsMeta says; text the layout changed (AltGr, or Alt on a
// layout where it composes) is typed. The events are the ones Qt's xcb platform
// sends: the key code names the character, the text is what the key typed.
TEST(TerminalViewKeyboard, AltIsMetaUnlessTheLayoutChangedTheText) {
    struct Case {
        const char* name;
        // An int, because some cases give a bare character code, such as 0x0418 or 0x20ac. It is
        // cast to Qt::Key when the event is sent.
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::string meta_off;  // optionAsMeta off (the default)
        std::string meta_on;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // The two expected columns differ in one row only, Alt+E with the text "€": with the option
    // off the euro sign is typed, with it on ESC and the key's own letter are sent. In the
    // Cyrillic row the key code is the capital letter and the text the small one, so a difference
    // in case alone must not count as composed text. The NUL after ESC needs the explicit length
    // 2, or the string would stop before it.
    const Case cases[] = {
        {"alt b", Qt::Key_B, alt, "b",
         "\x1b"
         "b",
         "\x1b"
         "b"},
        {"alt shift b", Qt::Key_B, alt | Qt::ShiftModifier, "B",
         "\x1b"
         "B",
         "\x1b"
         "B"},
        {"alt .", Qt::Key_Period, alt, ".", "\x1b.", "\x1b."},
        {"alt 1", Qt::Key_1, alt, "1",
         "\x1b"
         "1",
         "\x1b"
         "1"},
        {"alt backspace", Qt::Key_Backspace, alt, "\b", "\x1b\x7f", "\x1b\x7f"},
        {"alt enter", Qt::Key_Return, alt, "\r", "\x1b\r", "\x1b\r"},
        {"alt space", Qt::Key_Space, alt, " ", "\x1b ", "\x1b "},
        {"alt up keeps its modifier form", Qt::Key_Up, alt, "", "\x1b[1;3A", "\x1b[1;3A"},
        {"alt on a Cyrillic letter", 0x0418, alt, QString::fromUtf8("и"), "\x1b\xd0\xb8", "\x1b\xd0\xb8"},
        {"altgr e gives the euro sign", 0x20ac, {}, QString::fromUtf8("€"), "\xe2\x82\xac", "\xe2\x82\xac"},
        {"alt composed a character", Qt::Key_E, alt, QString::fromUtf8("€"), "\xe2\x82\xac",
         "\x1b"
         "e"},
        {"ctrl alt b keeps its ESC", Qt::Key_B, alt | Qt::ControlModifier, "\x02", "\x1b\x02", "\x1b\x02"},
        {"ctrl alt space", Qt::Key_Space, alt | Qt::ControlModifier, "", std::string("\x1b\0", 2),
         std::string("\x1b\0", 2)},
    };
    // The whole table runs once for each setting, with a new view each time, so both columns are
    // checked against the same events.
    for (const bool meta : {false, true}) {
        CaptureView cv;
        cv.view().option_as_meta = meta;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (meta ? ", optionAsMeta on" : ", optionAsMeta off"));
            key_with_text(&cv.view(), Qt::Key(c.key), c.mods, c.text);
            EXPECT_EQ(cv.take(), meta ? c.meta_on : c.meta_off);
        }
    }
}

TEST(TerminalViewKeyboard, ModifierAloneAndUnboundKeysSendNothing) {
    CaptureView cv;
    // Pressed and released with no other key, so any byte written would come from the modifier
    // itself.
    for (Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta}) {
        QTest::keyPress(&cv.view(), key);
        QTest::keyRelease(&cv.view(), key);
    }
    EXPECT_EQ(cv.take(), "");

    // Ctrl+F13 has no terminal meaning: it goes on to the application's key bindings.
    QAction action(&cv.window());
    // Qt offers a key to the focused widget before it fires a shortcut, so the action triggers
    // only if the view leaves Ctrl+F13 unclaimed. The count must be exactly 1, and nothing may be
    // written as well.
    action.setShortcut(QKeySequence("Ctrl+F13"));
    cv.window().addAction(&action);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    QTest::keyClick(&cv.view(), Qt::Key_F13, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(cv.take(), "");
}

// The keypad as the X server reports it: NumLock in the native modifiers (Mod2), the
// keypad modifier on every keypad key. Application keypad mode gives the operators and
// Enter their SS3 forms while NumLock is off; with NumLock on they type as labelled.
TEST(TerminalViewKeyboard, KeypadInApplicationKeypadMode) {
    CaptureView cv;
    // numeric is expected after ESC > and application after ESC =. The two differ only in the rows
    // for the operators and Enter without NumLock.
    struct Case {
        const char* name;
        Qt::Key key;
        QString text;
        bool num_lock;
        std::string numeric, application;
    };
    // Without NumLock the 5 key arrives as Key_Clear with no text, and it sends ESC [ E in both
    // modes. With NumLock it arrives as Key_5 and types its digit.
    const Case cases[] = {
        {"enter", Qt::Key_Enter, "\r", false, "\r", "\x1bOM"},
        {"plus", Qt::Key_Plus, "+", false, "+", "\x1bOk"},
        {"minus", Qt::Key_Minus, "-", false, "-", "\x1bOm"},
        {"times", Qt::Key_Asterisk, "*", false, "*", "\x1bOj"},
        {"divide", Qt::Key_Slash, "/", false, "/", "\x1bOo"},
        {"5 without NumLock", Qt::Key_Clear, "", false, "\x1b[E", "\x1b[E"},
        {"plus with NumLock", Qt::Key_Plus, "+", true, "+", "+"},
        {"enter with NumLock", Qt::Key_Enter, "\r", true, "\r", "\r"},
        {"5 with NumLock", Qt::Key_5, "5", true, "5", "5"},
    };
    for (const bool application : {false, true}) {
        cv.feed(application ? "\x1b=" : "\x1b>");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (application ? ", application keypad" : ", numeric keypad"));
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                // Built by hand to set the native modifiers, where 0x10 is the Mod2 bit that
                // stands for NumLock. The keypad modifier is on every event, so it cannot tell the
                // two NumLock states apart.
                QKeyEvent e(type, c.key, Qt::KeypadModifier, 0, 0, c.num_lock ? 0x10 : 0, c.text);
                QApplication::sendEvent(&cv.view(), &e);
            }
            EXPECT_EQ(cv.take(), application ? c.application : c.numeric);
        }
    }
}

TEST(TerminalViewKeyboard, KeyScrollsToTheBottomBeforeWriting) {
    CaptureView cv;
    for (int i = 0; i < 100; ++i) cv.feed("line " + std::to_string(i) + "\r\n");
    // Five row heights and one pixel more, so that rounding cannot leave the view only four rows
    // up.
    cv.wheel_pixels(cv.cell_center(0, 0), cv.cell_size().height() * 5 + 1);
    ASSERT_EQ(cv.display_offset(), 5u);
    {
        // The lock ends with this block, before the key is sent, because handling the key works on
        // the same emulator: it scrolls to the bottom and clears the selection.
        auto& shared = *cv.view().terminal().term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.start_selection(vt::SelectionKind::Lines, {0, 0}, vt::Side::Left);
    }
    QTest::keyClick(&cv.view(), Qt::Key_Down);
    EXPECT_EQ(cv.take(), "\x1b[B");
    EXPECT_EQ(cv.display_offset(), 0u);
    EXPECT_FALSE(cv.selection()) << "writing a key removes the selection";
}

TEST(TerminalViewKeyboard, AnyKeyClosesTheMenuAndEscapeDoesNothingElse) {
    CaptureView cv;
    TerminalContextMenu* menu = nullptr;  // made when first opened
    // Looks the menu up after the render and checks that it is visible, so the later checks that
    // it is hidden prove that the key closed it.
    auto open_menu = [&] {
        cv.click(cv.cell_center(2, 2), 1000, Qt::RightButton);
        cv.view().render();
        menu = cv.view().findChild<TerminalContextMenu*>("context-menu");
        ASSERT_TRUE(menu && menu->isVisible());
    };
    open_menu();
    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    cv.view().render();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(cv.take(), "") << "the Escape that closed the menu is not sent";

    open_menu();
    // Unlike Escape, Q does two things with one press: it closes the menu and is still written to
    // the shell.
    QTest::keyClick(&cv.view(), Qt::Key_Q);
    cv.view().render();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(cv.take(), "q") << "other keys close the menu and go on";

    // With the find bar open too, Escape only closes the menu.
    QTest::keyClick(&cv.view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // With both open, one Escape closes one thing: the first the menu, the second the find bar.
    // The empty take() at the end covers both of them and the shortcut that opened the bar.
    open_menu();
    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    cv.view().render();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(cv.view().find_open);
    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    EXPECT_FALSE(cv.view().find_open);
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewKeyboard, ShortcutCopyAndPaste) {
    CaptureView cv;
    cv.feed("copy me\r\n");
    {
        auto& shared = *cv.view().terminal().term();
        std::lock_guard lock(shared.mutex);
        // A semantic selection grows to the word around its point. Column 1 of row 0 lies inside
        // "copy", so starting the selection there is enough to select the four letters.
        shared.emulator.start_selection(vt::SelectionKind::Semantic, {0, 1}, vt::Side::Left);
    }
    // A known other text is put in first, so that finding "copy" afterwards can only come from the
    // shortcut.
    QApplication::clipboard()->setText("before");
    QTest::keyClick(&cv.view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "copy");
    EXPECT_EQ(cv.take(), "");

    // The text has both kinds of line break, and each must become a single CR: CR LF must not turn
    // into two.
    QApplication::clipboard()->setText("one\r\ntwo\nthree");
    QTest::keyClick(&cv.view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cv.take(), "one\rtwo\rthree");
    // From here on pastes are bracketed. The next clipboard text holds an end marker of its own,
    // which would end the paste early if it were sent unchanged.
    cv.feed("\x1b[?2004h");
    QApplication::clipboard()->setText("x\x1b[201~y");
    QTest::keyClick(&cv.view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string bracketed = cv.take();
    // Each marker is six bytes long: ESC, [, three digits and ~.
    EXPECT_EQ(bracketed.substr(0, 6), "\x1b[200~");
    EXPECT_EQ(bracketed.substr(bracketed.size() - 6), "\x1b[201~");
    // find gives the first match, so a match six bytes before the end means there is no earlier
    // one.
    EXPECT_EQ(bracketed.find("\x1b[201~"), bracketed.size() - 6) << "no end marker inside the paste";
    // Bracketed paste is still on, so this also shows that an empty clipboard does not send a bare
    // pair of markers.
    QApplication::clipboard()->clear();
    QTest::keyClick(&cv.view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cv.take(), "") << "an empty clipboard pastes nothing";
}

TEST(TerminalViewKeyboard, TypedKeysReachARealShell) {
    // Turning echo off keeps the typed keys themselves off the screen. The sleep keeps the shell
    // running while the result is waited for and read.
    auto live =
        korvid::testing::start_view("stty -echo; echo ready; read a; read b; echo \"got:$a:$b\"; sleep 30",
                                    korvid::testing::test_config());
    QWidget window;
    live->view->setParent(&window);
    window.resize(500, 300);
    live->view->resize(500, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    live->view->setFocus();
    // "ready" is printed after stty has run, so waiting for it makes sure that echo is off before
    // the first key is typed.
    ASSERT_TRUE(live->wait_for_text("ready"));
    // The space stays part of the answer, because read with a single variable takes the whole
    // line.
    QTest::keyClicks(live->view.get(), "x y");
    QTest::keyClick(live->view.get(), Qt::Key_Return);
    // This goes in as text and not as key events, and its line ending completes the second read.
    live->view->insert_text("z\n");  // a committed line from the input method
    EXPECT_TRUE(live->wait_for_text("got:x y:z")) << live->screen();
    // The view belongs to live's unique_ptr, but a QWidget also deletes its children. The window
    // is destroyed before live, so without this the view would be deleted twice.
    live->view->setParent(nullptr);
}
