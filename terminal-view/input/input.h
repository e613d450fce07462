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
    // A key of the numeric keypad, and whether NumLock is on: with NumLock off, application
    // keypad mode (DECKPAM) gives the keypad's Enter and operators their SS3 sequences.
    bool keypad = false;
    bool num_lock = false;
};

// The bytes for a keystroke, or none when the key has no terminal meaning and should be
// left to text input and key bindings. An empty result (a key with empty text) is not none.
// Alt is Meta: ESC before whatever the key sends without Alt, except for the keys whose
// sequence carries the modifiers in a parameter (cursor and editing keys, F1-F12).
// Reads vt::mode::APP_CURSOR and vt::mode::APP_KEYPAD of the emulator's mode word.
std::optional<std::string> encode_key(const KeyStroke& key, uint32_t mode);

// The key name for a Qt key code: "up", "f5", "a", "/" ...; empty for keys without one
// (modifiers alone, unknown keys).
std::string key_name_for_qt_key(int qt_key);

// A KeyStroke from a Qt key event's parts. Backtab arrives as "tab" with shift; the keypad
// modifier marks a keypad key.
KeyStroke key_stroke_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text,
                             bool num_lock = false);

}  // namespace korvid
