// SGR: character attributes and colours of the pen.
#include "vt/term.h"

namespace vt {
namespace {

// Reads an extended colour (the part after 38 / 48 / 58) starting at p.value[i].
// Returns the colour, if any, and advances i past everything it used.
[[gnu::always_inline]] inline std::optional<ColorRef> extended_color(const CsiParams& p, size_t& i) {
    // A ':' after 38 selects the grouped form, whose end the sub flags mark; with ';' the length
    // follows from the kind. A complete colour leaves i on its last value, because the loop in
    // sgr() adds one.
    const bool colon = i + 1 < p.count && p.sub[i + 1];
    if (i + 1 >= p.count) return std::nullopt;
    uint16_t kind = p.value[i + 1];
    if (colon) {
        // 38:5:n or 38:2:[colour space]:r:g:b; the whole group belongs to this colour.
        size_t end = i + 1;
        while (end + 1 < p.count && p.sub[end + 1]) ++end;
        size_t subs = end - i;  // values after 38
        std::optional<ColorRef> c;
        if (kind == 5 && subs >= 2) c = ColorRef::make_indexed(static_cast<uint8_t>(p.value[i + 2] & 0xFF));
        if (kind == 2 && subs >= 4) {
            // With five or more values, the one after the 2 is a colour space and is stepped over:
            // 38:2::10:20:30 has subs = 5 and red at i + 3, while 38:2:10:20:30 has subs = 4 and
            // red at i + 2.
            size_t r = subs >= 5 ? i + 3 : i + 2;
            c = ColorRef::make_rgb(static_cast<uint8_t>(p.value[r]), static_cast<uint8_t>(p.value[r + 1]),
                                   static_cast<uint8_t>(p.value[r + 2]));
        }
        // The group is consumed even when it gave no colour, so its values are not read as
        // attributes.
        i = end;
        return c;
    }
    if (kind == 5) {
        if (i + 2 >= p.count) {
            // A truncated colour ends the whole list; otherwise the 5 of a lone 38;5 would be read
            // as an attribute.
            i = p.count;
            return std::nullopt;
        }
        uint16_t n = p.value[i + 2];
        i += 2;
        // i has already moved on, so 38;5;300 is skipped whole and the old colour stays.
        if (n > 255) return std::nullopt;
        return ColorRef::make_indexed(static_cast<uint8_t>(n));
    }
    if (kind == 2) {
        if (i + 4 >= p.count) {
            i = p.count;
            return std::nullopt;
        }
        auto byte = [](uint16_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); };
        ColorRef c = ColorRef::make_rgb(byte(p.value[i + 2]), byte(p.value[i + 3]), byte(p.value[i + 4]));
        i += 4;
        return c;
    }
    // The length of an unknown kind is not known, so only the kind itself is skipped.
    i += 1;
    return std::nullopt;
}

// Flag for the n of 4:n. 0 gives no flag, so the caller's clearing stands; 1 and unknown numbers
// give a plain underline.
uint16_t underline_style(uint16_t n) {
    switch (n) {
    case 0: return 0;
    case 2: return flags::DOUBLE_UNDERLINE;
    case 3: return flags::UNDERCURL;
    case 4: return flags::DOTTED_UNDERLINE;
    case 5: return flags::DASHED_UNDERLINE;
    default: return flags::UNDERLINE;
    }
}

}  // namespace

// Applies the values to the pen from left to right, so later ones win: 1;0;4 ends underlined but
// not bold.
void Term::sgr(const CsiParams& p) {
    Cell& pen = cursor_.pen;
    auto set = [&pen](uint16_t f) { pen.flags |= f; };
    auto clear = [&pen](uint16_t f) { pen.flags &= static_cast<uint16_t>(~f); };
    if (p.count == 0) {
        pen.flags &= flags::PROTECTED;  // DECSCA's protection is not an SGR attribute
        pen.fg = ColorRef::make_named(named::Foreground);
        pen.bg = ColorRef::make_named(named::Background);
        return;
    }
    for (size_t i = 0; i < p.count; ++i) {
        uint16_t v = p.value[i];
        if (v == 4 && i + 1 < p.count && p.sub[i + 1]) {  // 4:n underline style
            // Underline styles replace one another, so the old one goes first; 4:0 then sets
            // nothing and turns underlining off.
            clear(flags::ALL_UNDERLINES);
            set(underline_style(p.value[++i]));
            while (i + 1 < p.count && p.sub[i + 1]) ++i;
            continue;
        }
        switch (v) {
        case 0:
            pen.flags &= flags::PROTECTED;
            pen.fg = ColorRef::make_named(named::Foreground);
            pen.bg = ColorRef::make_named(named::Background);
            break;
        case 1: set(flags::BOLD); break;
        case 2: set(flags::DIM); break;
        case 3: set(flags::ITALIC); break;
        case 4: clear(flags::ALL_UNDERLINES); set(flags::UNDERLINE); break;
        case 7: set(flags::INVERSE); break;
        case 8: set(flags::HIDDEN); break;
        case 9: set(flags::STRIKEOUT); break;
        case 21: clear(flags::ALL_UNDERLINES); set(flags::DOUBLE_UNDERLINE); break;
        case 22: clear(flags::BOLD | flags::DIM); break;
        case 23: clear(flags::ITALIC); break;
        case 24: clear(flags::ALL_UNDERLINES); break;
        case 27: clear(flags::INVERSE); break;
        case 28: clear(flags::HIDDEN); break;
        case 29: clear(flags::STRIKEOUT); break;
        case 38:
            // Without a valid colour the pen keeps the one it had.
            if (auto c = extended_color(p, i)) pen.fg = *c;
            break;
        case 48:
            if (auto c = extended_color(p, i)) pen.bg = *c;
            break;
        // The values must still be consumed: in 58;5;1 the 1 would otherwise be taken for bold.
        case 58: extended_color(p, i); break;  // underline colour: not drawn
        case 39: pen.fg = ColorRef::make_named(named::Foreground); break;
        case 49: pen.bg = ColorRef::make_named(named::Background); break;
        default:
            // The bright ranges map to named colours 8 to 15: 94 gives 94 - 90 + 8 = 12.
            if (v >= 30 && v <= 37) pen.fg = ColorRef::make_named(v - 30);
            else if (v >= 40 && v <= 47) pen.bg = ColorRef::make_named(v - 40);
            else if (v >= 90 && v <= 97) pen.fg = ColorRef::make_named(v - 90 + 8);
            else if (v >= 100 && v <= 107) pen.bg = ColorRef::make_named(v - 100 + 8);
            // 5, 6 (blink), 25, 53, 55, 59 and the rest: accepted, nothing to show
            break;
        }
        // A stray sub-parameter group after a plain attribute is skipped with it.
        while (i + 1 < p.count && p.sub[i + 1]) ++i;
    }
}

}  // namespace vt
