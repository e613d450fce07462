// AppState: update checks, installs and the scheduler; the folder prompts' answers.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <cstdlib>

#include "state/app_state.h"
#include "state/settings_changes.h"
#include "updater/build_settings.h"
#include "updater/feed.h"
#include "updater/install.h"

namespace korvid {

namespace {

// A variable set to nothing still counts here, unlike in env_non_empty.
bool env_present(const char* name) {
    return std::getenv(name) != nullptr;
}

bool env_non_empty(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// Made on first use and shared by checks and installs, so one store stops whichever is running.
// The early creation guard also keeps the quit connection to a single one.
const CancelFlag& AppState::update_cancel_flag() {
    if (!updates_.cancel) {
        updates_.cancel = std::make_shared<std::atomic<bool>>(false);
        // The thread pool is waited for before the state is destroyed; stop the
        // transfers as soon as the application starts to quit.
        if (auto* app = QCoreApplication::instance()) {
            // The handler holds its own share of the flag and needs nothing from updates_ when it
            // fires. Without an application object, the flag is still raised by the destructor of
            // UpdateTasks.
            CancelFlag flag = updates_.cancel;
            QObject::connect(app, &QCoreApplication::aboutToQuit, this, [flag] { flag->store(true); });
        }
    }
    return updates_.cancel;
}

void AppState::check_for_updates(bool user_asked) {
    // Even a check the user asked for is dropped while one of these runs, since it would overwrite
    // the status being shown.
    if (update_status.is<UpdateStatus::Checking>() || update_status.is<UpdateStatus::Downloading>()) return;
    update_status = UpdateStatus::Checking{};
    notify();

    CancelFlag cancel = update_cancel_flag();
    // Copied out of the hooks so that the background job works on its own function and does not
    // read the state from another thread.
    auto check = update_hooks.check;
    if (!check) {
        check = [](const std::atomic<bool>& flag) {
            // A build without an update address says so instead of asking an address-less URL.
            const std::optional<std::string> base = updater::given_update_base_url();
            if (!base) return UpdateCheckResult(updater::no_update_address_error());
            updater::CheckOptions options;
            options.cancel = &flag;
            return updater::check_for_update(*base, options);
        };
    }
    // Becomes null when the state is destroyed, so a result that arrives afterwards is dropped.
    QPointer<AppState> self(this);
    updates_.check = run_in_background(
        this, [check = std::move(check), cancel] { return check(*cancel); },
        [self, user_asked](UpdateCheckResult result) {
            if (self) self->apply_update_check(std::move(result), user_asked);
        });
}

void AppState::apply_update_check(UpdateCheckResult result, bool user_asked) {
    // While an install runs its Downloading status stays: a check begun before
    // the install must not offer a second Download of its own.
    const bool installing = updates_.install_running;
    // There are three outcomes: an error, a success holding no update, and a success holding one.
    // An error is shown only to a user who asked; a scheduled check that fails, for example while
    // offline, goes back to Idle.
    if (!result.ok()) {
        if (!installing)
            update_status = user_asked ? UpdateStatus(UpdateStatus::Failed{result.error().format_chain()})
                                       : UpdateStatus(UpdateStatus::Idle{});
    } else if (!result.value()) {
        if (!installing) update_status = UpdateStatus::UpToDate{};
    } else {
        UpdateInfo info = std::move(*result.value());
        if (!installing) update_status = UpdateStatus::Available{info.version, info.notes};
        // Stored before install_update, which returns at once without it. It is stored during an
        // install too: the running job has its own copy, so the newer offer waits for the next
        // call.
        pending_update = std::move(info);
        if (!installing && env_present("KORVID_UPDATE_AUTOINSTALL")) install_update();
    }
    notify();
}

void AppState::install_update() {
    if (!pending_update) return;
    if (updates_.install_running || update_status.is<UpdateStatus::Downloading>()) return;
    // A copy, so pending_update survives a failed install and the same update can be tried again.
    UpdateInfo info = *pending_update;

    switch (update_route()) {
        case UpdateRoute::Install:
            break;
        case UpdateRoute::ProductPage: {
            const std::string page = update_hooks.product_page.value_or(updater::product_page_url());
            if (update_hooks.open_page)
                update_hooks.open_page(page);
            else
                QDesktopServices::openUrl(QUrl(QString::fromStdString(page)));
            return;
        }
        case UpdateRoute::Elsewhere:
            // Nothing here can get it: the banner says how it is got.
            return;
    }

    // Set only after the route is known, so opening the product page leaves the offer standing.
    update_status = UpdateStatus::Downloading{0};
    notify();

    // The job writes its percent into this shared cell and the timer below reads it every 250 ms.
    // The status itself is changed by the timer and not by the job.
    auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
    CancelFlag cancel = update_cancel_flag();
    updates_.install_running = true;

    QPointer<AppState> self(this);
    updates_.progress = Task::every(kDownloadProgressMs, this, [self, progress] {
        if (self) self->apply_download_progress(progress->load());
    });

    auto install = update_hooks.install;
    if (!install) install = updater::download_and_install;
    updates_.install = run_in_background(
        this,
        [install = std::move(install), info = std::move(info), progress, cancel] {
            return install(info, progress, *cancel);
        },
        [self](Status result) {
            if (!self) return;
            // Cleared before the result is applied. The timer must be cancelled here because a
            // successful install leaves the status at Downloading, and its ticks would go on
            // notifying during the quit.
            self->updates_.install_running = false;
            self->updates_.progress.cancel();
            self->apply_install_result(std::move(result));
        });
}

UpdateRoute AppState::update_route() const {
    // The AppImage runtime sets this variable, and it wins over a product page. Otherwise the
    // route depends on whether there is an address: a hook that supplies an empty one gives
    // Elsewhere, not the built-in page.
    if (env_non_empty("APPIMAGE")) return UpdateRoute::Install;
    const std::string page = update_hooks.product_page.value_or(updater::product_page_url());
    return page.empty() ? UpdateRoute::Elsewhere : UpdateRoute::ProductPage;
}

void AppState::apply_download_progress(std::uint8_t percent) {
    // A tick that comes after the download has ended must not replace its outcome with a percent.
    if (!update_status.is<UpdateStatus::Downloading>()) return;
    update_status = UpdateStatus::Downloading{percent};
    notify();
}

void AppState::apply_install_result(Status result) {
    if (!result.ok()) {
        update_status = UpdateStatus::Failed{result.error().format_chain()};
        notify();
        return;
    }
    // Set before the quit starts, so that whatever runs during it already finds the flag raised.
    quitting = true;
    // exit() rather than quit(): quit() first asks every window to close, and
    // one that refused would keep the old version running with the new one
    // waiting behind it. The quit handling runs from aboutToQuit either way.
    if (update_hooks.quit)
        update_hooks.quit();
    else
        QCoreApplication::exit(0);
}

void AppState::dismiss_update() {
    // Checking and Downloading cannot be dismissed, because their jobs would still be running
    // behind an Idle status.
    if (!update_status.is<UpdateStatus::Available>() && !update_status.is<UpdateStatus::Failed>()) return;
    update_status = UpdateStatus::Idle{};
    notify();
}

void AppState::run_scheduled_update_check() {
    // The setting is read at each tick, so switching it off or on takes effect at the next one
    // without restarting the scheduler.
    if (store.settings.updates.auto_check) check_for_updates(false);
}

void AppState::start_update_scheduler(int first_ms, int period_ms) {
    // Ticks of an earlier start would otherwise run on until the new first tick replaces them.
    // With the default timings the checks come 10 seconds after the start, then 6 hours after
    // that, and so on.
    updates_.ticks.cancel();
    QPointer<AppState> self(this);
    updates_.first_tick = Task::after(first_ms, this, [self, period_ms] {
        if (!self) return;
        self->run_scheduled_update_check();
        self->updates_.ticks = Task::every(period_ms, self.data(), [self] {
            if (self) self->run_scheduled_update_check();
        });
    });
}

void AppState::apply_workspace_folder_choice(const std::string& workspace_id, const std::string& folder) {
    set_workspace_folder(workspace_id, folder);
}

void AppState::apply_start_folder_choice(const std::string& folder) {
    set_start_directory(*this, folder);
}

}  // namespace korvid
