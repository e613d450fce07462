// Repainting only what changed: rows painted over the old screen must give exactly what a
// whole paint gives, and a view repaints nothing for a key until the echo comes back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

#include "common/test_util.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::spin;
using korvid::testing::start_view;
using korvid::testing::test_config;
using korvid::testing::wait_until;

namespace {

// A terminal painted into images the way the view paints into its backing store.
class Painter {
public:
    Painter(const char* font_family, float line_height) : terminal_(80, 24, listener(), 100, 0, false) {
        cfg_ = test_config();
        cfg_.font_family = font_family;
        cfg_.line_height = line_height;  // tight rows: tall glyphs reach into their neighbours
    }

    void feed(std::string_view bytes) { terminal_.process(bytes); }

    PaintSnapshot snapshot(bool cursor_visible) {
        SharedEmulator& shared = *terminal_.term();
        PaintSnapshot s;
        s.font_family = QString::fromStdString(cfg_.font_family);
        s.font_size = cfg_.font_size;
        s.line_height_factor = cfg_.line_height;
        s.palette = cfg_.palette;
        s.emulator = EmulatorAccess{&shared.mutex, &shared.emulator};
        s.focused = true;
        s.cursor_visible = cursor_visible;
        return s;
    }

    GridFrame capture(PaintSnapshot& s) {
        GridFrame frame;
        capture_for_paint(bounds(), s, fonts_, frame);
        return frame;
    }

    QImage whole(const PaintSnapshot& s, const GridFrame& frame) {
        QImage image(bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        paint_grid(p, bounds(), s, fonts_, frame);
        return image;
    }

    void rows(QImage& image, const PaintSnapshot& s, const GridFrame& frame, const RowSet& rows) {
        QPainter p(&image);
        paint_rows(p, bounds(), s, fonts_, frame, rows);
    }

    static QRectF bounds() { return QRectF(0, 0, 420, 230); }

private:
    static TerminalListener listener() { return TerminalListener(make_terminal_event_channel().first); }
    TerminalConfig cfg_;
    Terminal terminal_;
    FontSet fonts_;
};

struct ScreenChange {
    const char* name;
    std::string output;                // printed after the first screen
    bool cursor_blinks_off;            // the cursor's blink phase turns it off meanwhile
    int most_rows;                     // at most this many rows are repainted (0: any number)
    std::string on_first_screen = {};  // printed over the first screen before it is painted
};

std::string first_screen() {
    return "\x1b[H\x1b[2J"
           "plain text on the first row\r\n"
           "\x1b[44mblue background\x1b[0m and \x1b[1mbold\x1b[0m \x1b[3mitalic\x1b[0m\r\n"
           "wide \xe6\xbc\xa2\xe5\xad\x97 emoji \xf0\x9f\x98\x80 \xe2\x9d\xa4\xef\xb8\x8f flag "
           "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\r\n"
           "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90 box \xe2\x96\x88\xe2\x96\x91 blocks\r\n"
           "marks e\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x96\xcc\x96\xcc\x96\xcc\x96 stacked\r\n"
           "$ ";
}

}  // namespace

// Each change is painted two ways: only the rows frame_change names, painted over an
// image of the first screen, and the whole second screen from scratch. The two images
// must be the same pixel for pixel, and for small changes only a few rows are painted.
// Both in the monospace face and in one that stacks combining marks one above another
// (the monospace face draws them all at one height).
TEST(PartialRepaint, ChangedRowsOverTheOldScreenEqualAWholePaint) {
    const char* const monospace = "DejaVu Sans Mono";
    const char* const stacking = "DejaVu Sans";
    std::string tall = "\x1b[7;10H\x1b[4mZ";
    for (int i = 0; i < 10; ++i) tall += "\xcc\x81\xcc\x96";  // acute above, grave below, ten times
    // Thirty acute accents on one letter: in the stacking face a tower several rows taller
    // than the rows a changed row's repaint reaches.
    std::string stack = "a";
    for (int i = 0; i < 30; ++i) stack += "\xcc\x81";
    {
        QFont font(stacking);
        font.setPixelSize(test_config().font_size);
        QTextLayout layout(QString::fromStdString(stack), font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        float above = 0;
        for (const QGlyphRun& run : line.glyphRuns())
            above = std::max(above, float(line.ascent() - run.boundingRect().top()));
        ASSERT_GT(above, 3 * 1.4f * QFontMetricsF(font).height()) << "the accents stack in " << stacking;
    }
    const std::string towering = "\x1b[10;1H" + stack;
    const ScreenChange changes[] = {
        {"a typed character", "x", false, 1},
        {"a new line", "\r\n", false, 2},
        {"the cursor hidden", "\x1b[?25l", false, 1},
        {"the cursor's blink phase", "", true, 1},
        {"colours on one row", "\x1b[2;3H\x1b[41;97mred\x1b[0m\x1b[6;3H", false, 0},
        {"wide text and emoji erased", "\x1b[3;1H\x1b[2Kascii only\x1b[6;3H", false, 0},
        {"emoji written among ascii rows", "\x1b[1;5H\xf0\x9f\x98\x80\xf0\x9f\x8e\x89", false, 0},
        {"stacked marks erased", "\x1b[5;1H\x1b[2K\x1b[6;3H", false, 0},
        {"marks stacked far above and below", tall, false, 0},
        {"a stack taller than the reach written", towering + "\x1b[6;3H", false, 0},
        {"a stack taller than the reach erased", "\x1b[10;1H\x1b[2K\x1b[6;3H", false, 0,
         towering + "\x1b[6;3H"},
        {"the cursor on a stack taller than the reach", towering + "\x1b[D", false, 0},
        {"box shapes written", "\x1b[8;1H\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x94\x82", false, 0},
        {"underline and strikeout", "\x1b[4mund\x1b[9mstrike\x1b[0m", false, 1},
        {"the screen scrolled", std::string(30, '\n'), false, 0},
    };
    const std::pair<const char*, float> looks[] = {
        {monospace, 1.0f}, {monospace, 1.4f}, {stacking, 1.0f}, {stacking, 1.4f}};
    for (const auto& [family, line_height] : looks) {
        for (const ScreenChange& change : changes) {
            SCOPED_TRACE(std::string(change.name) + ", " + family + ", line height " +
                         std::to_string(line_height));
            Painter painter(family, line_height);
            painter.feed(first_screen());
            PaintSnapshot before_s = painter.snapshot(true);
            painter.capture(before_s);  // the grid takes the image's size
            painter.feed(change.on_first_screen);
            GridFrame before = painter.capture(before_s);
            QImage image = painter.whole(before_s, before);

            painter.feed(change.output);
            PaintSnapshot now_s = painter.snapshot(!change.cursor_blinks_off);
            GridFrame now = painter.capture(now_s);
            const FrameChange diff = frame_change(before, now, change.cursor_blinks_off);
            ASSERT_FALSE(diff.all);
            ASSERT_TRUE(diff.any());
            const int painted = int(std::count(diff.rows.begin(), diff.rows.end(), uint8_t(1)));
            // Rows of 1.0 are too tight for the font's ASCII glyphs: every row may reach out.
            if (change.most_rows > 0 && line_height > 1.0f) {
                EXPECT_LE(painted, change.most_rows);
            }
            EXPECT_LT(painted, int(now.rows)) << "a change this small repaints only some rows";

            painter.rows(image, now_s, now, diff.rows);
            const QImage whole = painter.whole(now_s, now);
            ASSERT_EQ(image.size(), whole.size());
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) differing += image.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels that differ from the whole paint";
        }
    }
}

TEST(PartialRepaint, NothingChangedNamesNoRowsAndOtherColoursNameAll) {
    Painter painter("DejaVu Sans Mono", 1.4f);
    painter.feed(first_screen());
    PaintSnapshot s = painter.snapshot(true);
    const GridFrame a = painter.capture(s);
    const GridFrame b = painter.capture(s);
    EXPECT_FALSE(frame_change(a, b, false).any());
    painter.feed("\x1b]11;#102030\x07");  // the program sets the default background
    const GridFrame c = painter.capture(s);
    EXPECT_TRUE(frame_change(b, c, false).all);
}

namespace {

// Counts the view's paints into the window and the rows of widget area they cover.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }

private:
    QWidget* widget_;
};

class Repaint : public ::testing::Test {
protected:
    void start(const std::string& script, const TerminalConfig& config = test_config()) {
        live = start_view(script, config);
        view().resize(480, 320);
        view().show();
        QApplication::setActiveWindow(&view());
        view().setFocus();
        ASSERT_TRUE(wait_until([&] { return view().hasFocus(); }));
    }
    // Waits until output and paints have settled for a while.
    void settle() {
        PaintWatch watch(&view());
        int last = -1;
        for (int i = 0; i < 100 && watch.paints != last; ++i) {
            last = watch.paints;
            spin(60);
        }
    }
    TerminalView& view() { return *live->view; }
    // What the window shows: the backing store, painted row by row.
    QImage on_screen() {
        return QGuiApplication::primaryScreen()
            ->grabWindow(view().winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage whole_paint() { return view().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::unique_ptr<korvid::testing::LiveView> live;
};

}  // namespace

// A key the program does not echo changes nothing on screen, so it paints nothing: a paint
// of its own would make the echo of the next output wait out the paint interval.
TEST_F(Repaint, AKeyWithoutEchoPaintsNothing) {
    start("stty -echo; printf 'ready'; exec sleep 60");
    ASSERT_TRUE(live->wait_for_text("ready"));
    settle();
    PaintWatch watch(&view());
    QTest::keyClick(&view(), Qt::Key_A);
    spin(150);
    EXPECT_EQ(watch.paints, 0);
}

// The echo of a typed key repaints the cursor's row, not the view, and what the window
// then shows is what a whole paint of the same screen shows.
TEST_F(Repaint, AnEchoRepaintsItsRowAndTheWindowMatchesAWholePaint) {
    start(
        "printf 'first row\\r\\n\\033[42mgreen\\033[0m \\346\\274\\242\\360\\237\\230\\200\\r\\n$ '; exec "
        "cat");
    ASSERT_TRUE(live->wait_for_text("$"));
    settle();
    const QRect cell = QRectF(QPointF(0, 0), view().layout()->get().cell_size).toAlignedRect();
    ASSERT_FALSE(cell.isEmpty());
    PaintWatch watch(&view());
    QTest::keyClick(&view(), Qt::Key_Q);
    ASSERT_TRUE(live->wait_for_text("$ q"));
    settle();
    EXPECT_GE(watch.paints, 1);
    EXPECT_LE(watch.region.boundingRect().height(), cell.height() + 2) << "one row's band";
    EXPECT_EQ(on_screen(), whole_paint());

    // More rows change: a line of output, the next prompt; then a cleared screen.
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(live->wait_for_text("$ q\nq"));
    settle();
    EXPECT_EQ(on_screen(), whole_paint());
    view().terminal().process("\x1b[2J\x1b[Hcleared");
    view().notify();
    settle();
    EXPECT_EQ(on_screen(), whole_paint());
}

// A letter under thirty accents, in a face that stacks them many rows high, then its row
// erased and the screen cleared, each change repainting only its rows: the window shows
// what a whole paint shows, no accents left above the erased row.
TEST_F(Repaint, AStackOfMarksErasedAndClearedLeavesNothingBehind) {
    TerminalConfig config = test_config();
    config.font_family = "DejaVu Sans";
    std::string stack = "a";
    for (int i = 0; i < 30; ++i) stack += "\\314\\201";
    start("printf '\\n\\n\\n\\n\\n\\n\\n\\n\\n" + stack + "\\r\\n$ '; exec cat", config);
    ASSERT_TRUE(live->wait_for_text("$"));
    settle();
    EXPECT_EQ(on_screen(), whole_paint());
    const std::pair<const char*, const char*> changes[] = {{"the row erased", "\x1b[10;1H\x1b[2K\x1b[11;3H"},
                                                           {"the screen cleared", "\x1b[H\x1b[2J"}};
    for (const auto& [name, output] : changes) {
        SCOPED_TRACE(name);
        view().terminal().process(output);
        view().notify();
        settle();
        EXPECT_EQ(on_screen(), whole_paint());
    }
}
