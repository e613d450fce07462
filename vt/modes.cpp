// SM / RM and DECSET / DECRST, DECRQM, and the alternate screen.
#include "vt/term.h"

namespace vt {
namespace {

// The mode bit for a private (DEC) mode number; 0 when it has none.
uint32_t dec_mode_bit(uint16_t n) {
    switch (n) {
    case 1: return mode::APP_CURSOR;
    case 6: return mode::ORIGIN;
    case 7: return mode::LINE_WRAP;
    case 9: return mode::MOUSE_REPORT_CLICK;
    case 25: return mode::SHOW_CURSOR;
    case 1000: return mode::MOUSE_REPORT_CLICK;
    case 1002: return mode::MOUSE_DRAG;
    case 1003: return mode::MOUSE_MOTION;
    case 1004: return mode::FOCUS_IN_OUT;
    case 1005: return mode::UTF8_MOUSE;
    case 1006: return mode::SGR_MOUSE;
    case 1007: return mode::ALTERNATE_SCROLL;
    case 1015: return mode::URXVT_MOUSE;
    case 47:
    case 1047:
    case 1049: return mode::ALT_SCREEN;
    case 2004: return mode::BRACKETED_PASTE;
    case 66: return mode::APP_KEYPAD;
    default: return 0;
    }
}

uint32_t ansi_mode_bit(uint16_t n) {
    switch (n) {
    case 4: return mode::INSERT;
    case 20: return mode::LINE_FEED_NEW_LINE;
    default: return 0;
    }
}

}  // namespace

void Term::set_mode(const CsiParams& p, bool dec, bool on) {
    for (size_t i = 0; i < p.count; ++i) {
        uint16_t n = p.value[i];
        if (!dec) {
            uint32_t bit = ansi_mode_bit(n);
            if (on) mode_ |= bit;
            else mode_ &= ~bit;
            continue;
        }
        switch (n) {
        case 47: swap_alternate(on, false, false); continue;
        case 1047: swap_alternate(on, false, !on); continue;  // leaving clears the alternate screen
        case 1048:
            if (on) save_cursor();
            else restore_cursor();
            continue;
        case 1049:
            // Saves the cursor, switches and clears; every exit restores the primary screen's
            // saved cursor, also when the primary screen already shows.
            if (on) {
                save_cursor();  // into the alternate screen's slot when that already shows
                swap_alternate(true, false, false);
                clear_alternate();
                cursor_.pending_wrap = false;
            } else {
                swap_alternate(false, false, false);
                restore_cursor();
            }
            continue;
        case 45: reverse_wrap_ = on; continue;
        case 69: set_lr_mode(on); continue;
        case 6:
            cursor_.origin = on;
            goto_pos(0, 0);
            break;
        case 9:
        case 1000:
        case 1002:
        case 1003:
            // Mouse tracking modes replace one another.
            mode_ &= ~mode::MOUSE_MODE;
            break;
        case 12: continue;  // cursor blink: the configured / DECSCUSR style decides
        case 2026: continue;  // synchronized update: handled by the parser
        default: break;
        }
        uint32_t bit = dec_mode_bit(n);
        if (on) mode_ |= bit;
        else mode_ &= ~bit;
    }
}

void Term::clear_alternate() {
    Cell b = blank();
    for (uint32_t l = 0; l < rows_; ++l) alternate_[l].reset(cols_, b);
    dirty_ = true;
}

void Term::swap_alternate(bool enter, bool save, bool clear) {
    if (enter == alt_) return;
    if (enter) {
        if (save) save_cursor();
        alt_ = true;
        grid_ = &alternate_;
        mode_ |= mode::ALT_SCREEN;
        if (clear) clear_alternate();
        display_offset_ = 0;
    } else {
        if (clear) clear_alternate();
        alt_ = false;
        grid_ = &primary_;
        mode_ &= ~mode::ALT_SCREEN;
        if (save) restore_cursor();
    }
    selection_.reset();
    dirty_ = true;
}

void Term::report_mode(uint16_t n, bool dec) {
    // 1 set, 2 reset, 0 not recognised.
    int state = 0;
    if (dec) {
        uint32_t bit = dec_mode_bit(n);
        if (n == 6) state = cursor_.origin ? 1 : 2;
        else if (n == 45) state = reverse_wrap_ ? 1 : 2;
        else if (n == 69) state = lr_mode_ ? 1 : 2;
        else if (n == 1048) state = 2;
        else if (n == 12) state = 2;
        else if (n == 2026) state = 2;
        else if (bit) state = (mode_ & bit) ? 1 : 2;
    } else {
        uint32_t bit = ansi_mode_bit(n);
        if (bit) state = (mode_ & bit) ? 1 : 2;
    }
    std::string r = dec ? "\x1b[?" : "\x1b[";
    r += std::to_string(n) + ";" + std::to_string(state) + "$y";
    reply(r);
}

}  // namespace vt
