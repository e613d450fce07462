#pragma once
// Keystrokes and wheel steps turned into the bytes an xterm-compatible application reads.

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal-view/input/mouse_reports.h"  // the wheel and the pointer
#include "vt/types.h"

namespace korvid {

struct KeyStroke {
    bool control = false;
    bool alt = false;
    bool shift = false;
    // Lower-case key name: one character ("a", "/") or a name ("up", "pagedown", "f5", "enter").
    std::string key;
    // What the key would type (already shifted and laid out), when it types anything.
    std::optional<std::string> text;
};

// The bytes for a keystroke, or none when the key has no terminal meaning and should be
// left to text input and key bindings. An empty result (a key with empty text) is not none.
// Reads vt::mode::APP_CURSOR of the emulator's mode word.
std::optional<std::string> encode_key(const KeyStroke& key, uint32_t mode);

// The key name for a Qt key code: "up", "f5", "a", "/" ...; empty for keys without one
// (modifiers alone, unknown keys).
std::string key_name_for_qt_key(int qt_key);

// A KeyStroke from a Qt key event's parts. Backtab arrives as "tab" with shift.
KeyStroke key_stroke_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace korvid
