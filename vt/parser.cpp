// The DEC-compatible escape-sequence state machine (after the vt100.net model),
// with a bulk path for printable ASCII runs and the synchronized-update hold.
#include "vt/parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "vt/emulator.h"
#include "vt/sync_scanner.h"
#include "vt/term.h"
#include "vt/utf8.h"

namespace vt {
namespace {

// An OSC payload longer than this is dropped (OSC 52 clipboard text is the largest use).
constexpr size_t MAX_OSC_BYTES = 1 << 20;
// Intermediate bytes of one sequence; more make it invalid.
constexpr size_t MAX_INTERMEDIATES = 2;
// Characters decoded before they are handed to the screen in one call.
constexpr size_t RUN_MAX = 256;

// Decodes one complete, well-formed multi-byte sequence at s; 0 when it is
// incomplete or invalid (the byte-wise decoder then handles it).
inline size_t decode_utf8_sequence(const uint8_t* s, size_t n, char32_t& out) {
    uint8_t b = s[0];
    if (b < 0xE0) {
        if (n < 2 || (s[1] & 0xC0) != 0x80) return 0;
        out = (b & 0x1Fu) << 6 | (s[1] & 0x3Fu);
        return 2;
    }
    if (b < 0xF0) {
        if (n < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return 0;
        out = (b & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
        if (out < 0x800 || (out >= 0xD800 && out <= 0xDFFF)) return 0;
        return 3;
    }
    if (b > 0xF4 || n < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return 0;
    out = (b & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
    if (out < 0x10000 || out > 0x10FFFF) return 0;
    return 4;
}

// Decodes the printable character at s -- printable ASCII or a well-formed multi-byte
// sequence -- when at least four bytes are readable, with no branch on its length
// (text mixing ASCII and 2-, 3- and 4-byte characters would mispredict one per
// character); 0 for controls, DEL and what decode_utf8_sequence would refuse.
inline size_t decode_printable4(const uint8_t* s, char32_t& out) {
    // Sequence length by the lead byte's top five bits; 0 for continuation bytes and F8..FF.
    static constexpr uint8_t LENGTH[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 4, 0};
    static constexpr uint32_t LEAD_BITS[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr uint32_t TAIL_MASK[5] = {0, 0, 0xC000, 0xC0C000, 0xC0C0C000};
    static constexpr uint32_t TAIL_BITS[5] = {0, 0, 0x8000, 0x808000, 0x80808000};
    static constexpr char32_t LOWEST[5] = {0, 0x20, 0x80, 0x800, 0x10000};
    const size_t len = LENGTH[s[0] >> 3];
    if (len == 0) return 0;
    const uint32_t word = uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24;
    const char32_t c =
        ((s[0] & LEAD_BITS[len]) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu)) >>
        (6 * (4 - len));
    const bool ok = (word & TAIL_MASK[len]) == TAIL_BITS[len] && c >= LOWEST[len] && c <= 0x10FFFF &&
                    (c & 0xFFFFF800) != 0xD800 && c != 0x7F;
    if (!ok) return 0;
    out = c;
    return len;
}

enum class State : uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
    OscString,
    StringIgnore,  // DCS, SOS, PM, APC: consumed and ignored
};

}  // namespace

class ParserState {
public:

    // Parses until the end or until a synchronized update begins; returns the bytes used.
    size_t parse(Term& t, const uint8_t* s, size_t n);

    State state = State::Ground;
    Utf8Decoder utf8;
    CsiParams params;
    bool param_started = false;
    // Intermediate bytes (and the private marker) of the sequence being read.
    char inter_bytes[MAX_INTERMEDIATES] = {};
    uint8_t inter_size = 0;
    bool inter_overflow = false;
    std::string osc;
    bool osc_overflow = false;

    bool holding = false;
    bool sync_started = false;  // set by parse() when CSI ? 2026 h ended it early
    std::string held;
    SyncScanner scanner;

    void begin_hold_if_started() {
        if (!sync_started) return;
        sync_started = false;
        holding = true;
        scanner.reset();
        // Reserved at the first hold, not with every terminal: most programs never hold.
        if (held.capacity() < Parser::SYNC_BUFFER_CAPACITY) held.reserve(Parser::SYNC_BUFFER_CAPACITY);
    }
    // Ends the hold and parses what it held, keeping the buffer's reserved capacity.
    void release_held(Term& t) {
        holding = false;
        std::string bytes;
        bytes.swap(held);
        apply_held(t, bytes);
        // The buffer goes back for the next hold unless a new hold took a fresh one.
        if (!holding) {
            bytes.clear();
            held.swap(bytes);
        }
    }
    // Parses output that was held; an update that begins inside it holds the rest again.
    void apply_held(Term& t, const std::string& bytes) {
        size_t used = parse(t, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        begin_hold_if_started();
        if (holding) held.append(bytes, used);
    }

private:
    void clear_sequence() {
        // This runs for every ESC: nothing is cleared but the count. A parameter's
        // value is zeroed when the parameter starts, and sub[k] is written when
        // parameter k starts; no entry at or past `count` is read.
        params.count = 0;
        param_started = false;
        inter_size = 0;
        inter_overflow = false;
    }
    std::string_view inter() const { return {inter_bytes, inter_size}; }
    void param_byte(uint8_t b);
    size_t read_params(const uint8_t* s, size_t j, size_t n);
    bool csi_end(Term& t, char final);  // true when a synchronized update starts
    void osc_end(Term& t, bool bel);
    void collect(uint8_t b) {
        if (inter_size < MAX_INTERMEDIATES)
            inter_bytes[inter_size++] = static_cast<char>(b);
        else inter_overflow = true;
    }
    void print_utf8(Term& t, uint8_t b);
    size_t print_utf8_run(Term& t, const uint8_t* s, size_t n);
};

// Where the run of printable ASCII (0x20..0x7E) from s[j] on ends: eight bytes at a
// time while eight can be read (the end of a short run found with no branch per byte),
// then byte by byte.
inline size_t printable_end(const uint8_t* s, size_t j, size_t n) {
    while (n - j >= 8) {
        uint64_t x;
        std::memcpy(&x, s + j, 8);
        // High bit set in bytes below 0x20 and in bytes from 0x7F up. A borrow or carry only
        // starts at such a byte and may mark bytes after it, never before: the lowest mark is exact.
        const uint64_t below = (x - 0x2020202020202020) & ~x & 0x8080808080808080;
        const uint64_t above = ((x + 0x0101010101010101) | x) & 0x8080808080808080;
        const uint64_t stop = below | above;
        if (stop) return j + static_cast<size_t>(std::countr_zero(stop)) / 8;
        j += 8;
    }
    while (j < n && s[j] >= 0x20 && s[j] < 0x7F) ++j;
    return j;
}

// The parameter bytes from s[j] on, as param_byte() would take them one by one, with
// the value being read kept in a register rather than in the array (a load and a store
// per digit otherwise); returns where they end. (Converting eight digits at a time with
// multiplies was tried: fewer mispredicted branches, but a longer dependency chain per
// parameter, and 7% slower on sgr and cursor.)
size_t ParserState::read_params(const uint8_t* s, size_t j, size_t n) {
    uint32_t count = params.count;
    uint32_t v = count > 0 && count <= CsiParams::MAX ? params.value[count - 1] : 0;
    const size_t first = j;
    for (; j < n; ++j) {
        const uint8_t c = s[j];
        const uint32_t d = static_cast<uint32_t>(c) - '0';
        if (d <= 9) {
            v = std::min(v * 10 + d, uint32_t{0xFFFF});
            continue;
        }
        if (c != ';' && c != ':') break;
        // ';' or ':' end this parameter and start the next (an empty first one counts too).
        if (count == 0) count = 1;
        if (count < CsiParams::MAX) {
            params.value[count - 1] = static_cast<uint16_t>(v);
            params.sub[count] = c == ':';
            ++count;
        } else {
            if (count == CsiParams::MAX) params.value[count - 1] = static_cast<uint16_t>(v);
            count = CsiParams::MAX + 1;  // marks overflow; trimmed at dispatch
        }
        v = 0;
    }
    if (j > first) {  // every byte taken was a parameter byte
        param_started = true;
        if (count == 0) count = 1;
        if (count <= CsiParams::MAX) params.value[count - 1] = static_cast<uint16_t>(v);
    }
    params.count = static_cast<uint16_t>(count);
    return j;
}

void ParserState::param_byte(uint8_t b) {
    if (b >= '0' && b <= '9') {
        if (params.count == 0) {
            params.count = 1;
            params.value[0] = 0;
        }
        if (params.count > CsiParams::MAX) return;
        uint16_t& v = params.value[params.count - 1];
        uint32_t next = v * 10u + (b - '0');
        v = static_cast<uint16_t>(next > 0xFFFF ? 0xFFFF : next);
        return;
    }
    // ';' or ':' start the next parameter (an empty first one counts too).
    if (params.count == 0) {
        params.count = 1;
        params.value[0] = 0;
    }
    if (params.count < CsiParams::MAX) {
        params.sub[params.count] = b == ':';
        params.value[params.count] = 0;
        ++params.count;
    } else {
        params.count = CsiParams::MAX + 1;  // marks overflow; trimmed at dispatch
    }
}

bool ParserState::csi_end(Term& t, char final) {
    if (params.count > CsiParams::MAX) params.count = CsiParams::MAX;
    bool sync = false;
    if (final == 'h' && inter() == "?") {
        for (size_t i = 0; i < params.count; ++i)
            if (params.value[i] == 2026) sync = true;
    }
    t.csi_dispatch(params, inter(), final);
    return sync;
}

void ParserState::osc_end(Term& t, bool bel) {
    if (!osc_overflow) t.osc_dispatch(osc, bel);
    osc.clear();
    osc_overflow = false;
}

// Decodes the run of printable characters at s in bulk (ASCII mixed in stays in
// the run) and prints it; returns the bytes used. The run ends at a control, at
// an invalid sequence or at one cut by the chunk's end, which the byte-wise
// decoder then takes. Kept out of parse() so its ASCII loop stays small.
[[gnu::noinline]] size_t ParserState::print_utf8_run(Term& t, const uint8_t* s, size_t n) {
    char32_t run[RUN_MAX];
    size_t k = 0, j = 0;
    while (k < RUN_MAX) {
        size_t len;
        if (n - j >= 4) {
            len = decode_printable4(s + j, run[k]);
        } else {
            if (j >= n) break;
            const uint8_t c = s[j];
            if (c >= 0x20 && c < 0x7F) {
                run[k] = c;
                len = 1;
            } else if (c < 0xC2) {
                break;
            } else {
                len = decode_utf8_sequence(s + j, n - j, run[k]);
            }
        }
        if (len == 0) break;
        ++k;
        j += len;
    }
    if (k > 0) t.print_run(run, k);
    return j;
}

void ParserState::print_utf8(Term& t, uint8_t b) {
    bool again = false;
    char32_t c = utf8.feed(b, again);
    if (c != Utf8Decoder::NONE) t.print(c);
    if (again) print_utf8(t, b);
}

size_t ParserState::parse(Term& t, const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t b = s[i];
        if (state == State::Ground) {
            if (b >= 0x20 && b < 0x7F && !utf8.pending()) {
                const size_t j = printable_end(s, i + 1, n);
                t.print_ascii(s + i, j - i);
                i = j;
                continue;
            }
            if (b >= 0xC2 && !utf8.pending()) {
                const size_t used = print_utf8_run(t, s + i, n - i);
                if (used > 0) {
                    i += used;
                    continue;
                }
            }
            if (b >= 0x80 || utf8.pending()) {
                if (b < 0x80) {
                    utf8.reset();
                    t.print(Utf8Decoder::REPLACEMENT);
                    continue;  // the byte is handled again below
                }
                print_utf8(t, b);
                ++i;
                continue;
            }
        }
        ++i;
        // Transitions from any state.
        if (b == 0x1B) {
            if (state == State::OscString) osc_end(t, false);
            state = State::Escape;
            clear_sequence();
            if (i < n && s[i] == '[') {
                // CSI: take the marker and the parameters in one tight loop (most
                // sequences are nothing else), then the final byte; anything else
                // continues through the state machine from where this stopped.
                state = State::CsiParam;
                size_t j = i + 1;
                if (j < n && s[j] >= '<' && s[j] <= '?') collect(s[j++]);
                j = read_params(s, j, n);
                i = j;
                if (j < n && s[j] >= 0x40 && s[j] < 0x7F) {
                    ++i;
                    state = State::Ground;
                    if (csi_end(t, static_cast<char>(s[j]))) {
                        sync_started = true;
                        return i;
                    }
                }
            }
            continue;
        }
        if (b == 0x18 || b == 0x1A) {  // CAN, SUB abort a sequence
            if (state == State::OscString) {
                osc.clear();
                osc_overflow = false;
            }
            state = State::Ground;
            continue;
        }
        switch (state) {
        case State::Ground:
            t.execute(b);
            break;
        case State::Escape:
            if (b < 0x20) t.execute(b);
            else if (b == '[') state = State::CsiParam;
            else if (b == ']') {
                state = State::OscString;
                osc.clear();
                osc_overflow = false;
            } else if (b == 'P' || b == 'X' || b == '^' || b == '_') state = State::StringIgnore;
            else if (b >= 0x20 && b <= 0x2F) {
                collect(b);
                state = State::EscapeIntermediate;
            } else if (b >= 0x30 && b < 0x7F) {
                t.esc_dispatch(inter(), static_cast<char>(b));
                state = State::Ground;
            }
            break;
        case State::EscapeIntermediate:
            if (b < 0x20) t.execute(b);
            else if (b <= 0x2F) collect(b);
            else if (b < 0x7F) {
                if (!inter_overflow) t.esc_dispatch(inter(), static_cast<char>(b));
                state = State::Ground;
            }
            break;
        case State::CsiParam:
            if (b < 0x20) t.execute(b);
            else if ((b >= '0' && b <= '9') || b == ';' || b == ':') {
                param_started = true;
                param_byte(b);
            } else if (b >= '<' && b <= '?') {
                if (param_started || inter_size != 0)
                    state = State::CsiIgnore;
                else collect(b);  // private marker
            } else if (b >= 0x20 && b <= 0x2F) {
                collect(b);
                state = State::CsiIntermediate;
            } else if (b >= 0x40 && b < 0x7F) {
                state = State::Ground;
                if (csi_end(t, static_cast<char>(b))) {
                    sync_started = true;
                    return i;
                }
            }
            break;
        case State::CsiIntermediate:
            if (b < 0x20) t.execute(b);
            else if (b <= 0x2F) collect(b);
            else if (b < 0x40) state = State::CsiIgnore;
            else if (b < 0x7F) {
                state = State::Ground;
                if (!inter_overflow && csi_end(t, static_cast<char>(b))) {
                    sync_started = true;
                    return i;
                }
            }
            break;
        case State::CsiIgnore:
            if (b < 0x20) t.execute(b);
            else if (b >= 0x40 && b < 0x7F) state = State::Ground;
            break;
        case State::OscString:
            if (b == 0x07) {
                osc_end(t, true);
                state = State::Ground;
            } else if (b >= 0x20) {
                if (osc.size() < MAX_OSC_BYTES) osc.push_back(static_cast<char>(b));
                else osc_overflow = true;
            }
            break;
        case State::StringIgnore:
            break;
        }
    }
    return n;
}

Parser::Parser() : state_(std::make_unique<ParserState>()) {}
Parser::~Parser() = default;

bool Parser::sync_pending() const { return state_->holding; }
size_t Parser::sync_held_bytes() const { return state_->held.size(); }

void Parser::flush_sync(Emulator& emulator) {
    ParserState& ps = *state_;
    if (!ps.holding) return;
    ps.release_held(emulator.term());
    emulator.term().end_of_chunk();
}

void Parser::advance(Emulator& emulator, std::string_view bytes) {
    ParserState& ps = *state_;
    Term& t = emulator.term();
    auto data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    while (n > 0) {
        if (ps.holding) {
            if (ps.held.size() + n >= SYNC_LIMIT) {
                // Too much held: show it and go on without holding.
                ps.release_held(t);
                continue;
            }
            size_t end = ps.scanner.scan(data, n);
            ps.held.append(reinterpret_cast<const char*>(data), end);
            data += end;
            n -= end;
            if (!ps.scanner.finished()) break;
            ps.release_held(t);
            continue;
        }
        size_t used = ps.parse(t, data, n);
        data += used;
        n -= used;
        ps.begin_hold_if_started();
    }
    t.end_of_chunk();
}

}  // namespace vt
