#pragma once
// The update feed: a small JSON document that names the newest version and
// its files, and the check that compares it with the running version.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "updater/update_status.h"

namespace korvid::updater {

struct FeedFile {
    std::string url;     // absolute, or relative to the feed's base address
    std::string sha512;  // standard padded Base64 of the SHA-512 digest
    std::string arch;    // "x64" for this program; may be empty
    bool operator==(const FeedFile&) const = default;
};

struct Feed {
    std::string version;
    std::string notes;
    std::vector<FeedFile> files;
    bool operator==(const Feed&) const = default;
};

// Reads a feed, as an object or as an array of its values in order; errors
// end in " at line L column C".
Result<Feed> parse_feed(std::string_view bytes);

// True when `candidate` is a newer version than `current`. Only the text
// before the first "-" counts; each "."-separated part is a decimal number,
// and a part that is not one counts as 0.
bool is_newer_version(std::string_view candidate, std::string_view current);

// The first file for "x64", else the first file; null for an empty list.
const FeedFile* choose_file(const std::vector<FeedFile>& files);

// The base without any trailing "/".
std::string trim_base(std::string_view base);
// "{trimmed base}/latest-linux.json?t={seconds}".
std::string feed_address(std::string_view base, std::int64_t seconds);
// An address beginning "http" as it is, else "{trimmed base}/{url}".
std::string file_address(std::string_view base, std::string_view url);

// KORVID_UPDATE_URL when set to valid UTF-8 (empty included), else the
// built-in address.
std::string update_base_url();
// The same, or nothing when neither names an address: the variable is unset (or not valid
// UTF-8) and the build has no built-in address.
std::optional<std::string> given_update_base_url();
// What a check says in a build without an update address: "this build has no update
// address", with how to give one as its cause.
Error no_update_address_error();

struct CheckOptions {
    long timeout_ms = 20'000;
    std::uint64_t max_body_bytes = 10 * 1024 * 1024;
    const std::atomic<bool>* cancel = nullptr;
    std::string own_version;  // empty: the program's own
};

// Fetches the feed under `base` and returns the offered update when it is
// newer than the running version. Blocks: run it on the thread pool.
UpdateCheckResult check_for_update(const std::string& base, const CheckOptions& options = {});

}  // namespace korvid::updater
