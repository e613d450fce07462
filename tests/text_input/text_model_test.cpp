// The pure rules of the text field: motions, line breaks, UTF-16 conversions.

#include <gtest/gtest.h>

#include <QString>

#include "ui/text_input/text_model.h"

namespace korvid {
namespace {

// Each of the two code points takes 4 bytes, so a motion across the flag moves 8 bytes.
const std::string kFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // U+1F1E9 U+1F1EA, one cluster
const std::string kAcute = "\xCC\x81";                         // U+0301 combining acute

struct MotionCase {
    const char* name;
    std::string text;
    std::size_t from;
    std::size_t want;
};

// The four motions tested here share one signature, text and byte offset in, byte offset out, so
// one runner serves them. EXPECT lets the remaining cases run after a failure.
void run(const std::vector<MotionCase>& cases, std::size_t (*fn)(std::string_view, std::size_t)) {
    for (const auto& c : cases) EXPECT_EQ(fn(c.text, c.from), c.want) << c.name;
}

TEST(TextModel, GraphemeMotion) {
    const std::string flag = "a" + kFlag + "b";      // a(0) flag(1..9) b(9)
    const std::string accent = "xe" + kAcute + "y";  // x e+acute(1..4) y(4)
    const std::string astral = "a\xF0\x9F\x98\x80";  // a, U+1F600
    // Going back from 9 crosses all 8 bytes of the flag and lands on 1, not on 5 between its two
    // halves. CR LF is one cluster too, so 3 goes to 1.
    run({{"prev over a flag", flag, 9, 1},
         {"prev over a letter with a combining accent", accent, 4, 1},
         {"prev at the start", flag, 0, 0},
         {"prev over an astral character", astral, 5, 1},
         {"prev over CR LF", "a\r\nb", 3, 1}},
        prev_grapheme);
    run({{"next over a flag", flag, 1, 9},
         {"next over a letter with a combining accent", accent, 1, 4},
         {"next at the end", flag, flag.size(), flag.size()},
         {"next over a plain letter", flag, 0, 1}},
        next_grapheme);
}

TEST(TextModel, WordMotionSkipsWhiteSpaceThenAWord) {
    const std::string t = "foo, bar  ";
    // In t the comma is at 3, bar at 5..7 and the spaces at 8 and 9. From 10 the motion skips the
    // spaces, then bar, and stops at 5. Punctuation belongs to the word, so from 4 it takes the
    // comma and foo together. The no-break space literal is split because the hex escape would
    // otherwise swallow the b.
    run({{"back from the end takes bar and the spaces", t, 10, 5},
         {"back from after the comma", t, 4, 0},
         {"back at the start", t, 0, 0},
         {"a no-break space ends a word",
          "a\xC2\xA0"
          "b",
          4, 3},
         {"back over an ideographic space", "ab\xE3\x80\x80", 5, 0}},
        prev_word_start);
    // White space goes first here too: in the last case, 1 passes the line feed and then bc,
    // ending at 4.
    run({{"forward from the start stops after the comma", t, 0, 4},
         {"forward over space and bar", t, 4, 8},
         {"forward at the end", t, 10, 10},
         {"forward over a line feed", "a\nbc", 1, 4}},
        next_word_end);
    EXPECT_TRUE(is_white_space(0x2028));
    EXPECT_TRUE(is_white_space(0x85));
    EXPECT_FALSE(is_white_space(0x200B));  // zero width space is not White_Space
    EXPECT_FALSE(is_white_space(','));
}

TEST(TextModel, LineStartAndEnd) {
    const std::string t = "ab\ncd\n";
    EXPECT_EQ(line_start(t, 4), 3u);
    // The line feed at 2 belongs to the line it ends, so the start is still 0.
    EXPECT_EQ(line_start(t, 2), 0u);
    EXPECT_EQ(line_start(t, 6), 6u);  // the empty last line
    // The end of a line is the offset of its line feed, not the one after it.
    EXPECT_EQ(line_end(t, 0), 2u);
    EXPECT_EQ(line_end(t, 3), 5u);
    EXPECT_EQ(line_end(t, 6), 6u);
}

TEST(TextModel, VerticalMotion) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t from;
        VerticalDirection dir;
        std::size_t want;
    };
    const std::string accent = "e" + kAcute + "x\nabcd";  // e(0) acute(1..3) x(3) LF(4) abcd(5..9)
    // The column is worked out from the offset on each call, as nothing else is passed in. In the
    // accent case three characters precede offset 4, and the next line starts at 5, so the result
    // is 8. A target line that is too short gives its end: column 7 over xyz, which starts at 11,
    // gives 14.
    const Case cases[] = {
        {"down from column 7 into a 3-character line lands at its end", "abcdefghij\nxyz", 7,
         VerticalDirection::Down, 14},
        {"up from column 7 into a 3-character line", "xyz\nabcdefghij", 11, VerticalDirection::Up, 3},
        {"down keeps the column", "abc\ndefg", 2, VerticalDirection::Down, 6},
        {"down on the last line goes to the end", "abc\ndef", 5, VerticalDirection::Down, 7},
        {"up on the first line goes to 0", "abc\ndef", 2, VerticalDirection::Up, 0},
        {"a combining accent is a column of its own", accent, 4, VerticalDirection::Down, 8},
        {"columns count characters, not bytes", "\xC3\xA9\xC3\xA9x\nabcd", 4, VerticalDirection::Down, 8},
        {"up into an empty line", "a\n\nabc", 5, VerticalDirection::Up, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(vertical_move(c.text, c.from, c.dir), c.want) << c.name;
}

TEST(TextModel, LineBreakRules) {
    struct Case {
        std::string in, multi, single;
    };
    // Joining turns only the pair CR LF into LF and keeps a lone CR. The single-line form replaces
    // each CR and each LF by a space of its own, so a pair becomes two spaces and the length stays
    // the same.
    const Case cases[] = {
        {"a\r\nb", "a\nb", "a  b"},
        {"a\rb\nc", "a\rb\nc", "a b c"},
        {"\r\n\r\n", "\n\n", "    "},
        {"plain", "plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_crlf(c.in), c.multi);
        EXPECT_EQ(to_single_line(c.in), c.single);
    }
}

TEST(TextModel, Utf16AndByteOffsets) {
    const std::string t =
        "a\xF0\x9F\x98\x80"
        "b\xC3\xA9";  // a(0) U+1F600(1..5) b(5) é(6..8)
    struct Case {
        std::size_t units, byte;
    };
    // UTF-16: a=0, surrogates 1,2, b=3, é=4, end 5.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 5}, Case{4, 6}, Case{5, 8}}) {
        EXPECT_EQ(utf16_to_byte(t, c.units), c.byte) << c.units;
        // The way back is checked with the same table, which is why 2 units is left out: it maps
        // to byte 5, and byte 5 maps back to 3.
        EXPECT_EQ(byte_to_utf16(t, c.byte), c.units) << c.byte;
    }
    EXPECT_EQ(utf16_to_byte(t, 2), 5u);  // inside the surrogate pair: after that character
    EXPECT_EQ(utf16_to_byte(t, 99), t.size());
}

TEST(TextModel, UnpairedSurrogatesBecomeReplacementCharacters) {
    QString s;
    s.append(QChar(u'a'));
    s.append(QChar(char16_t(0xD83D)));  // a lone high surrogate
    s.append(QChar(u'b'));
    s.append(QChar(char16_t(0xDE00)));  // a lone low surrogate
    s.append(QString::fromUtf8("\xF0\x9F\x98\x80"));
    // The b keeps the first two surrogates apart, and a low one followed by a high one is no pair
    // either. Each lone surrogate becomes the 3 bytes of U+FFFD, while the proper pair at the end
    // becomes one 4-byte character.
    EXPECT_EQ(to_utf8(s),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(to_qstring("a\xC3\xA9"), QString::fromUtf8("a\xC3\xA9"));
}

TEST(TextModel, MotionsInAHugeTextStayLocal) {
    // A grapheme step in a 10 MB line only looks at a window around the cursor.
    std::string big(10'000'000, 'x');
    big += kFlag;
    // The text is 10,000,008 bytes long, so one step back from its end crosses the 8 bytes of the
    // flag.
    EXPECT_EQ(prev_grapheme(big, big.size()), 10'000'000u);
    EXPECT_EQ(next_grapheme(big, 10'000'000), big.size());
    EXPECT_EQ(next_grapheme(big, 5), 6u);
}

// What fits under a maximum length: counted in characters or in UTF-8 bytes, and never
// cut inside a character or a grapheme cluster.
TEST(TextModel, FittingPrefix) {
    const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600: one character, 4 bytes, 2 UTF-16 units
    const std::string kanji = "\xE6\xBC\xA2";        // one character, 3 bytes
    struct Case {
        const char* name;
        std::string text;
        std::size_t room;
        LengthUnit unit;
        std::size_t want;  // bytes kept
    };
    const auto C = LengthUnit::Characters, B = LengthUnit::Bytes;
    // Characters are code points, so a letter with its accent costs 2 and a flag costs 2. With
    // room for 3, "ab" leaves one character, too little for the accented letter, so 2 bytes are
    // kept; with room for 4 all 5 bytes up to the c fit.
    const std::vector<Case> cases = {
        {"all fits", "abc", 3, C, 3},
        {"more room than text", "abc", 10, B, 3},
        {"no room", "abc", 0, C, 0},
        {"empty text", "", 0, C, 0},
        {"plain cut", "abcdef", 4, C, 4},
        {"characters, not bytes", kanji + kanji + kanji, 2, C, 6},
        {"bytes: a 3-byte character does not fit in 2", "a" + kanji, 3, B, 1},
        {"bytes: it fits in 4", "a" + kanji + "b", 4, B, 4},
        {"a character beyond UTF-16 counts once", "a" + astral + "b", 2, C, 5},
        {"bytes: never half of it", "a" + astral, 3, B, 1},
        {"a letter keeps its accent", "ab" "e" + kAcute + "c", 3, C, 2},
        {"letter and accent fit together", "ab" "e" + kAcute + "c", 4, C, 5},
        {"bytes: the accent's cluster whole or not at all", "e" + kAcute, 2, B, 0},
        {"a flag is not halved", "x" + kFlag, 2, C, 1},
        {"a flag fits whole", "x" + kFlag + "y", 3, C, 9},
        {"CR LF stays together", "a\r\nb", 2, C, 1},
        {"line breaks count", "a\nb\nc", 3, C, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitting_prefix(c.text, c.room, c.unit), c.want) << c.name;
        // This measures the expected prefix itself, so a table entry that exceeds its own room
        // fails as well.
        EXPECT_LE(text_length(c.text.substr(0, c.want), c.unit), c.room) << c.name;
    }
    EXPECT_EQ(text_length(kanji + astral + "a", C), 3u);
    EXPECT_EQ(text_length(kanji + astral + "a", B), 8u);
}

}  // namespace
}  // namespace korvid
