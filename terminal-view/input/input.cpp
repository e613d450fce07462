#include "terminal-view/input/input.h"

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

constexpr std::array<ModifiedKey, 10> kModifiedKeys = {{
    {"up", 'A', 0},
    {"down", 'B', 0},
    {"right", 'C', 0},
    {"left", 'D', 0},
    {"end", 'F', 0},
    {"home", 'H', 0},
    {"insert", 0, 2},
    {"delete", 0, 3},
    {"pageup", 0, 5},
    {"pagedown", 0, 6},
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
    if (name == "up" || name == "down" || name == "right" || name == "left") {
        const char final = name == "up" ? 'A' : name == "down" ? 'B' : name == "right" ? 'C' : 'D';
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

std::optional<char> control_code(char c) {
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 1);
    switch (c) {
        case '?':
            return '\x7f';
        case '[':
            return '\x1b';
        case '\\':
            return '\x1c';
        case ']':
            return '\x1d';
        case '^':
            return '\x1e';
        case '_':
            return '\x1f';
        default:
            return std::nullopt;
    }
}

std::optional<std::string> encode_single_byte(const KeyStroke& key) {
    const char c = key.key[0];
    if (key.control) {
        if (auto code = control_code(c)) return std::string(1, *code);
    }
    if (key.alt) return std::string{ESC, c};
    if (key.control) return std::nullopt;
    if (key.text) return *key.text;
    if (key.shift && c >= 'a' && c <= 'z') return std::string(1, char(c - 'a' + 'A'));
    return std::string(1, c);
}

}  // namespace

std::optional<std::string> encode_key(const KeyStroke& key, uint32_t mode) {
    if (key.key.empty()) return std::nullopt;
    if (key.shift || key.alt || key.control) {
        if (auto bytes = encode_with_modifiers(key)) return bytes;
    }
    if (auto bytes = encode_named(key, mode)) return bytes;
    if (key.key.size() == 1) return encode_single_byte(key);
    if (key.text && !key.control && !key.alt) return *key.text;
    return std::nullopt;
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

KeyStroke key_stroke_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyStroke key;
    key.control = modifiers.testFlag(Qt::ControlModifier);
    key.alt = modifiers.testFlag(Qt::AltModifier);
    key.shift = modifiers.testFlag(Qt::ShiftModifier) || qt_key == Qt::Key_Backtab;
    key.key = key_name_for_qt_key(qt_key);
    if (!text.isEmpty()) key.text = text.toStdString();
    return key;
}

}  // namespace korvid
