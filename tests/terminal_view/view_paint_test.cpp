// What the painter puts on screen, checked on grabbed images of a live view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <cmath>

#include "common/test_util.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::start_view;
using korvid::testing::test_config;
using korvid::testing::wait_until;

namespace {

// Mixes each channel as over * alpha + under * (1 - alpha), rounded: 255 over 0 at 0.4 gives 102.
// Both colours are taken as opaque and the result is too.
QColor blend(QColor over, float alpha, QColor under) {
    auto mix = [&](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

// The tolerance holds for each channel separately: differences of (3, 3, 3) pass at the default
// and (4, 0, 0) does not. Alpha is not compared.
bool close_to(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives the colour as #rrggbb for failure messages.
std::string describe(QColor c) {
    return c.name().toStdString();
}

// One live view whose shell stays silent, so the grid changes only through feed(). image, origin
// and cell describe the last grab(): a test that feeds bytes or changes the view has to grab again
// before it samples with at().
class Painted : public ::testing::Test {
protected:
    void SetUp() override {
        live = start_view("exec sleep 60", test_config());
        view().resize(480, 320);
        view().show();
        QApplication::setActiveWindow(&view());
        view().setFocus();
        // The cursor is drawn differently without focus, so the tests start from a view known to
        // have it.
        ASSERT_TRUE(wait_until([&] { return view().hasFocus(); }));
        grab();  // the first paint sizes the grid to the widget
    }

    TerminalView& view() { return *live->view; }

    // Feeds bytes straight into the terminal, as if the shell had printed them.
    void feed(std::string_view bytes) { view().terminal().process(bytes); }

    // The layout is read after the image is taken, so that origin and cell are the ones this image
    // was painted with. Read earlier, they could belong to the size or font of the paint before.
    void grab() {
        view().render();
        image = view().grab().toImage();
        const GridLayout g = view().layout()->get();
        origin = g.origin;
        cell = g.cell_size;
    }

    // A point inside cell (col, row): fx, fy are fractions of the cell.
    QColor at(uint32_t col, uint32_t row, double fx = 0.5, double fy = 0.5) const {
        // With an origin of (8, 8) and cells of 8 by 16, the middle of column 2, row 1 is x = 8 +
        // 2.5 * 8 = 28 and y = 8 + 1.5 * 16 = 32. Widget coordinates serve directly as image
        // pixels, which holds at a device pixel ratio of 1.
        QPointF p(origin.x() + (col + fx) * cell.width(), origin.y() + (row + fy) * cell.height());
        return image.pixelColor(int(p.x()), int(p.y()));
    }

    // Whether a pixel near the point has the colour (thin lines land on a rounded row or column).
    bool near(QPointF p, QColor c) const {
        // Looks at the nine pixels around the point, so a line one pixel off still counts.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (close_to(image.pixelColor(int(p.x()) + dx, int(p.y()) + dy), c)) return true;
        return false;
    }

    // The top left corner of the cell. For the right edge of a column, ask for the corner of the
    // next one.
    QPointF cell_corner(uint32_t col, uint32_t row) const {
        return {origin.x() + col * cell.width(), origin.y() + row * cell.height()};
    }

    // Reads the palette from the view's present configuration, so expected colours follow
    // apply_config.
    QColor slot(size_t i) const { return to_qcolor(live->view->config().palette[i]).toRgb(); }
    QColor bg() const { return slot(TerminalPalette::BACKGROUND); }
    QColor fg() const { return slot(TerminalPalette::FOREGROUND); }
    QColor cursor() const { return slot(TerminalPalette::CURSOR); }

    std::unique_ptr<korvid::testing::LiveView> live;
    QImage image;
    // Top left of the grid, padding included, in widget coordinates.
    QPointF origin;
    QSizeF cell;
};

}  // namespace

TEST_F(Painted, BackgroundsInverseDimAndHiddenText) {
    // The named colours lie in SGR order from NAMED_BASE, so offsets 1 and 2 match codes 31/41 and
    // 32/42.
    const QColor red = slot(TerminalPalette::NAMED_BASE + 1), green = slot(TerminalPalette::NAMED_BASE + 2);
    // cols 0-1: red background; col 2: a full block, inverse and dim, red on green;
    // col 3: hidden text on red.
    feed("\x1b[41m  \x1b[0m\x1b[7;2;31;42m\u2588\x1b[0m\x1b[8;41mX\x1b[0m");
    grab();
    // Opposite corners of the two cells are sampled, to show that the background reaches across
    // both.
    EXPECT_TRUE(close_to(at(0, 0, 0.2, 0.2), red)) << describe(at(0, 0, 0.2, 0.2));
    EXPECT_TRUE(close_to(at(1, 0, 0.8, 0.8), red));
    // Inverse: the cell's background is its foreground reference; the glyph is the green
    // background reference at 0.6 alpha over it.
    EXPECT_TRUE(close_to(at(2, 0), blend(green, 0.6f, red), 6)) << describe(at(2, 0));
    EXPECT_TRUE(close_to(at(3, 0), red)) << "hidden text drew a glyph";
    // The text ends in column 3 and the cursor stands in column 4, so column 5 is the first that
    // shows plain background.
    EXPECT_TRUE(close_to(at(5, 0, 0.2, 0.2), bg()));
}

TEST_F(Painted, SelectionAndFindMatches) {
    feed("apple pie apple\r\nsecond line");
    view().find_open = true;
    view().find_query = "apple";
    view().find(true);
    // The matches cover columns 0 to 4 and 10 to 14. The colours checked below show that the
    // search made the first one current.
    ASSERT_EQ(view().find_matches->size(), 2u);
    {
        auto& shared = *view().terminal().term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.start_selection(vt::SelectionKind::Simple, {1, 0}, vt::Side::Left);
        shared.emulator.update_selection({1, 5}, vt::Side::Right);
    }
    grab();
    // The current match is orange at two thirds and the other yellow at 0.4, both over the
    // background. Samples are taken near a cell's top left corner, where the letters leave the
    // tint uncovered.
    const QColor current = blend(QColor(0xff, 0x8c, 0x1a), 2.0f / 3, bg());
    const QColor other = blend(QColor(0xff, 0xd3, 0x3d), 0.4f, bg());
    EXPECT_TRUE(close_to(at(0, 0, 0.1, 0.1), current, 5)) << describe(at(0, 0, 0.1, 0.1));
    EXPECT_TRUE(close_to(at(10, 0, 0.1, 0.1), other, 5)) << describe(at(10, 0, 0.1, 0.1));
    EXPECT_TRUE(close_to(at(6, 0, 0.1, 0.1), bg())) << "between the matches";
    EXPECT_TRUE(close_to(at(3, 1, 0.1, 0.1), blend(cursor(), 0.35f, bg()), 5))
        << describe(at(3, 1, 0.1, 0.1));
    EXPECT_TRUE(close_to(at(8, 1, 0.1, 0.1), bg())) << "past the selection";
}

TEST_F(Painted, MatchSpanningThreeLines) {
    auto matches = std::make_shared<std::vector<vt::Match>>();
    matches->push_back(vt::Match{{0, 5}, {2, 3}});
    // The match is set by hand, without a search, so the grid needs no text and no glyph can
    // disturb the samples.
    view().find_matches = matches;
    // With no current match, the whole range must have the colour of an ordinary one.
    view().find_current.reset();
    grab();
    const QColor other = blend(QColor(0xff, 0xd3, 0x3d), 0.4f, bg());
    // The first line of the match has to be tinted up to the last column of the grid, not just to
    // the end of some text.
    const uint32_t last = view().terminal().term()->emulator.columns() - 1;
    EXPECT_TRUE(close_to(at(4, 0, 0.1, 0.1), bg()));
    EXPECT_TRUE(close_to(at(5, 0, 0.1, 0.1), other, 5));
    EXPECT_TRUE(close_to(at(last, 0, 0.5, 0.5), other, 5));
    EXPECT_TRUE(close_to(at(0, 1, 0.5, 0.5), other, 5));
    EXPECT_TRUE(close_to(at(3, 2, 0.5, 0.5), other, 5));
    // Column 3 is the last one inside, so column 4 must be plain again.
    EXPECT_TRUE(close_to(at(4, 2, 0.5, 0.5), bg()));
}

TEST_F(Painted, CursorLooks) {
    struct Case {
        const char* name;
        const char* decscusr;
        bool focused;
        bool phase_visible;
        // where the cursor colour must be (fractions of the cell) and where it must not
        std::vector<std::pair<double, double>> lit;
        std::vector<std::pair<double, double>> dark;
    };
    // DECSCUSR 1 and 2 are the block, 4 the underline and 6 the beam; of these only 1 blinks. The
    // underline is looked for at 0.97 of the height and the beam at 0.05 of the width, with the
    // centre dark for both.
    const Case cases[] = {
        {"block", "\x1b[2 q", true, true, {{0.5, 0.5}, {0.1, 0.9}}, {}},
        {"underline", "\x1b[4 q", true, true, {{0.5, 0.97}}, {{0.5, 0.5}}},
        {"beam", "\x1b[6 q", true, true, {{0.05, 0.5}}, {{0.5, 0.5}}},
        {"blink dark phase", "\x1b[1 q", true, false, {}, {{0.5, 0.5}, {0.05, 0.05}}},
        {"unfocused block is an outline", "\x1b[2 q", false, true, {}, {{0.5, 0.5}}},
        {"unfocused in the dark phase too", "\x1b[1 q", false, false, {}, {{0.5, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the screen and starts at the top left in each case, so that after "ab" the cursor
        // stands on the empty cell of column 2, row 0.
        feed("\x1b[H\x1b[2Jab");
        feed(c.decscusr);
        if (c.focused)
            view().setFocus();
        else
            view().clearFocus();
        ASSERT_EQ(view().hasFocus(), c.focused);
        view().render();
        // The phase is set after render(), so the image taken next is painted with it. origin and
        // cell still hold from SetUp, since neither size nor font changes here.
        view().set_cursor_visible(c.phase_visible);
        image = view().grab().toImage();
        for (auto [fx, fy] : c.lit) EXPECT_TRUE(close_to(at(2, 0, fx, fy), cursor())) << fx << "," << fy;
        for (auto [fx, fy] : c.dark) EXPECT_TRUE(close_to(at(2, 0, fx, fy), bg())) << fx << "," << fy;
        // Without focus the outline must be there in either phase. It is looked for at the cell's
        // top left corner and at its last pixel on the lower right, one in from the corner of
        // column 3.
        if (!c.focused) {
            EXPECT_TRUE(near(cell_corner(2, 0), cursor())) << "no outline";
            EXPECT_TRUE(near(cell_corner(3, 0) + QPointF(-1, cell.height() - 1), cursor())) << "no outline";
        }
    }
}

TEST_F(Painted, BlockCursorRedrawsTheLetterInTheBackgroundColour) {
    // ESC [D steps back onto the full block just printed, so the cursor lies over a glyph that
    // fills its cell.
    feed("\x1b[2 q\u2588\x1b[D");
    view().set_cursor_visible(true);
    grab();
    // The full block fills its whole cell, so the cursor's block is covered edge to edge.
    for (auto [fx, fy] : {std::pair{0.5, 0.5}, {0.5, 0.02}, {0.5, 0.98}, {0.02, 0.5}, {0.98, 0.5}})
        EXPECT_TRUE(close_to(at(0, 0, fx, fy), bg())) << fx << "," << fy << " " << describe(at(0, 0, fx, fy));
    // A letter leaves the cursor colour around it.
    feed("\x1b[2;1HM\x1b[D");
    grab();
    // The M, on the second row, does not reach the top edge of its cell, so a sample at 0.02 of
    // the height shows the cursor's block itself.
    EXPECT_TRUE(close_to(at(0, 1, 0.5, 0.02), cursor())) << describe(at(0, 1, 0.5, 0.02));
}

TEST_F(Painted, HiddenCursorAndScrolledBackDrawNothing) {
    feed("\x1b[?25lab");
    grab();
    // The hidden cursor stands after "ab", in column 2, so that cell must be plain background.
    EXPECT_TRUE(close_to(at(2, 0), bg()));
    feed("\x1b[?25h");
    // More lines than the widget has rows, so there is history to scroll back into.
    for (int i = 0; i < 60; ++i) feed("line\r\n");
    {
        auto& shared = *view().terminal().term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.scroll_display(1);
    }
    view().set_cursor_visible(true);
    grab();
    const auto cur = view().terminal().term()->emulator.cursor().point;
    // Scrolling back by one line moves the screen's contents down a row, so the cursor's cell
    // would be found at its line plus one.
    EXPECT_TRUE(close_to(at(cur.column, uint32_t(cur.line) + 1), bg()))
        << "a cursor was drawn while scrolled back";
}

TEST_F(Painted, WideCharacterAndUnderlines) {
    // A wide character, underlined: one glyph over two cells, the underline under both, nothing after.
    feed("\x1b[4m\u4e2d\x1b[0m \x1b[4m  \x1b[0m\x1b[9mx\x1b[0m");
    grab();
    // One and a half pixels above the bottom of the cell, as a fraction: with a height of 18, 1 -
    // 1.5 / 18 = 0.917.
    const double underline_fy = 1 - 1.5 / cell.height();
    EXPECT_TRUE(close_to(at(0, 0, 0.5, underline_fy), fg(), 8));
    EXPECT_TRUE(close_to(at(1, 0, 0.5, underline_fy), fg(), 8)) << "underline not under the second half";
    EXPECT_TRUE(close_to(at(2, 0, 0.5, underline_fy), bg())) << "the space after has no underline";
    // The wide character takes columns 0 and 1 and the plain space column 2, so the underlined
    // blanks begin in column 3.
    EXPECT_TRUE(close_to(at(3, 0, 0.5, underline_fy), fg(), 8)) << "underlined blanks show the underline";
    // Samples the second cell down to 0.8 of its height, above the underline, so a pixel that is
    // not background must belong to the glyph.
    bool glyph_in_second_half = false;
    for (double fx = 0.05; fx < 1; fx += 0.1)
        for (double fy = 0.1; fy < 0.8; fy += 0.05) glyph_in_second_half |= !close_to(at(1, 0, fx, fy), bg());
    EXPECT_TRUE(glyph_in_second_half) << "the wide glyph does not reach its second cell";
    if (!glyph_in_second_half) image.save("/tmp/korvid-wide.png");
}

TEST_F(Painted, PreeditTextCoversAtLeastOneCell) {
    feed("ab");
    // Set directly, as an input method would during composition. The text is drawn at the cursor,
    // in column 2 after "ab".
    view().marked_text = QString("x");
    // With the cursor out of the way, its colour cannot be mistaken for the tint.
    view().set_cursor_visible(false);
    grab();
    const QColor tint = blend(fg(), 0.22f, bg());
    // The upper right of the cell is clear of the x, so the tint there shows that the whole cell
    // is covered and not just the letter.
    EXPECT_TRUE(close_to(at(2, 0, 0.9, 0.1), tint, 5)) << describe(at(2, 0, 0.9, 0.1));
    // With the find bar open the grid shows no pre-edit text.
    view().find_open = true;
    grab();
    EXPECT_TRUE(close_to(at(2, 0, 0.9, 0.1), bg()));
}

TEST_F(Painted, OscColourOverridesTheDefaults) {
    // OSC 11 sets the background and OSC 12 the cursor colour.
    feed("\x1b]11;rgb:00/00/80\x07\x1b]12;rgb:ff/00/00\x07");
    view().set_cursor_visible(true);
    grab();
    EXPECT_TRUE(close_to(at(5, 5), QColor(0, 0, 0x80)));
    // Nothing was printed, so the block cursor is still in the first cell.
    EXPECT_TRUE(close_to(at(0, 0), QColor(0xff, 0, 0)));
}

TEST_F(Painted, GridFollowsTheWidgetAndResizesThePtyFirst) {
    std::vector<std::pair<uint16_t, uint16_t>> calls;
    std::vector<uint32_t> emulator_cols_at_call;
    view().on_resize([&](uint16_t cols, uint16_t rows) {
        calls.emplace_back(cols, rows);
        // Notes how wide the emulator is at the moment of the call, which shows later whether the
        // PTY was told first.
        emulator_cols_at_call.push_back(view().terminal().term()->emulator.columns());
    });
    view().resize(480, 320);
    grab();
    EXPECT_TRUE(calls.empty()) << "same size: no resize";
    view().resize(300, 200);
    grab();
    ASSERT_EQ(calls.size(), 1u);
    // The expected grid comes from the new widget size, the padding and the cell measured by
    // grab(), so the test relies on no fixed font metrics.
    auto [cols, rows] = grid_size_for(QRectF(0, 0, 300, 200), view().config().padding, float(cell.width()),
                                      float(cell.height()));
    EXPECT_EQ(calls[0], std::make_pair(uint16_t(cols), uint16_t(rows)));
    // The old width was still in place during the call. The new one is checked only after the
    // paint.
    EXPECT_NE(emulator_cols_at_call[0], cols) << "the emulator was resized before the PTY";
    EXPECT_EQ(view().terminal().term()->emulator.columns(), cols);
    view().resize(5, 5);
    grab();
    // No cell fits into 5 by 5 pixels, yet the grid must not fall below one column and one row.
    EXPECT_EQ(calls.back(), std::make_pair(uint16_t(1), uint16_t(1)));
}

TEST_F(Painted, BoldCellsUseTheBoldFace) {
    feed("MMMM\x1b[1mMMMM\x1b[0m");
    view().clearFocus();
    grab();
    // Counts sample points over four cells that differ from the background by more than 40 in some
    // channel. The high tolerance leaves out faint smoothing at the edges of the letters.
    auto ink = [&](uint32_t first_col) {
        int n = 0;
        for (uint32_t col = first_col; col < first_col + 4; ++col)
            for (double fx = 0; fx < 1; fx += 0.05)
                for (double fy = 0; fy < 1; fy += 0.05) n += !close_to(at(col, 0, fx, fy), bg(), 40);
        return n;
    };
    // Columns 4 to 7 are bold. They need over a tenth more ink than columns 0 to 3: with 500
    // regular points, more than 550.
    EXPECT_GT(ink(4), ink(0) * 11 / 10) << "bold text has no more ink than regular text";
}

TEST_F(Painted, FindBarUsesThePanelColours) {
    feed("text");
    view().open_find();
    grab();
    auto* bar = view().findChild<QWidget*>("find-bar");
    ASSERT_TRUE(bar && bar->isVisible());
    const QColor panel = blend(fg(), 0.12f, bg());
    // A point five pixels from the bar's left end and half way down, to meet the panel and not the
    // controls on it.
    const QPoint inside = bar->geometry().topLeft() + QPoint(5, bar->height() / 2);
    EXPECT_TRUE(close_to(image.pixelColor(inside), panel, 4)) << describe(image.pixelColor(inside));
}

TEST_F(Painted, NewConfigurationShowsAtTheNextPaint) {
    TerminalConfig cfg = view().config();
    cfg.palette[TerminalPalette::BACKGROUND] = rgb_to_hsla(0x10, 0x40, 0x10);
    cfg.font_size = 24;
    cfg.line_height = 1.0f;
    // Copied now, because grab() overwrites `cell` with the new measurements.
    const QSizeF old_cell = cell;
    view().apply_config(cfg);
    grab();
    EXPECT_TRUE(close_to(at(3, 3), QColor(0x10, 0x40, 0x10))) << describe(at(3, 3));
    // From 14 to 24 px the width should grow by about 1.71, so 1.5 leaves room for rounding but
    // not for an unchanged font.
    EXPECT_GT(cell.width(), old_cell.width() * 1.5) << "the font size did not change";
}

TEST_F(Painted, FractionalFontSizesAreKept) {
    // 13.5 px must not paint at 14: the cell is measured from the font actually used.
    TerminalConfig cfg = view().config();
    // The cell measured in SetUp, at the test configuration's 14 px.
    const QSizeF at_14 = cell;
    cfg.font_size = 13.5f;
    view().apply_config(cfg);
    grab();
    // 13.5 / 14 is about 0.964. A size rounded up to 14 would give 1, which is 0.036 away and
    // outside both tolerances.
    EXPECT_NEAR(cell.width() / at_14.width(), 13.5 / 14, 0.01) << cell.width() << " vs " << at_14.width();
    EXPECT_NEAR(cell.height() / at_14.height(), 13.5 / 14, 0.02) << cell.height() << " vs " << at_14.height();
}

TEST(PaintedFaces, BoldItalicIsHeavierThanItalic) {
    // Geist Mono has no bold italic face: the italic face is emboldened. DejaVu has one.
    QFontDatabase::addApplicationFont(QStringLiteral(KORVID_FONT_DIR "/GeistMono-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(KORVID_FONT_DIR "/GeistMono-Bold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(KORVID_FONT_DIR "/GeistMono-Italic.ttf"));
    for (const char* family : {"Geist Mono", "DejaVu Sans Mono"}) {
        TerminalConfig cfg = test_config();
        cfg.font_family = family;
        auto live = start_view("exec sleep 60", cfg);
        live->view->resize(480, 200);
        live->view->set_cursor_visible(false);
        QImage probe(live->view->size(), QImage::Format_ARGB32_Premultiplied);
        // This first paint only sizes the grid. The text is fed afterwards, so that it is laid out
        // at the final width.
        live->view->render(&probe);
        // The first m after each number ends the escape sequence, so both runs read "mmmmwwww".
        // Columns 0 to 7 are italic, and columns 8 to 15 add bold to the italic still in force.
        live->view->terminal().process("\x1b[?25l\x1b[3mmmmmwwww\x1b[1mmmmmwwww\x1b[0m");
        QImage image(live->view->size(), QImage::Format_ARGB32_Premultiplied);
        live->view->render(&image);
        const GridLayout g = live->view->layout()->get();
        const QColor bg = to_qcolor(cfg.palette[TerminalPalette::BACKGROUND]).toRgb();
        // Counts the inked pixels of eight cells from `first_col`, over the full height of the
        // first row.
        auto ink = [&](int first_col) {
            int n = 0;
            for (int x = int(g.origin.x() + first_col * g.cell_size.width());
                 x < int(g.origin.x() + (first_col + 8) * g.cell_size.width()); ++x)
                for (int y = int(g.origin.y()); y < int(g.origin.y() + g.cell_size.height()); ++y)
                    n += close_to(image.pixelColor(x, y), bg, 40) ? 0 : 1;
            return n;
        };
        // Both runs hold the same letters, so the extra ink can come only from the heavier face.
        EXPECT_GT(ink(8), ink(0) * 11 / 10) << family << ": bold italic has no more ink than italic";
    }
}

// Boxes of every line kind, drawn at two line heights and two device pixel
// ratios: the lines run through every row and column boundary without a gap.
TEST(PaintedBoxes, LinesJoinAcrossCells) {
    // Rows 0 to 4 hold four boxes side by side, each four columns wide: light, heavy, double and
    // rounded. Rows 5 and 6 hold half and full blocks in three groups of four columns.
    const char* box =
        "\x1b[?25l\x1b[H"
        "┌──┐┏━━┓╔══╗╭──╮\r\n"
        "│  │┃  ┃║  ║│  │\r\n"
        "├──┤┣━━┫╠══╣├──┤\r\n"
        "│  │┃  ┃║  ║│  │\r\n"
        "└──┘┗━━┛╚══╝╰──╯\r\n"
        "▀▀▀▀▄▄▄▄████\r\n"
        "▄▄▄▄▀▀▀▀████";
    for (float line_height : {1.0f, 1.7f}) {
        for (qreal dpr : {1.0, 2.0}) {
            TerminalConfig cfg = test_config();
            cfg.line_height = line_height;
            auto live = start_view("exec sleep 60", cfg);
            TerminalView& view = *live->view;
            view.resize(400, 300);
            QImage probe(view.size(), QImage::Format_ARGB32_Premultiplied);
            view.render(&probe);  // sizes the grid
            view.terminal().process(box);
            // The image has `dpr` times as many pixels each way. With the ratio set on it, the
            // view still paints in its own coordinates while lines land on the finer grid.
            QImage image(view.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::black);
            view.render(&image);
            const GridLayout g = view.layout()->get();
            const QColor fg = to_qcolor(cfg.palette[TerminalPalette::FOREGROUND]).toRgb();
            // Turns a position in columns and rows, fractions allowed, into a device pixel,
            // rounded down. With an origin of 0, cells 8 wide and a ratio of 2, column 1.5 is
            // pixel 24.
            auto device = [&](double col, double row) {
                return QPoint(int(std::floor((g.origin.x() + col * g.cell_size.width()) * dpr)),
                              int(std::floor((g.origin.y() + row * g.cell_size.height()) * dpr)));
            };
            auto lit = [&](QPoint p) { return close_to(image.pixelColor(p), fg, 8); };
            const std::string where =
                "line height " + std::to_string(line_height) + ", ratio " + std::to_string(dpr);
            for (int k = 0; k < 4; ++k) {
                const int c0 = 4 * k;
                // The left side: its first lit column in the middle of row 1, lit from row 1 to row 3.
                const QPoint mid = device(c0, 1.5);
                // The stroke's place in its cell depends on its kind and on the ratio, so it is
                // searched for from the cell's left edge. Reaching `right` means there is none.
                int x = mid.x();
                const int right = device(c0 + 1, 1.5).x();
                while (x < right && !lit(QPoint(x, mid.y()))) ++x;
                ASSERT_LT(x, right) << "box " << k << " has no left side, " << where;
                // From the middle of row 1 to the middle of row 3, the same pixel column has to be
                // lit across two row boundaries, through the junction in row 2.
                for (int y = mid.y(); y <= device(c0, 3.5).y(); ++y)
                    ASSERT_TRUE(lit(QPoint(x, y)))
                        << "gap in box " << k << "'s side at y " << y << ", " << where;
                // The middle bar of row 2: lit across the boundaries of columns 0 to 3.
                const QPoint bar = device(c0 + 1.5, 2);
                // The same search downwards: from the top of row 2, within column 1, for the first
                // lit pixel of the bar.
                int y = bar.y();
                const int below = device(c0 + 1.5, 3).y();
                while (y < below && !lit(QPoint(bar.x(), y))) ++y;
                ASSERT_LT(y, below) << "box " << k << " has no middle bar, " << where;
                // Starts just before the end of column 0 and stops just after the start of column
                // 3, so it crosses three column boundaries, including the joins with both sides.
                for (int xx = device(c0 + 0.9, 2).x(); xx <= device(c0 + 3.1, 2).x(); ++xx)
                    ASSERT_TRUE(lit(QPoint(xx, y)))
                        << "gap in box " << k << "'s bar at x " << xx << ", " << where;
            }
            // Half blocks (half edges may round either way: 2 device pixels of slack):
            // columns 0-3 lit in [5, 5.5) and [6.5, 7), dark between; columns 4-7 lit
            // from 5.5 to 6.5 across the row boundary; columns 8-11 lit from 5 to 7.
            for (int col = 0; col < 12; ++col) {
                const int x = device(col + 0.5, 5).x();
                // Checks one stretch of the column between two row positions, leaving out two
                // device pixels at each end.
                auto check = [&](double from, double to, bool on) {
                    for (int y = device(0, from).y() + 2; y <= device(0, to).y() - 2; ++y)
                        ASSERT_EQ(lit(QPoint(x, y)), on)
                            << "block column " << col << " y " << y << ", " << where;
                };
                if (col < 4) {
                    // An upper half block stands above a lower one here, so the two lit halves are
                    // kept apart by a dark stretch one row high.
                    check(5, 5.5, true);
                    check(5.5, 6.5, false);
                    check(6.5, 7, true);
                } else if (col < 8) {
                    // The lower half of row 5 and the upper half of row 6 meet, so a gap at the
                    // row boundary would show as a dark pixel.
                    check(5.5, 6.5, true);
                } else {
                    check(5, 7, true);
                }
            }
            for (int xx = device(0, 5).x(); xx < device(12, 5).x(); ++xx) {
                // Cell edges are rounded to whole device pixels.
                auto edge = [&](int k) {
                    return int(std::lround((g.origin.x() + k * g.cell_size.width()) * dpr));
                };
                // In row 5 only columns 4 to 7 have their lower half filled, so they are sampled
                // at three quarters of the height and the others at one quarter.
                const bool lower = xx >= edge(4) && xx < edge(8);
                ASSERT_TRUE(lit(QPoint(xx, device(0, lower ? 5.75 : 5.25).y())))
                    << "seam at x " << xx << ", " << where;
            }
        }
    }
}

// The shaping memos (the lasting one for single characters, the two generations
// for clusters, the advances by glyph) give the same glyphs as a fresh font set,
// for every face and width, after the generations have turned over many times.
TEST(ShapingMemo, AgreesWithAFreshFontSetAfterManyGenerations) {
    const QString family = QStringLiteral("DejaVu Sans Mono");
    // A fractional size, so that a rounded size or advance would show up in the comparison.
    const float size = 14.6667f;
    struct Case {
        std::u32string text;
        bool bold, italic, wide;
    };
    // Covers the four faces, a letter with combining marks, wide characters, emoji, a variation
    // selector and a flag made of two code points.
    const std::vector<Case> cases = {
        {U"a", false, false, false},
        {U"a", true, false, false},
        {U"a", false, true, false},
        {U"a", true, true, false},
        {U"\u00e9", false, false, false},
        {U"e\u0301\u0323", false, false, false},
        {U"\u4e2d", false, false, true},
        {U"\u4e2d", true, false, true},
        {U"\u3042", false, false, true},
        {U"\U0001F600", false, false, true},
        {U"\u2764\ufe0f", false, false, true},
        {U"\U0001F1EB\U0001F1F7", false, false, true},
        {U"\u03b1", false, true, false},
        {U"\ua8e0", false, false, false},  // a lone mark that no font has
    };
    // Each set numbers its faces for itself, so the numbers are not compared. The fonts behind
    // them are: size, weight and style, and the family where the font has a size at all.
    auto same = [](const ShapedCell& a, const ShapedCell& b, FontSet& fa, FontSet& fb) {
        if (a.glyphs.size() != b.glyphs.size() || a.advance != b.advance || a.own_face != b.own_face)
            return false;
        for (size_t i = 0; i < a.glyphs.size(); ++i) {
            const ShapedGlyph &x = a.glyphs[i], &y = b.glyphs[i];
            if (x.glyph != y.glyph || x.embolden != y.embolden || x.x != y.x || x.y != y.y) return false;
            const QRawFont &rx = fa.face(x.face), &ry = fb.face(y.face);
            if (rx.pixelSize() != ry.pixelSize() || rx.weight() != ry.weight() || rx.style() != ry.style())
                return false;
            if (fa.face(x.face).pixelSize() > 0 &&
                fa.face(x.face).familyName() != fb.face(y.face).familyName())
                return false;
        }
        return true;
    };
    FontSet busy;
    busy.ensure(family, size);
    // Each round shapes the cases again before the flood, so they are looked up in memos of
    // different ages and not only when new.
    for (int round = 0; round < 3; ++round) {
        busy.begin_paint();
        for (const Case& c : cases) busy.shape(c.text, c.bold, c.italic, c.wide);
        // Enough other clusters and characters to turn the generations over.
        for (char32_t ch = 0x4e00 + round * 20000; ch < 0x4e00 + round * 20000 + 20000; ++ch) {
            // A letter and a combining mark, both derived from `ch`. 0x4e00 is 19968, which leaves
            // 0 by 26 and 32 by 112, so the first cluster is "a" with U+0320. The pairs repeat
            // after 1456 steps.
            const char32_t cluster[2] = {U'a' + (ch % 26), 0x300 + (ch % 0x70)};
            busy.shape(std::u32string_view(cluster, 2), false, false, false);
            // Every fourth character is also shaped alone and wide: 5000 in each round, to load
            // the memo for single characters.
            if (ch % 4 == 0) busy.shape(std::u32string_view(&ch, 1), false, false, true);
            // The flood is spread over many paints, as in real use, instead of falling into a
            // single one.
            if (ch % 1000 == 0) busy.begin_paint();
        }
    }
    busy.begin_paint();
    for (const Case& c : cases) {
        // A new set for each case, so the reference cannot depend on anything shaped before it.
        FontSet fresh;
        fresh.ensure(family, size);
        fresh.begin_paint();
        const ShapedCell& want = *fresh.shape(c.text, c.bold, c.italic, c.wide);
        const ShapedCell& got = *busy.shape(c.text, c.bold, c.italic, c.wide);
        // Holds for the lone mark as well: text that no font has must still give something to
        // draw.
        EXPECT_FALSE(want.glyphs.empty());
        EXPECT_TRUE(same(got, want, busy, fresh))
            << "text U+" << std::hex << uint32_t(c.text.front()) << " bold " << c.bold << " italic "
            << c.italic << " wide " << c.wide;
    }
}

// A row of the same wide character: every glyph sits at the same place in its
// two cells, so the letters are evenly spaced (pitches differ by at most the one
// pixel that rounding cell edges to the pixel grid leaves).
TEST(PaintedWide, RepeatedWideGlyphsAreEvenlySpaced) {
    // Whole and fractional sizes, since a cell width that is not a whole number is where uneven
    // rounding would show.
    for (float size : {14.0f, 14.6667f, 15.5f, 17.0f}) {
        TerminalConfig cfg = test_config();
        cfg.font_size = size;
        auto live = start_view("exec sleep 60", cfg);
        live->view->resize(900, 120);
        live->view->set_cursor_visible(false);
        QImage probe(live->view->size(), QImage::Format_ARGB32_Premultiplied);
        live->view->render(&probe);
        std::string row = "\x1b[?25l\x1b[H";
        // The 24 characters take 48 columns of the first row.
        for (int i = 0; i < 24; ++i) row += "\u4e2d";
        live->view->terminal().process(row);
        QImage image(live->view->size(), QImage::Format_ARGB32_Premultiplied);
        live->view->render(&image);
        const GridLayout g = live->view->layout()->get();
        const QColor bg = to_qcolor(cfg.palette[TerminalPalette::BACKGROUND]).toRgb();
        std::vector<int> lefts;
        for (int i = 0; i < 24; ++i) {
            // The span of both cells is rounded outwards, so ink on a partly covered edge pixel is
            // not missed.
            const int from = int(std::floor(g.origin.x() + 2 * i * g.cell_size.width()));
            const int to = int(std::ceil(g.origin.x() + 2 * (i + 1) * g.cell_size.width()));
            int left = -1;
            // Goes through the pixel columns from the left and stops at the first one with ink in
            // it.
            for (int x = from; x < to && left < 0; ++x)
                for (int y = int(g.origin.y()); y < int(g.origin.y() + g.cell_size.height()); ++y)
                    if (!close_to(image.pixelColor(x, y), bg, 60)) {
                        left = x;
                        break;
                    }
            // Without ink, `left` would stay -1 and spoil the distances to both neighbours.
            ASSERT_GE(left, 0) << "no ink in wide cell " << i << " at " << size << " px";
            lefts.push_back(left);
        }
        int low = INT32_MAX, high = 0;
        // Starts at the second glyph, since a pitch needs one before it. With cells 8.43 wide the
        // true pitch is 16.86, so pixels give 16 or 17 and a difference of 1.
        for (size_t i = 1; i < lefts.size(); ++i) {
            low = std::min(low, lefts[i] - lefts[i - 1]);
            high = std::max(high, lefts[i] - lefts[i - 1]);
        }
        EXPECT_LE(high - low, 1) << "at " << size << " px the pitch of the wide glyphs runs from " << low
                                 << " to " << high << " pixels (cell " << g.cell_size.width() << ")";
    }
}

// Past the paint's shaping deadline, text shaped before is still drawn and text
// never shaped waits for a later paint; every paint shapes a few new texts all
// the same, and a paint without a deadline shapes everything, as before.
TEST(ShapingDeadline, NewTextWaitsKnownTextDoesNot) {
    const QString family = QStringLiteral("DejaVu Sans Mono");
    FontSet fonts;
    fonts.ensure(family, 14);
    fonts.begin_paint();
    // These two texts are shaped with no deadline, which makes them the known ones later on.
    ASSERT_FALSE(fonts.shape(U"\u4e2d", false, false, true)->glyphs.empty());
    ASSERT_FALSE(fonts.shape(U"e\u0301", false, false, false)->glyphs.empty());

    // A deadline one second ago is already over when the paint begins, so only the guaranteed
    // minimum of new texts can be shaped.
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    fonts.begin_paint(past);
    std::vector<std::u32string> fresh;
    // Three times the minimum, so two paints past their deadline still leave a third of the texts
    // unshaped.
    for (char32_t ch = 0x5000; ch < 0x5000 + 3 * FontSet::min_shaped_per_paint; ++ch)
        fresh.emplace_back(1, ch);
    size_t shaped = 0;
    // shape() returns null for a text put off to a later paint, so this counts the ones that could
    // be drawn.
    for (const auto& text : fresh) shaped += fonts.shape(text, false, false, true) ? 1 : 0;
    EXPECT_EQ(shaped, FontSet::min_shaped_per_paint);
    EXPECT_TRUE(fonts.deferred());
    EXPECT_EQ(fonts.shape(U"a\u0308", false, false, false), nullptr) << "a new cluster waits too";
    // Known texts are still returned after this paint's allowance for new ones is used up.
    EXPECT_NE(fonts.shape(U"\u4e2d", false, false, true), nullptr);
    EXPECT_NE(fonts.shape(U"e\u0301", false, false, false), nullptr);

    // The next budgeted paint goes on where this one stopped.
    fonts.begin_paint(past);
    // begin_paint clears the mark left by the paint before, so it speaks only for the paint under
    // way.
    EXPECT_FALSE(fonts.deferred());
    shaped = 0;
    for (const auto& text : fresh) shaped += fonts.shape(text, false, false, true) ? 1 : 0;
    // The third shaped last time is known and costs nothing, and the allowance goes to the next
    // third: together twice the minimum.
    EXPECT_EQ(shaped, 2 * FontSet::min_shaped_per_paint);

    // An hour ahead is out of reach for the test, so this paint has to shape everything that is
    // left.
    fonts.begin_paint(std::chrono::steady_clock::now() + std::chrono::hours(1));
    FontSet reference;
    reference.ensure(family, 14);
    reference.begin_paint();
    for (const auto& text : fresh) {
        const ShapedCell* got = fonts.shape(text, false, false, true);
        ASSERT_NE(got, nullptr);
        const ShapedCell& want = *reference.shape(text, false, false, true);
        ASSERT_EQ(got->glyphs.size(), want.glyphs.size());
        // Text that was put off must end with the same glyph as text shaped at once by a set that
        // never had a deadline.
        EXPECT_EQ(got->glyphs.front().glyph, want.glyphs.front().glyph);
    }
    // The cluster turned away in the first late paint is shaped now: being put off is not
    // remembered as a failure.
    EXPECT_NE(fonts.shape(U"a\u0308", false, false, false), nullptr);
    EXPECT_FALSE(fonts.deferred());
}

// A screen of characters never drawn before, painted with no time for shaping:
// each paint draws a few more of them and the last draws the screen as a paint
// without a budget does.
TEST(ShapingDeadline, PaintsFillTheScreenInAFewFrames) {
    TerminalConfig cfg = test_config();
    // A terminal of 40 columns and 4 rows without a view or a shell, so nothing else can paint or
    // print.
    Terminal terminal(40, 4, TerminalListener(make_terminal_event_channel().first), 100, 0, false);
    std::string text = "\x1b[?25l";
    for (char32_t ch = 0x6000; ch < 0x6000 + 60; ++ch)  // 60 wide characters: three rows
        text += QString::fromUcs4(&ch, 1).toStdString();
    terminal.process(text);
    SharedEmulator& shared = *terminal.term();
    // Each call makes a new snapshot and image. Only the font set passes from one call to the
    // next, so progress between frames can come from nowhere else.
    auto paint = [&](FontSet& fonts, std::optional<std::chrono::milliseconds> budget) {
        PaintSnapshot s;
        s.font_family = QString::fromStdString(cfg.font_family);
        s.font_size = cfg.font_size;
        s.palette = cfg.palette;
        s.emulator = EmulatorAccess{&shared.mutex, &shared.emulator};
        // No value means no limit on shaping. Zero milliseconds means the time is up as soon as
        // the paint starts.
        s.shaping_budget = budget;
        QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        paint_terminal(p, QRectF(0, 0, 400, 120), s, fonts);
        return image;
    };
    FontSet whole_fonts;
    const QImage whole = paint(whole_fonts, std::nullopt);
    EXPECT_FALSE(whole_fonts.deferred());

    // A second set that knows no text yet. Reusing the first would find every character already
    // shaped.
    FontSet fonts;
    QImage image = paint(fonts, std::chrono::milliseconds(0));
    int frames = 1;
    EXPECT_TRUE(fonts.deferred());
    EXPECT_NE(image, whole);
    // The bound ends the loop even if a paint keeps putting text off, and the frame count below
    // then fails.
    while (fonts.deferred() && frames < 10) {
        image = paint(fonts, std::chrono::milliseconds(0));
        ++frames;
    }
    // The characters known after each frame are 16, 32, 48 and 60, so the fourth is the first that
    // puts nothing off.
    EXPECT_EQ(frames, 4) << "60 new characters at 16 a paint";
    // Compares every pixel: spreading the work over frames must leave no trace in the finished
    // screen.
    EXPECT_EQ(image, whole);
}
