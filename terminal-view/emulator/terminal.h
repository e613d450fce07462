#pragma once
// The emulator side of one terminal view: the engine behind a mutex, the scan of the raw
// output for working-folder reports, and the events the engine raises.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal-view/emulator/fair_mutex.h"
#include "terminal-view/emulator/terminal_events.h"
#include "vt/emulator.h"
#include "vt/parser.h"

namespace korvid {

// Finds working-folder reports (OSC 7 and OSC 9;9) in raw PTY output. Its state carries
// over between chunks, so a report split across reads is still found.
class OscScanner {
public:
    // An OSC payload longer than this is abandoned.
    static constexpr size_t MAX_PAYLOAD = 4096;

    enum State : uint8_t { Normal = 0, Escape = 1, Payload = 2, PayloadEscape = 3 };

    OscScanner() { buffer_.reserve(MAX_PAYLOAD); }  // no allocation while scanning

    // The folder of the last report that ends within these bytes, if any.
    std::optional<std::string> scan(std::string_view bytes);

    State state() const { return state_; }

private:
    std::optional<std::string> finish();
    void abandon();

    std::string buffer_;
    State state_ = Normal;
};

// The working folder of one OSC payload: "7;file://host/path" (percent-decoded; only for
// this machine: an empty host, "localhost" or this host's name) or "9;9;path" (trimmed of
// white space and double quotes). "/C:/x" style paths become "C:\x". A folder that holds a
// control character or DEL, raw or percent-encoded, is none; so is anything else.
std::optional<std::string> parse_cwd_report(std::string_view payload);
// The same with the local host name given, for callers that already know it.
std::optional<std::string> parse_cwd_report(std::string_view payload, std::string_view local_host);

// This machine's host name as the kernel reports it.
const std::string& local_host_name();

// Where a double-click word selection stops: , │ ` | : " ' space ( ) [ ] { } < > tab.
inline constexpr std::u32string_view WORD_SEPARATORS = U",\u2502`|:\"' ()[]{}<>\t";

// Turns the engine's events into TerminalEvents on the view's channel. Called by the
// engine while the emulator lock is held; sends never block.
class TerminalListener : public vt::Listener {
public:
    explicit TerminalListener(TerminalEventSender sender) : sender_(std::move(sender)) {}

    void send_event(TerminalEvent event) const { sender_.send(std::move(event)); }

    void on_title(const std::optional<std::string_view>& title) override;
    void on_bell() override;
    void on_clipboard_store(std::string_view text) override;
    void on_wakeup() override;

private:
    TerminalEventSender sender_;
};

// The emulator and its lock, shared by the terminal, the painter and the view's handlers.
// Hold `mutex` for every use of `emulator`.
struct SharedEmulator {
    SharedEmulator(uint32_t cols, uint32_t rows, TerminalListener listener, vt::Config config);

    FairMutex mutex;
    TerminalListener listener;
    vt::Emulator emulator;
    std::string pending_replies;  // query answers gathered during one process() call
};

class Terminal {
public:
    // cursor_shape: 0 block, 1 underline, 2 beam.
    Terminal(uint32_t cols, uint32_t rows, TerminalListener listener, size_t scrollback, uint8_t cursor_shape,
             bool cursor_blink);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Feeds one chunk of PTY output: the working-folder scan, then the parser, both under
    // the emulator lock. Query answers go to the reply handler after the lock is released,
    // on the calling thread. Safe to call from the output thread and the UI thread.
    void process(std::string_view bytes);

    // Whether a synchronized update (CSI ? 2026 h) is holding output back.
    bool sync_pending();
    // Ends a held synchronized update now and shows what it held; the view calls this when
    // an update has been held too long, so a stray CSI ? 2026 h never freezes the pane.
    void flush_sync();

    // Where the engine's answers to queries (device attributes, cursor position, ...) go;
    // the view connects it to the PTY writer. Without one they are dropped.
    void set_reply_handler(std::function<void(std::string_view)> handler) {
        reply_handler_ = std::move(handler);
    }

    // The last working folder the shell reported; none before the first report.
    std::optional<std::string> cwd() const;
    const std::shared_ptr<SharedEmulator>& term() const { return term_; }
    uint32_t cols() const { return cols_; }
    uint32_t rows() const { return rows_; }
    // The emulator's mode word as the last parsed output left it, read without the lock:
    // for the pointer's motion, which comes far more often than output changes it.
    uint32_t mode() const { return mode_.load(std::memory_order_acquire); }

    // Each of these takes the emulator lock for its whole duration.
    void select_all();
    void clear_history();
    void scroll_to_point(vt::Point point);
    std::optional<std::string> selection_text();
    std::vector<vt::Match> search(const vt::Regex& pattern);
    bool has_selection();

private:
    // Runs `step` on the parser and emulator under the lock, then hands the query answers it
    // produced to the reply handler once the lock is released.
    template <typename Step>
    void run_parser(Step step);

    vt::Parser parser_;
    OscScanner osc_scanner_;
    std::optional<std::string> cwd_;
    std::shared_ptr<SharedEmulator> term_;
    std::function<void(std::string_view)> reply_handler_;
    uint32_t cols_;
    uint32_t rows_;
    std::atomic<uint32_t> mode_{0};
};

}  // namespace korvid
