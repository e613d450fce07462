#include "terminal-view/input/input.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace korvid {

namespace {

constexpr char ESC = '\x1b';

struct ModifiedKey {
    std::string_view name;
    char final;  // letter form: CSI 1 ; m <final>
    int number;  // tilde form: CSI <number> ; m ~  (0 for the letter form)
};

// Keys whose sequence carries Shift, Alt and Ctrl in its modifier parameter.
constexpr std::array<ModifiedKey, 23> kModifiedKeys = {{
    {"up", 'A', 0},     {"down", 'B', 0}, {"right", 'C', 0}, {"left", 'D', 0}, {"begin", 'E', 0},
    {"end", 'F', 0},    {"home", 'H', 0}, {"insert", 0, 2},  {"delete", 0, 3}, {"pageup", 0, 5},
    {"pagedown", 0, 6}, {"f1", 'P', 0},   {"f2", 'Q', 0},    {"f3", 'R', 0},   {"f4", 'S', 0},
    {"f5", 0, 15},      {"f6", 0, 17},    {"f7", 0, 18},     {"f8", 0, 19},    {"f9", 0, 20},
    {"f10", 0, 21},     {"f11", 0, 23},   {"f12", 0, 24},
}};

struct NamedKey {
    std::string_view name;
    std::string_view bytes;
};

constexpr std::array<NamedKey, 18> kPlainKeys = {{
    {"home", "\x1b[H"},
    {"end", "\x1b[F"},
    {"insert", "\x1b[2~"},
    {"delete", "\x1b[3~"},
    {"pageup", "\x1b[5~"},
    {"pagedown", "\x1b[6~"},
    {"f1", "\x1bOP"},
    {"f2", "\x1bOQ"},
    {"f3", "\x1bOR"},
    {"f4", "\x1bOS"},
    {"f5", "\x1b[15~"},
    {"f6", "\x1b[17~"},
    {"f7", "\x1b[18~"},
    {"f8", "\x1b[19~"},
    {"f9", "\x1b[20~"},
    {"f10", "\x1b[21~"},
    {"f11", "\x1b[23~"},
    {"f12", "\x1b[24~"},
}};

// The keypad's operator keys in application keypad mode: SS3 and a final letter.
constexpr std::array<std::pair<std::string_view, char>, 7> kKeypadApplicationKeys = {{
    {"enter", 'M'},
    {"*", 'j'},
    {"+", 'k'},
    {",", 'l'},
    {"-", 'm'},
    {"/", 'o'},
    {"=", 'X'},
}};

std::optional<std::string> encode_with_modifiers(const KeyStroke& key) {
    const int m = 1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0) + (key.control ? 4 : 0);
    for (const auto& entry : kModifiedKeys) {
        if (entry.name != key.key) continue;
        if (entry.number == 0) return "\x1b[1;" + std::to_string(m) + entry.final;
        return "\x1b[" + std::to_string(entry.number) + ";" + std::to_string(m) + "~";
    }
    return std::nullopt;
}

std::optional<std::string> encode_named(const KeyStroke& key, uint32_t mode) {
    const std::string_view name = key.key;
    if (name == "up" || name == "down" || name == "right" || name == "left" || name == "begin") {
        const char final = name == "up"      ? 'A'
                           : name == "down"  ? 'B'
                           : name == "right" ? 'C'
                           : name == "left"  ? 'D'
                                             : 'E';
        const char intro = (mode & vt::mode::APP_CURSOR) ? 'O' : '[';
        return std::string{ESC, intro, final};
    }
    for (const auto& entry : kPlainKeys) {
        if (entry.name == name) return std::string(entry.bytes);
    }
    if (name == "tab") return key.shift ? std::string("\x1b[Z") : std::string("\t");
    if (name == "enter") return std::string("\r");
    if (name == "backspace") return std::string("\x7f");
    if (name == "escape") return std::string("\x1b");
    if (name == "space") return key.control ? std::string(1, '\0') : std::string(" ");
    return std::nullopt;
}

// What Ctrl makes of a character, as X's own key translation does: '@' to '~' keep their
// low five bits (letters, "[ \ ] ^ _", "` { | } ~" and "@"), '2' is NUL, '3' to '7' are
// ESC, FS, GS, RS and US, '8' and '?' are DEL, '/' is US. Others have no control code.
std::optional<char> control_code(char c) {
    if (c == '?' || c == '8') return '\x7f';
    if (c >= '@' && c <= '~') return char(c & 0x1f);
    if (c == '2') return '\0';
    if (c >= '3' && c <= '7') return char(c - '3' + 0x1b);
    if (c == '/') return '\x1f';
    return std::nullopt;
}

bool has_control_char(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
}

// A one-character key name as the key types it: upper case with Shift ("a" -> "A", "ä" -> "Ä").
std::string shifted_name(const KeyStroke& key) {
    if (!key.shift) return key.key;
    const char c = key.key[0];
    if (key.key.size() == 1) return std::string(1, c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    return QString::fromStdString(key.key).toUpper().toStdString();
}

// A character key with Ctrl: its control code; else the control character the platform
// made of it (a letter of another layout, translated through its Latin key), else what the
// key types: its text, or its name when the platform gave nothing.
std::string encode_control_character(const KeyStroke& key) {
    if (key.key.size() == 1) {
        if (auto code = control_code(key.key[0])) return std::string(1, *code);
    }
    if (key.text && key.text->size() == 1 && has_control_char(*key.text)) return *key.text;
    if (key.text && !key.text->empty() && !has_control_char(*key.text)) return *key.text;
    return shifted_name(key);
}

// True when the key name is one UTF-8 character ("a", "/", "ä"), not a name ("f13").
bool is_one_character(std::string_view name) {
    if (name.empty()) return false;
    const auto lead = (unsigned char)name[0];
    const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    return length == name.size();
}

// The bytes of a key as if Alt were not held.
std::optional<std::string> encode_without_alt(const KeyStroke& key, uint32_t mode) {
    if (auto bytes = encode_named(key, mode)) return bytes;
    if (!is_one_character(key.key)) {
        // A key known only by its name (f13 ...): its text, when it types one unmodified.
        if (key.text && !key.control && !key.alt) return *key.text;
        return std::nullopt;
    }
    if (key.control) return encode_control_character(key);
    if (key.text) return *key.text;
    return shifted_name(key);
}

}  // namespace

std::optional<std::string> encode_key(const KeyStroke& key, uint32_t mode) {
    if (key.key.empty()) return std::nullopt;
    if (key.shift || key.alt || key.control) {
        if (auto bytes = encode_with_modifiers(key)) return bytes;
    }
    if (key.keypad && !key.num_lock && (mode & vt::mode::APP_KEYPAD) && !key.shift && !key.control) {
        for (const auto& [name, final] : kKeypadApplicationKeys) {
            if (name != key.key) continue;
            std::string bytes{ESC, 'O', final};
            return key.alt ? ESC + bytes : bytes;
        }
    }
    auto bytes = encode_without_alt(key, mode);
    // Alt is Meta: ESC before whatever the key sends without it.
    if (key.alt && bytes && !bytes->empty()) return ESC + *bytes;
    return bytes;
}

std::string key_name_for_qt_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Up:
            return "up";
        case Qt::Key_Down:
            return "down";
        case Qt::Key_Right:
            return "right";
        case Qt::Key_Left:
            return "left";
        case Qt::Key_Home:
            return "home";
        case Qt::Key_End:
            return "end";
        case Qt::Key_Insert:
            return "insert";
        case Qt::Key_Delete:
            return "delete";
        case Qt::Key_PageUp:
            return "pageup";
        case Qt::Key_PageDown:
            return "pagedown";
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return "tab";
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return "enter";
        case Qt::Key_Backspace:
            return "backspace";
        case Qt::Key_Escape:
            return "escape";
        case Qt::Key_Space:
            return "space";
        case Qt::Key_Clear:  // the keypad's 5 with NumLock off (KP_Begin)
            return "begin";
        default:
            break;
    }
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F35) return "f" + std::to_string(qt_key - Qt::Key_F1 + 1);
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return std::string(1, char(qt_key - Qt::Key_A + 'a'));
    // Other printable keys carry their Latin-1 / Unicode code point as the key code.
    if (qt_key > 0x20 && qt_key < 0x7f) return std::string(1, char(qt_key));
    if (qt_key >= 0xa0 && qt_key <= 0x10ffff && !(qt_key >= 0xd800 && qt_key <= 0xdfff)) {
        const char32_t cp = char32_t(qt_key);
        return QString::fromUcs4(&cp, 1).toLower().toStdString();
    }
    return {};
}

KeyStroke key_stroke_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text,
                             bool num_lock) {
    KeyStroke key;
    key.control = modifiers.testFlag(Qt::ControlModifier);
    key.alt = modifiers.testFlag(Qt::AltModifier);
    key.shift = modifiers.testFlag(Qt::ShiftModifier) || qt_key == Qt::Key_Backtab;
    key.key = key_name_for_qt_key(qt_key);
    if (!text.isEmpty()) key.text = text.toStdString();
    key.keypad = modifiers.testFlag(Qt::KeypadModifier);
    key.num_lock = num_lock;
    return key;
}

}  // namespace korvid
