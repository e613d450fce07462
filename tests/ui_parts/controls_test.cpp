// The controls: sizes, hover looks by pixel, clicks, tooltips.

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>

#include "parts_fixture.h"
#include "ui/parts/controls.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/tooltip.h"

namespace korvid {
namespace {

using testing::near;
using testing::ShownWindow;

// Colours are read from rendered pixels and compared with the theme colour laid over the window
// background. Rest, hover and rest again are checked in turn, so a look that sticks after the
// pointer leaves is caught too.
TEST(Controls, IconButtonHoverAnywhereGivesHoverBackgroundAndTextColouredIcon) {
    for (const Theme& theme : {Theme::make_dark(), Theme::make_light()}) {
        ShownWindow win(theme);
        auto* b = icon_button("new-terminal", Icon::Plus, "New terminal (Ctrl+Shift+T)", 28, 16, theme, {},
                              win.window.get());
        b->move(20, 20);
        win.show();
        EXPECT_EQ(b->size(), QSize(28, 28));
        // The sample point lies near the left edge, halfway down, where the icon does not cover
        // the background.
        EXPECT_TRUE(near(win.pixel(b, {3, 14}), win.over_background(theme.background)));
        EXPECT_EQ(b->icon_view()->shown_color(), theme.muted);

        // The icon must change colour although the pointer is not over it, so the hover state has
        // to belong to the whole button.
        win.hover(b, {2, 2});  // a corner, away from the icon
        EXPECT_TRUE(near(win.pixel(b, {4, 14}), win.over_background(theme.hover)))
            << testing::describe(win.pixel(b, {4, 14}));
        EXPECT_EQ(b->icon_view()->shown_color(), theme.text);

        win.park_pointer();
        EXPECT_TRUE(near(win.pixel(b, {4, 14}), win.over_background(theme.background)));
        EXPECT_EQ(b->icon_view()->shown_color(), theme.muted);
    }
}

// Hovering fades the button towards what lies behind it. Both resting colours are opaque in the
// theme, so the hovered alpha is simply the factor: 0.85 for a primary button and 0.7 for a
// secondary one.
TEST(Controls, ButtonHoverMultipliesBackgroundAlpha) {
    struct Case {
        bool primary;
        float factor;
    };
    for (const Case c : {Case{true, 0.85f}, Case{false, 0.7f}}) {
        SCOPED_TRACE(c.primary ? "primary" : "secondary");
        ShownWindow win;
        auto* b = button("b", "Download", c.primary, win.theme, {}, win.window.get());
        b->move(20, 20);
        win.show();
        const Hsla rest = c.primary ? win.theme.accent : win.theme.hover;
        // The point (3, 15) is in the left padding at half height, clear of the label.
        EXPECT_TRUE(near(win.pixel(b, {3, 15}), win.over_background(rest)));
        win.hover(b);
        EXPECT_TRUE(near(win.pixel(b, {3, 15}), win.over_background(with_alpha_factor(rest, c.factor))))
            << testing::describe(win.pixel(b, {3, 15}));
    }
}

// The button keeps no link to a theme. Whoever switches themes has to call `set` again with the
// new one, and the window need not be shown for the colour to change.
TEST(Controls, ThemeSwitchRecoloursOnTheNextSet) {
    ShownWindow win;
    auto* b = button("b", "Later", false, win.theme, {}, win.window.get());
    const Theme light = Theme::make_light();
    b->set("Later", false, light, {});
    EXPECT_EQ(b->shown_background(), light.hover);
}

TEST(Controls, ButtonWidthFollowsLabelHeightStaysThirty) {
    ShownWindow win;
    auto* empty = button("e", "", true, win.theme, {}, win.window.get());
    auto* shortb = button("s", "Later", false, win.theme, {}, win.window.get());
    auto* longb = button("l", "Rate korvid on Google ★★★★★", false, win.theme, {}, win.window.get());
    // With no label only the padding is left, 24 pixels across.
    EXPECT_EQ(empty->size(), QSize(24, 30));
    EXPECT_EQ(shortb->height(), 30);
    EXPECT_EQ(longb->height(), 30);
    EXPECT_GT(longb->width(), shortb->width());
    // Relabelled in place: the width follows.
    longb->set("OK", false, win.theme, {});
    // Adding one makes this "no wider than": "OK" may be as wide as "Later" but not wider.
    EXPECT_LT(longb->width(), shortb->width() + 1);
}

// Qt passes a mouse press that a widget ignores on to its parent. The row counts the presses that
// reach it, so a count of zero at the end shows that the button keeps left and right presses to
// itself.
TEST(Controls, ClickIsPressAndReleaseInsideAndNeverReachesTheRow) {
    ShownWindow win;
    int row_presses = 0;
    struct Row : QWidget {
        int* presses;
        explicit Row(int* p, QWidget* parent) : QWidget(parent), presses(p) {}
        void mousePressEvent(QMouseEvent*) override { ++*presses; }
    };
    auto* row = new Row(&row_presses, win.window.get());
    row->resize(200, 40);
    int clicks = 0;
    auto* b = icon_button(
        element_id("close-pane", 0), Icon::X, "Close terminal (Ctrl+Shift+W)", 22, 14, win.theme,
        [&] { ++clicks; }, row);
    win.show();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A right click must neither run the callback nor fall through to the row.
    QTest::mouseClick(b, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    // Pressed, then released outside: no click.
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    // The button is 22 pixels wide, so x = 60 is well outside it. Qt still sends the release to
    // the pressed button, which has to check the position itself.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {60, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(row_presses, 0);
    // Clicking the button must not take the keyboard focus from the widget that has it.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

TEST(Controls, MenuRowLooksAndDestructiveColourInBothThemes) {
    for (const Theme& theme : {Theme::make_dark(), Theme::make_light()}) {
        ShownWindow win(theme);
        auto* col = new QWidget(win.window.get());
        col->setFixedWidth(200);
        auto* layout = new QVBoxLayout(col);
        layout->setContentsMargins(0, 0, 0, 0);
        // The rows are created with fixed content but get their width from the layout, so the
        // column's 200 pixels decide how wide they become.
        auto* plain = menu_row("m-rename", "Rename", theme, false, {}, col);
        auto* del = menu_row("m-delete", "Delete…", theme, true, {}, col);
        layout->addWidget(plain);
        layout->addWidget(del);
        win.show();
        EXPECT_EQ(del->height(), 28);
        EXPECT_EQ(del->width(), 200);  // stretched by its column
        // The label is drawn in the destructive colour: some pixel of the row has it.
        const QImage img = del->grab().toImage();
        // Text edges are blended with the background, so an exact match could fail. The search
        // takes a wide allowance of 40 and also wants red to exceed green by more than 80, which
        // no grey pixel can meet. It stops at the first hit.
        bool found = false;
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x)
                found = near(img.pixelColor(x, y), qcolor(kDestructiveColor), 40) &&
                        img.pixelColor(x, y).red() > img.pixelColor(x, y).green() + 80;
        EXPECT_TRUE(found);
        win.hover(del);
        EXPECT_TRUE(near(win.pixel(del, {3, 14}), win.over_background(theme.hover)));
    }
}

TEST(Controls, SectionLabelLook) {
    ShownWindow win;
    auto* l = section_label(win.theme, "Move to", win.window.get());
    EXPECT_EQ(l->font().pixelSize(), 11);
    EXPECT_EQ(l->font().weight(), QFont::Medium);
    EXPECT_EQ(l->text(), "Move to");
}

// The first part checks the text templates, where the key is shown in upper case whichever case is
// passed in. The second part follows one tip through showing, leaving, showing again and pressing.
TEST(Tooltips, FormattedTextsAndTheTipLook) {
    struct Case {
        QString tmpl;
        QChar key;
        QString want;
    };
    const Case cases[] = {
        {"New terminal ({})", 'T', "New terminal (Ctrl+Shift+T)"},
        {"Hide sidebar ({})", 'b', "Hide sidebar (Ctrl+Shift+B)"},
        {"Close terminal ({})", 'W', "Close terminal (Ctrl+Shift+W)"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_shortcut(c.tmpl, shortcut_text(c.key)), c.want);
    EXPECT_EQ(with_shortcut("Settings ({})", "Ctrl+Shift+,"), "Settings (Ctrl+Shift+,)");

    ShownWindow win;
    auto* b = icon_button("new-terminal", Icon::Plus, cases[0].want, 28, 16, win.theme, {}, win.window.get());
    win.show();
    // The event is built and sent by hand, so the test does not have to wait for Qt's own tooltip
    // delay.
    QHelpEvent ev(QEvent::ToolTip, b->rect().center(), b->mapToGlobal(b->rect().center()));
    QApplication::sendEvent(b, &ev);
    Tip* tip = shown_tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), "New terminal (Ctrl+Shift+T)");
    EXPECT_EQ(tip->font().pixelSize(), 12);
    EXPECT_TRUE(tip->isVisible());
    // Not hoverable: leaving the control takes it away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(shown_tip(), nullptr);

    // Each showing makes a new tip; a press hides it too.
    QApplication::sendEvent(b, &ev);
    // A QPointer turns null when its tip is destroyed. The comparison below therefore holds only
    // if a tip is showing and it is not the first one; a raw pointer could match by chance if the
    // memory were reused.
    QPointer<Tip> first = shown_tip();
    QTest::mousePress(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(shown_tip(), nullptr);
    QApplication::sendEvent(b, &ev);
    EXPECT_NE(shown_tip(), first.data());
    // The shown tip is shared state, so it is taken away before the next test looks at
    // `shown_tip()`.
    hide_tip();
}

// A text is set first and then replaced by an empty one, which proves that the empty text removes
// the earlier tooltip.
TEST(Tooltips, ElementWithoutTextShowsNone) {
    ShownWindow win;
    auto* w = new QWidget(win.window.get());
    set_tooltip(w, "Arrange terminals");
    set_tooltip(w, "");
    win.show();
    QHelpEvent ev(QEvent::ToolTip, {1, 1}, w->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(w, &ev);
    EXPECT_EQ(shown_tip(), nullptr);
}

}  // namespace
}  // namespace korvid
