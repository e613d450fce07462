/*
 * Runs terminal output through an emulator shared under a mutex and tracks the working folder that
 * the output reports. Terminal::process gives each chunk first to OscScanner, which picks out
 * folder reports, and then to the parser, which sees the same bytes in full. Replies gathered
 * meanwhile are handed on only after the lock is released. The other Terminal methods here take
 * the same lock before they touch the emulator, the parser or cwd_, and the listener methods turn
 * callbacks into events that own their text.
 */
#include "terminal-view/emulator/terminal.h"

#include <unistd.h>
#include <QString>

#include <cstring>

namespace korvid {

namespace {

constexpr char ESC = '\x1b';
constexpr char BEL = '\x07';

// Passing through QString replaces invalid UTF-8 with U+FFFD, so the result is valid UTF-8
// whatever the bytes were.
std::string to_text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes once only: "%20" becomes a space, and "%2541" becomes "%41" because the scan moves on
// past the decoded digits. A "%" without two hex digits after it is kept as it stands.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Ignores case for ASCII letters only; other bytes must match exactly.
bool same_host(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool is_local_host(std::string_view host, std::string_view local_host) {
    return host.empty() || same_host(host, "localhost") ||
           (!local_host.empty() && same_host(host, local_host));
}

std::optional<std::string> file_url_path(std::string_view url, std::string_view local_host) {
    const size_t slash = url.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (!is_local_host(url.substr(0, slash), local_host)) return std::nullopt;
    // Decoding can bring in arbitrary bytes, so the conversion to valid text has to come after it.
    return to_text(percent_decode(url.substr(slash)));
}

// Whitespace goes first, then all quotes at both ends, so spaces inside the quotes survive. Text
// made only of quotes comes out empty, which parse_cwd_report rejects.
std::string trim_quoted(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u'"') ++from;
    while (to > from && s[to - 1] == u'"') --to;
    return s.mid(from, to - from).toStdString();
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// The state and the partial payload outlive the call, so a report split between two chunks is
// still found. When a chunk holds several valid reports the last one wins; an invalid one does not
// undo an earlier result.
std::optional<std::string> OscScanner::scan(std::string_view bytes) {
    std::optional<std::string> result;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        switch (state_) {
            case Normal: {
                // Jump from ESC to ESC; one followed by anything but ']' (or another
                // ESC) starts no OSC, so the search goes on without a state change.
                const char* end = bytes.data() + bytes.size();
                const char* p = bytes.data() + i;
                const char* esc;
                for (;;) {
                    esc = static_cast<const char*>(std::memchr(p, ESC, size_t(end - p)));
                    // No ESC is left in the chunk, and the state is still Normal for the next one.
                    if (!esc) return result;
                    // An ESC at the very end also stops the search: the Escape state carries over
                    // and the next chunk's first byte decides.
                    if (esc + 1 == end || esc[1] == ']' || esc[1] == ESC) break;
                    p = esc + 2;
                }
                // The loop's own increment then moves to the byte after ESC, which the Escape case
                // reads.
                i = size_t(esc - bytes.data());
                state_ = Escape;
                break;
            }
            case Escape:
                if (byte == ']') {
                    state_ = Payload;
                    buffer_.clear();
                } else if (byte != ESC) {
                    state_ = Normal;
                }
                break;
            case Payload:
                if (byte == BEL) {
                    if (auto folder = finish()) result = std::move(folder);
                } else if (byte == ESC) {
                    state_ = PayloadEscape;
                } else if (buffer_.size() < MAX_PAYLOAD) {
                    // A payload of exactly MAX_PAYLOAD bytes is still accepted. One byte more
                    // drops it, which bounds the memory that an unterminated sequence can take.
                    buffer_ += byte;
                } else {
                    abandon();
                }
                break;
            case PayloadEscape:
                // ESC followed by a backslash is the string terminator, the other valid ending
                // besides BEL.
                if (byte == '\\') {
                    if (auto folder = finish()) result = std::move(folder);
                } else {
                    abandon();
                }
                break;
        }
    }
    return result;
}

// Resets the scanner before parsing, so it is ready for the next sequence whether or not this
// payload is a folder report.
std::optional<std::string> OscScanner::finish() {
    state_ = Normal;
    const std::string text = to_text(buffer_);
    buffer_.clear();
    return parse_cwd_report(text);
}

void OscScanner::abandon() {
    state_ = Normal;
    buffer_.clear();
}

// Asked for once per process; a later change of host name is not noticed. On failure the name is
// empty, and then only reports with no host or "localhost" count as local.
const std::string& local_host_name() {
    static const std::string name = [] {
        char buf[256] = {};
        // The last byte of the zeroed buffer is never offered, so the text stays terminated even
        // if the name is cut short.
        if (gethostname(buf, sizeof buf - 1) != 0) return std::string();
        return std::string(buf);
    }();
    return name;
}

std::optional<std::string> parse_cwd_report(std::string_view payload) {
    return parse_cwd_report(payload, local_host_name());
}

std::optional<std::string> parse_cwd_report(std::string_view payload, std::string_view local_host) {
    std::optional<std::string> folder;
    if (payload.size() > 8 && payload.starts_with("7;file://")) {
        folder = file_url_path(payload.substr(9), local_host);
    } else if (payload.starts_with("9;9;")) {
        folder = trim_quoted(payload.substr(4));
    }
    if (!folder) return std::nullopt;
    std::string& f = *folder;
    // A drive path in a URL has a slash before the letter: "/C:/Users" becomes "C:\Users".
    if (f.size() > 2 && f[0] == '/' && is_ascii_letter(f[1]) && f[2] == ':') {
        f.erase(0, 1);
        for (char& c : f) {
            if (c == '/') c = '\\';
        }
    }
    if (f.empty()) return std::nullopt;
    // No folder holds a control character or DEL: a report with one, raw or
    // percent-encoded, is garbage or a trick, and would be stored and changed into.
    for (const char c : f) {
        // Without the cast, the bytes of non-ASCII UTF-8 characters would be negative where char
        // is signed and would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    return folder;
}

// A missing title is sent as an empty one, so the receiver cannot tell the two apart.
void TerminalListener::on_title(const std::optional<std::string_view>& title) {
    send_event({TerminalEvent::Kind::Title, title ? std::string(*title) : std::string()});
}

void TerminalListener::on_bell() {
    send_event({TerminalEvent::Kind::Bell, {}});
}

void TerminalListener::on_clipboard_store(std::string_view text) {
    send_event({TerminalEvent::Kind::ClipboardStore, std::string(text)});
}

void TerminalListener::on_wakeup() {
    send_event({TerminalEvent::Kind::Wakeup, {}});
}

SharedEmulator::SharedEmulator(uint32_t cols, uint32_t rows, TerminalListener listener_, vt::Config config)
    : listener(std::move(listener_)), emulator(cols, rows, &listener, std::move(config)) {
    // The sink captures this, so the object must stay at its address while the emulator can call
    // it. It only collects bytes; run_parser sends them on.
    emulator.set_reply_sink([this](std::string_view bytes) { pending_replies.append(bytes); });
}

namespace {

vt::Config emulator_config(size_t scrollback, uint8_t cursor_shape, bool cursor_blink) {
    vt::Config config;
    config.scrollback = scrollback;
    // 1 is underline and 2 is beam; every other value, 0 included, falls back to a block.
    config.cursor_style.shape = cursor_shape == 1   ? vt::CursorShape::Underline
                                : cursor_shape == 2 ? vt::CursorShape::Beam
                                                    : vt::CursorShape::Block;
    config.cursor_style.blinking = cursor_blink;
    config.semantic_escape_chars = std::u32string(WORD_SEPARATORS);
    return config;
}

}  // namespace

// mode_ is read without the lock, since nothing else can reach the new emulator yet.
Terminal::Terminal(uint32_t cols, uint32_t rows, TerminalListener listener, size_t scrollback,
                   uint8_t cursor_shape, bool cursor_blink)
    : term_(std::make_shared<SharedEmulator>(cols, rows, std::move(listener),
                                             emulator_config(scrollback, cursor_shape, cursor_blink))),
      cols_(cols),
      rows_(rows),
      mode_(term_->emulator.mode()) {}

// Common path for steps that feed the emulator: run the step, publish the mode and take the
// replies under the lock, then deliver them outside it.
template <typename Step>
void Terminal::run_parser(Step step) {
    std::string replies;
    {
        std::lock_guard lock(term_->mutex);
        step();
        // Stored while the lock is still held, so the published mode belongs to the step just run.
        mode_.store(term_->emulator.mode(), std::memory_order_release);
        // The swap also leaves pending_replies empty, so no reply is delivered twice.
        replies.swap(term_->pending_replies);
    }
    // Called without the lock, so a slow handler does not hold up painting, and it may itself call
    // methods that lock. Without a handler the replies are dropped.
    if (!replies.empty() && reply_handler_) reply_handler_(replies);
}

void Terminal::process(std::string_view bytes) {
    run_parser([&] {
        // cwd_ changes only on a valid report and inside the lock, because cwd() may read it from
        // another thread.
        if (auto folder = osc_scanner_.scan(bytes)) cwd_ = std::move(folder);
        if (!bytes.empty()) parser_.advance(term_->emulator, bytes);
    });
}

std::optional<std::string> Terminal::cwd() const {
    std::lock_guard lock(term_->mutex);
    return cwd_;
}

bool Terminal::sync_pending() {
    std::lock_guard lock(term_->mutex);
    return parser_.sync_pending();
}

// Uses run_parser as process does, so that mode changes and replies caused by the flush are not
// left behind.
void Terminal::flush_sync() {
    run_parser([&] { parser_.flush_sync(term_->emulator); });
}

void Terminal::select_all() {
    std::lock_guard lock(term_->mutex);
    term_->emulator.select_all();
}

void Terminal::clear_history() {
    std::lock_guard lock(term_->mutex);
    term_->emulator.clear_history();
}

void Terminal::scroll_to_point(vt::Point point) {
    std::lock_guard lock(term_->mutex);
    term_->emulator.scroll_to_point(point);
}

std::optional<std::string> Terminal::selection_text() {
    std::lock_guard lock(term_->mutex);
    return term_->emulator.selection_to_string();
}

// The lock is held for the whole search, so process waits until it ends; the cap limits how many
// matches come back.
std::vector<vt::Match> Terminal::search(const vt::Regex& pattern) {
    std::lock_guard lock(term_->mutex);
    return term_->emulator.search(pattern, vt::Emulator::MAX_SEARCH_MATCHES);
}

bool Terminal::has_selection() {
    std::lock_guard lock(term_->mutex);
    return term_->emulator.has_selection();
}

}  // namespace korvid
