#pragma once
// Downloading an offered update into a fresh private folder, hashing it while
// it is written, and keeping it only when the digest matches the feed's.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "terminal-view/pty/unique_fd.h"
#include "updater/update_status.h"

namespace korvid::updater {

// A verified download. The descriptor stays open so that the install copies
// exactly the bytes that were hashed, whatever happens to the path meanwhile.
struct DownloadedUpdate {
    std::filesystem::path path;
    UniqueFd fd;  // read and write, close-on-exec
};

struct DownloadOptions {
    long connect_timeout_ms = 30'000;
    // A stalled download ends: under low_speed_bytes per second for low_speed_seconds.
    long low_speed_bytes = 1024;
    long low_speed_seconds = 60;
    const std::atomic<bool>* cancel = nullptr;
};

// "update.{extension}" takes its extension from the last path segment of the
// address: 1 to 12 ASCII letters and digits after its last ".", else "bin".
std::string download_extension(std::string_view url);

// The system's temporary folder: TMPDIR when set and not empty, else /tmp.
std::filesystem::path temp_folder();

// Downloads info.url into "korvid-update-{pid}-{nanoseconds}" in the temporary
// folder, storing the percent in `progress` when the length is known, and
// checks the SHA-512 against info.sha512. Blocks: run it on the thread pool.
Result<DownloadedUpdate> download_update(const UpdateInfo& info, const ProgressCell& progress,
                                         const DownloadOptions& options = {});

}  // namespace korvid::updater
