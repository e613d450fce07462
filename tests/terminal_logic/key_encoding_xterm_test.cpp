// The bytes an xterm with PC-style function keys and modifyOtherKeys off sends for a key,
// beside what encode_key gives. The expectations follow xterm's documented rules: Alt
// (metaSendsEscape) puts ESC before what the key sends without Alt; Ctrl maps characters
// as X's key translation does; keys with a modifier parameter carry 1 + shift + 2 alt +
// 4 ctrl in it; application keypad mode gives the keypad its SS3 forms while NumLock is off.

#include <gtest/gtest.h>

#include <vector>

#include "show_bytes.h"
#include "terminal-view/input/input.h"

namespace korvid {
namespace {

using korvid::testing::show;

constexpr uint32_t NORMAL = 0;
constexpr uint32_t APP_CURSOR = vt::mode::APP_CURSOR;
constexpr uint32_t APP_KEYPAD = vt::mode::APP_KEYPAD;

// The eight modifier sets in the order of the tables' columns.
struct Mods {
    bool ctrl, alt, shift;
    const char* name;
};
constexpr Mods kModifierSets[8] = {
    {false, false, false, "-"},       {false, false, true, "shift"},        {false, true, false, "alt"},
    {false, true, true, "alt+shift"}, {true, false, false, "ctrl"},         {true, false, true, "ctrl+shift"},
    {true, true, false, "ctrl+alt"},  {true, true, true, "ctrl+alt+shift"},
};

std::string nul() {
    return std::string(1, '\0');
}

// A key of a US (and, for "ä", German) layout as the platform reports it: the key name and
// text without Shift, and with Shift (Shift+/ arrives as the key "?").
struct PhysicalKey {
    std::string name, text, shifted_name, shifted_text;
    std::string want[8];  // in the order of kModifierSets
};

TEST(KeysAsXtermSendsThem, CharacterKeysWithEveryModifierSet) {
    const std::string E = "\x1b";
    const PhysicalKey keys[] = {
        {"a", "a", "a", "A", {"a", "A", E + "a", E + "A", "\x01", "\x01", E + "\x01", E + "\x01"}},
        {"d", "d", "d", "D", {"d", "D", E + "d", E + "D", "\x04", "\x04", E + "\x04", E + "\x04"}},
        // Ctrl+? keeps DEL, the long-standing convention for it (X itself leaves "?" alone).
        {"/", "/", "?", "?", {"/", "?", E + "/", E + "?", "\x1f", "\x7f", E + "\x1f", E + "\x7f"}},
        {"2", "2", "@", "@", {"2", "@", E + "2", E + "@", nul(), nul(), E + nul(), E + nul()}},
        {"`", "`", "~", "~", {"`", "~", E + "`", E + "~", nul(), "\x1e", E + nul(), E + "\x1e"}},
        {"3", "3", "#", "#", {"3", "#", E + "3", E + "#", "\x1b", "#", E + "\x1b", E + "#"}},
        {"4", "4", "$", "$", {"4", "$", E + "4", E + "$", "\x1c", "$", E + "\x1c", E + "$"}},
        {"5", "5", "%", "%", {"5", "%", E + "5", E + "%", "\x1d", "%", E + "\x1d", E + "%"}},
        {"6", "6", "^", "^", {"6", "^", E + "6", E + "^", "\x1e", "\x1e", E + "\x1e", E + "\x1e"}},
        {"7", "7", "&", "&", {"7", "&", E + "7", E + "&", "\x1f", "&", E + "\x1f", E + "&"}},
        {"8", "8", "*", "*", {"8", "*", E + "8", E + "*", "\x7f", "*", E + "\x7f", E + "*"}},
        {"1", "1", "!", "!", {"1", "!", E + "1", E + "!", "1", "!", E + "1", E + "!"}},
        {"9", "9", "(", "(", {"9", "(", E + "9", E + "(", "9", "(", E + "9", E + "("}},
        {"0", "0", ")", ")", {"0", ")", E + "0", E + ")", "0", ")", E + "0", E + ")"}},
        {"-", "-", "_", "_", {"-", "_", E + "-", E + "_", "-", "\x1f", E + "-", E + "\x1f"}},
        {"=", "=", "+", "+", {"=", "+", E + "=", E + "+", "=", "+", E + "=", E + "+"}},
        {"[", "[", "{", "{", {"[", "{", E + "[", E + "{", "\x1b", "\x1b", E + "\x1b", E + "\x1b"}},
        {"]", "]", "}", "}", {"]", "}", E + "]", E + "}", "\x1d", "\x1d", E + "\x1d", E + "\x1d"}},
        {"\\", "\\", "|", "|", {"\\", "|", E + "\\", E + "|", "\x1c", "\x1c", E + "\x1c", E + "\x1c"}},
        {";", ";", ":", ":", {";", ":", E + ";", E + ":", ";", ":", E + ";", E + ":"}},
        {"'", "'", "\"", "\"", {"'", "\"", E + "'", E + "\"", "'", "\"", E + "'", E + "\""}},
        {",", ",", "<", "<", {",", "<", E + ",", E + "<", ",", "<", E + ",", E + "<"}},
        {".", ".", ">", ">", {".", ">", E + ".", E + ">", ".", ">", E + ".", E + ">"}},
        {"\xc3\xa4",
         "\xc3\xa4",
         "\xc3\xa4",
         "\xc3\x84",
         {"\xc3\xa4", "\xc3\x84", E + "\xc3\xa4", E + "\xc3\x84", "\xc3\xa4", "\xc3\x84", E + "\xc3\xa4",
          E + "\xc3\x84"}},
        {"space", " ", "space", " ", {" ", " ", E + " ", E + " ", nul(), nul(), E + nul(), E + nul()}},
        {"enter", "\r", "enter", "\r", {"\r", "\r", E + "\r", E + "\r", "\r", "\r", E + "\r", E + "\r"}},
        {"tab",
         "\t",
         "tab",
         "",
         {"\t", "\x1b[Z", E + "\t", E + "\x1b[Z", "\t", "\x1b[Z", E + "\t", E + "\x1b[Z"}},
    };
    for (const auto& k : keys) {
        for (int i = 0; i < 8; ++i) {
            const Mods& m = kModifierSets[i];
            const std::string& name = m.shift ? k.shifted_name : k.name;
            std::vector<std::optional<std::string>> texts{m.shift ? k.shifted_text : k.text};
            if (m.ctrl) {
                // With Ctrl the platform reports no text, or the control character it made.
                texts = {std::nullopt};
                const std::string& without_alt = k.want[i & ~2];
                if (without_alt.size() == 1 &&
                    ((unsigned char)without_alt[0] < 0x20 || without_alt[0] == 0x7f))
                    texts.push_back(without_alt);
            }
            for (const auto& text : texts) {
                EXPECT_EQ(show(encode_key(KeyStroke{m.ctrl, m.alt, m.shift, name, text}, NORMAL)),
                          show(k.want[i]))
                    << "key " << k.name << " with " << m.name << ", text " << show(text);
            }
        }
    }
}

// The platform translated Ctrl with a letter of another layout through its Latin key
// (Ctrl+ф on a Russian layout is Ctrl+A): that control character is sent, Alt adds ESC.
TEST(KeysAsXtermSendsThem, ControlCharacterThePlatformMadeOfALetterOfAnotherLayout) {
    EXPECT_EQ(show(encode_key(KeyStroke{true, false, false, "\xd1\x84", "\x01"}, NORMAL)), show("\x01"));
    EXPECT_EQ(show(encode_key(KeyStroke{true, true, false, "\xd1\x84", "\x01"}, NORMAL)), show("\x1b\x01"));
    EXPECT_EQ(show(encode_key(KeyStroke{true, false, false, "\xd1\x84", std::nullopt}, NORMAL)),
              show("\xd1\x84"));
}

TEST(KeysAsXtermSendsThem, FunctionAndCursorKeysCarryTheModifierParameter) {
    struct Key {
        const char* name;
        std::string plain, app_cursor;
        std::string prefix, suffix;  // modified: prefix + m + suffix
    };
    const Key keys[] = {
        {"f1", "\x1bOP", "\x1bOP", "\x1b[1;", "P"},       {"f2", "\x1bOQ", "\x1bOQ", "\x1b[1;", "Q"},
        {"f3", "\x1bOR", "\x1bOR", "\x1b[1;", "R"},       {"f4", "\x1bOS", "\x1bOS", "\x1b[1;", "S"},
        {"f5", "\x1b[15~", "\x1b[15~", "\x1b[15;", "~"},  {"f6", "\x1b[17~", "\x1b[17~", "\x1b[17;", "~"},
        {"f7", "\x1b[18~", "\x1b[18~", "\x1b[18;", "~"},  {"f8", "\x1b[19~", "\x1b[19~", "\x1b[19;", "~"},
        {"f9", "\x1b[20~", "\x1b[20~", "\x1b[20;", "~"},  {"f10", "\x1b[21~", "\x1b[21~", "\x1b[21;", "~"},
        {"f11", "\x1b[23~", "\x1b[23~", "\x1b[23;", "~"}, {"f12", "\x1b[24~", "\x1b[24~", "\x1b[24;", "~"},
        {"up", "\x1b[A", "\x1bOA", "\x1b[1;", "A"},       {"begin", "\x1b[E", "\x1bOE", "\x1b[1;", "E"},
        {"home", "\x1b[H", "\x1b[H", "\x1b[1;", "H"},     {"pagedown", "\x1b[6~", "\x1b[6~", "\x1b[6;", "~"},
    };
    for (const auto& k : keys) {
        for (const Mods& m : kModifierSets) {
            const std::string param = std::to_string(1 + m.shift + 2 * m.alt + 4 * m.ctrl);
            for (const uint32_t mode : {NORMAL, APP_CURSOR}) {
                const std::string want =
                    param == "1" ? (mode == NORMAL ? k.plain : k.app_cursor) : k.prefix + param + k.suffix;
                EXPECT_EQ(show(encode_key(KeyStroke{m.ctrl, m.alt, m.shift, k.name, std::nullopt}, mode)),
                          show(want))
                    << k.name << " with " << m.name << (mode ? ", application cursor keys" : "");
            }
        }
    }
    // The forms as they are usually quoted.
    const std::pair<KeyStroke, std::string> quoted[] = {
        {{false, false, true, "f1", std::nullopt}, "\x1b[1;2P"},
        {{true, false, false, "f4", std::nullopt}, "\x1b[1;5S"},
        {{false, false, true, "f5", std::nullopt}, "\x1b[15;2~"},
        {{false, true, false, "f12", std::nullopt}, "\x1b[24;3~"},
        {{true, true, true, "f3", std::nullopt}, "\x1b[1;8R"},
    };
    for (const auto& [stroke, want] : quoted)
        EXPECT_EQ(show(encode_key(stroke, NORMAL)), show(want)) << stroke.key;
}

// The keypad in numeric and application keypad mode, with NumLock on and off. With NumLock
// off the digits arrive as the cursor and editing keys they are labelled with (5 as "begin").
TEST(KeysAsXtermSendsThem, KeypadInEveryKeypadMode) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool num_lock;
        std::string numeric, numeric_app_cursor, application, application_app_cursor;
    };
    const Case cases[] = {
        {"enter", "\r", false, "\r", "\r", "\x1bOM", "\x1bOM"},
        {"+", "+", false, "+", "+", "\x1bOk", "\x1bOk"},
        {"-", "-", false, "-", "-", "\x1bOm", "\x1bOm"},
        {"*", "*", false, "*", "*", "\x1bOj", "\x1bOj"},
        {"/", "/", false, "/", "/", "\x1bOo", "\x1bOo"},
        {"begin", std::nullopt, false, "\x1b[E", "\x1bOE", "\x1b[E", "\x1bOE"},
        {"up", std::nullopt, false, "\x1b[A", "\x1bOA", "\x1b[A", "\x1bOA"},
        {"home", std::nullopt, false, "\x1b[H", "\x1b[H", "\x1b[H", "\x1b[H"},
        {"pageup", std::nullopt, false, "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~"},
        {"delete", std::nullopt, false, "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"},
        // NumLock on: the keypad types what it is labelled with in every mode.
        {"enter", "\r", true, "\r", "\r", "\r", "\r"},
        {"+", "+", true, "+", "+", "+", "+"},
        {"/", "/", true, "/", "/", "/", "/"},
        {"5", "5", true, "5", "5", "5", "5"},
        {".", ".", true, ".", ".", ".", "."},
    };
    for (const auto& c : cases) {
        KeyStroke stroke{false, false, false, c.name, c.text, true, c.num_lock};
        const std::string what = std::string(c.name) + (c.num_lock ? " (NumLock on)" : " (NumLock off)");
        EXPECT_EQ(show(encode_key(stroke, NORMAL)), show(c.numeric)) << what;
        EXPECT_EQ(show(encode_key(stroke, APP_CURSOR)), show(c.numeric_app_cursor)) << what;
        EXPECT_EQ(show(encode_key(stroke, APP_KEYPAD)), show(c.application)) << what;
        EXPECT_EQ(show(encode_key(stroke, APP_KEYPAD | APP_CURSOR)), show(c.application_app_cursor)) << what;
        // The same keys off the keypad never take the application forms.
        stroke.keypad = false;
        EXPECT_EQ(show(encode_key(stroke, APP_KEYPAD)), show(c.numeric)) << what << " off the keypad";
    }
    // Alt is Meta on the keypad too; Shift+5 carries its modifier.
    EXPECT_EQ(show(encode_key(KeyStroke{false, true, false, "+", "+", true, false}, APP_KEYPAD)),
              show("\x1b\x1bOk"));
    EXPECT_EQ(show(encode_key(KeyStroke{false, false, true, "begin", std::nullopt, true, false}, NORMAL)),
              show("\x1b[1;2E"));
}

// Qt's key codes for the keys above: the keypad's 5 with NumLock off is Key_Clear.
TEST(KeysAsXtermSendsThem, QtKeyCodes) {
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        QString text;
        uint32_t mode;
        std::string want;
    };
    const Case cases[] = {
        {Qt::Key_Clear, Qt::KeypadModifier, "", NORMAL, "\x1b[E"},
        {Qt::Key_Clear, Qt::KeypadModifier, "", APP_CURSOR, "\x1bOE"},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", APP_KEYPAD, "\x1bOk"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", APP_KEYPAD, "\x1bOM"},
        {Qt::Key_Plus, Qt::NoModifier, "+", APP_KEYPAD, "+"},
        {Qt::Key_F5, Qt::ShiftModifier, "", NORMAL, "\x1b[15;2~"},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, "\x04", NORMAL, "\x1b\x04"},
        {Qt::Key_Slash, Qt::ControlModifier, "\x1f", NORMAL, "\x1f"},
        {Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier, "B", NORMAL,
         "\x1b"
         "B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(encode_key(key_stroke_from_qt(c.qt_key, c.mods, c.text), c.mode)), show(c.want))
            << std::hex << c.qt_key;
    }
}

}  // namespace
}  // namespace korvid
