// The find bar's query field as a text field: reopening selects the old query, the
// usual editing keys work, and the field stays readable in a narrow pane.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <cmath>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "terminal-view/widgets/find_bar.h"

using namespace korvid;
using korvid::testing::CaptureView;
using korvid::testing::wait_until;

namespace {

// Drives the find bar through key events sent to the terminal view rather than to the field
// itself, then compares the view's query and matches with what the bar's child widgets show. Each
// test, table row and pane width gets a view of its own, so no query, caret or selection carries
// over. Where a test reads geometry or labels, it calls render() first.
const auto ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;

// No match list counts as 0, so a result of 0 does not tell a search without hits from no search
// at all.
size_t match_count(CaptureView& cv) {
    return cv.view().find_matches ? cv.view().find_matches->size() : 0;
}

// One keystroke of an editing case. The defaults let a plain key be written as {Qt::Key_Left}.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = {};
    QString typed = {};  // text typed after the key, when not empty
};

}  // namespace

TEST(TerminalViewFindField, ReopeningSelectsTheOldQuerySoTypingReplacesIt) {
    CaptureView cv;
    cv.feed("first word and second word");
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QTest::keyClicks(&cv.view(), "first");
    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    ASSERT_FALSE(cv.view().find_open);

    // Escape closed the bar but kept the query, so this opening starts from "first" and not from
    // an empty field.
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    cv.view().render();
    EXPECT_EQ(cv.view().find_query, "first") << "the old query shows";
    EXPECT_EQ(match_count(cv), 1u) << "and is searched again";
    auto* box = cv.view().findChild<FindQueryBox*>("find-query");
    ASSERT_TRUE(box);
    // The selection's width must equal the width of the whole word in the box's own font, give or
    // take half a pixel, so a partly selected query fails.
    const auto [left, right] = box->selection_x();
    EXPECT_NEAR(right - left, QFontMetricsF(box->font()).horizontalAdvance("first"), 0.5) << "shown selected";

    // The first letter typed replaces the selection. Without one the query would become
    // "firstsecond", which has no match.
    QTest::keyClicks(&cv.view(), "second");
    EXPECT_EQ(cv.view().find_query, "second");
    EXPECT_EQ(match_count(cv), 1u);
    cv.view().render();
    EXPECT_EQ(cv.view().findChild<QLabel*>("find-count")->text(), "1 of 1");

    // The paste shortcut also replaces the selection.
    QTest::keyClick(&cv.view(), Qt::Key_Escape);
    // The old query is now "second", selected again, so the paste has to leave "word" alone and
    // not "secondword". The fed line holds "word" twice.
    QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
    QApplication::clipboard()->setText("word");
    QTest::keyClick(&cv.view(), Qt::Key_V, ctrl_shift);
    EXPECT_EQ(cv.view().find_query, "word");
    EXPECT_EQ(match_count(cv), 2u);
    EXPECT_EQ(cv.take(), "") << "nothing reached the shell";
}

TEST(TerminalViewFindField, EditingKeys) {
    struct Case {
        const char* name;
        QString start;
        std::vector<Key> keys;
        QString want;
    };
    const auto shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const QString text = "alpha beta gamma";
    // Offsets in the 16-character text explain the results. Ctrl+Left goes to the start of a word,
    // 16 to 11 to 6, while Ctrl+Right from 0 stops at the end of one, at 5. Left then Shift+Home
    // selects 0 to 15, so "z" leaves "za". The accented e and the emoji each take two QChars, and
    // a step or a deletion must not split them.
    const Case cases[] = {
        {"ctrl+a then typing replaces all", text, {{Qt::Key_A, ctrl, "x"}}, "x"},
        {"home then typing", text, {{Qt::Key_Home, {}, "x"}}, "xalpha beta gamma"},
        {"left twice then backspace",
         text,
         {{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Backspace}},
         "alpha beta gama"},
        {"ctrl+backspace removes a word", text, {{Qt::Key_Backspace, ctrl}}, "alpha beta "},
        {"home then delete", text, {{Qt::Key_Home}, {Qt::Key_Delete}}, "lpha beta gamma"},
        {"home then ctrl+delete", text, {{Qt::Key_Home}, {Qt::Key_Delete, ctrl}}, " beta gamma"},
        {"ctrl+left moves over a word", text, {{Qt::Key_Left, ctrl, "x"}}, "alpha beta xgamma"},
        {"ctrl+left twice", text, {{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl, "x"}}, "alpha xbeta gamma"},
        {"ctrl+right from home", text, {{Qt::Key_Home}, {Qt::Key_Right, ctrl, "x"}}, "alphax beta gamma"},
        {"shift+home selects back to the start", text, {{Qt::Key_Left}, {Qt::Key_Home, shift, "z"}}, "za"},
        {"shift+left five times then delete",
         text,
         {{Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Delete}},
         "alpha beta "},
        {"ctrl+shift+left then backspace",
         text,
         {{Qt::Key_Left, ctrl | shift}, {Qt::Key_Backspace}},
         "alpha beta "},
        {"shift+end from the middle",
         text,
         {{Qt::Key_Home}, {Qt::Key_Right, ctrl}, {Qt::Key_End, shift, "!"}},
         "alpha!"},
        {"left collapses a selection to its start",
         text,
         {{Qt::Key_A, ctrl}, {Qt::Key_Left, {}, "x"}},
         "xalpha beta gamma"},
        {"right collapses a selection to its end",
         text,
         {{Qt::Key_A, ctrl}, {Qt::Key_Right, {}, "x"}},
         "alpha beta gammax"},
        {"end after home", text, {{Qt::Key_Home}, {Qt::Key_End, {}, "x"}}, "alpha beta gammax"},
        {"right steps over a whole character",
         QString::fromUtf8("e\xcc\x81"
                           "b"),
         {{Qt::Key_Home}, {Qt::Key_Right, {}, "x"}},
         QString::fromUtf8("e\xcc\x81xb")},
        {"delete at the end does nothing", text, {{Qt::Key_Delete}}, text},
        {"backspace at the start does nothing", text, {{Qt::Key_Home}, {Qt::Key_Backspace}}, text},
        {"backspace removes one emoji whole",
         QString::fromUtf8("a\xf0\x9f\x98\x80"),
         {{Qt::Key_Backspace}},
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each row makes the inserted text the whole query.
        CaptureView cv;
        cv.feed("alpha beta gamma xb");
        QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
        // The text goes in as one piece and leaves the caret at its end, which is where the rows
        // count from.
        cv.view().insert_text(c.start);
        ASSERT_EQ(cv.view().find_query, c.start);
        for (const Key& k : c.keys) {
            QTest::keyClick(&cv.view(), k.key, k.mods);
            // The text is typed without the key's modifiers, so the "x" after Ctrl+A is a letter
            // and not a shortcut.
            if (!k.typed.isEmpty()) QTest::keyClicks(&cv.view(), k.typed);
        }
        EXPECT_EQ(cv.view().find_query.toStdString(), c.want.toStdString());
        EXPECT_TRUE(cv.view().find_open);
        EXPECT_EQ(cv.take(), "") << "the keys stay in the field";
    }
}

// From 30 columns up, the whole field lies inside the pane, at least as wide as an empty
// field on a wide pane, with the caret in view; the count and the buttons show too.
TEST(TerminalViewFindField, StaysReadableInNarrowPanes) {
    for (const int columns : {30, 36, 45, 60, 100}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        CaptureView cv;
        const GridLayout g = cv.view().layout()->get();
        // Everything in the view's width that is not whole columns, including any unused part of a
        // cell.
        const double padding =
            cv.view().width() - g.cell_size.width() * cv.view().terminal().term()->emulator.columns();
        // The extra pixel keeps rounding from costing a column. With cells 8 wide and a padding of
        // 8, say, 30 columns need 248 and the view gets 249.
        const int view_width = int(std::ceil(columns * g.cell_size.width() + padding)) + 1;
        // Only the view's share of the window changes; whatever lies beside it keeps its width.
        cv.window().resize(cv.window().width() - cv.view().width() + view_width, cv.window().height());
        // Both the widget and the emulator must have taken the new size, or the checks below would
        // run on another pane width than the trace names.
        ASSERT_TRUE(wait_until([&] { return cv.view().width() == view_width; }));
        ASSERT_TRUE(wait_until([&] {
            return cv.view().terminal().term()->emulator.columns() == uint32_t(columns);
        })) << cv.view().terminal().term()->emulator.columns();

        cv.feed("needle in the haystack");
        QTest::keyClick(&cv.view(), Qt::Key_F, ctrl_shift);
        QTest::keyClicks(&cv.view(), "a query long enough to fill the field");
        cv.view().render();
        const QRect view_rect = cv.view().rect();
        for (const char* id :
             {"find-bar", "find-query", "find-count", "find-prev", "find-next", "find-close"}) {
            auto* w = cv.view().findChild<QWidget*>(id);
            ASSERT_TRUE(w) << id;
            // A widget's position is relative to its parent, so it is mapped to the view before
            // the comparison.
            const QRect r(w->mapTo(&cv.view(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(view_rect.contains(r))
                << id << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                << " in a view " << view_rect.width() << " wide";
            // A hidden widget still has a geometry and could pass the check above.
            EXPECT_TRUE(w->isVisible()) << id;
        }
        auto* box = cv.view().findChild<FindQueryBox*>("find-query");
        EXPECT_GE(box->width(), FindQueryBox::min_width);
        EXPECT_GE(box->caret_x(), 0);
        // The caret is counted as one pixel wide, hence the 1.
        EXPECT_LE(box->caret_x() + 1, box->width()) << "the caret stays inside the field";
        // The long query does not occur in the fed line.
        EXPECT_EQ(cv.view().findChild<QLabel*>("find-count")->text(), "No results");
    }
}
