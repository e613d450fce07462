// Row cells and links read from a real emulator fed with escape sequences.
#include <gtest/gtest.h>

#include "terminal-view/emulator/colors.h"
#include "terminal-view/emulator/terminal.h"
#include "terminal-view/input/links.h"
#include "tests/terminal_logic/terminal_fixture.h"

namespace korvid {
namespace {

using Screen = testing::TerminalFixture;

// Alpha is compared too, because dim text differs from normal text only there.
void expect_color(const Hsla& got, const Hsla& want, const std::string& what) {
    EXPECT_NEAR(got.h, want.h, 1e-6) << what;
    EXPECT_NEAR(got.s, want.s, 1e-6) << what;
    EXPECT_NEAR(got.l, want.l, 1e-6) << what;
    EXPECT_NEAR(got.a, want.a, 1e-6) << what;
}

TEST(RowCells, InverseDimAndOverrides) {
    const auto p = TerminalPalette::make_default();
    // Colours are resolved when the row is read, not when the text is written, so the OSC 4 sent
    // after X still changes X.
    Screen s(10, 2, "\x1b[7;2;31;42mX\x1b[0m\x1b]4;1;rgb:12/34/56\x07\x1b[31mA\x1b[38;5;1mB\x1b[1;31mC");
    std::vector<RenderCell> cells;
    collect_row_cells(0, 0, 4, s.grid(), p, s.grid().color_overrides(), std::nullopt, cells);
    ASSERT_EQ(cells.size(), 4u);

    EXPECT_EQ(cells[0].ch, U'X');
    EXPECT_EQ(cells[0].flags & (vt::flags::INVERSE | vt::flags::DIM), vt::flags::INVERSE | vt::flags::DIM);
    // Inverse swaps the colours first and dim then fades whichever one became the text. The fade
    // is in alpha; the lightness stays that of slot 258.
    Hsla green_text = p[258];  // the background reference (named green) as text at 0.6 alpha
    green_text.a = 0.6f;
    expect_color(cells[0].fg, green_text, "inverse + dim fg");
    // The foreground reference (named red) is the background; OSC 4 below redefines red for
    // every cell that names it.
    expect_color(cells[0].bg, rgb_to_hsla(0x12, 0x34, 0x56), "inverse + dim bg");

    expect_color(cells[1].fg, rgb_to_hsla(0x12, 0x34, 0x56), "SGR 31 after OSC 4");
    expect_color(cells[2].fg, p[1], "38;5;1 keeps slot 1");
    // Bold does not switch named red to its bright variant, which would be slot 265.
    expect_color(cells[3].fg, rgb_to_hsla(0x12, 0x34, 0x56), "bold keeps the named colour");
    EXPECT_TRUE(cells[3].flags & vt::flags::BOLD);
    expect_color(cells[1].bg, p[273], "default background");
    for (const auto& c : cells) EXPECT_FALSE(c.selected);

    cells.clear();
    // Of the requested columns 8 to 49 only 8 and 9 exist in a grid ten wide.
    collect_row_cells(0, 8, 50, s.grid(), p, s.grid().color_overrides(), std::nullopt, cells);
    EXPECT_EQ(cells.size(), 2u) << "clipped to the grid width";
}

TEST(RowCells, DefaultColoursFollowOsc10And11) {
    const auto p = TerminalPalette::make_default();
    // The literal is split before the "a" because \x07a would be read as one hex escape.
    Screen s(10, 2,
             "\x1b]10;rgb:ff/80/00\x07\x1b]11;#000080\x07"
             "a\x1b[1mb\x1b[0;2mc\x1b[0;7md");
    std::vector<RenderCell> cells;
    collect_row_cells(0, 0, 4, s.grid(), p, s.grid().color_overrides(), std::nullopt, cells);
    ASSERT_EQ(cells.size(), 4u);
    const Hsla orange = rgb_to_hsla(0xff, 0x80, 0x00), navy = rgb_to_hsla(0x00, 0x00, 0x80);
    expect_color(cells[0].fg, orange, "OSC 10 foreground");
    expect_color(cells[0].bg, navy, "OSC 11 background");
    expect_color(cells[1].fg, orange, "bold keeps the foreground");
    // Dim fades the overridden foreground, not the palette's.
    Hsla faint = orange;
    faint.a = 0.6f;
    expect_color(cells[2].fg, faint, "dim foreground");
    expect_color(cells[3].fg, navy, "inverse");
    expect_color(cells[3].bg, orange, "inverse");
}

TEST(RowCells, SelectionMarksSimpleAndBlockRanges) {
    const auto p = TerminalPalette::make_default();
    Screen s(6, 4, "");
    // Draws one row's selection as text, one character per column, so a failure shows the wrong
    // columns directly.
    auto marks = [&](int32_t line, const vt::SelectionRange& range) {
        std::vector<RenderCell> cells;
        collect_row_cells(line, 0, 6, s.grid(), p, s.grid().color_overrides(), range, cells);
        std::string out;
        for (const auto& c : cells) out += c.selected ? '#' : '.';
        return out;
    };
    const vt::SelectionRange simple{{0, 2}, {2, 3}, false};
    const vt::SelectionRange block{{0, 2}, {2, 3}, true};
    const std::tuple<const char*, const vt::SelectionRange*, int32_t, std::string> cases[] = {
        {"simple first", &simple, 0, "..####"}, {"simple middle", &simple, 1, "######"},
        {"simple last", &simple, 2, "####.."},  {"simple outside", &simple, 3, "......"},
        {"block first", &block, 0, "..##.."},   {"block middle", &block, 1, "..##.."},
        {"block last", &block, 2, "..##.."},    {"block outside", &block, 3, "......"},
    };
    for (const auto& [what, range, line, want] : cases) EXPECT_EQ(marks(line, *range), want) << what;
}

// The second sequence, with an empty URI, closes the hyperlink; without it the text after the
// label would belong to the link as well.
std::string osc8(std::string_view uri, std::string_view label) {
    return "\x1b]8;;" + std::string(uri) + "\x1b\\" + std::string(label) + "\x1b]8;;\x1b\\";
}

TEST(LinkAt, Osc8Hyperlinks) {
    {
        Screen s(20, 3, "ab " + osc8("https://a.org/x", "label") + " cd");
        // Mind the argument order: link_at takes the column before the line, while
        // same_hyperlink_at and vt::Point put the line first.
        const auto link = link_at(s.grid(), 5, 0);
        ASSERT_TRUE(link);
        // After "ab " the label fills columns 3 to 7, and the end point is the last cell of the
        // link, not the one past it. The URI comes from the escape sequence, not from the label.
        EXPECT_EQ(*link, (LinkAt{"https://a.org/x", {0, 3}, {0, 7}, true}));
        EXPECT_FALSE(link_at(s.grid(), 1, 0));
        EXPECT_TRUE(same_hyperlink_at(s.grid(), 0, 3, "https://a.org/x"));
        EXPECT_FALSE(same_hyperlink_at(s.grid(), 0, 3, "https://a.org/y"));
        EXPECT_FALSE(same_hyperlink_at(s.grid(), 0, 8, "https://a.org/x"));
    }
    {
        // A file:// hyperlink is never a link, even over text that looks like a web address.
        Screen s(40, 3, osc8("file:///etc/passwd", "https://example.org"));
        EXPECT_FALSE(link_at(s.grid(), 10, 0));
    }
    {
        // A label wrapped over two rows is extended along the pointer's row only.
        Screen s(10, 3, "1234567" + osc8("http://h/", "abcdefgh"));
        // Seven digits leave columns 7 to 9 for "abc", and "defgh" continues in columns 0 to 4 of
        // the next row.
        const auto first = link_at(s.grid(), 8, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->start, (vt::Point{0, 7}));
        EXPECT_EQ(first->end, (vt::Point{0, 9}));
        const auto second = link_at(s.grid(), 1, 1);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->start, (vt::Point{1, 0}));
        EXPECT_EQ(second->end, (vt::Point{1, 4}));
    }
}

TEST(LinkAt, TextUrlsOverWrappedRows) {
    // 25 characters over rows of 10: three rows.
    const std::string url = "https://example.org/abcde";
    // The URL starts on row 1 and its last five characters end at row 3, column 4. Pointing at any
    // of its three rows must give the same whole link, unlike a wrapped hyperlink label.
    Screen s(10, 5, "\r\n" + url + " tail");
    for (auto [line, col] : {std::pair{1, 0u}, {2, 5u}, {3, 4u}}) {
        const auto link = link_at(s.grid(), col, line);
        ASSERT_TRUE(link) << line << "," << col;
        EXPECT_EQ(*link, (LinkAt{url, {1, 0}, {3, 4}, true})) << line << "," << col;
    }
    EXPECT_FALSE(link_at(s.grid(), 7, 3));  // "tail"
    EXPECT_FALSE(link_at(s.grid(), 0, 0));  // the blank row above
}

TEST(LinkAt, LongWrappedUrlIsCutEightRowsFromThePointer) {
    // 8 + 192 = 200 characters over rows of 10: rows 0..19.
    const std::string url = "https://" + std::string(192, 'x');
    Screen s(10, 24, url);
    const auto link = link_at(s.grid(), 3, 2);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->start, (vt::Point{0, 0}));
    // From row 2 the search goes down eight rows to row 10, so rows 0 to 10 yield 11 * 10 = 110
    // characters of the URL.
    EXPECT_EQ(link->end, (vt::Point{10, 9}));
    EXPECT_EQ(link->uri, url.substr(0, 110));
    // From row 12 the search goes back only to row 4, where there are just x characters and no
    // scheme to start a link.
    EXPECT_FALSE(link_at(s.grid(), 3, 12)) << "the scheme is more than 8 rows above";
}

TEST(LinkAt, PointsOutsideTheGridFindNothing) {
    Screen s(10, 3, "http://a.org/xyz");
    // Pairs are {line, column}: lines above and below the grid, then columns at and far past its
    // width.
    const std::pair<int32_t, uint32_t> outside[] = {{-1, 0}, {-500, 3}, {3, 0}, {99, 2}, {0, 10}, {1, 4000}};
    for (auto [line, col] : outside) EXPECT_FALSE(link_at(s.grid(), col, line)) << line << "," << col;
    // The 16-character URL wraps, so its last character sits at row 1, column 5; this shows the
    // grid does contain a link to be found.
    EXPECT_TRUE(link_at(s.grid(), 5, 1));
}

TEST(LinkAt, WideCharactersAndSchemes) {
    Screen s(40, 3, "see http://a.org/中文 ok\r\nfile:///etc/hosts and www.x.org");
    // "see " = 4 cells, "http://a.org/" = 13 cells: 中 at 17-18, 文 at 19-20.
    for (uint32_t col : {17u, 18u, 20u}) {
        const auto link = link_at(s.grid(), col, 0);
        ASSERT_TRUE(link) << col;
        // The end point names the first cell of the last wide character, column 19, although the
        // link is also found from its second cell at column 20. The URI holds each wide character
        // once.
        EXPECT_EQ(*link, (LinkAt{"http://a.org/中文", {0, 4}, {0, 19}, true})) << col;
    }
    EXPECT_FALSE(link_at(s.grid(), 21, 0));
    const auto file = link_at(s.grid(), 2, 1);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->uri, "file:///etc/hosts");
    // A file URL in plain text is still reported, but marked as not openable, whereas a file
    // hyperlink gives no link at all.
    EXPECT_FALSE(file->openable);
    const auto www = link_at(s.grid(), 25, 1);
    ASSERT_TRUE(www);
    EXPECT_EQ(www->uri, "https://www.x.org");
    EXPECT_TRUE(www->openable);
}

}  // namespace
}  // namespace korvid
