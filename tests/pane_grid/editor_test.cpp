// The pane editor: where it opens, its colour choices and how it closes.
#include <QClipboard>
#include <QGuiApplication>

#include "fixture.h"
#include "ui/panes/pane_editor.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

using namespace korvid;
using namespace korvid::testing;

namespace {

class Editor : public PaneGridTest {
protected:
    void TearDown() override {
        editor_inputs.reset();
        delete name_.data();
        delete note_.data();
        PaneGridTest::TearDown();
    }
    // What the window root does when the editor of a pane opens.
    void open_inputs(const std::string& pane_id) {
        name_ = new TextInput("", "Terminal 2", false, true);
        note_ = new_pane_note_input("");
        editor_inputs = PaneEditorInputs{pane_id, name_, note_};
        render();
    }
    QPointer<TextInput> name_, note_;
};

}  // namespace

TEST_F(Editor, OpensOverItsPaneAboveTheOthersWithTheColourChoices) {
    std::vector<Pane> list;
    for (int i = 1; i <= 5; ++i) list.push_back(make_pane("p" + std::to_string(i), PaneColor::Cyan));
    start({make_workspace("w1", list, LayoutKind::Columns)});
    click(shown(element_id("pane-title", 1)));
    ASSERT_TRUE(state_->editing);
    EXPECT_EQ(*state_->editing, EditTarget::EditPane("p2"));
    open_inputs("p2");
    auto* panel = shown(QString("pane-editor"));
    ASSERT_TRUE(panel);
    auto* pane = find(element_id("pane", 1));
    EXPECT_LT(pane->width(), 320);  // a narrow slot
    const QPoint pane_at = pane->mapTo(window_.get(), QPoint(0, 0));
    const QPoint panel_at = panel->mapTo(window_.get(), QPoint(0, 0));
    EXPECT_EQ(panel_at - pane_at, QPoint(8, 34));
    EXPECT_EQ(panel->width(), 320);
    // Over the neighbouring pane the panel is what the pointer hits.
    const QPoint beyond = panel->mapTo(window_.get(), QPoint(300, 40));
    EXPECT_GT(beyond.x(), pane->mapTo(window_.get(), QPoint(pane->width(), 0)).x());
    QWidget* hit = window_->childAt(beyond);
    EXPECT_TRUE(hit == panel || panel->isAncestorOf(hit));
    // The root's two fields sit in it, with the choices.
    EXPECT_TRUE(panel->isAncestorOf(name_));
    EXPECT_TRUE(panel->isAncestorOf(note_));
    EXPECT_TRUE(find_element(panel, "no-color"));
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(find_element(panel, element_id("swatch", k))) << k;
}

// The note's placeholder is wider than the field: it wraps between words onto the field's
// next row, and that row is painted, instead of being cut in the middle of a word.
TEST_F(Editor, NotePlaceholderWrapsBetweenWords) {
    start({make_workspace("w1", {make_pane("p1")}, LayoutKind::Columns)});
    click(shown(element_id("pane-title", 0)));
    open_inputs("p1");
    ASSERT_TRUE(shown(QString("pane-editor")));
    ASSERT_TRUE(note_ && note_->isVisible());
    const QString placeholder = note_->placeholder();
    const qreal room = note_->width() - 2 * TextInput::kPadX;
    ASSERT_GT(QFontMetricsF(note_->font()).horizontalAdvance(placeholder), room) << "needs no wrapping";

    const QStringList rows = note_->shown_placeholder();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.join(QString()), placeholder);  // every word there, none cut
    for (const QString& row : rows) {
        EXPECT_LE(QFontMetricsF(note_->font()).horizontalAdvance(row.trimmed()), room) << row.toStdString();
    }
    EXPECT_TRUE(rows[0].endsWith(' ')) << "the first row breaks between words";

    // The second row is painted: muted text on the field's background.
    const QImage img = note_->grab().toImage();
    const QColor background = to_qcolor(current_theme().background);
    int ink = 0;
    for (int y = TextInput::kPadY + TextInput::kRowHeight; y < TextInput::kPadY + 2 * TextInput::kRowHeight; ++y)
        for (int x = TextInput::kPadX; x < img.width() - TextInput::kPadX; ++x)
            if (img.pixelColor(x, y) != background) ++ink;
    EXPECT_GT(ink, 20);
}

TEST_F(Editor, SwatchesAndNoColor) {
    start({make_workspace("w1", {make_pane("p1", PaneColor::Cyan), make_pane("p2", PaneColor::Blue)},
                          LayoutKind::Columns)});
    click(shown(element_id("pane-title", 1)));
    open_inputs("p2");
    auto swatch = [&](int k) { return find<Swatch>(element_id("swatch", k)); };
    auto* no_color = find<NoColorButton>("no-color");
    ASSERT_TRUE(swatch(1) && no_color);
    EXPECT_TRUE(swatch(1)->current());
    EXPECT_EQ(swatch(1)->ring(), theme_.text);
    EXPECT_EQ(swatch(3)->ring().a, 0.0f);
    EXPECT_FALSE(no_color->current());
    EXPECT_EQ(no_color->outline(), theme_.border_strong);
    // A swatch sets the colour and moves the ring.
    click(swatch(3));
    EXPECT_EQ(ws("w1").panes[1].color, PaneColor::Amber);
    EXPECT_TRUE(swatch(3)->current());
    EXPECT_FALSE(swatch(1)->current());
    EXPECT_EQ(qobject_cast<PaneWidget*>(find(element_id("pane", 1)))->accent(), theme_.amber);
    // The current one again still saves.
    ASSERT_TRUE(wait_until([&] { return !store_text().isEmpty(); }, 3000));
    QFile::remove(state_dir_ + "/korvid-native.json");
    click(swatch(3));
    EXPECT_EQ(ws("w1").panes[1].color, PaneColor::Amber);
    EXPECT_TRUE(wait_until([&] { return store_text().contains("\"amber\""); }, 3000));
    // No colour: the outline and icon flip to Theme.text.
    click(no_color);
    EXPECT_EQ(ws("w1").panes[1].color, std::nullopt);
    EXPECT_TRUE(no_color->current());
    EXPECT_EQ(no_color->outline(), theme_.text);
    for (int k = 0; k < 8; ++k) EXPECT_FALSE(swatch(k)->current()) << k;
    click(swatch(6));
    EXPECT_EQ(no_color->outline(), theme_.border_strong);
    // The pane gone between render and click: nothing changes.
    state_->workspace_mut("w1")->panes.pop_back();
    click(swatch(2));
    EXPECT_EQ(ws("w1").panes.size(), 1u);
    EXPECT_EQ(ws("w1").panes[0].color, PaneColor::Cyan);
}

TEST_F(Editor, ABackdropPressClosesItAndRefocusesTheActivePane) {
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2")}, LayoutKind::Columns)});
    auto* bd = backdrop(*state_, window_.get());
    ASSERT_TRUE(bd);
    click(shown(element_id("pane-title", 0)));
    open_inputs("p1");
    ASSERT_TRUE(shown(QString("pane-editor")));
    state_->focus_request.reset();
    // A press inside the panel keeps it open.
    QTest::mousePress(find("pane-editor"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(find("pane-editor"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(state_->editing);
    // A press on the header closes it and asks for focus on the active pane.
    QTest::mousePress(find("panes-header"), Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseRelease(find("panes-header"), Qt::LeftButton, {}, QPoint(400, 20));
    settle();
    EXPECT_FALSE(state_->editing);
    EXPECT_EQ(state_->focus_request, "p1");
    editor_inputs.reset();  // the root drops its fields
    render();
    settle();
    EXPECT_FALSE(is_shown("pane-editor"));
    EXPECT_TRUE(name_);  // handed back, not deleted with the panel
}

// A pasted note of 40 lines in a window of everyday height: the panel stays inside the
// window and the note scrolls inside its box, so the cursor at its end is on screen.
TEST_F(Editor, ALongNoteKeepsThePanelAndItsCursorInTheWindow) {
    start({make_workspace("w1", {make_pane("p1")}, LayoutKind::Columns)}, 900, 500);
    click(shown(element_id("pane-title", 0)));
    open_inputs("p1");
    QString lines;
    for (int i = 1; i <= 40; ++i) lines += QString("line %1 of the note\n").arg(i);
    QGuiApplication::clipboard()->setText(lines);
    QTest::keyClick(note_, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(note_->content(), lines.toStdString());
    render();
    settle();
    auto* panel = shown(QString("pane-editor"));
    ASSERT_TRUE(panel);
    const QRect panel_in_window(panel->mapTo(window_.get(), QPoint(0, 0)), panel->size());
    EXPECT_TRUE(window_->rect().contains(panel_in_window))
        << "panel " << panel_in_window.y() << "+" << panel_in_window.height() << " in " << window_->height();
    EXPECT_GT(note_->height(), 4 * TextInput::kRowHeight) << "the note still grows while there is room";
    const QRect cursor = note_->ime_cursor_rect();
    EXPECT_TRUE(note_->rect().contains(cursor));
    EXPECT_TRUE(window_->rect().contains(cursor.translated(note_->mapTo(window_.get(), QPoint(0, 0)))));
}
