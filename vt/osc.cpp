// OSC strings: titles, colour overrides and their queries, hyperlinks, clipboard.
#include <charconv>
#include <cstdio>

#include "vt/base64.h"
#include "vt/term.h"
#include "vt/utf8.h"

namespace vt {
namespace {

// A window title longer than this is cut (at a character boundary).
constexpr size_t MAX_TITLE_BYTES = 1024;
// A hyperlink with a longer URI is shown as plain text (keeps the link table small).
constexpr size_t MAX_URI_BYTES = 4096;
// Titles saved with CSI 22 t beyond this push out the oldest.
constexpr size_t MAX_TITLE_STACK = 10;

// Cuts the text before the first ';' off s and returns it, with the ';' dropped. Without a ';' it
// returns all of s and leaves s empty, so callers loop until s is empty.
std::string_view next_field(std::string_view& s) {
    size_t semi = s.find(';');
    std::string_view f = s.substr(0, semi);
    // npos + 1 would wrap to 0 and hand back the whole string, and the callers' loops would never
    // end.
    s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
    return f;
}

// The whole field must be decimal digits: a sign, a space, trailing text or a value past 32 bits
// fails. "12x" fails but has already written 12, so out counts only when this returns true.
bool parse_uint(std::string_view s, uint32_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Scales a hex component of 1..4 digits to 8 bits.
std::optional<uint8_t> hex_component(std::string_view s) {
    if (s.empty() || s.size() > 4) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // The largest value for this many digits: 15, 255, 4095 or 65535. Adding half of it rounds to
    // nearest: "8" gives (8 * 255 + 7) / 15 = 136.
    uint32_t max = (1u << (4 * s.size())) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

// "rgb:r/g/b" (1-4 hex digits each) or "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb".
std::optional<Rgb> parse_xterm_color(std::string_view s) {
    if (s.starts_with("rgb:")) {
        s.remove_prefix(4);
        std::string_view parts[3];
        for (auto& part : parts) {
            size_t slash = s.find('/');
            part = s.substr(0, slash);
            s = slash == std::string_view::npos ? std::string_view() : s.substr(slash + 1);
        }
        // A missing part is empty and hex_component() refuses it; text after a third '/' is still
        // in s and is refused too.
        auto r = hex_component(parts[0]), g = hex_component(parts[1]), b = hex_component(parts[2]);
        if (!r || !g || !b || !s.empty()) return std::nullopt;
        return Rgb{*r, *g, *b};
    }
    if (s.starts_with('#') && (s.size() - 1) % 3 == 0 && s.size() > 1 && s.size() <= 13) {
        size_t w = (s.size() - 1) / 3;
        // "#" forms keep the high-order digits.
        auto r = hex_component(s.substr(1, std::min<size_t>(w, 2)));
        // Each component starts w digits after the last: "#123456789abc" has w = 4 and gives 12,
        // 56 and 9a.
        auto g = hex_component(s.substr(1 + w, std::min<size_t>(w, 2)));
        auto b = hex_component(s.substr(1 + 2 * w, std::min<size_t>(w, 2)));
        if (!r || !g || !b) return std::nullopt;
        return Rgb{*r, *g, *b};
    }
    return std::nullopt;
}

// The views taken here point into the parser's buffer, which osc_end() clears once this returns.
void Term::osc_dispatch(std::string_view payload, bool bel) {
    dirty_ = true;
    // An OSC between a character and REP stops repeat_last() from repeating it.
    rep_ready_ = false;
    // A reply ends the way its query did, with BEL or ESC \.
    const char* end = bel ? "\x07" : "\x1b\\";
    std::string_view rest = payload;
    uint32_t ps = 0;
    if (!parse_uint(next_field(rest), ps)) return;
    auto color_reply = [&](std::string_view prefix, uint16_t slot) {
        Rgb c = overrides_[slot].value_or(base_colors_[slot]);
        char buf[64];
        // Doubling each byte gives 16 bits, so ab goes out as abab and parse_xterm_color() reads
        // it back as ab.
        std::snprintf(buf, sizeof buf, "rgb:%02x%02x/%02x%02x/%02x%02x", c.r, c.r, c.g, c.g, c.b, c.b);
        reply(std::string("\x1b]").append(prefix).append(buf).append(end));
    };
    switch (ps) {
    case 0:
    case 2: {
        std::string t = strip_controls(rest, MAX_TITLE_BYTES);
        title_ = t;
        if (listener_) listener_->on_title(std::string_view(title_));
        break;
    }
    case 4:
        // Takes index and value pairs: "1;#f00;2;?" sets 1 and reports 2. A bad index ends the
        // list but keeps earlier changes; a bad colour skips only its own pair.
        while (!rest.empty()) {
            uint32_t index = 0;
            bool ok = parse_uint(next_field(rest), index);
            std::string_view value = next_field(rest);
            if (!ok || index > 255) break;
            if (value == "?") color_reply("4;" + std::to_string(index) + ";", static_cast<uint16_t>(index));
            else if (auto c = parse_xterm_color(value)) overrides_[index] = c;
        }
        break;
    case 10:
    case 11:
    case 12:
        // OSC 10 may go on with the colours of 11 and 12.
        for (uint32_t slot = ps; slot <= 12 && !rest.empty(); ++slot) {
            std::string_view value = next_field(rest);
            // Relies on the foreground, background and cursor slots being consecutive, in that
            // order.
            uint16_t named_slot = static_cast<uint16_t>(named::Foreground + (slot - 10));
            if (value == "?") color_reply(std::to_string(slot) + ";", named_slot);
            else if (auto c = parse_xterm_color(value)) overrides_[named_slot] = c;
        }
        break;
    case 104:
        if (rest.empty()) {
            for (size_t i = 0; i < 256; ++i) overrides_[i].reset();
        }
        while (!rest.empty()) {
            uint32_t index = 0;
            // Unlike in OSC 4, a bad index is skipped and the list goes on.
            if (parse_uint(next_field(rest), index) && index < 256) overrides_[index].reset();
        }
        break;
    case 110: overrides_[named::Foreground].reset(); break;
    case 111: overrides_[named::Background].reset(); break;
    case 112: overrides_[named::Cursor].reset(); break;
    case 8: {
        std::string_view params = next_field(rest);
        std::string_view uri = rest;  // the URI may itself hold ';'
        if (uri.empty() || uri.size() > MAX_URI_BYTES) {
            // An empty URI ends the link. Printing copies the pen into each cell, so only
            // characters printed from now on are affected.
            cursor_.pen.link = 0;
            break;
        }
        std::string_view id;
        // Parameters are key=value pairs split by ':'. Keys other than id are ignored, and the
        // last id wins.
        while (!params.empty()) {
            size_t colon = params.find(':');
            std::string_view kv = params.substr(0, colon);
            params = colon == std::string_view::npos ? std::string_view() : params.substr(colon + 1);
            if (kv.starts_with("id=")) id = kv.substr(3);
        }
        cursor_.pen.link = link_for(id, uri);
        break;
    }
    case 52: {
        next_field(rest);  // targets: clipboard or primary selection, both copy to the clipboard
        if (rest == "?") break;  // reading the clipboard is refused
        std::optional<std::string> text = base64_decode(rest);
        // Text that fails to decode leaves the clipboard alone.
        if (text && listener_) listener_->on_clipboard_store(*text);
        break;
    }
    default: break;  // 1 (icon name), 7 and 9 (working folder, read elsewhere), others
    }
}

void Term::push_title() {
    // Dropping the oldest before the push keeps the stack within its limit.
    if (title_stack_.size() >= MAX_TITLE_STACK) title_stack_.erase(title_stack_.begin());
    title_stack_.push_back(title_);
}

void Term::pop_title() {
    if (title_stack_.empty()) return;
    title_ = std::move(title_stack_.back());
    title_stack_.pop_back();
    if (!listener_) return;
    // An empty saved title is reported as no title, while OSC 0 and 2 pass an empty string.
    if (title_.empty()) listener_->on_title(std::nullopt);
    else listener_->on_title(std::string_view(title_));
}

}  // namespace vt
