// The field's input-method side: compositions as Qt delivers them, and the
// UTF-16 operations input methods use.

#include <gtest/gtest.h>

#include <QInputMethodEvent>

#include "field_fixture.h"

namespace korvid {
namespace {

using testing::FieldWindow;

// What an input method sends while composing: the pre-edit text and the caret in it.
void preedit(QWidget* w, const QString& text, int cursor) {
    // The cursor attribute starts `cursor` UTF-16 units into the pre-edit text; its length of 1
    // keeps the caret visible, as Qt hides it at length 0.
    QInputMethodEvent e(text, {{QInputMethodEvent::Cursor, cursor, 1, {}}});
    QApplication::sendEvent(w, &e);
}

// `replace_from` counts from the cursor, so a negative value reaches back over text already in the
// field. The zero defaults replace nothing beyond a running composition.
void commit(QWidget* w, const QString& text, int replace_from = 0, int replace_length = 0) {
    QInputMethodEvent e;
    e.setCommitString(text, replace_from, replace_length);
    QApplication::sendEvent(w, &e);
}

// With neither pre-edit nor commit text, the event means that whatever was being composed is gone.
void send_empty(QWidget* w) {
    QInputMethodEvent e;
    QApplication::sendEvent(w, &e);
}

// Content, marked range and cursor are counted in UTF-8 bytes, the `ime_` ranges in UTF-16 units.
// After the one-byte x, two kana of three bytes each end at byte 7 but at unit 3.
TEST(InputMethod, PreeditUpdatesThenCommit) {
    FieldWindow w;
    auto* f = w.add(new TextInput("x", "", false, false));
    w.show_and_focus(f);
    preedit(f, QString::fromUtf8("にほ"), 2);
    EXPECT_EQ(f->content(), "x\xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(f->marked_range(), (ByteRange{1, 7}));
    EXPECT_EQ(f->cursor(), 7u);
    EXPECT_EQ(f->ime_marked_range(), (Utf16Range{1, 3, false}));
    preedit(f, QString::fromUtf8("にほん"), 1);  // the caret inside the composition
    EXPECT_EQ(f->marked_range(), (ByteRange{1, 10}));
    // One kana into the composition: 1 + 3 bytes.
    EXPECT_EQ(f->cursor(), 4u);
    commit(f, QString::fromUtf8("日本"));
    EXPECT_EQ(f->content(), "x\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_FALSE(f->marked_range());
    EXPECT_EQ(f->cursor(), 7u);
    // Two pre-edits and the commit report one change each.
    EXPECT_EQ(w.rec().changed(), 3);
    EXPECT_EQ(w.rec().events.back(), TextInputEvent::Changed(f->content()));
}

TEST(InputMethod, CancelledCompositionIsRemovedOnce) {
    FieldWindow w;
    auto* f = w.add(new TextInput("ab", "", false, false));
    w.show_and_focus(f);
    preedit(f, "zz", 2);
    send_empty(f);  // empty: the composition is withdrawn
    EXPECT_EQ(f->content(), "ab");
    EXPECT_FALSE(f->marked_range());
    // One change for the composition, one for its withdrawal.
    EXPECT_EQ(w.rec().changed(), 2);
    send_empty(f);  // nothing composed: nothing happens
    EXPECT_EQ(w.rec().changed(), 2);
}

// The name field starts with its text selected, so the first pre-edit already removes "Old" and
// the commit then replaces only the "n".
TEST(InputMethod, CompositionReplacesTheSelection) {
    FieldWindow w;
    auto* f = w.add(new_workspace_name_input("Old"));
    w.show_and_focus(f);
    preedit(f, "n", 1);
    EXPECT_EQ(f->content(), "n");
    commit(f, "New");
    EXPECT_EQ(f->content(), "New");
}

// In a single-line field CR and LF each become a space, hence the two spaces in "a  b"; a
// multi-line field keeps both characters.
TEST(InputMethod, LineBreaksInSingleAndMultiLineFields) {
    struct Case {
        const char* name;
        bool multiline;
        bool compose;  // composition (marked) or commit
        std::string want;
    };
    const Case cases[] = {
        {"commit into a single-line field", false, false, "a  b"},
        {"composition into a single-line field", false, true, "a  b"},
        {"commit into a multi-line field keeps CR LF", true, false, "a\r\nb"},
        {"composition into a multi-line field", true, true, "a\r\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput f("", "", c.multiline, false);
        if (c.compose)
            f.ime_replace_and_mark(std::nullopt, u"a\r\nb", std::nullopt);
        else
            f.ime_replace(std::nullopt, u"a\r\nb");
        EXPECT_EQ(f.content(), c.want);
        EXPECT_EQ(f.content().find('\n') != std::string::npos, c.multiline);
    }
}

TEST(InputMethod, ReplacementRangeOfACommit) {
    FieldWindow w;
    auto* f = w.add(new TextInput("abc", "", false, false));
    w.show_and_focus(f);
    // The cursor starts at the end, byte 3. The two-byte é takes the place of the one-byte c,
    // which leaves the cursor at 2 + 2 = 4.
    commit(f, QString::fromUtf8("é"), -1, 1);  // replaces the c before the cursor
    EXPECT_EQ(f->content(), "ab\xC3\xA9");
    EXPECT_EQ(f->cursor(), 4u);
}

TEST(InputMethod, Utf16Operations) {
    // The literal is split because "\x80b" would be read as one hex escape. The emoji is four
    // bytes but two UTF-16 units, so the text is six bytes and four units long.
    TextInput f(
        "a\xF0\x9F\x98\x80"
        "b",
        "", false, false);  // UTF-16: a, pair (1,2), b at 3
    Utf16Range adjusted;
    // A start inside the pair moves forward to 3, so half a character is never returned;
    // `adjusted` tells the caller which range the text really covers.
    EXPECT_EQ(f.ime_text_in_range({2, 4}, &adjusted), "b");  // starts inside the pair
    EXPECT_EQ(adjusted, (Utf16Range{3, 4, false}));
    EXPECT_EQ(f.ime_text_in_range({0, 3}, &adjusted), QString::fromUtf8("a\xF0\x9F\x98\x80"));
    EXPECT_EQ(f.ime_selected_range(), (Utf16Range{4, 4, false}));
    EXPECT_EQ(f.ime_index_at_point(), 4u);
    // `move_to` takes a byte offset, and true keeps the anchor so that the selection extends.
    f.move_to(1, false);
    f.move_to(0, true);  // anchor 1, cursor 0: reversed
    EXPECT_EQ(f.ime_selected_range(), (Utf16Range{0, 1, true}));
    f.ime_replace(Utf16Range{1, 3, false}, u"x");
    EXPECT_EQ(f.content(), "axb");
    // The last range is relative to the inserted text, not to the field: the caret goes one unit
    // into "yz", which is 1 + 1 = 2 in the content.
    f.ime_replace_and_mark(Utf16Range{1, 2, false}, u"yz", Utf16Range{1, 1, false});
    EXPECT_EQ(f.content(), "ayzb");
    EXPECT_EQ(f.marked_range(), (ByteRange{1, 3}));
    EXPECT_EQ(f.cursor(), 2u);
    // Unmarking keeps the text and the cursor, so the next insertion lands between y and z instead
    // of replacing them.
    f.ime_unmark();
    EXPECT_FALSE(f.marked_range());
    // An unpaired surrogate from an input method becomes U+FFFD.
    const QChar lone(char16_t(0xDC00));
    f.ime_replace(std::nullopt, QStringView(&lone, 1));
    EXPECT_EQ(f.content(), "ay\xEF\xBF\xBDzb");
}

TEST(InputMethod, CursorRectangleAndSurroundingText) {
    FieldWindow w;
    auto* f = w.add(new TextInput("", "", false, false));
    w.show_and_focus(f);
    const QRect empty = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(empty.left(), TextInput::kPadX);
    EXPECT_TRUE(f->rect().contains(empty.topLeft()));
    preedit(f, "abc", 3);
    const QRect after = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // How far the caret moves depends on the font, so only the direction is checked.
    EXPECT_GT(after.left(), empty.left());
    EXPECT_EQ(after.top(), empty.top());
    // The text still being composed is part of the answer, and the position counts it too.
    EXPECT_EQ(f->inputMethodQuery(Qt::ImSurroundingText).toString(), "abc");
    EXPECT_EQ(f->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_TRUE(f->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(f->testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
}  // namespace korvid
