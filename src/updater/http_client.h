#pragma once
// A small blocking HTTPS client on libcurl, for jobs on the thread pool.
//
// Addresses are checked before every request and every redirect: https
// anywhere; plain http only to this computer's loopback addresses
// (127.0.0.0/8, ::1, localhost), for tests and local mirrors. Redirects are
// followed one at a time so that each target passes the same check.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace korvid::updater {

struct HttpOptions {
    long total_timeout_ms = 0;  // the whole request, redirects included; 0: no limit
    long connect_timeout_ms = 30'000;
    // A transfer slower than low_speed_bytes per second for low_speed_seconds
    // ends with an error; 0 turns the check off.
    long low_speed_bytes = 0;
    long low_speed_seconds = 0;
    // Bodies longer than this fail while being read (chunked ones included); 0: no limit.
    std::uint64_t max_body_bytes = 0;
    // When set, the transfer ends soon after it becomes true.
    const std::atomic<bool>* cancel = nullptr;
    int max_redirects = 10;
};

struct HttpResponse {
    long status = 0;
    std::optional<std::uint64_t> content_length;  // as the response declared it
};

// Where a request failed.
struct HttpFailure {
    enum class Stage {
        Request,   // before the body: address refused, connection, TLS, time limit, status 400-599
        Body,      // while reading the body: broken connection, time limit, size limit
        Consumer,  // on_start or on_data returned this error
    };
    Stage stage = Stage::Request;
    Error error;
};

// Sends a GET and streams the final response's body: on_start once when the
// body begins (also for an empty body), then on_data for each piece.
// Returns nothing on success.
std::optional<HttpFailure> http_get(const std::string& url, const HttpOptions& options,
                                    const std::function<Status(const HttpResponse&)>& on_start,
                                    const std::function<Status(std::string_view)>& on_data);

// Whether korvid may fetch this address: an error saying why not.
Status check_transport(const std::string& url);

// True for "localhost" and literal addresses in 127.0.0.0/8 or ::1 (brackets allowed).
bool is_loopback_host(std::string_view host);

}  // namespace korvid::updater
