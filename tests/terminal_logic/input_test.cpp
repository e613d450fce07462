/*
 * Feeds tables of key strokes, wheel turns and Qt key codes through the input encoders and
 * compares the bytes they give. Strokes come from key() or key_stroke_from_qt and are encoded
 * under a mode word; the result and the expected value both go through show before they are
 * compared. The two tests that walk the modifier sets work out their expected bytes from the
 * flags, while the others spell them out in tables. The tests share constants and no changing
 * state.
 */
#include "terminal-view/input/input.h"

#include <gtest/gtest.h>

#include "show_bytes.h"

namespace korvid {
namespace {

using korvid::testing::show;

constexpr uint32_t NORMAL = 0;
constexpr uint32_t APP = vt::mode::APP_CURSOR;

// The order ctrl, alt, shift matters, since the tables fill this by position: {true, false, false}
// is Ctrl alone.
struct Mods {
    bool ctrl, alt, shift;
};

// Text is absent unless a case gives it, which is not the same as empty text: "a" with empty text
// is expected to send nothing but an empty string, while "b" with Shift and no text falls back to
// the name and sends "B".
KeyStroke key(std::string name, Mods m = {false, false, false},
              std::optional<std::string> text = std::nullopt) {
    return KeyStroke{m.ctrl, m.alt, m.shift, std::move(name), std::move(text)};
}

// The set without modifiers is left out, because a plain cursor key carries no parameter and has a
// table of its own below.
const Mods kAllModifierSets[] = {{false, false, true}, {false, true, false}, {false, true, true},
                                 {true, false, false}, {true, false, true},  {true, true, false},
                                 {true, true, true}};

TEST(EncodeKey, ModifiedCursorAndEditingKeysInEveryModeAndModifierSet) {
    const std::pair<const char*, std::string> letter_keys[] = {{"up", "A"},   {"down", "B"}, {"right", "C"},
                                                               {"left", "D"}, {"end", "F"},  {"home", "H"}};
    const std::pair<const char*, std::string> tilde_keys[] = {
        {"insert", "2"}, {"delete", "3"}, {"pageup", "5"}, {"pagedown", "6"}};
    // The expected bytes do not depend on the mode here: a modified arrow keeps its ESC [ form
    // even with APP_CURSOR set, unlike a plain one.
    for (uint32_t mode : {NORMAL, APP}) {
        for (const Mods& m : kAllModifierSets) {
            // The flags promote to 0 or 1, so Ctrl+Shift gives 1 + 1 + 0 + 4 = 6 and Up becomes
            // ESC [ 1 ; 6 A.
            const std::string param = std::to_string(1 + m.shift + 2 * m.alt + 4 * m.ctrl);
            for (const auto& [name, final] : letter_keys) {
                EXPECT_EQ(show(encode_key(key(name, m), mode)), show("\x1b[1;" + param + final))
                    << name << " m=" << param << " mode=" << mode;
            }
            for (const auto& [name, number] : tilde_keys) {
                // The key's own number comes first and the modifier second: Alt+PageUp is 5 and 1
                // + 2 = 3, so ESC [ 5 ; 3 ~.
                EXPECT_EQ(show(encode_key(key(name, m), mode)), show("\x1b[" + number + ";" + param + "~"))
                    << name << " m=" << param << " mode=" << mode;
            }
        }
    }
}

TEST(EncodeKey, UnmodifiedNamedKeys) {
    struct Case {
        const char* name;
        std::string normal, app;
    };
    // Only the four arrows differ between the two columns; Home and End stay in the ESC [ form.
    // The numbers for F5 to F12 skip 16 and 22, so they cannot be had by adding one constant to
    // the key's number.
    const Case cases[] = {
        {"up", "\x1b[A", "\x1bOA"},
        {"down", "\x1b[B", "\x1bOB"},
        {"right", "\x1b[C", "\x1bOC"},
        {"left", "\x1b[D", "\x1bOD"},
        {"home", "\x1b[H", "\x1b[H"},
        {"end", "\x1b[F", "\x1b[F"},
        {"insert", "\x1b[2~", "\x1b[2~"},
        {"delete", "\x1b[3~", "\x1b[3~"},
        {"pageup", "\x1b[5~", "\x1b[5~"},
        {"pagedown", "\x1b[6~", "\x1b[6~"},
        {"f1", "\x1bOP", "\x1bOP"},
        {"f2", "\x1bOQ", "\x1bOQ"},
        {"f3", "\x1bOR", "\x1bOR"},
        {"f4", "\x1bOS", "\x1bOS"},
        {"f5", "\x1b[15~", "\x1b[15~"},
        {"f6", "\x1b[17~", "\x1b[17~"},
        {"f7", "\x1b[18~", "\x1b[18~"},
        {"f8", "\x1b[19~", "\x1b[19~"},
        {"f9", "\x1b[20~", "\x1b[20~"},
        {"f10", "\x1b[21~", "\x1b[21~"},
        {"f11", "\x1b[23~", "\x1b[23~"},
        {"f12", "\x1b[24~", "\x1b[24~"},
        {"tab", "\t", "\t"},
        {"enter", "\r", "\r"},
        {"backspace", "\x7f", "\x7f"},
        {"escape", "\x1b", "\x1b"},
        {"space", " ", " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(encode_key(key(c.name), NORMAL)), show(c.normal)) << c.name;
        EXPECT_EQ(show(encode_key(key(c.name), APP)), show(c.app)) << c.name << " (application cursor)";
    }
}

// Keys outside the modifier-parameter table ignore Shift and Ctrl, except Shift+Tab and
// Ctrl+Space; Alt puts ESC before what they send without it.
TEST(EncodeKey, OtherNamedKeysAcrossModifierSets) {
    const std::pair<const char*, std::string> keys[] = {
        {"enter", "\r"}, {"backspace", "\x7f"}, {"escape", "\x1b"}, {"tab", "\t"}, {"space", " "},
    };
    for (uint32_t mode : {NORMAL, APP}) {
        for (const Mods& m : kAllModifierSets) {
            for (const auto& [name, plain] : keys) {
                // The order of these steps matters: Shift or Ctrl settles the bytes first and ESC
                // goes in front of the outcome, so Alt+Shift+Tab expects ESC ESC [ Z and
                // Ctrl+Alt+Space expects ESC NUL.
                std::string want = plain;
                if (std::string(name) == "tab" && m.shift) want = "\x1b[Z";
                // Built by count, because assigning a literal that starts with NUL would give an
                // empty string.
                if (std::string(name) == "space" && m.ctrl) want = std::string(1, '\0');
                if (m.alt) want = "\x1b" + want;
                EXPECT_EQ(show(encode_key(key(name, m), mode)), show(want))
                    << name << " ctrl=" << m.ctrl << " alt=" << m.alt << " shift=" << m.shift;
            }
        }
    }
}

TEST(EncodeKey, ModifierRulesOfTheSecondStep) {
    struct Case {
        const char* what;
        KeyStroke stroke;
        // No value means the stroke has no encoding, which is kept apart from a present but empty
        // string.
        std::optional<std::string> want;
    };
    const Mods none{false, false, false}, ctrl{true, false, false}, alt{false, true, false},
        shift{false, false, true}, ctrl_alt{true, true, false}, alt_shift{false, true, true};
    // Ctrl with a letter keeps the low five bits: c is 0x63 and gives 0x03, A is 0x41 and gives
    // 0x01. The "?" key goes to DEL instead, and "1" stays as it is. ESC followed by "1" or "A" is
    // written as two literals, since a hex escape would swallow the next hex digit. F13 has no
    // sequence of its own, so it sends its text, or has no encoding when there is none or Ctrl is
    // held.
    const Case cases[] = {
        {"shift+f5 carries its modifier", key("f5", shift), "\x1b[15;2~"},
        {"ctrl+f1 carries its modifier", key("f1", ctrl), "\x1b[1;5P"},
        {"shift+tab", key("tab", shift), "\x1b[Z"},
        {"ctrl+tab", key("tab", ctrl), "\t"},
        {"alt+backspace", key("backspace", alt), "\x1b\x7f"},
        {"alt+enter", key("enter", alt), "\x1b\r"},
        {"ctrl+space", key("space", ctrl), std::string(1, '\0')},
        {"shift+space", key("space", shift), " "},
        {"ctrl+c", key("c", ctrl), "\x03"},
        {"ctrl+A upper", key("A", ctrl), "\x01"},
        {"ctrl+z", key("z", ctrl), "\x1a"},
        {"ctrl+[", key("[", ctrl), "\x1b"},
        {"ctrl+\\", key("\\", ctrl), "\x1c"},
        {"ctrl+]", key("]", ctrl), "\x1d"},
        {"ctrl+^", key("^", ctrl), "\x1e"},
        {"ctrl+_", key("_", ctrl), "\x1f"},
        {"ctrl+?", key("?", ctrl), "\x7f"},
        {"ctrl+1 types 1", key("1", ctrl), "1"},
        {"ctrl+@ is NUL", key("@", ctrl), std::string(1, '\0')},
        {"ctrl+alt+1", key("1", ctrl_alt),
         "\x1b"
         "1"},
        {"ctrl+alt+x keeps its ESC", key("x", ctrl_alt), "\x1b\x18"},
        {"alt+x", key("x", alt, "x"), "\x1bx"},
        {"alt+shift+a sends ESC and what shift+a sends", key("a", alt_shift, "A"),
         "\x1b"
         "A"},
        {"text as typed", key("a", shift, "A"), "A"},
        {"layout text wins", key("q", none, "й"), "й"},
        {"no text, shift uppercases", key("b", shift), "B"},
        {"no text, plain byte", key("/", none), "/"},
        {"no text, shift leaves punctuation", key("/", shift), "/"},
        {"empty text is a result", key("a", none, ""), ""},
        {"f13 with text", key("f13", none, "x"), "x"},
        {"f13 without text", key("f13", none), std::nullopt},
        {"f13 with ctrl", key("f13", ctrl, "x"), std::nullopt},
        {"non-ASCII character, alt", key("é", alt, "é"), "\x1bé"},
        {"no key name", key("", none, "x"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(encode_key(c.stroke, NORMAL)), show(c.want)) << c.what;
    }
}

TEST(EncodeWheel, Reports) {
    struct Case {
        // Only the sign counts: above zero is button 64, zero or below is button 65, and three
        // lines still make one report.
        int32_t lines;
        uint32_t column;
        int32_t row;
        uint8_t mods;
        std::string want;
    };
    // The modifiers are added to the button and the cell becomes one-based: -2 lines with mods 24
    // at column 79, row 23 give 65 + 24 = 89 at 80;24. No encoding is passed, so the default must
    // be the SGR form.
    const Case cases[] = {
        {1, 0, 0, 16, "\x1b[<80;1;1M"}, {3, 4, 9, 0, "\x1b[<64;5;10M"},      {-1, 0, 0, 0, "\x1b[<65;1;1M"},
        {0, 2, 2, 0, "\x1b[<65;3;3M"},  {-2, 79, 23, 24, "\x1b[<89;80;24M"}, {1, 0, 0, 8, "\x1b[<72;1;1M"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(encode_wheel(c.lines, c.column, c.row, c.mods)), show(c.want));
}

TEST(QtKeys, MappedToKeyStrokes) {
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::string want;
    };
    // Qt reports Shift+Tab as Key_Backtab, which has to end up as tab with Shift. Ctrl+C arrives
    // with its control character already as text and must still send it just once, while
    // Ctrl+Space arrives with empty text and must send NUL.
    const Case cases[] = {
        {Qt::Key_Up, Qt::ShiftModifier, "", "\x1b[1;2A"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "\x1b[Z"},
        {Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
        {Qt::Key_F12, Qt::NoModifier, "", "\x1b[24~"},
        {Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", "\x1b"},
        {Qt::Key_X, Qt::AltModifier, "x", "\x1bx"},
        {Qt::Key_Space, Qt::ControlModifier, "", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(encode_key(key_stroke_from_qt(c.qt_key, c.mods, c.text), NORMAL)), show(c.want))
            << std::hex << c.qt_key;
    }
    // A modifier pressed alone gets no name, and encode_key gives no bytes for a stroke without
    // one.
    EXPECT_EQ(key_name_for_qt_key(Qt::Key_Shift), "");
    EXPECT_EQ(key_name_for_qt_key(Qt::Key_F20), "f20");
}

}  // namespace
}  // namespace korvid
