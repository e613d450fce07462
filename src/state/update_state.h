#pragma once
// What the application holds of the self-updater: the timings of its checks,
// the hooks and tasks the update operations of AppState use to run the
// updater's jobs. The status types themselves are the updater's own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/task.h"
#include "updater/update_status.h"

namespace korvid {

// The automatic check runs this long after start-up and then at this period.
inline constexpr int kFirstUpdateCheckMs = 10'000;
inline constexpr int kUpdateCheckPeriodMs = 21'600'000;  // 6 hours
// How often a running download's percent is copied into the status.
inline constexpr int kDownloadProgressMs = 250;

// How an offered update reaches the user from this run of korvid: installed in
// place (it runs as an AppImage), through the product's web page (the build has its
// address), or neither: the user gets it the way korvid was installed.
enum class UpdateRoute : std::uint8_t { Install, ProductPage, Elsewhere };

// Where the update operations reach outside the application state. Each
// member left empty uses the real thing: the feed check and the
// download-and-install of src/updater (both run on the thread pool), opening
// the product's web page, and quitting the application.
struct UpdateHooks {
    std::function<UpdateCheckResult(const std::atomic<bool>& cancel)> check;
    std::function<Status(const UpdateInfo&, const ProgressCell&, const std::atomic<bool>& cancel)> install;
    std::function<void(const std::string& url)> open_page;
    std::function<void()> quit;
    // The product page's address; unset: the one built in.
    std::optional<std::string> product_page;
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
