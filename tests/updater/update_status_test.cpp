// The update status of the application state: checks, installs, progress,
// the scheduler and the folder prompts' answers. The jobs are replaced by
// fakes that the tests open and close; one test runs the real check against
// the loopback server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "state/app_state.h"
#include "test_server.h"
#include "updater/build_settings.h"

namespace korvid {

// Readable statuses in failure messages.
void PrintTo(const UpdateStatus& s, std::ostream* os) {
    using S = UpdateStatus;
    // GoogleTest finds PrintTo() by the namespace of its argument, so it has to stay in korvid and
    // outside the unnamed namespace. A status holds one alternative at a time, so one of these
    // lines prints.
    if (s.is<S::Idle>()) *os << "Idle";
    if (s.is<S::Checking>()) *os << "Checking";
    if (s.is<S::UpToDate>()) *os << "UpToDate";
    if (auto* a = s.get<S::Available>()) *os << "Available(" << a->version << ", " << a->notes << ")";
    // Without the cast, a one-byte percent would be written as a character: 40 would come out as
    // "(".
    if (auto* d = s.get<S::Downloading>()) *os << "Downloading(" << int(d->percent) << ")";
    if (auto* f = s.get<S::Failed>()) *os << "Failed(" << f->message << ")";
}

namespace {

using ::testing::StartsWith;

// A door a fake job waits at until the test opens it.
struct Gate {
    // Opening is permanent, as nothing sets is_open back. A job that arrives later walks straight
    // through, and opening twice does no harm, which the Fixture destructor relies on.
    void open() {
        std::lock_guard lock(m);
        is_open = true;
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(m);
        // The predicate covers both a gate opened before the wait began and a spurious wake-up.
        cv.wait(lock, [this] { return is_open; });
    }
    std::mutex m;
    std::condition_variable cv;
    bool is_open = false;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable, while "" leaves it present but empty; the tests rely on
    // that difference. The old value is copied before the change, and setenv() copies the new one,
    // so value may point into a temporary string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Scopes that change the same variable unwind in reverse order, so each puts back what it
    // found.
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a bare pointer, so the name has to outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> saved_;
};

// Runs the event loop while waiting, because the results of the jobs reach the state through
// events on this thread; a plain sleep would hold them up. The condition is tested first, so one
// that already holds returns true without handling any event. After ms milliseconds without
// success the answer is false.
bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

const UpdateInfo kOffer{"0.2.4", "Faster.", "https://h/k.AppImage", "sha"};
const std::string kProductPage = "https://example.org/korvid";

// An application state whose update jobs are fakes:
//  - a check waits at check_gate (when `hold_checks`) and returns check_result;
//  - an install stores install_percent, waits at install_gate and returns install_result.
struct Fixture {
    Fixture() {
        StoreData data;
        state =
            std::make_unique<AppState>(LoadedStore{std::move(data), std::nullopt}, dir.path().toStdString());
        // The hooks take the place of the network and of the real install. They have to be in
        // place before a test asks for a check or an install. They capture this, so the fixture
        // must stay at one address.
        UpdateHooks& h = state->update_hooks;
        // The gate and the counter are captured as shared pointers at construction, so the job
        // keeps using these very objects. Counting comes before the wait, which lets a test see
        // that a job has begun while it is still held.
        h.check = [this, gate = check_gate, calls = check_calls](const std::atomic<bool>&) {
            ++*calls;
            if (hold_checks) gate->wait();
            // Locked after the gate, not before: a test can then set the result while the job is
            // held. With the order turned round, set_check_result() would block behind the waiting
            // job.
            std::lock_guard lock(result_mutex);
            return check_result;
        };
        h.install = [this, gate = install_gate, calls = install_calls](
                        const UpdateInfo& info, const ProgressCell& p, const std::atomic<bool>&) {
            ++*calls;
            {
                // The inner scope gives the mutex back before the job waits at the gate, so that
                // set_install_result() can be called meanwhile.
                std::lock_guard lock(result_mutex);
                installed.push_back(info);
            }
            // Stored after the offer has been recorded, so a test that sees the percent can count
            // on the entry in installed.
            p->store(install_percent);
            gate->wait();
            std::lock_guard lock(result_mutex);
            return install_result;
        };
        // Takes no lock: the tests look at pages straight after install_update() returns, on the
        // same thread.
        h.open_page = [this](const std::string& url) { pages.push_back(url); };
        h.product_page = kProductPage;
        h.quit = [this] { ++quits; };
        // Handles what the construction has queued, so that notify_pending() later speaks of the
        // test's own actions.
        QCoreApplication::processEvents();
    }
    // The order matters. A job still held at a gate would keep waitForDone() waiting without end,
    // so both gates open first. The state goes next, and only then is the pool waited for, while
    // the mutex, the results and the lists that the jobs use still exist.
    ~Fixture() {
        check_gate->open();
        install_gate->open();
        state.reset();
        // A fake job that had already begun when the state went away still
        // reads this fixture's fields; it must end before they are destroyed.
        QThreadPool::globalInstance()->waitForDone();
    }
    void set_check_result(UpdateCheckResult r) {
        std::lock_guard lock(result_mutex);
        check_result = std::move(r);
    }
    void set_install_result(Status r) {
        std::lock_guard lock(result_mutex);
        install_result = std::move(r);
    }

    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    // Shared with the hooks, which hold their own references to the gates and counters.
    std::shared_ptr<Gate> check_gate = std::make_shared<Gate>();
    std::shared_ptr<Gate> install_gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<int>> check_calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> install_calls = std::make_shared<std::atomic<int>>(0);
    // Read by the job when it starts, so a test has to set it before it asks for the check.
    std::atomic<bool> hold_checks = false;
    std::atomic<std::uint8_t> install_percent = 0;
    // Guards the two results and the installed list, which are touched both by jobs on pool
    // threads and by the test.
    std::mutex result_mutex;
    // By default a check succeeds with no offer, which shows as UpToDate, and an install succeeds.
    UpdateCheckResult check_result = std::optional<UpdateInfo>();
    Status install_result;
    std::vector<UpdateInfo> installed;
    std::vector<std::string> pages;
    int quits = 0;
};

TEST(UpdateStatusChecks, RefusedWhileCheckingOrDownloading) {
    Fixture f;
    f.hold_checks = true;
    f.state->check_for_updates(true);
    EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Checking{}));
    EXPECT_TRUE(f.state->notify_pending());
    // Delivers the notification of the first request, so that notify_pending() further down can
    // only be true because of the second.
    QCoreApplication::processEvents();
    ASSERT_TRUE(wait_until([&] { return *f.check_calls == 1; }));

    // A second request, asked or scheduled, starts nothing and notifies nothing.
    f.state->check_for_updates(true);
    f.state->check_for_updates(false);
    EXPECT_FALSE(f.state->notify_pending());
    f.check_gate->open();
    ASSERT_TRUE(wait_until([&] { return !f.state->update_status.is<UpdateStatus::Checking>(); }));
    EXPECT_EQ(*f.check_calls, 1);
    EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::UpToDate{}));

    // While downloading, checks are refused too.
    f.state->pending_update = kOffer;
    ScopedEnv appimage("APPIMAGE", "/nowhere/k.AppImage");
    f.state->install_update();
    ASSERT_TRUE(f.state->update_status.is<UpdateStatus::Downloading>());
    f.state->check_for_updates(true);
    f.state->run_scheduled_update_check();
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Downloading>());
    EXPECT_EQ(*f.check_calls, 1);
}

TEST(UpdateStatusChecks, ResultsByWhoAsked) {
    struct Row {
        const char* name;
        UpdateCheckResult result;
        bool user_asked;
        UpdateStatus expected;
    };
    // format_chain() puts the context first, which gives "could not reach the update server:
    // connection refused", the message of the Failed row.
    const Error failure = Error("connection refused").context("could not reach the update server");
    // Who asked matters for errors alone: a user gets to see Failed, while a scheduled check falls
    // back to Idle without a word. An offer or its absence gives the same status both ways.
    const std::vector<Row> rows = {
        {"nothing newer, asked", std::optional<UpdateInfo>(), true, UpdateStatus::UpToDate{}},
        {"nothing newer, scheduled", std::optional<UpdateInfo>(), false, UpdateStatus::UpToDate{}},
        {"error, asked", failure, true,
         UpdateStatus::Failed{"could not reach the update server: connection refused"}},
        {"error, scheduled", failure, false, UpdateStatus::Idle{}},
        {"offer, asked", std::optional<UpdateInfo>(kOffer), true,
         UpdateStatus::Available{"0.2.4", "Faster."}},
        {"offer, scheduled", std::optional<UpdateInfo>(kOffer), false,
         UpdateStatus::Available{"0.2.4", "Faster."}},
    };
    // With this variable present an offer would go straight on to an install, and the Available
    // rows would not hold.
    ScopedEnv autoinstall("KORVID_UPDATE_AUTOINSTALL", nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        // An earlier offer stays through checks that offer nothing.
        const UpdateInfo earlier{"0.2.3.9", "", "https://h/old", "s"};
        f.state->pending_update = earlier;
        f.state->update_status = UpdateStatus::Available{"0.2.3.9", ""};
        f.set_check_result(row.result);
        if (row.user_asked)
            f.state->check_for_updates(true);
        else
            f.state->run_scheduled_update_check();
        // Both kinds of request set Checking before they return, so this wait cannot be satisfied
        // by the status set above.
        ASSERT_TRUE(wait_until([&] { return !f.state->update_status.is<UpdateStatus::Checking>(); }));
        EXPECT_EQ(f.state->update_status, row.expected);
        // ok() comes first because an error has no optional to look into. The offer is replaced in
        // the two offer rows; after an error or an empty result the earlier one is still there to
        // install, even when the status has gone to Idle.
        EXPECT_EQ(f.state->pending_update, row.result.ok() && *row.result ? kOffer : earlier);
        EXPECT_TRUE(f.pages.empty());
        EXPECT_EQ(*f.install_calls, 0);
    }
}

TEST(UpdateStatusChecks, SchedulerFollowsTheAutoCheckSetting) {
    Fixture f;
    f.state->store.settings.updates.auto_check = false;
    // The first tick comes after 30 ms and the rest every 60 ms, so about seven (30, 90, ... 390)
    // fall into the 400 ms below.
    f.state->start_update_scheduler(30, 60);
    // Off: the ticks start nothing (waiting well past several of them).
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(*f.check_calls, 0);
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Idle>());
    // Turned on, the next ticks check, and keep checking.
    f.state->store.settings.updates.auto_check = true;
    // Three calls mean that the ticks go on after the first check. Each check has to finish before
    // the next can start, since a request during Checking is refused.
    ASSERT_TRUE(wait_until([&] { return *f.check_calls >= 3; }));
    // "Check now" still works with the setting off.
    f.state->store.settings.updates.auto_check = false;
    // Starts the scheduler anew with the application's own intervals in place of the short ones.
    f.state->start_update_scheduler(kFirstUpdateCheckMs, kUpdateCheckPeriodMs);
    // Lets a check that is still under way finish, so that it is not counted on top of the number
    // read into before.
    ASSERT_TRUE(wait_until([&] { return !f.state->update_status.is<UpdateStatus::Checking>(); }));
    EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::UpToDate{}));
    f.set_check_result(Error("down"));
    const int before = *f.check_calls;
    f.state->check_for_updates(true);
    ASSERT_TRUE(wait_until([&] { return f.state->update_status.is<UpdateStatus::Failed>(); }));
    EXPECT_EQ(*f.check_calls, before + 1);
}

TEST(UpdateStatusInstall, ProgressThenFailureThenLateProgressIgnored) {
    Fixture f;
    ScopedEnv appimage("APPIMAGE", "/opt/k.AppImage");
    f.state->pending_update = kOffer;
    f.state->update_status = UpdateStatus::Available{"0.2.4", "Faster."};
    f.install_percent = 40;
    f.state->install_update();
    // The status changes within the call, before the job has reported anything; the 40 arrives
    // later, while events are being handled.
    EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Downloading{0}));
    EXPECT_TRUE(f.state->update_install_running());
    ASSERT_TRUE(
        wait_until([&] { return f.state->update_status == UpdateStatus(UpdateStatus::Downloading{40}); }));
    // Can be read now because the job records the offer before it stores the percent, and 40 has
    // just been seen.
    ASSERT_EQ(f.installed.size(), 1u);
    EXPECT_EQ(f.installed[0], kOffer);

    // Set while the job is held at the gate, so it is the result returned once the gate opens.
    f.set_install_result(Error("stalled").context("could not download the update"));
    f.install_gate->open();
    ASSERT_TRUE(wait_until([&] { return f.state->update_status.is<UpdateStatus::Failed>(); }));
    EXPECT_EQ(f.state->update_status,
              UpdateStatus(UpdateStatus::Failed{"could not download the update: stalled"}));
    EXPECT_FALSE(f.state->update_install_running());
    EXPECT_FALSE(f.state->quitting);
    EXPECT_EQ(f.state->pending_update, kOffer);
    // Stands for a progress report that arrives after the job has ended. It must not turn Failed
    // back into Downloading.
    f.state->apply_download_progress(70);
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Failed>());

    // A new request after the failure starts a fresh job, which can succeed.
    f.install_gate = std::make_shared<Gate>();
    f.install_gate->open();
    f.set_install_result(Status());
    // No new check is needed, because the failure left pending_update in place.
    f.state->install_update();
    ASSERT_TRUE(wait_until([&] { return f.quits == 1; }));
    EXPECT_TRUE(f.state->quitting);
    EXPECT_EQ(*f.install_calls, 2);
    // Success has no status of its own: the state asks to quit and the display stays at
    // Downloading until the application is gone.
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Downloading>());
}

TEST(UpdateStatusInstall, WithoutAnAppImageTheWebPageOpens) {
    // The cast gives both elements the type const char*; a bare nullptr next to "" would leave the
    // list without a common type. An empty APPIMAGE has to count as no AppImage.
    for (const char* appimage : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(appimage ? "empty" : "unset");
        ScopedEnv env("APPIMAGE", appimage);
        Fixture f;
        f.state->install_update();  // nothing offered: nothing happens
        EXPECT_TRUE(f.pages.empty());
        f.state->pending_update = kOffer;
        f.state->update_status = UpdateStatus::Available{"0.2.4", "Faster."};
        f.state->install_update();
        EXPECT_EQ(f.pages, std::vector<std::string>{kProductPage});
        EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Available{"0.2.4", "Faster."}));
        // Opening the page changes nothing in the state, so there is nothing to notify, and the
        // offer stays for another try.
        EXPECT_FALSE(f.state->notify_pending());
        EXPECT_EQ(*f.install_calls, 0);
    }
}

// What an install request can do decides whether "Download" is offered: install in an
// AppImage, else open the product's page when there is one, else nothing at all.
TEST(UpdateStatusInstall, TheRouteOfAnOfferAndWhatARequestThenDoes) {
    struct Case {
        const char* appimage;  // null: unset
        std::string page;
        UpdateRoute route;
    };
    // APPIMAGE decides first: with it set, the route is Install even without a product page. The
    // page matters only when there is no AppImage, and an empty page counts as none.
    const Case cases[] = {
        {"/opt/k.AppImage", kProductPage, UpdateRoute::Install},
        {"/opt/k.AppImage", "", UpdateRoute::Install},
        {nullptr, kProductPage, UpdateRoute::ProductPage},
        {"", kProductPage, UpdateRoute::ProductPage},
        {nullptr, "", UpdateRoute::Elsewhere},
        {"", "", UpdateRoute::Elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appimage ? c.appimage : "(unset)") + " / " + c.page);
        ScopedEnv env("APPIMAGE", c.appimage);
        Fixture f;
        // The open gate and the error let an install job end by itself without the quit that a
        // success would bring.
        f.install_gate->open();
        f.set_install_result(Status(Error("stopped")));
        f.state->update_hooks.product_page = c.page;
        EXPECT_EQ(f.state->update_route(), c.route);
        f.state->pending_update = kOffer;
        f.state->update_status = UpdateStatus::Available{"0.2.4", "Faster."};
        f.state->install_update();
        EXPECT_EQ(f.pages.size(), c.route == UpdateRoute::ProductPage ? 1u : 0u);
        // Holds even though the job may be done already: its result is taken in by the event loop,
        // which has not run since the request.
        EXPECT_EQ(f.state->update_status.is<UpdateStatus::Downloading>(), c.route == UpdateRoute::Install);
        // True at once for the routes that start no job, so the count below is final in every row.
        ASSERT_TRUE(wait_until([&] { return !f.state->update_install_running(); }));
        EXPECT_EQ(*f.install_calls, c.route == UpdateRoute::Install ? 1 : 0);
    }
}

TEST(UpdateStatusInstall, AutoInstallWhenTheVariableIsPresentEvenEmpty) {
    // Presence is what counts, not the value, so "" has to switch the automatic install on.
    ScopedEnv autoinstall("KORVID_UPDATE_AUTOINSTALL", "");
    {
        ScopedEnv appimage("APPIMAGE", "/opt/k.AppImage");
        Fixture f;
        f.set_check_result(std::optional<UpdateInfo>(kOffer));
        f.state->run_scheduled_update_check();
        EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Checking>());
        ASSERT_TRUE(wait_until([&] { return !f.state->update_status.is<UpdateStatus::Checking>(); }));
        // The offer leads straight from Checking to Downloading with no request from the test.
        // Progress starts at 0, and the fake job reports 0 as well.
        EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Downloading{0}));
        ASSERT_TRUE(wait_until([&] { return *f.install_calls == 1; }));
    }
    {
        ScopedEnv appimage("APPIMAGE", nullptr);
        Fixture f;
        f.set_check_result(std::optional<UpdateInfo>(kOffer));
        f.state->check_for_updates(false);
        ASSERT_TRUE(wait_until([&] { return !f.state->update_status.is<UpdateStatus::Checking>(); }));
        EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Available{"0.2.4", "Faster."}));
        // Without an AppImage the automatic install takes the same way as a click: the page opens
        // once and the offer stays Available.
        EXPECT_EQ(f.pages.size(), 1u);
    }
}

TEST(UpdateStatusInstall, ACheckBegunBeforeTheClickStartsNoSecondJob) {
    ScopedEnv autoinstall("KORVID_UPDATE_AUTOINSTALL", nullptr);
    ScopedEnv appimage("APPIMAGE", "/opt/k.AppImage");
    Fixture f;
    f.state->pending_update = kOffer;
    f.state->update_status = UpdateStatus::Available{"0.2.4", "Faster."};
    // A scheduled check begins; the banner still shows Download and is clicked.
    f.hold_checks = true;
    // The check is held at its gate, so it began before the install and will report after it. The
    // install request goes through meanwhile, because there is an offer from before.
    f.state->run_scheduled_update_check();
    ASSERT_TRUE(wait_until([&] { return *f.check_calls == 1; }));
    f.state->install_update();
    EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Downloading{0}));
    ASSERT_TRUE(wait_until([&] { return *f.install_calls == 1; }));
    // The check now reports a newer offer: the download keeps its status...
    const UpdateInfo newer{"0.2.5", "", "https://h/k5.AppImage", "s5"};
    // Can be set while the check is held, as the fake reads its result only after the gate.
    f.set_check_result(std::optional<UpdateInfo>(newer));
    f.check_gate->open();
    // The new offer is kept for later although another version is being downloaded; waiting for it
    // shows that the check's result has been taken in before the status is looked at.
    ASSERT_TRUE(wait_until([&] { return f.state->pending_update == newer; }));
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Downloading>());
    // ...and a second click, or a dismiss, changes nothing.
    f.state->install_update();
    f.state->dismiss_update();
    QCoreApplication::processEvents();
    EXPECT_EQ(*f.install_calls, 1);
    EXPECT_TRUE(f.state->update_status.is<UpdateStatus::Downloading>());
    // Even if the status was changed behind its back, one job at a time.
    f.state->update_status = UpdateStatus::Available{"0.2.5", ""};
    // With the status forced back to Available, what still stops a second job is that the first
    // one is running, held at install_gate.
    f.state->install_update();
    QCoreApplication::processEvents();
    EXPECT_EQ(*f.install_calls, 1);
}

TEST(UpdateStatusBanner, DismissOnlyAvailableOrFailed) {
    struct Row {
        UpdateStatus before;
        UpdateStatus after;
    };
    // Available and Failed go to Idle; the other four must come out as they went in, as they are
    // not for the user to dismiss.
    const Row rows[] = {
        {UpdateStatus::Available{"1", "n"}, UpdateStatus::Idle{}},
        {UpdateStatus::Failed{"x"}, UpdateStatus::Idle{}},
        {UpdateStatus::Checking{}, UpdateStatus::Checking{}},
        {UpdateStatus::UpToDate{}, UpdateStatus::UpToDate{}},
        {UpdateStatus::Downloading{7}, UpdateStatus::Downloading{7}},
        {UpdateStatus::Idle{}, UpdateStatus::Idle{}},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.state->pending_update = kOffer;
        f.state->update_status = row.before;
        f.state->dismiss_update();
        EXPECT_EQ(f.state->update_status, row.after);
        // The fields were set directly, which notifies nobody, so a pending notification comes
        // from dismiss_update() and is expected just where the status changed.
        EXPECT_EQ(f.state->notify_pending(), row.before != row.after);
        // Dismissing hides the banner but does not forget the offer.
        EXPECT_EQ(f.state->pending_update, kOffer);
        // Progress only counts while downloading.
        f.state->apply_download_progress(55);
        // The row that starts at 7 moves on to 55; each of the others ignores the report.
        if (row.after.is<UpdateStatus::Downloading>())
            EXPECT_EQ(f.state->update_status, UpdateStatus(UpdateStatus::Downloading{55}));
        else
            EXPECT_EQ(f.state->update_status, row.after);
    }
}

TEST(UpdateStatusFolders, PromptAnswersAreStored) {
    Fixture f;
    const std::string ws = f.state->workspaces().front().id;
    f.state->apply_workspace_folder_choice(ws, "/srv/project");
    EXPECT_EQ(f.state->find_workspace(ws)->folder, "/srv/project");
    // The new folder must also reach the disk, so a save has to be under way.
    EXPECT_TRUE(f.state->save_task.active());
    // The workspace may be gone by the time its prompt is answered, so an unknown id has to be
    // ignored without a crash.
    f.state->apply_workspace_folder_choice("no-such-workspace", "/x");
    f.state->apply_start_folder_choice("  /home/me/src ");
    // The text is stored as typed, spaces included; nothing is trimmed at this point.
    EXPECT_EQ(f.state->store.settings.terminal.start_directory, "  /home/me/src ");
}

TEST(UpdateStatusRealCheck, AgainstTheLoopbackServer) {
    korvid::testing::TestServer server;
    server.put("feed/latest-linux.json",
               R"({"version":"0.2.4","notes":"n","files":[{"url":"k.AppImage","sha512":"s","arch":"x64"}]})");
    ScopedEnv autoinstall("KORVID_UPDATE_AUTOINSTALL", nullptr);
    StoreData data;
    QTemporaryDir dir;
    // No hooks are replaced here, so the request goes through the real check, and its result comes
    // back from a pool thread.
    AppState state(LoadedStore{std::move(data), std::nullopt}, dir.path().toStdString());
    {
        // The variable stays set until the check has ended, so the outcome does not depend on
        // whether it is read at the request or inside the job.
        ScopedEnv url("KORVID_UPDATE_URL", server.url("/feed/").c_str());
        state.check_for_updates(true);
        ASSERT_TRUE(wait_until([&] { return !state.update_status.is<UpdateStatus::Checking>(); }));
    }
    EXPECT_EQ(state.update_status, UpdateStatus(UpdateStatus::Available{"0.2.4", "n"}));
    ASSERT_TRUE(state.pending_update);
    // The feed address ends in a slash and the file's url is relative; the two must be joined with
    // a single slash.
    EXPECT_EQ(state.pending_update->url, server.url("/feed/k.AppImage"));
    {
        ScopedEnv url("KORVID_UPDATE_URL", server.url("/nothing").c_str());
        state.check_for_updates(true);
        ASSERT_TRUE(wait_until([&] { return !state.update_status.is<UpdateStatus::Checking>(); }));
    }
    ASSERT_TRUE(state.update_status.is<UpdateStatus::Failed>());
    EXPECT_THAT(state.update_status.get<UpdateStatus::Failed>()->message,
                StartsWith("could not reach the update server: "));
}

TEST(UpdateStatusRealCheck, DroppingTheStateEndsAStalledDownload) {
    korvid::testing::TestServer server;
    server.put("slow.AppImage", std::string(500'000, 's'));
    ScopedEnv appimage("APPIMAGE", "/nowhere/korvid.AppImage");
    QTemporaryDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString().c_str());
    // Held by a pointer so that the state can be destroyed in the middle of the test, with the job
    // still running.
    auto state = std::make_unique<AppState>(LoadedStore{StoreData{}, std::nullopt}, tmp.path().toStdString());
    // The checksum is never compared, because the transfer does not get to its end.
    state->pending_update = UpdateInfo{"0.2.4", "", server.url("/stall/slow.AppImage"), "s"};
    state->install_update();
    ASSERT_TRUE(state->update_status.is<UpdateStatus::Downloading>());
    // The request in the server's log shows that the job has reached the network. Dropping the
    // state earlier might end a job that had not begun, and the test would prove nothing.
    ASSERT_TRUE(wait_until([&] { return server.requests().size() == 1; }));
    // The application ends: the job must not keep the thread pool waiting
    // for the server's 60 s stall.
    state.reset();
    // The limit lies well below the server's stall, so true can only mean that the job was ended
    // by the state going away and not by the server.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20'000));
}

}  // namespace
}  // namespace korvid
