#pragma once
// The emulator side of one terminal view: the engine behind a mutex, the scan of the raw
// output for working-folder reports, and the events the engine raises.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal-view/terminal_events.h"

namespace korvid {

// Finds working-folder reports (OSC 7 and OSC 9;9) in raw PTY output. Its state carries
// over between chunks, so a report split across reads is still found.
class OscScanner {
public:
    // An OSC payload longer than this is abandoned.
    static constexpr size_t MAX_PAYLOAD = 4096;

    enum State : uint8_t { Normal = 0, Escape = 1, Payload = 2, PayloadEscape = 3 };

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
// white space and double quotes). "/C:/x" style paths become "C:\x". Anything else: none.
std::optional<std::string> parse_cwd_report(std::string_view payload);
// The same with the local host name given, for callers that already know it.
std::optional<std::string> parse_cwd_report(std::string_view payload, std::string_view local_host);

// This machine's host name as the kernel reports it.
const std::string& local_host_name();

}  // namespace korvid
