// A field whose text is stored takes no more than the store keeps: typing, pasting and
// compositions stop at the limit, counted the way the store counts it, so the field
// always shows what is saved.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <functional>

#include "field_fixture.h"

namespace korvid {
namespace {

using testing::FieldWindow;
using K = TextInputEvent::Kind;

const std::string kAcute = "\xCC\x81";           // U+0301 combining acute
const std::string kE = "\xC3\xA9";               // é, one character of 2 bytes
const std::string kAstral = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16

struct Site {
    const char* name;
    std::function<TextInput*(const std::string&)> make;
    std::size_t most;
    LengthUnit unit;
};

// Every field of the program whose text is stored, with the store's limit.
std::vector<Site> sites() {
    const auto C = LengthUnit::Characters, B = LengthUnit::Bytes;
    return {
        {"workspace name", [](const std::string& t) { return new_workspace_name_input(t); }, 60, C},
        {"pane name", [](const std::string& t) { return new_pane_name_input(t, 2); }, 60, C},
        {"pane note", [](const std::string& t) { return new_pane_note_input(t); }, 2000, C},
        {"shell", [](const std::string& t) { return new_settings_text_input("shell", t); }, 500, B},
        {"start folder", [](const std::string& t) { return new_settings_text_input("start_directory", t); },
         1000, B},
        {"font name", [](const std::string& t) { return new_settings_text_input("custom_font", t); }, 200, B},
    };
}

// The last Changed payload: what the owner stores.
std::string last_changed(const testing::Recorded& r) {
    for (auto it = r.events.rbegin(); it != r.events.rend(); ++it)
        if (it->kind == K::Changed) return it->text;
    return "<none>";
}

TEST(FieldLimit, EveryStoredFieldHasTheStoresLimitAndTheFilterHasNone) {
    for (const Site& s : sites()) {
        std::unique_ptr<TextInput> f(s.make(""));
        ASSERT_TRUE(f->max_length()) << s.name;
        EXPECT_EQ(f->max_length()->first, s.most) << s.name;
        EXPECT_EQ(f->max_length()->second, s.unit) << s.name;
    }
    std::unique_ptr<TextInput> filter(new_process_filter_input());
    EXPECT_FALSE(filter->max_length());
}

// Typed keys stop at the limit: the refused ones change nothing and send no Changed, but
// are still the field's (no shortcut or parent sees them). A character of two bytes fits
// where one character is left, but not where one byte is.
TEST(FieldLimit, TypingStopsAtTheLimit) {
    for (const Site& s : sites()) {
        SCOPED_TRACE(s.name);
        FieldWindow w;
        const std::string before(s.most - 1, 'a');
        auto* f = w.add(s.make(before));
        w.show_and_focus(f);
        QTest::keyClick(f, Qt::Key_End);  // the names come with their text selected
        // é as an X keyboard sends it: its own key, with its text.
        QTest::sendKeyEvent(QTest::Click, f, Qt::Key_Eacute, QString::fromUtf8(kE), Qt::NoModifier);
        QTest::keyClicks(f, "zq");
        const std::string want = before + (s.unit == LengthUnit::Characters ? kE : "z");
        EXPECT_EQ(f->content(), want);
        EXPECT_EQ(f->cursor(), want.size());
        EXPECT_EQ(last_changed(w.rec()), want);
        EXPECT_EQ(w.rec().changed(), 1) << "only the key that fitted";
        EXPECT_TRUE(w.window->keys.empty());
        // Room again after a Backspace: the next key goes in.
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClick(f, Qt::Key_X);
        EXPECT_EQ(f->content(), before + "x");
    }
}

// Ctrl+V inserts what fits, at the cursor, between clusters; over a selection, the room
// of the selected text counts.
TEST(FieldLimit, PasteInsertsWhatFits) {
    for (const Site& s : sites()) {
        SCOPED_TRACE(s.name);
        FieldWindow w;
        auto* f = w.add(s.make("<>"));
        w.show_and_focus(f);
        QTest::keyClick(f, Qt::Key_Home);
        QTest::keyClick(f, Qt::Key_Right);
        std::string pasted;
        while (text_length(pasted, s.unit) < s.most + 100) pasted += "pasted words " + kE + kAstral + " ";
        QGuiApplication::clipboard()->setText(QString::fromStdString(pasted));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        const std::string in = pasted.substr(0, fitting_prefix(pasted, s.most - 2, s.unit));
        EXPECT_EQ(f->content(), "<" + in + ">");
        EXPECT_LE(text_length(f->content(), s.unit), s.most);
        EXPECT_GE(text_length(f->content(), s.unit) + 3, s.most) << "short by less than one character";
        EXPECT_EQ(f->cursor(), 1 + in.size());
        EXPECT_EQ(last_changed(w.rec()), f->content());

        // Pasted again: what still fits goes in (a field counted in bytes may have had a few
        // left), and once full, a paste inserts nothing and sends nothing.
        const std::size_t left = s.most - text_length(f->content(), s.unit);
        const std::string more = pasted.substr(0, fitting_prefix(pasted, left, s.unit));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->content(), "<" + in + more + ">");
        ASSERT_EQ(text_length(f->content(), s.unit), s.most);
        const int changes = w.rec().changed();
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->content(), "<" + in + more + ">");
        EXPECT_EQ(w.rec().changed(), changes);

        // Everything selected: the paste may take the whole room.
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->content(), pasted.substr(0, fitting_prefix(pasted, s.most, s.unit)));
        EXPECT_EQ(last_changed(w.rec()), f->content());
    }
}

// The cut never splits what the user sees as one character.
TEST(FieldLimit, APasteIsCutBetweenClusters) {
    struct Case {
        const char* name;
        std::string clip;
        std::string want;  // what goes in where one character is left
    };
    const std::vector<Case> cases = {
        {"a letter with its accent", "e" + kAcute + "x", ""},
        {"a flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", ""},
        {"a character beyond UTF-16's first plane", kAstral + "x", kAstral},
        {"a two-byte letter", kE + "x", kE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow w;
        auto* f = w.add(new_pane_name_input(std::string(59, 'n'), 1));
        w.show_and_focus(f);
        QTest::keyClick(f, Qt::Key_End);
        QGuiApplication::clipboard()->setText(QString::fromStdString(c.clip));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->content(), std::string(59, 'n') + c.want);
        EXPECT_EQ(w.rec().changed(), c.want.empty() ? 0 : 1);
    }
}

// Text from an input method is held to the same limit: a commit is cut, and so is a
// composition, which the owner stores as it goes.
TEST(FieldLimit, InputMethodTextStopsAtTheLimit) {
    FieldWindow w;
    auto* f = w.add(new_pane_note_input(std::string(1997, 'a')));
    w.show_and_focus(f);
    QInputMethodEvent compose("\xE3\x81\x8B\xE3\x81\x8B\xE3\x81\x8B\xE3\x81\x8B\xE3\x81\x8B",
                              {});  // かかかかか
    QApplication::sendEvent(f, &compose);
    EXPECT_EQ(f->content(), std::string(1997, 'a') + "\xE3\x81\x8B\xE3\x81\x8B\xE3\x81\x8B");
    ASSERT_TRUE(f->marked_range());
    EXPECT_EQ(f->marked_range()->end, f->content().size());
    EXPECT_EQ(last_changed(w.rec()), f->content());
    QInputMethodEvent commit;
    commit.setCommitString("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA7\xE3\x81\x99");  // 漢字です
    QApplication::sendEvent(f, &commit);
    EXPECT_EQ(f->content(), std::string(1997, 'a') + "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA7");
    EXPECT_FALSE(f->marked_range());
    EXPECT_EQ(last_changed(w.rec()), f->content());
}

// A text longer than the limit given to a new field (a store written by hand) is cut
// to it, between clusters, and the cursor and selection stay inside.
TEST(FieldLimit, ALongerTextIsCutWhenTheLimitIsSet) {
    std::unique_ptr<TextInput> f(new_workspace_name_input(std::string(59, 'w') + "e" + kAcute + "tail"));
    EXPECT_EQ(f->content(), std::string(59, 'w'));
    EXPECT_EQ(f->cursor(), 59u);
    EXPECT_EQ(f->selection(), (ByteRange{0, 59}));
}

}  // namespace
}  // namespace korvid
