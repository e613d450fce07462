// The text field: creation, edits, the key table, focus and blur.

#include <gmock/gmock.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include "common/window_pointer.h"
#include "field_fixture.h"
#include "theme/theme.h"
#include "ui/parts/popover.h"

namespace korvid {
namespace {

using K = TextInputEvent::Kind;
using testing::FieldWindow;

// None of these fields is put in a window or focused, so their cursor and selection come from
// construction alone. With "Work" the anchor is at 0 and the cursor at 4, the whole text; an empty
// name leaves no anchor at all, rather than a selection of zero length.
TEST(TextInput, CreationSitesAndSelectAll) {
    std::unique_ptr<TextInput> ws(new_workspace_name_input("Work"));
    EXPECT_EQ(ws->content(), "Work");
    EXPECT_EQ(ws->placeholder(), "Name");
    EXPECT_EQ(ws->cursor(), 4u);
    EXPECT_EQ(ws->anchor(), std::optional<std::size_t>(0));
    EXPECT_FALSE(ws->multiline());

    std::unique_ptr<TextInput> empty(new_workspace_name_input(""));
    EXPECT_FALSE(empty->anchor());  // nothing to select

    std::unique_ptr<TextInput> name(new_pane_name_input("", 3));
    EXPECT_EQ(name->placeholder(), "Terminal 3");
    std::unique_ptr<TextInput> note(new_pane_note_input("n"));
    EXPECT_TRUE(note->multiline());
    // The text is a single character, so the 4 is the number of rows the note starts with, not a
    // count of its lines.
    EXPECT_EQ(note->rows(), 4);
    EXPECT_FALSE(note->anchor());
    std::unique_ptr<TextInput> filter(new_process_filter_input());
    EXPECT_EQ(filter->placeholder(), "Filter by name");
    struct Setting {
        const char* id;
        const char* placeholder;
    };
    // A settings field opens with its stored value unselected, unlike the workspace name, so the
    // first key typed does not replace the value.
    for (const Setting s : {Setting{"shell", "Login shell"}, Setting{"start_directory", "Home folder"},
                            Setting{"custom_font", "Font name"}}) {
        std::unique_ptr<TextInput> f(new_settings_text_input(s.id, "v"));
        EXPECT_EQ(f->placeholder(), s.placeholder);
        EXPECT_FALSE(f->anchor());
        EXPECT_FALSE(f->hasFocus());
    }
}

// The field opens with all of "Old name" selected. "A" replaces those eight characters and "b"
// goes in after it. Replacing a selection is reported as one change, not as a deletion and an
// insertion, so two keys give two Changed events.
TEST(TextInput, TypingReplacesTheSelectedText) {
    FieldWindow w;
    auto* f = w.add(new_workspace_name_input("Old name"));
    w.show_and_focus(f);
    QTest::keyClicks(f, "Ab");
    EXPECT_EQ(f->content(), "Ab");
    EXPECT_EQ(w.rec().changed(), 2);
    EXPECT_EQ(w.rec().events.back(), TextInputEvent::Changed("Ab"));
}

// Calls insert() directly, without window or keyboard, at offset 1 of "ab". A CR LF becomes one
// line break in a multi-line field, while in a single-line field the CR and the LF each become a
// space, hence the two spaces in the second row.
TEST(TextInput, InsertionRules) {
    struct Case {
        const char* name;
        bool multiline;
        std::string paste;
        std::string want;
    };
    const Case cases[] = {
        {"CR LF in a multi-line field", true, "x\r\ny", "ax\nyb"},
        {"CR LF in a single-line field", false, "x\r\ny", "ax  yb"},
        {"lone CR stays in a multi-line field", true, "x\ry", "ax\ryb"},
    };
    for (const auto& c : cases) {
        TextInput f("ab", "", c.multiline, false);
        f.move_to(1, false);
        QSignalSpy spy(&f, &TextInput::text_event);
        f.insert(c.paste);
        EXPECT_EQ(f.content(), c.want) << c.name;
        // Two of the expected bytes are the original "ab", so the rest is what was inserted,
        // measured after the line breaks were converted. For "x\r\ny" in a multi-line field, 4
        // pasted bytes become 3 and the cursor ends at 4, just before the "b".
        EXPECT_EQ(f.cursor(), 1 + (c.want.size() - 2)) << c.name;
        EXPECT_EQ(spy.count(), 1);
    }
    // An empty insertion still reports a change; it replaces an empty selection too.
    TextInput f("abc", "", false, false);
    f.move_to(1, false);
    // Extending to the offset where the cursor already is asks for a selection with nothing in it;
    // the insertion must leave no anchor behind.
    f.move_to(1, true);
    QSignalSpy spy(&f, &TextInput::text_event);
    f.insert("");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(f.anchor());
}

// Key presses on a focused field; each row: starting text, cursor, anchor, keys, result.
TEST(TextInput, KeyTable) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods = {};
    };
    struct Case {
        const char* name;
        bool multiline;
        std::string text;
        // Cursor and anchor are byte offsets into the UTF-8 text, not character counts: after "a"
        // and the flag the cursor is at 9.
        std::size_t cursor;
        // Left empty when the row starts, or should end, without a selection. It may lie after the
        // cursor, as in the row that presses Right with the cursor at 2 and the anchor at 5.
        std::optional<std::size_t> anchor;
        std::vector<Key> keys;
        std::string want_text;
        std::size_t want_cursor;
        std::optional<std::size_t> want_anchor;
        // Counts Changed events, so a key that only moves or selects has 0, as has a deletion with
        // nothing to delete.
        int changed;
    };
    // Two code points of 4 bytes each that are shown as one flag, so one Backspace has to remove
    // all 8 bytes.
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    // Some offsets worked out: Ctrl+Backspace from 10 in "foo, bar  " passes the two spaces, then
    // "bar", and stops at 5. Ctrl+Delete from 2 in "ab cd ef" takes the space and "cd", which
    // leaves "ab ef". Down from offset 2 in "abc\ndefg" keeps column 2; the second line starts at
    // 4, so the cursor lands on 6.
    const Case cases[] = {
        {"left collapses a selection to its start",
         false,
         "abcdef",
         5,
         2,
         {{Qt::Key_Left}},
         "abcdef",
         2,
         {},
         0},
        {"shift+left extends from the cursor",
         false,
         "abcdef",
         5,
         2,
         {{Qt::Key_Left, Qt::ShiftModifier}},
         "abcdef",
         4,
         2,
         0},
        {"right collapses to the end", false, "abcdef", 2, 5, {{Qt::Key_Right}}, "abcdef", 5, {}, 0},
        {"ctrl+left moves by word and drops the selection",
         false,
         "foo bar",
         7,
         5,
         {{Qt::Key_Left, Qt::ControlModifier}},
         "foo bar",
         4,
         {},
         0},
        {"ctrl+right stops after the comma",
         false,
         "foo, bar  ",
         0,
         {},
         {{Qt::Key_Right, Qt::ControlModifier}},
         "foo, bar  ",
         4,
         {},
         0},
        {"ctrl+backspace deletes the word and the spaces",
         false,
         "foo, bar  ",
         10,
         {},
         {{Qt::Key_Backspace, Qt::ControlModifier}},
         "foo, ",
         5,
         {},
         1},
        {"backspace removes a whole flag", false, "a" + flag, 9, {}, {{Qt::Key_Backspace}}, "a", 1, {}, 1},
        {"backspace removes e with its accent",
         false,
         "xe\xCC\x81",
         4,
         {},
         {{Qt::Key_Backspace}},
         "x",
         1,
         {},
         1},
        {"backspace at 0 changes nothing", false, "ab", 0, {}, {{Qt::Key_Backspace}}, "ab", 0, {}, 0},
        {"delete at the end changes nothing", false, "ab", 2, {}, {{Qt::Key_Delete}}, "ab", 2, {}, 0},
        {"delete removes the selection", false, "abcdef", 1, 4, {{Qt::Key_Delete}}, "aef", 1, {}, 1},
        {"ctrl+delete removes to the word end",
         false,
         "ab cd ef",
         2,
         {},
         {{Qt::Key_Delete, Qt::ControlModifier}},
         "ab ef",
         2,
         {},
         1},
        {"home and end in a line", true, "ab\ncde\nf", 5, {}, {{Qt::Key_Home}}, "ab\ncde\nf", 3, {}, 0},
        {"shift+end selects to the line end",
         true,
         "ab\ncde\nf",
         4,
         {},
         {{Qt::Key_End, Qt::ShiftModifier}},
         "ab\ncde\nf",
         6,
         4,
         0},
        {"down moves a line", true, "abc\ndefg", 2, {}, {{Qt::Key_Down}}, "abc\ndefg", 6, {}, 0},
        {"shift+enter inserts a line break",
         true,
         "ab",
         1,
         {},
         {{Qt::Key_Return, Qt::ShiftModifier}},
         "a\nb",
         2,
         {},
         1},
        {"ctrl+a selects all", false, "abc", 1, {}, {{Qt::Key_A, Qt::ControlModifier}}, "abc", 3, 0, 0},
        {"ctrl+x without a selection does nothing",
         false,
         "abc",
         1,
         {},
         {{Qt::Key_X, Qt::ControlModifier}},
         "abc",
         1,
         {},
         0},
        {"ctrl+x with a selection cuts once",
         false,
         "abcd",
         3,
         1,
         {{Qt::Key_X, Qt::ControlModifier}},
         "ad",
         1,
         {},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow w;
        auto* f = w.add(new TextInput(c.text, "", c.multiline, false));
        w.show_and_focus(f);
        // The anchor has to be placed first: the plain move puts the cursor there, and the
        // extending move that follows leaves it behind as the anchor. Without an anchor in the
        // row, the second move is a plain one too.
        if (c.anchor) f->move_to(*c.anchor, false);
        f->move_to(c.cursor, bool(c.anchor));
        for (const Key& k : c.keys) QTest::keyClick(f, k.key, k.mods);
        EXPECT_EQ(f->content(), c.want_text);
        EXPECT_EQ(f->cursor(), c.want_cursor);
        EXPECT_EQ(f->anchor(), c.want_anchor);
        EXPECT_EQ(w.rec().changed(), c.changed);
        // The window records the key presses that get past the field. Keys with no effect, such as
        // Backspace at 0 or Ctrl+X without a selection, have to be consumed as well.
        EXPECT_TRUE(static_cast<testing::KeySink*>(w.window.get())->keys.empty());  // all consumed
    }
}

TEST(TextInput, SubmitCancelAndTab) {
    struct Case {
        const char* name;
        bool multiline;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Dereferenced without a check below, so every row must fill it in.
        std::optional<TextInputEvent> want;
    };
    const Case cases[] = {
        {"enter submits a single-line field", false, Qt::Key_Return, {}, TextInputEvent::Submit("hi\u00e9")},
        {"ctrl+enter submits too", false, Qt::Key_Enter, Qt::ControlModifier,
         TextInputEvent::Submit("hi\u00e9")},
        {"ctrl+enter submits a note", true, Qt::Key_Return, Qt::ControlModifier,
         TextInputEvent::Submit("hi\u00e9")},
        {"escape cancels", true, Qt::Key_Escape, {}, TextInputEvent::Cancel()},
        {"tab", false, Qt::Key_Tab, {}, TextInputEvent::Tab()},
        {"shift+tab is a tab too", true, Qt::Key_Backtab, Qt::ShiftModifier, TextInputEvent::Tab()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow w;
        auto* f = w.add(new TextInput("hi\u00e9", "", c.multiline, false));
        // Gives Tab somewhere to go. With one field alone, the focus would stay put even if the
        // field left Tab to Qt.
        auto* other = w.add(new TextInput("", "", false, false));
        w.show_and_focus(f);
        QTest::keyClick(f, c.key, c.mods);
        // An exact count: the key must bring no Changed or Blur along with its own event. It is an
        // ASSERT because the next line reads the first element.
        ASSERT_EQ(w.rec().events.size(), 1u);
        EXPECT_EQ(w.rec().events[0], *c.want);
        EXPECT_TRUE(f->hasFocus());  // Tab did not move the focus
        EXPECT_EQ(f->content(), "hi\u00e9");
        EXPECT_TRUE(w.rec(1).events.empty());
        (void)other;
    }
}

// Qt offers a key to the focused widget as a ShortcutOverride event before it fires a shortcut.
// What the field claims there arrives as an ordinary key press; what it leaves goes to the
// shortcut if there is one, and otherwise, as a press the field ignores, up to the window.
TEST(TextInput, KeysItDoesNotHandleReachTheParentsAndTheShortcuts) {
    FieldWindow w;
    auto* single = w.add(new TextInput("abc", "", false, false));
    QAction* new_terminal = w.shortcut(QKeySequence("Ctrl+Shift+T"));
    // Takes a key that the field handles itself, to show that the field comes before the window's
    // bindings.
    QAction* select_all_binding = w.shortcut(QKeySequence("Ctrl+A"));
    QAction* plain_key_binding = w.shortcut(QKeySequence("F5"));
    QSignalSpy terminal(new_terminal, &QAction::triggered);
    QSignalSpy stolen(select_all_binding, &QAction::triggered);
    QSignalSpy f5(plain_key_binding, &QAction::triggered);
    w.show_and_focus(single);
    auto* sink = static_cast<testing::KeySink*>(w.window.get());

    QTest::keyClick(single, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(terminal.count(), 1);
    QTest::keyClick(single, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(stolen.count(), 0);  // the field's own key wins
    EXPECT_EQ(single->anchor(), std::optional<std::size_t>(0));
    QTest::keyClick(single, Qt::Key_F5);
    EXPECT_EQ(f5.count(), 1);
    QTest::keyClick(single, Qt::Key_Up);
    QTest::keyClick(single, Qt::Key_Down);
    QTest::keyClick(single, Qt::Key_Tab, Qt::ControlModifier);
    // Up and Down have no line to go to in a single-line field, and Ctrl+Tab is not the plain Tab
    // that the field reports. Ctrl+Shift+T and F5 are missing from the list because their
    // shortcuts took them.
    EXPECT_EQ(sink->keys, (std::vector<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab}));
    // A plain letter is typed, even when a binding uses it.
    QAction* letter = w.shortcut(QKeySequence("Q"));
    QSignalSpy q(letter, &QAction::triggered);
    QTest::keyClick(single, Qt::Key_Q);
    EXPECT_EQ(q.count(), 0);
    // The result is "q" and not "abcq" because the selection made by Ctrl+A is still there: F5,
    // the arrows and Ctrl+Tab passed the field by without dropping it.
    EXPECT_EQ(single->content(), "q");
}

TEST(TextInput, ClipboardCopyAndPaste) {
    FieldWindow w;
    auto* f = w.add(new TextInput("hello world", "", false, false));
    w.show_and_focus(f);
    // A known text to start from, so that a copy that wrongly ran would show, even one that copied
    // an empty string.
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);  // no selection: nothing copied
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    f->move_to(0, false);
    f->move_to(5, true);
    QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");
    // A plain move drops the selection, so the paste is added at the end instead of replacing
    // "hello".
    f->move_to(11, false);
    QGuiApplication::clipboard()->setText("!\r\n?");
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->content(), "hello world!  ?");
    // A clipboard without text: Ctrl+V does nothing, and is still consumed.
    auto* data = new QMimeData;
    // A private format only, with no text beside it. The clipboard takes ownership of the data
    // object, so the test does not delete it.
    data->setData("application/x-korvid-test", "x");
    QGuiApplication::clipboard()->setMimeData(data);
    // Taken after the first paste, which sent a Changed of its own; only a further one would make
    // the counts differ.
    const int changes = w.rec().changed();
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->content(), "hello world!  ?");
    EXPECT_EQ(w.rec().changed(), changes);
}

// The second field is built with its text selected, which puts the anchor at 0 and the cursor at
// 3. A press at (10, 10) lies over the text, yet neither a click nor a double click moves the
// cursor.
TEST(TextInput, ClickOnlyFocuses) {
    FieldWindow w;
    auto* a = w.add(new TextInput("abc", "", false, false));
    auto* b = w.add(new TextInput("def", "", false, true));
    w.show_and_focus(a);
    QTest::mouseClick(b, Qt::LeftButton, {}, {10, 10});
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(b->cursor(), 3u);
    EXPECT_EQ(b->anchor(), std::optional<std::size_t>(0));  // the selection stays
    QTest::mouseDClick(b, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(b->cursor(), 3u);
}

TEST(TextInput, BlurOnceWhenTheFocusMovesAndTheSelectionStays) {
    FieldWindow w;
    auto* a = w.add(new TextInput("abc", "", false, true));
    auto* b = w.add(new TextInput("", "", false, false));
    w.show_and_focus(a);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(w.rec(0).count(K::Blur), 1);
    // Blur carries the text at that moment, so the owner can store it without asking the field.
    EXPECT_EQ(w.rec(0).events.back(), TextInputEvent::Blur("abc"));
    EXPECT_EQ(a->anchor(), std::optional<std::size_t>(0));
    EXPECT_EQ(a->cursor(), 3u);
    EXPECT_EQ(w.rec(1).count(K::Blur), 0);
    // Focus back and forth: one more each time, never two.
    a->focus();
    // The first of these two calls brings the focus back to the first field, and this one takes it
    // away again, which makes its second Blur.
    b->focus();
    EXPECT_EQ(w.rec(0).count(K::Blur), 2);
}

// The owner gets the final text with Blur, so it has to arrive exactly once however the focus
// goes, even when the field is being destroyed. Each row ends the focus in its own way after
// "typed" was entered.
TEST(TextInput, LosingTheFocusInAnyWayBlursOnceWithTheTypedText) {
    using testing::WindowPointer;
    struct Case {
        const char* name;
        std::function<void(FieldWindow&, TextInput* field, QWidget* box, QWidget* plain)> act;
    };
    const std::vector<Case> cases = {
        {"hidden", [](FieldWindow&, TextInput* f, QWidget*, QWidget*) { f->hide(); }},
        {"a parent hidden", [](FieldWindow&, TextInput*, QWidget* box, QWidget*) { box->hide(); }},
        {"deleted", [](FieldWindow&, TextInput* f, QWidget*, QWidget*) { delete f; }},
        {"deleted later",
         [](FieldWindow&, TextInput* f, QWidget*, QWidget*) {
             f->deleteLater();
             // Without a running event loop, processEvents() does not carry out a deleteLater(),
             // so the deletion has to be sent by hand.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"the parent deleted", [](FieldWindow&, TextInput*, QWidget* box, QWidget*) { delete box; }},
        {"a press on something that takes no focus",
         [](FieldWindow&, TextInput*, QWidget*, QWidget* plain) { WindowPointer::click(plain); }},
        {"a press on empty space of the window",
         [](FieldWindow& w, TextInput*, QWidget*, QWidget*) {
             // Three pixels in from the bottom right corner, clear of the widgets, since the
             // stretch at the end of the layout keeps them at the top.
             WindowPointer::click(w.window.get(), QPoint(w.window->width() - 3, w.window->height() - 3));
         }},
        {"hidden while its window is inactive",
         [](FieldWindow&, TextInput* f, QWidget*, QWidget*) {
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             // The field loses the focus here already, and is then hidden as well; the two
             // together may give only one Blur. A failed ASSERT leaves just this lambda, and the
             // checks after it still run.
             ASSERT_FALSE(f->hasFocus());
             f->hide();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow w;
        auto* box = new QWidget;
        auto* inner = new QVBoxLayout(box);
        // Nested in a box, so that a row can hide or delete the parent without touching the
        // window.
        auto* field = new TextInput("", "", false, false, box);
        inner->addWidget(field);
        auto* plain = new QWidget;
        plain->setMinimumHeight(30);
        w.layout->addWidget(box);
        w.layout->addWidget(plain);
        w.layout->addStretch(1);
        std::vector<TextInputEvent> events;
        // The lambda refers to events, which is declared first so that it outlives the
        // subscription. The window is passed along rather than the box or the field, since some
        // rows delete those.
        Subscription sub = observe(field, &TextInput::text_event, w.window.get(),
                                   [&](const TextInputEvent& e) { events.push_back(e); });
        w.show_and_focus(field);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, "typed");
        c.act(w, field, box, plain);
        // Lets queued events run before counting, so that a second Blur arriving late is caught
        // too.
        QApplication::processEvents();
        std::vector<TextInputEvent> blurs;
        for (const auto& e : events)
            if (e.kind == K::Blur) blurs.push_back(e);
        // Exactly one element: a missing Blur, a repeated one or one with another text fails. The
        // Changed events from typing were left out above.
        EXPECT_THAT(blurs, ::testing::ElementsAre(TextInputEvent::Blur("typed")));
        // The keys are not left on a field nobody sees.
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(!focused || focused->isVisible());
        // A window remembers its focus widget even while inactive and would hand it the keys once
        // active again. The field may be deleted by now, so only the pointer is compared.
        EXPECT_NE(w.window->focusWidget(), field);
    }
}

// The counterpart to the press on a plain widget above, which ends the focus: the same press
// inside the panel that holds the field must not, or choosing something beside the field would end
// the editing.
TEST(TextInput, APressInsideItsOwnPopoverPanelKeepsTheFocus) {
    using testing::WindowPointer;
    FieldWindow w;
    w.window->resize(500, 400);
    auto* anchor = new QWidget;
    w.layout->addWidget(anchor);
    auto* panel = popover_panel(Theme::make_dark(), w.window.get());
    auto* field = new TextInput("", "", false, false);
    auto* swatch = new QWidget;
    // A bare widget has no size of its own, and the test needs an area to press.
    swatch->setFixedSize(24, 24);
    panel->column()->addWidget(field);
    panel->column()->addWidget(swatch);
    std::vector<TextInputEvent> events;
    Subscription sub = observe(field, &TextInput::text_event, w.window.get(),
                               [&](const TextInputEvent& e) { events.push_back(e); });
    w.window->show();
    panel->place(anchor, QPoint(10, 10), 300);
    w.show_and_focus(field);
    ASSERT_TRUE(field->hasFocus());
    WindowPointer::click(swatch);
    EXPECT_TRUE(field->hasFocus());
    // Keeping the focus is not enough: a Blur followed by a refocus would also leave the field
    // focused, but would show up here.
    EXPECT_TRUE(events.empty());
    // Near the bottom right corner of the 500 by 400 window, away from the panel, to show that the
    // exception ends at the panel's edge.
    WindowPointer::click(w.window.get(), QPoint(490, 390));
    EXPECT_FALSE(field->hasFocus());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, K::Blur);
}

// The height is 18 pixels a row plus 10 of padding: 1 row gives 28, and the note's 4 starting rows
// give 82 even when it is empty.
TEST(TextInput, MinimumHeightFollowsRowsAndLines) {
    FieldWindow w;
    auto* one = w.add(new TextInput("", "", false, false));
    auto* note = w.add(new_pane_note_input(""));
    EXPECT_EQ(one->minimumSizeHint().height(), 28);
    EXPECT_EQ(note->minimumSizeHint().height(), 82);
    EXPECT_EQ(note->sizeHint().height(), 82);
    note->insert("1\n2\n3\n4\n5\n6");
    // Five line breaks make six lines, more than the 4 starting rows, so the hint grows to 118. It
    // is read right after the insertion, with no events processed in between.
    EXPECT_EQ(note->sizeHint().height(), 6 * 18 + 10);
}

}  // namespace
}  // namespace korvid
