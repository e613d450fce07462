// One pane: activation by a press anywhere in it, the focused look, the
// header's texts, its folder and close buttons.
#include "fixture.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/tooltip.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

class PaneTest : public PaneGridTest {};

// Compares each channel on its own and ignores alpha. The tolerance absorbs rounding between a
// grabbed 8-bit pixel and a colour computed in floating point: red 10 matches 13 but not 14.
bool same_color(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour c painted with its alpha over the background.
QColor over(const Hsla& c, const Hsla& background) {
    // The background's own alpha is ignored, so it has to be opaque for the result to match the
    // screen. A channel of 1.0 at alpha 0.4 over 0.1 gives 0.4 + 0.06 = 0.46.
    const QColor f = to_qcolor(c), b = to_qcolor(background);
    const double a = f.alphaF();
    return QColor::fromRgbF(f.redF() * a + b.redF() * (1 - a), f.greenF() * a + b.greenF() * (1 - a),
                            f.blueF() * a + b.blueF() * (1 - a));
}

}  // namespace

TEST_F(PaneTest, PressInATerminalActivatesItsPaneAndReachesTheTerminal) {
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2"), make_pane("p3")}, LayoutKind::Columns)});
    ASSERT_EQ(ws("w1").active_pane_id, "p1");
    // Cleared so that the request checked below can only come from the press.
    state_->focus_request.reset();
    TerminalView* view = view_of("p2");
    ASSERT_TRUE(view);
    ASSERT_TRUE(area_->pane_widget("p2")->isAncestorOf(view));
    // Checked before the press, or the same flag being true afterwards would prove nothing.
    EXPECT_FALSE(view->selecting);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(ws("w1").active_pane_id, "p2");
    EXPECT_EQ(state_->focus_request, "p2");
    EXPECT_TRUE(view->selecting);  // the terminal got the press too
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 20));
    // A press on the header's close button still activates first, then closes.
    state_->focus_pane("p1");
    settle();
    // The press lands 40 px from the left edge of p3's header, and the check comes before the
    // release: activation must not wait for a full click.
    QTest::mousePress(find(element_id("pane-header", 2)), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(ws("w1").active_pane_id, "p3");
    // A right press activates nothing.
    QTest::mouseRelease(find(element_id("pane-header", 2)), Qt::LeftButton, {}, QPoint(40, 10));
    // The view belongs to p2 while p3 is active, so a right press that activated its pane would
    // show up as a change to p2.
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(ws("w1").active_pane_id, "p3");
}

// Most of the look is checked on pixels grabbed from a focused and an unfocused pane; name weight,
// name colour and the accent are read from the widgets.
TEST_F(PaneTest, FocusedPaneShowsStripBorderHeaderAndBoldName) {
    start({make_workspace(
        "w1",
        {make_pane("p1", PaneColor::Green), make_pane("p2", PaneColor::Rose), make_pane("p3", std::nullopt)},
        LayoutKind::Columns)});
    // focused_panes belongs to the fixture and reaches the widgets through the snapshot only,
    // hence the explicit render.
    focused_panes = {"p2"};
    render();
    settle();
    auto* focused = qobject_cast<PaneWidget*>(shown(element_id("pane", 1)));
    auto* other = qobject_cast<PaneWidget*>(shown(element_id("pane", 0)));
    ASSERT_TRUE(focused && other);
    const Hsla rose = theme_.rose, green = theme_.green;
    const QImage f = focused->grab().toImage();
    const QImage o = other->grab().toImage();
    // The strip is sampled at half the width, away from the side borders, which have a colour of
    // their own.
    const int mid = focused->width() / 2;
    // Strip: full colour when focused, 0.4 of it otherwise.
    EXPECT_TRUE(same_color(f.pixelColor(mid, 1), to_qcolor(rose)));
    // The dimmed strip is translucent, so the expected colour has to be blended with the
    // background before it can equal a grabbed pixel.
    EXPECT_TRUE(same_color(o.pixelColor(mid, 1), over(with_alpha_factor(green, 0.4f), theme_.background)));
    // Border: the pane colour at 0.55 when focused, invisible otherwise.
    EXPECT_TRUE(same_color(f.pixelColor(0, focused->height() / 2),
                           over(with_alpha_factor(rose, 0.55f), theme_.background)));
    // Column 0 at half height is the left border; an unfocused pane must show the bare background
    // there.
    EXPECT_TRUE(same_color(o.pixelColor(0, other->height() / 2), to_qcolor(theme_.background)));
    // Header: the surface mixed with the pane colour.
    auto* header = find(element_id("pane-header", 1));
    ASSERT_TRUE(header);
    ASSERT_TRUE(find(element_id("pane-header", 0)));
    // The sample must miss the text and the buttons, or the pixel would not be the header's fill.
    // It is mapped to the pane because the image was grabbed from the pane, not from the header.
    const QPoint in_header = header->mapTo(focused, QPoint(header->width() - 60, 3));
    EXPECT_TRUE(same_color(f.pixelColor(in_header), to_qcolor(mix_colors(theme_.surface, rose, 0.14f))));
    const QPoint in_other = find(element_id("pane-header", 0))->mapTo(other, QPoint(header->width() - 60, 3));
    EXPECT_TRUE(same_color(o.pixelColor(in_other), to_qcolor(theme_.surface)));
    // Name: bold and in Theme.text when focused.
    auto* name = find(element_id("pane-title", 1))->findChild<ElidedLabel*>("pane-name");
    auto* other_name = find(element_id("pane-title", 0))->findChild<ElidedLabel*>("pane-name");
    EXPECT_EQ(name->weight(), 600);
    EXPECT_EQ(name->color(), theme_.text);
    EXPECT_EQ(other_name->weight(), 400);
    EXPECT_EQ(other_name->color(), theme_.muted);
    // A pane without a colour uses the accent for its strip.
    auto* plain = qobject_cast<PaneWidget*>(find(element_id("pane", 2)));
    // The third pane was made with std::nullopt as its colour.
    EXPECT_EQ(plain->accent(), theme_.accent);
}

TEST_F(PaneTest, HeaderTextsAndTooltips) {
    struct Case {
        const char* name;
        const char* note;
        const char* title;
        const char* line;
        const char* tooltip;
    };
    // Each row's position is also its pane index, so the blank name in row 1 becomes "Terminal 2".
    // That row's note shows only its first line in the header, while the tooltip keeps the whole
    // text with its line breaks. A note of spaces is shown as it is but gets the default tooltip.
    const Case cases[] = {
        {"", "", "Terminal 1", "Add a note", "Edit name, note and color"},
        {"  ", "fix the build\r\nthen deploy", "Terminal 2", "fix the build", "fix the build\r\nthen deploy"},
        {"api", "   ", "api", "   ", "Edit name, note and color"},  // a blank line is still a line
    };
    std::vector<Pane> list;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        list.push_back(make_pane("p" + std::to_string(i), PaneColor::Cyan, cases[i].name, cases[i].note));
    start({make_workspace("w1", list, LayoutKind::Rows)});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto* title = shown(element_id("pane-title", i));
        ASSERT_TRUE(title);
        // text() is the full text, unlike shown_text(), which ends in an ellipsis when cut, so the
        // check does not depend on the header's width.
        EXPECT_EQ(title->findChild<ElidedLabel*>("pane-name")->text(), cases[i].title) << i;
        EXPECT_EQ(title->findChild<ElidedLabel*>("pane-note")->text(), cases[i].line) << i;
        EXPECT_EQ(tooltip_text(title), cases[i].tooltip) << i;
    }
    EXPECT_EQ(find<IconButton>(element_id("pane-folder", 0))->tooltip(), "Show folder in Explorer");
    EXPECT_EQ(find<IconButton>(element_id("close-pane", 1))->tooltip(), "Close terminal (Ctrl+Shift+W)");
}

// However narrow the pane, its name and note end before the header's buttons, cut with "…"
// where they do not fit, and the buttons keep their size side by side inside the header; a
// header too narrow for both keeps the close button.
TEST_F(PaneTest, HeaderTextsEndBeforeTheButtonsWhichKeepTheirRoom) {
    std::vector<Pane> list;
    for (int i = 0; i < 3; ++i)
        list.push_back(make_pane("p" + std::to_string(i), PaneColor::Cyan, "a-terminal-with-a-rather-long-name",
                                 "and a note about it"));
    start({make_workspace("w1", list, LayoutKind::Columns)});
    // Three columns share each width: 1000 px leaves about 333 px per pane, 120 px only about 40
    // px, which is too little for both buttons.
    for (int width : {1000, 600, 420, 330, 240, 180, 120}) {
        window_->resize(width, 400);
        settle();
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "window width " << width << ", pane " << i);
            QWidget* header = find(element_id("pane-header", i));
            ASSERT_TRUE(header);
            // Forces the pending layout now, so that the positions read below are current. The
            // header goes first because it sets the size that the title's layout then divides up.
            header->layout()->activate();
            auto* title = find(element_id("pane-title", i));
            title->layout()->activate();
            auto* folder = find(element_id("pane-folder", i));
            auto* close = find(element_id("close-pane", i));
            // Left edge and the first x past the right edge, in header coordinates: a 22 px button
            // at x 300 gives 300 and 322. Neighbours that just touch therefore pass the
            // less-or-equal checks.
            auto span = [&](QWidget* w) {
                const int left = w->mapTo(header, QPoint(0, 0)).x();
                return std::pair{left, left + w->width()};
            };
            const auto [close_left, close_right] = span(close);
            EXPECT_EQ(close->width(), 22);
            EXPECT_LE(close_right, header->width()) << "the close button is cut";
            // The limit for the texts is the leftmost visible button: the folder button if it is
            // there, else the close button.
            int buttons_left = close_left;
            if (folder->isVisibleTo(header)) {
                const auto [folder_left, folder_right] = span(folder);
                EXPECT_EQ(folder->width(), 22);
                EXPECT_LE(folder_right, close_left) << "the buttons overlap";
                buttons_left = folder_left;
            } else {
                // The sum is 56 px. From that width on the folder button must be visible; it may
                // go only in a narrower header.
                EXPECT_LT(header->width(), 4 + 22 + 22 + 4 + 4) << "the folder button went with room to spare";
            }
            EXPECT_LE(span(title).second, buttons_left) << "the title runs under the buttons";
            for (const char* id : {"pane-name", "pane-note"}) {
                auto* label = title->findChild<ElidedLabel*>(id);
                ASSERT_TRUE(label);
                // A label squeezed to no width draws nothing, so where it ends doesn't matter.
                if (label->width() <= 0) continue;
                EXPECT_LE(label->mapTo(header, QPoint(label->width(), 0)).x(), buttons_left) << id;
            }
            auto* name = title->findChild<ElidedLabel*>("pane-name");
            // An ellipsis is required only where the name has some room but not enough; a name
            // that fits is not checked for one.
            if (name->width() > 0 && !name->fits()) {
                EXPECT_TRUE(name->shown_text().endsWith(QChar(0x2026)));
            }
        }
    }
}

TEST_F(PaneTest, FolderButtonRevealsThroughThePlatformAndCloseClosesThePane) {
    const QString project = tmp_.path() + "/project";
    QDir().mkpath(project);
    auto w = make_workspace("w1", {make_pane("p1"), make_pane("p2")}, LayoutKind::Columns);
    w.folder = project.toStdString();
    start({w});
    // Written straight into the store after start(). The path is never created, so the folder
    // remembered for p2 does not exist on disk.
    state_->store.pane_cwds["p2"] = (tmp_.path() + "/deleted").toStdString();
    click(shown(element_id("pane-folder", 0)));
    click(shown(element_id("pane-folder", 1)));  // remembered folder gone: the workspace folder
    ASSERT_EQ(services_->revealed.size(), 2);
    EXPECT_EQ(services_->revealed[0], project);
    EXPECT_EQ(services_->revealed[1], project);
    // Neither folder exists: nothing is revealed.
    QDir(project).removeRecursively();
    click(shown(element_id("pane-folder", 0)));
    // Still 2 after the third click: a failed lookup must not record an empty path or the old one.
    EXPECT_EQ(services_->revealed.size(), 2);

    // Read before the close, since pid_of gives 0 afterwards. The later check that it was not 0
    // shows that a shell was there to be ended.
    const pid_t pid = pid_of("p1");
    click(shown(element_id("close-pane", 0)));
    ASSERT_EQ(ws("w1").panes.size(), 1u);
    EXPECT_EQ(ws("w1").panes[0].id, "p2");
    EXPECT_EQ(pid_of("p1"), 0);
    EXPECT_NE(pid, 0);
    settle();
    EXPECT_FALSE(find(element_id("pane", 1)));
    // Element ids go by position, not by pane: p2 moves up to index 0 once p1 is closed.
    EXPECT_EQ(area_->pane_widget("p2")->objectName(), element_id("pane", 0));
}

TEST_F(PaneTest, PaneWithoutALiveTerminalLeavesItsSlotEmpty) {
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2"), make_pane("p3")}, LayoutKind::Columns)});
    // Removes the terminal but leaves p2 in the workspace, so the next snapshot lists three panes
    // and only two views.
    live_terminals_of(*state_)->kill_shells({"p2"});
    render();
    EXPECT_TRUE(shown(element_id("pane", 0)));
    EXPECT_FALSE(area_->pane_widget("p2"));
    auto* third = shown(element_id("pane", 2));
    ASSERT_TRUE(third);
    // The last of three equal columns starts at about 667 of 1000 px, so this holds only if the
    // slot of p2 keeps its room.
    EXPECT_GT(third->x(), area_->grid()->width() / 2);
    EXPECT_TRUE(view_of("p3")->isVisible());
}
