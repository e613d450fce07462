// OSC strings: titles and the title stack, colour overrides, hyperlinks, clipboard.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::Rgb;
using vt::testing::Term;

namespace {

using Titles = std::vector<std::optional<std::string>>;

// Events are compared in order, and nullopt stands for a reset to the default title. CSI 22 t
// pushes the current title and CSI 23 t pops it: "one" is pushed, "two" replaces it, and the pop
// reports "one" again. A pop with nothing pushed reports nothing.
TEST(Title, SetStripResetAndStack) {
    struct Case {
        const char* input;
        Titles events;
        const char* title;
    };
    const std::string long_title(3000, 'x');
    const Case cases[] = {
        {"\x1b]0;hello\x07", {"hello"}, "hello"},
        {"\x1b]2;st\x1b\\", {"st"}, "st"},
        {"\x1b]2;a\x01" "b\xc2\x9b" "c\x7f\x07", {"abc"}, "abc"},  // controls stripped
        {"\x1b]1;icon\x07", {}, ""},
        {"\x1b]2;one\x07\x1b[22t\x1b]2;two\x07\x1b[23t", {"one", "two", "one"}, "one"},
        {"\x1b[22t\x1b]2;x\x07\x1b[23t", {"x", std::nullopt}, ""},  // popping an empty title resets
        {"\x1b[23t", {}, ""},
        {"\x1b]2;t\x07\x1b" "c", {"t", std::nullopt}, ""},
    };
    for (const auto& c : cases) {
        Term t;
        t.feed(c.input);
        EXPECT_EQ(t.events.titles, c.events) << testing::PrintToString(std::string(c.input));
        EXPECT_EQ(t.emu.title(), c.title);
    }
    Term t;
    t.feed("\x1b]2;" + long_title + "\x07");
    // A title of 3000 bytes is cut to 1024, not dropped.
    EXPECT_EQ(t.emu.title().size(), 1024u);
}

TEST(ColorOverrides, SetAndReset) {
    Term t;
    // One OSC 4 may carry several pairs of index and colour. Components are brought to 8 bits:
    // ffff/0000/8080 becomes ff, 00, 80, and the short form #abc doubles each digit to aa, bb, cc.
    t.feed("\x1b]4;1;rgb:ff/80/00;2;#102030\x07\x1b]10;rgb:ffff/0000/8080\x07\x1b]11;#abc\x07\x1b]12;#010203\x07");
    const auto& o = t.emu.color_overrides();
    EXPECT_EQ(o[1], (Rgb{0xff, 0x80, 0x00}));
    EXPECT_EQ(o[2], (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(o[vt::named::Foreground], (Rgb{0xff, 0x00, 0x80}));
    EXPECT_EQ(o[vt::named::Background], (Rgb{0xaa, 0xbb, 0xcc}));
    EXPECT_EQ(o[vt::named::Cursor], (Rgb{1, 2, 3}));
    EXPECT_FALSE(o[3].has_value());
    // With an index OSC 104 resets that entry alone; without one, as below, it resets the palette.
    // The cursor colour stays until OSC 112.
    t.feed("\x1b]104;1\x07");
    EXPECT_FALSE(o[1].has_value());
    EXPECT_TRUE(o[2].has_value());
    t.feed("\x1b]104\x07\x1b]110\x07\x1b]111\x07");
    EXPECT_FALSE(o[2].has_value());
    EXPECT_FALSE(o[vt::named::Foreground].has_value());
    EXPECT_FALSE(o[vt::named::Background].has_value());
    EXPECT_TRUE(o[vt::named::Cursor].has_value());
    // 300 is past the 256 palette entries and "nonsense" is no colour, so neither may leave a
    // value in any slot, the named ones included.
    t.feed("\x1b]112\x07\x1b]4;300;#ffffff\x07\x1b]4;5;nonsense\x07");
    for (const auto& slot : o) EXPECT_FALSE(slot.has_value());
    t.feed("\x1b]4;7;#ffffff\x07\x1b" "c");
    EXPECT_FALSE(o[7].has_value());
}

TEST(Hyperlink, CellsCarryTheLinkUntilClosed) {
    Term t;
    // Column 0 holds "a", columns 1 to 4 "link", column 5 "z" and column 6 "q". Only the first two
    // semicolons after the 8 separate fields; the one in the URI belongs to it. An empty URI
    // closes the link, and cells without a link carry 0.
    t.feed("a\x1b]8;id=x;https://e.com/a;b\x1b\\link\x1b]8;;\x1b\\z\x1b]8;;https://e.com/a;b\x07q");
    uint32_t id = t.emu.cell({0, 1}).link;
    ASSERT_NE(id, 0u);
    auto link = t.emu.hyperlink(id);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->uri, "https://e.com/a;b");
    EXPECT_EQ(link->id, "x");
    EXPECT_EQ(t.emu.cell({0, 4}).link, id);
    EXPECT_EQ(t.emu.cell({0, 0}).link, 0u);
    EXPECT_EQ(t.emu.cell({0, 5}).link, 0u);
    uint32_t other = t.emu.cell({0, 6}).link;
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, id);  // same URI, different id
}

TEST(Clipboard, CopyOnly) {
    struct Case {
        const char* input;
        std::vector<std::string> stored;
    };
    // The selection name may be "c", "p" or empty, and base64 without its padding is accepted. A
    // query and invalid data store nothing.
    const Case cases[] = {
        {"\x1b]52;c;aGVsbG8=\x07", {"hello"}},
        {"\x1b]52;p;aGk=\x1b\\", {"hi"}},
        {"\x1b]52;;d29ybGQ\x07", {"world"}},
        {"\x1b]52;c;?\x07", {}},
        {"\x1b]52;c;!!notbase64\x07", {}},
    };
    for (const auto& c : cases) {
        Term t;
        t.feed(c.input);
        EXPECT_EQ(t.events.clipboard, c.stored) << testing::PrintToString(std::string(c.input));
        // Holds for the query "?" too: a program can set the clipboard but gets no answer about
        // its contents.
        EXPECT_EQ(t.replies, "");
    }
}

TEST(Osc, OverlongPayloadIsDroppedAndParsingGoesOn) {
    Term t;
    // 3 MiB, far past the title limit. Unlike the 3000-byte title, which is cut, this one gives no
    // title event at all, and the text after the BEL still prints.
    std::string flood = "\x1b]2;" + std::string(3 << 20, 'x') + "\x07ok";
    t.feed(flood);
    EXPECT_TRUE(t.events.titles.empty());
    EXPECT_EQ(t.line(0), "ok");
}

TEST(Osc, ForeignOscsAndStringsAreIgnored) {
    Term t;
    // OSC 7 and 9, then DCS, APC, PM and SOS strings. "ok" at the very start of the screen shows
    // that no payload byte was printed.
    t.feed("\x1b]7;file:///tmp\x07\x1b]9;9;C:\\\x07\x1bPq#0;1;2\x1b\\\x1b_apc\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\ok");
    EXPECT_EQ(t.screen(), vt::testing::lines({"ok", "", "", ""}));
    EXPECT_TRUE(t.events.titles.empty());
}

}  // namespace
