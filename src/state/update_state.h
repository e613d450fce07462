#pragma once
// What the application holds of the self-updater: the state of checks and
// installs, the update the last check offered, and the pieces the update
// operations of AppState use to run the updater's jobs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "core/error.h"
#include "core/task.h"

namespace korvid {

struct UpdateInfo {
    std::string version;  // the feed's version text
    std::string notes;    // release notes
    std::string url;      // absolute download address
    std::string sha512;   // expected digest, standard padded Base64
    bool operator==(const UpdateInfo&) const = default;
};

struct UpdateStatus {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    struct Available {
        std::string version;
        std::string notes;
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        std::uint8_t percent = 0;  // 0..=100
        bool operator==(const Downloading&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Checking, UpToDate, Available, Downloading, Failed> value;

    UpdateStatus() = default;
    template <class T>
    requires std::is_constructible_v<decltype(value), T> UpdateStatus(T v) : value(std::move(v)) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    bool operator==(const UpdateStatus&) const = default;
};

// The percent (0..=100) a running download has reached: written by the
// download job, read on the UI thread every kDownloadProgressMs.
using ProgressCell = std::shared_ptr<std::atomic<std::uint8_t>>;

// Set when the application ends, so that no transfer keeps it waiting.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// What a check found: nothing newer (an empty optional), an offered update,
// or an error.
using UpdateCheckResult = Result<std::optional<UpdateInfo>>;

// The automatic check runs this long after start-up and then at this period.
inline constexpr int kFirstUpdateCheckMs = 10'000;
inline constexpr int kUpdateCheckPeriodMs = 21'600'000;  // 6 hours
// How often a running download's percent is copied into the status.
inline constexpr int kDownloadProgressMs = 250;

// Where the update operations reach outside the application state. Each
// member left empty uses the real thing: the feed check and the
// download-and-install of src/updater (both run on the thread pool), opening
// the product's web page, and quitting the application.
struct UpdateHooks {
    std::function<UpdateCheckResult(const std::atomic<bool>& cancel)> check;
    std::function<Status(const UpdateInfo&, const ProgressCell&, const std::atomic<bool>& cancel)> install;
    std::function<void(const std::string& url)> open_page;
    std::function<void()> quit;
};

// The update work an AppState has under way; dropping it cancels the tasks,
// discards their results and stops any transfer still running.
struct UpdateTasks {
    UpdateTasks() = default;
    UpdateTasks(const UpdateTasks&) = delete;
    UpdateTasks& operator=(const UpdateTasks&) = delete;
    ~UpdateTasks() {
        if (cancel) cancel->store(true);
    }

    Task check;
    Task install;
    Task progress;
    Task first_tick;  // the scheduler's first wait
    Task ticks;       // then its period
    bool install_running = false;
    CancelFlag cancel;
};

}  // namespace korvid
