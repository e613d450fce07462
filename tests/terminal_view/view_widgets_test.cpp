// The find bar, the context menu and the keys the view leaves to the application.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/test_util.h"
#include "terminal-view/widgets/context_menu.h"
#include "terminal-view/widgets/find_bar.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::start_view;
using korvid::testing::test_config;
using korvid::testing::wait_until;

namespace {

// A window holding a view (and a second focusable widget) with the application's shortcuts.
struct Window {
    // Members are destroyed in reverse order, so live goes before the window that held its view.
    QWidget window;
    QLineEdit* other = nullptr;
    std::unique_ptr<korvid::testing::LiveView> live;

    // Adding the view to the layout makes the window its parent. The constructor then waits for
    // focus and for a painted grid, so tests can send keys and open menus straight away.
    explicit Window(const std::string& script) : live(start_view(script, test_config())) {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        layout->addWidget(live->view.get());
        window.resize(640, 480);
        window.show();
        QApplication::setActiveWindow(&window);
        live->view->setFocus();
        wait_until([&] { return live->view->hasFocus(); });
        // Output is parsed off the UI thread, so text can be there before the first paint;
        // the menus are placed within the painted grid.
        wait_until([&] { return !live->view->layout()->get().bounds.isEmpty(); });
    }
    // Takes the view back from the window, leaving live as its only owner before the members are
    // destroyed.
    ~Window() { live->view->setParent(nullptr); }
    TerminalView& view() { return *live->view; }
    template <class T>
    T* find(const char* id) {
        // Matches both type and object name among all descendants, hidden ones too, and gives null
        // when there is none.
        return view().findChild<T*>(id);
    }
    // Renders directly and then runs the events already queued, so widgets can be checked without
    // a timed wait.
    void settle() {
        view().render();
        QApplication::processEvents();
    }
};

void press(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

TEST(FindBar, CountText) {
    struct Case {
        const char* query;
        size_t count;
        std::optional<size_t> current;
        const char* expected;
    };
    // The current match counts from zero but is shown from one, so 1 reads as "2 of 5" and no
    // current match as 0. An empty query gives no text, even with matches counted.
    const Case cases[] = {
        {"", 3, 0, ""},
        {"x", 0, std::nullopt, "No results"},
        {"x", 5, 1, "2 of 5"},
        {"x", 5, std::nullopt, "0 of 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBar::count_text(c.query, c.count, c.current).toStdString(), c.expected) << c.query;
}

TEST(FindBar, ButtonsStepThroughMatchesAndClose) {
    Window w("printf 'apple one\\r\\napple two\\r\\napple three'; sleep 30");
    ASSERT_TRUE(w.live->wait_for_text("apple three"));
    // The shortcut opens the bar, and the letters are sent to the view as well, not to the bar's
    // own field, yet they make up the query.
    QTest::keyClick(&w.view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    for (char ch : std::string("apple")) QTest::keyClick(&w.view(), ch);
    w.settle();
    auto* bar = w.find<FindBar>("find-bar");
    ASSERT_TRUE(bar && bar->isVisible());
    auto* count = w.find<QLabel>("find-count");
    EXPECT_EQ(count->text(), "1 of 3");
    press(w.find<QWidget>("find-next"));
    w.settle();
    EXPECT_EQ(count->text(), "2 of 3");
    // Two steps back from the second match go to the first and then wrap round to the third, which
    // is index 2 in find_current.
    press(w.find<QWidget>("find-prev"));
    press(w.find<QWidget>("find-prev"));
    w.settle();
    EXPECT_EQ(count->text(), "3 of 3");
    EXPECT_EQ(w.view().find_current, 2u);
    // The bar sits 10 px from the top and 16 px from the right edge.
    EXPECT_EQ(bar->geometry().top(), FindBar::top_margin);
    // QRect::right() is the last column inside the bar, one less than its outer edge, hence the
    // extra 1.
    EXPECT_EQ(w.view().width() - bar->geometry().right() - 1, FindBar::right_margin);
    press(w.find<QWidget>("find-close"));
    w.settle();
    // The bar is hidden rather than deleted, so the pointer found earlier can still be used.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(w.view().find_matches->empty());
    EXPECT_EQ(w.view().find_query, "apple") << "the query is kept for the next search";
}

// The test sets the dirty flag and the time of the last search by hand, so both sides of the limit
// are tried without sleeping: a search just made leaves the old single match, and one 301 ms ago
// lets render() search again and find two.
TEST(FindBar, StaleMatchesAreRefreshedAtMostEvery300ms) {
    Window w("sleep 30");
    w.view().terminal().process("needle");
    w.view().find_query = "needle";
    w.view().open_find();
    ASSERT_EQ(w.view().find_matches->size(), 1u);
    w.view().terminal().process(" needle");
    w.view().find_dirty = true;
    w.view().last_search = std::chrono::steady_clock::now();
    w.view().render();
    EXPECT_TRUE(w.view().find_dirty) << "searched again within 300 ms";
    EXPECT_EQ(w.view().find_matches->size(), 1u);
    w.view().last_search = std::chrono::steady_clock::now() - std::chrono::milliseconds(301);
    w.view().render();
    EXPECT_FALSE(w.view().find_dirty);
    EXPECT_EQ(w.view().find_matches->size(), 2u);
}

TEST(ContextMenu, PlacementIsClampedInsideTheCanvas) {
    struct Case {
        QPointF at;
        QSizeF canvas;
        QPointF expected;
    };
    // The upper limit is the canvas less 184 by 140, so 590,390 moves to 416,260. On the small
    // canvas that limit is negative (120 - 184 = -64), and zero wins, as it does for a negative
    // click.
    const Case cases[] = {
        {{50, 40}, {600, 400}, {50, 40}},
        {{590, 390}, {600, 400}, {600 - 184, 400 - 140}},
        {{100, 100}, {120, 90}, {0, 0}},
        {{-5, -5}, {600, 400}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalContextMenu::clamped_position(c.at, c.canvas), c.expected);
}

TEST(ContextMenu, EntriesActAndCopyNeedsASelection) {
    // Raw mode lets dd take a single byte without waiting for a line end, and od prints it in hex,
    // so the screen tells which byte the clear entry sent.
    Window w(
        "stty raw -echo; echo ready; v=$(dd bs=1 count=1 2>/dev/null | od -An -tx1); echo got$v; sleep 30");
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    auto open_menu = [&] {
        // A click 5 px from the corner leaves no room for the menu, so the clamped position is the
        // one checked below.
        QTest::mouseClick(&w.view(), Qt::RightButton, {},
                          QPoint(w.view().width() - 5, w.view().height() - 5));
        w.settle();
    };
    open_menu();
    // The menu and its copy entry are looked up once and used through every later opening, so the
    // view has to keep these widgets alive between openings.
    auto* menu = w.find<TerminalContextMenu>("context-menu");
    ASSERT_TRUE(menu && menu->isVisible());
    // The menu widget is larger than its panel because it also paints the shadows, so the panel's
    // offset is added to get its place in the view.
    EXPECT_EQ(menu->pos() + menu->panel_rect().topLeft(),
              QPoint(w.view().width() - 184, w.view().height() - 140));
    EXPECT_EQ(menu->panel_rect().width(), 170);
    auto* copy = w.find<QWidget>("menu-copy");
    EXPECT_FALSE(copy->isEnabled());
    // A known text on the clipboard shows that pressing the disabled entry copies nothing.
    QApplication::clipboard()->setText("untouched");
    press(copy);
    w.settle();
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");

    open_menu();
    press(w.find<QWidget>("menu-select-all"));
    w.settle();
    EXPECT_FALSE(menu->isVisible()) << "an action closes the menu";
    EXPECT_TRUE(w.view().terminal().has_selection());
    // Opened again with a selection in place, which is what now enables the copy entry.
    open_menu();
    EXPECT_TRUE(copy->isEnabled());
    press(copy);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("ready"));

    open_menu();
    press(w.find<QWidget>("menu-clear"));
    // 0c is form feed, the byte Ctrl+L sends.
    EXPECT_TRUE(w.live->wait_for_text("got 0c")) << w.live->screen();
}

// Two black shadows at alpha 0.1 under the panel: (0, 10) blur 15 spread -3 and
// (0, 4) blur 6 spread -4, blurred once per size and laid down around the panel.
TEST(ContextMenu, PaintsTwoSoftShadowsBelowThePanel) {
    const QSize panel(170, 120);
    const QImage img = TerminalContextMenu::render_shadows(panel, TerminalContextMenu::corner_radius);
    const QMargins m = TerminalContextMenu::shadow_margins;
    ASSERT_EQ(img.size(), panel.grownBy(m));
    const auto alpha = [&](int x, int y) { return qAlpha(img.pixel(x, y)); };
    // bottom is the first row below the panel, so bottom + 4 is the fifth.
    const int cx = m.left() + panel.width() / 2, bottom = m.top() + panel.height();
    // Under the middle of the panel both shadows are whole: 1 - 0.9 * 0.9 of black.
    EXPECT_NEAR(alpha(cx, m.top() + panel.height() / 2), 0.19 * 255, 3);
    EXPECT_GT(alpha(cx, bottom + 4), 10) << "the shadow shows below the panel";
    EXPECT_GT(alpha(cx, bottom + 4), alpha(cx, bottom + 12)) << "and fades out";
    // The row just above the panel may be fully clear; taking at least 1 still asks for more than
    // 4 below.
    EXPECT_GT(alpha(cx, bottom + 4), 4 * std::max(1, alpha(cx, m.top() - 1))) << "hardly any above it";
    EXPECT_LT(alpha(0, 0), 2) << "nothing in the far corner";
    // No pixel may be darker than both shadows together, about 48 of 255 plus the tolerance.
    // ASSERT stops at the first one that is, instead of reporting thousands.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_LE(alpha(x, y), 0.19 * 255 + 3) << x << "," << y;

    // The menu paints them itself around its panel, and presses on them go to the terminal.
    Window w("sleep 30");
    QTest::mouseClick(&w.view(), Qt::RightButton, {}, QPoint(20, 20));
    w.settle();
    auto* menu = w.find<TerminalContextMenu>("context-menu");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->font().pixelSize(), 13);
    EXPECT_EQ(w.find<QWidget>("menu-paste")->font().pixelSize(), 13);
    // The image starts transparent and the window background is left out of the render, so any
    // alpha found was painted by the menu itself.
    QImage shot(menu->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    menu->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect p = menu->panel_rect();
    // QRect::bottom() is the panel's last row, so 5 below it is the same row as bottom + 4 in the
    // shadow image above.
    EXPECT_GT(qAlpha(shot.pixel(p.center().x(), p.bottom() + 5)), 10);
    EXPECT_EQ(qAlpha(shot.pixel(p.center().x(), p.center().y())), 255) << "the panel itself is opaque";
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(p.center().x(), p.bottom() + 8));
    w.settle();
    EXPECT_FALSE(menu->isVisible()) << "a left press on the shadow is a press on the terminal";
}

TEST(ContextMenu, ClosesWhenFocusLeaves) {
    Window w("sleep 30");
    QTest::mouseClick(&w.view(), Qt::RightButton, {}, QPoint(20, 20));
    w.settle();
    auto* menu = w.find<TerminalContextMenu>("context-menu");
    ASSERT_TRUE(menu->isVisible());
    // The focus goes to a sibling in the same window, so the menu must close although the window
    // stays active.
    w.other->setFocus();
    ASSERT_TRUE(wait_until([&] { return w.other->hasFocus(); }));
    w.settle();
    EXPECT_FALSE(menu->isVisible());
}

TEST(TerminalViewKeys, ApplicationShortcutsWinAndOtherKeysReachTheShell) {
    Window w("stty -echo; echo ready; read line; echo got:$line; sleep 30");
    ASSERT_TRUE(w.live->wait_for_text("ready"));
    struct Case {
        QKeySequence keys;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {QKeySequence("Ctrl+Shift+T"), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
        {QKeySequence("Ctrl+Shift+W"), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier},
        {QKeySequence("Ctrl+Shift+Q"), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier},
        {QKeySequence("Ctrl+Alt+N"), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toString().toStdString());
        // The action lives for one round only and is taken off the window at its end, so each
        // shortcut is tried alone. It has to be added to the window for its shortcut to work
        // there.
        QAction action(&w.window);
        action.setShortcut(c.keys);
        w.window.addAction(&action);
        int triggered = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
        QTest::keyClick(&w.view(), c.key, c.mods);
        EXPECT_EQ(triggered, 1);
        w.window.removeAction(&action);
    }
    // A key the view handles itself is not taken by a shortcut bound to it.
    QAction ctrl_c(&w.window);
    ctrl_c.setShortcut(QKeySequence("Ctrl+C"));
    w.window.addAction(&ctrl_c);
    int stolen = 0;
    QObject::connect(&ctrl_c, &QAction::triggered, [&] { ++stolen; });
    // This line also checks the shortcuts above: had one of them sent its letter to the shell as
    // well, that letter would stand between "got:" and "hi".
    QTest::keyClicks(&w.view(), "hi");
    QTest::keyClick(&w.view(), Qt::Key_Return);
    EXPECT_TRUE(w.live->wait_for_text("got:hi")) << w.live->screen();
    // Pressed last, since an interrupt can end the script that prints the answer.
    QTest::keyClick(&w.view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(stolen, 0);
}
