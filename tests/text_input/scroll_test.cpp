// The cursor and the text around it stay in view as the user types and moves: a line
// wider than the box scrolls sideways, the lines of a note taller than its box scroll
// up and down, and the cursor is painted where the input method is told it is.

#include <gtest/gtest.h>

#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "field_fixture.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

namespace korvid {
namespace {

using testing::FieldWindow;

bool near(const QColor& a, const QColor& b, int tol) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

double distance(const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// Whether some pixel of the rectangle is at least half covered by the colour over the background
// (the 1.5 px cursor at a fractional x covers no pixel whole).
bool has_ink(const QImage& img, QRect r, const QColor& ink, const QColor& background) {
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (distance(img.pixelColor(x, y), ink) < 0.5 * distance(ink, background)) return true;
    return false;
}

bool has_color(const QImage& img, QRect r, const QColor& c, int tol) {
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(img.pixelColor(x, y), c, tol)) return true;
    return false;
}

struct ScrollTest : ::testing::Test {
    void SetUp() override {
        theme = Theme::make_dark();
        install_theme(theme);
    }

    // The cursor's rectangle lies inside the field's box, between its paddings, the
    // cursor is painted there, and text is painted beside it on the side(s) that has some.
    void expect_cursor_in_view(TextInput* f, const char* step) {
        SCOPED_TRACE(step);
        const QRect ime = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_TRUE(f->rect().contains(ime)) << "cursor at " << ime.x() << "," << ime.y() << " in a box of "
                                             << f->width() << "x" << f->height();
        const QRectF box = f->cursor_box();
        EXPECT_GE(box.left(), TextInput::kPadX - 0.01);
        EXPECT_LE(box.right(), f->width() - TextInput::kPadX + 0.01);
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.bottom(), f->height());
        EXPECT_LE(std::abs(ime.center().y() - box.center().y()), 1);
        const QImage img = f->grab().toImage();
        const int mid = int(box.center().y());
        EXPECT_TRUE(has_ink(img, QRect(int(box.left()) - 1, mid - 3, 4, 6), qcolor(theme.accent),
                            qcolor(theme.background)))
            << "the cursor is painted at " << box.left();
        const std::string_view text = f->content();
        const std::size_t c = f->cursor();
        const auto is_text = [](char ch) { return ch != ' ' && ch != '\n'; };
        if (c > 0 && is_text(text[c - 1])) {
            EXPECT_TRUE(has_color(img, QRect(int(box.left()) - 12, mid - 6, 11, 12), qcolor(theme.text), 60))
                << "the character before the cursor is painted";
        }
        if (c < text.size() && is_text(text[c])) {
            EXPECT_TRUE(has_color(img, QRect(int(box.right()) + 1, mid - 6, 11, 12), qcolor(theme.text), 60))
                << "the character after the cursor is painted";
        }
    }

    Theme theme;
};

struct Step {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int times;
};

void press(TextInput* f, const Step& s) {
    for (int i = 0; i < s.times; ++i) QTest::keyClick(f, s.key, s.mods);
}

// A name wider than its field: typed key by key, the cursor never leaves the box;
// then the moves of the key table, each leaving the cursor and its neighbours in view.
TEST_F(ScrollTest, ALongNameKeepsItsCursorInView) {
    FieldWindow w;
    w.window->setFixedWidth(240);
    auto* f = w.add(new_pane_name_input("", 1));
    w.show_and_focus(f);
    const QString name = "WWide words with spaces running well past the right edge!!";
    ASSERT_GT(QFontMetricsF(f->font()).horizontalAdvance(name), f->width() + 100)
        << "not long enough to scroll";
    for (QChar ch : name) {
        QTest::keyClick(f, ch.toLatin1());
        const QRect ime = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        ASSERT_TRUE(f->rect().contains(ime)) << "after typing " << f->content() << ": x " << ime.x();
    }
    expect_cursor_in_view(f, "typed");
    for (const Step& s : std::vector<Step>{{"Home", Qt::Key_Home, {}, 1},
                                           {"Right", Qt::Key_Right, {}, 7},
                                           {"End", Qt::Key_End, {}, 1},
                                           {"Left", Qt::Key_Left, {}, 12},
                                           {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, 3},
                                           {"Backspace at the left", Qt::Key_Backspace, {}, 2},
                                           {"Home again", Qt::Key_Home, {}, 1},
                                           {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, 6},
                                           {"Shift+End, then Right", Qt::Key_End, Qt::ShiftModifier, 1}}) {
        press(f, s);
        if (f->anchor()) QTest::keyClick(f, Qt::Key_Right);  // the selection hides the cursor
        expect_cursor_in_view(f, s.name);
    }
    QTest::keyClick(f, Qt::Key_Home);
    EXPECT_NEAR(f->cursor_box().left(), TextInput::kPadX, 0.01)
        << "at the start, the text starts at its padding";

    // Seen from its scrolled end, the whole name typed over: the short one shows from its start.
    QTest::keyClick(f, Qt::Key_End);
    QTest::keyClick(f, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(f, "short");
    EXPECT_NEAR(f->cursor_box().left(),
                TextInput::kPadX + QFontMetricsF(f->font()).horizontalAdvance("short"), 1);
    expect_cursor_in_view(f, "typed over");
}

// Deleting from the end of a scrolled line brings the hidden start back into view
// rather than leaving the box empty at the right.
TEST_F(ScrollTest, ShorteningAScrolledLineShowsMoreOfItsStart) {
    FieldWindow w;
    w.window->setFixedWidth(240);
    auto* f = w.add(new_workspace_name_input(""));
    w.show_and_focus(f);
    QTest::keyClicks(f, "one two three four five six seven eight nine ten eleven");
    const QFontMetricsF fm(f->font());
    const qreal room = f->width() - 2 * TextInput::kPadX - TextInput::kCursorWidth;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(f, Qt::Key_Backspace);
        const qreal whole = fm.horizontalAdvance(QString::fromStdString(f->content()));
        if (whole <= room)
            EXPECT_NEAR(f->cursor_box().left(), TextInput::kPadX + whole, 1)
                << f->content() << ": all of it shown";
        else
            EXPECT_GT(f->cursor_box().right(), f->width() - TextInput::kPadX - 12) << f->content();
    }
    expect_cursor_in_view(f, "shortened");
}

// A note of 40 lines in a box of 30 rows, some lines wider than the box: the cursor's line
// scrolls into view up and down, and the cursor into view sideways.
TEST_F(ScrollTest, ALongNoteKeepsItsCursorLineInView) {
    FieldWindow w;
    w.window->setFixedWidth(300);
    auto* f = w.add(new_pane_note_input(""));
    w.show_and_focus(f);
    QString pasted;
    for (int i = 1; i <= 40; ++i) {
        pasted += QString("line %1 of the note").arg(i);
        if (i % 7 == 0) pasted += " that goes on and on, well past the right edge of the box it is in";
        if (i < 40) pasted += "\n";
    }
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(f->content(), pasted.toStdString());
    ASSERT_LT(f->height(), 40 * TextInput::kRowHeight) << "the box shows all the lines";
    expect_cursor_in_view(f, "pasted");
    for (const Step& s : std::vector<Step>{{"Up to the middle", Qt::Key_Up, {}, 15},
                                           {"End of a long line", Qt::Key_End, {}, 1},
                                           {"Up to the first line", Qt::Key_Up, {}, 30},
                                           {"Home", Qt::Key_Home, {}, 1},
                                           {"Down to the last line", Qt::Key_Down, {}, 39},
                                           {"Up to a long line", Qt::Key_Up, {}, 5},
                                           {"End", Qt::Key_End, {}, 1},
                                           {"Left", Qt::Key_Left, {}, 3}}) {
        press(f, s);
        expect_cursor_in_view(f, s.name);
    }
    // A line break typed at the end adds a row below the box: the view follows it.
    press(f, {"Down to the end", Qt::Key_Down, {}, 10});
    QTest::keyClick(f, Qt::Key_Return);
    QTest::keyClicks(f, "a new line");
    expect_cursor_in_view(f, "a new last line");
}

// The box grows and shrinks: a field made wider shows more of the line's start again.
TEST_F(ScrollTest, AWiderBoxShowsTheWholeLineAgain) {
    FieldWindow w;
    w.window->resize(200, 100);
    auto* f = w.add(new_pane_name_input("", 1));
    w.show_and_focus(f);
    QTest::keyClicks(f, "a name longer than a narrow field");
    EXPECT_GT(f->cursor_box().left(), TextInput::kPadX + 100);
    const qreal whole = QFontMetricsF(f->font()).horizontalAdvance(QString::fromStdString(f->content()));
    w.window->resize(int(whole) + 100, 100);
    QApplication::processEvents();
    EXPECT_NEAR(f->cursor_box().left(), TextInput::kPadX + whole, 1);
    expect_cursor_in_view(f, "wide again");
}

}  // namespace
}  // namespace korvid
