// What the field looks like: border, placeholder, cursor, selection, clipping.

#include <gtest/gtest.h>

#include <QImage>

#include "field_fixture.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

namespace korvid {
namespace {

using testing::FieldWindow;

bool near(const QColor& a, const QColor& b, int tol = 6) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// Whether some pixel of the rectangle is close to the colour.
bool has_color(const QImage& img, QRect r, const QColor& c, int tol = 6) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(img.pixelColor(x, y), c, tol)) return true;
    return false;
}

QColor blend(const Hsla& fg, const Hsla& bg) {
    const QColor f = qcolor(fg), b = qcolor(bg);
    const qreal a = f.alphaF();
    return QColor::fromRgbF(f.redF() * a + b.redF() * (1 - a), f.greenF() * a + b.greenF() * (1 - a),
                            f.blueF() * a + b.blueF() * (1 - a));
}

struct LookTest : ::testing::Test {
    void SetUp() override {
        theme = Theme::make_dark();
        install_theme(theme);
    }
    Theme theme;
};

TEST_F(LookTest, BorderFollowsFocusPlaceholderIsMutedCursorAtTheLeft) {
    FieldWindow w;
    auto* f = w.add(new_pane_name_input("", 1));
    auto* other = w.add(new TextInput("x", "", false, false));
    QPalette pal = w.window->palette();
    pal.setColor(QPalette::Window, qcolor(theme.background));
    w.window->setPalette(pal);
    w.window->setAutoFillBackground(true);
    w.show_and_focus(other);
    const QImage whole = w.window->grab().toImage();
    const QColor border = whole.pixelColor(f->mapTo(w.window.get(), QPoint(f->width() / 2, 0)));
    EXPECT_TRUE(near(border, blend(theme.border_strong, theme.background), 12))
        << border.name().toStdString();
    QImage img = f->grab().toImage();
    EXPECT_TRUE(has_color(img, QRect(8, 4, 60, 18), qcolor(theme.muted), 40));   // "Terminal 1"
    EXPECT_FALSE(has_color(img, QRect(7, 4, 3, 18), qcolor(theme.accent), 10));  // no cursor

    f->focus();
    img = f->grab().toImage();
    EXPECT_TRUE(near(img.pixelColor(f->width() / 2, 0), qcolor(theme.accent), 30));
    EXPECT_TRUE(near(img.pixelColor(8, 4 + 9), qcolor(theme.accent), 10));  // the 1.5 px cursor at x 8
}

TEST_F(LookTest, SelectionIsHighlightedOnlyWhileFocusedAndNoCursorWithIt) {
    FieldWindow w;
    auto* f = w.add(new_workspace_name_input("WWWWWW"));
    auto* other = w.add(new TextInput("", "", false, false));
    w.show_and_focus(f);
    const QColor highlight = blend(with_alpha_factor(theme.accent, 0.3f), theme.background);
    QImage img = f->grab().toImage();
    EXPECT_TRUE(has_color(img, QRect(9, 5, 30, 16), highlight, 8));
    other->focus();
    img = f->grab().toImage();
    EXPECT_FALSE(has_color(img, QRect(9, 5, 30, 16), highlight, 8));
    EXPECT_EQ(f->anchor(), std::optional<std::size_t>(0));  // still there
}

TEST_F(LookTest, AMultiLineSelectionNeverHighlightsALineBreak) {
    FieldWindow w;
    auto* f = w.add(new_pane_note_input("ab\n\ncd\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    w.window->resize(300, 300);
    w.show_and_focus(f);
    // Selected from the end back to the start: the cursor at the start keeps the view
    // at the lines' starts (a cursor at the end of the long line would scroll it).
    f->move_to(f->content().size(), false);
    f->move_to(0, true);
    QApplication::processEvents();
    const QColor highlight = blend(with_alpha_factor(theme.accent, 0.3f), theme.background);
    const QImage img = f->grab().toImage();
    const auto row = [&](int r, int x0, int x1) {
        return QRect(x0, TextInput::kPadY + r * TextInput::kRowHeight + 3, x1 - x0, TextInput::kRowHeight - 6);
    };
    const int right = f->width() - 4;
    // "ab": its characters only, not out to the box's edge.
    EXPECT_TRUE(has_color(img, row(0, 9, 20), highlight, 8));
    EXPECT_FALSE(has_color(img, row(0, 60, right), highlight, 8));
    // The empty line: nothing.
    EXPECT_FALSE(has_color(img, row(1, 9, right), highlight, 8));
    EXPECT_TRUE(has_color(img, row(2, 9, 20), highlight, 8));
    EXPECT_FALSE(has_color(img, row(2, 60, right), highlight, 8));
    // A line longer than the box: highlighted to the edge where it is clipped.
    EXPECT_TRUE(has_color(img, row(3, right - 10, right), highlight, 8));
}

TEST_F(LookTest, LongLineIsClippedAndAHugeTextPaints) {
    FieldWindow w;
    auto* f = w.add(new TextInput(std::string(2'000'000, 'x'), "", false, false));
    auto* note = w.add(new TextInput("", "", true, false));
    std::string lines;
    for (int i = 0; i < 100'000; ++i) lines += "line\n";
    note->insert(lines);
    w.show_and_focus(f);
    const QImage img = w.window->grab().toImage();  // paints only what the boxes show
    EXPECT_FALSE(img.isNull());
    EXPECT_EQ(f->height(), 28);
    EXPECT_EQ(note->height(), TextInput::kMaxGrowRows * 18 + 10);  // grows, but not without bound
}

}  // namespace
}  // namespace korvid
