// Panes with real shells on real PTYs: start folders, environment, folder polling,
// exit, parking, construction and shutdown.
#include "state/live_terminals.h"
#include "common/test_util.h"
#include "shell/descriptors.h"
#include "shell/folders.h"
#include "shell/shell_input_watch.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "terminal-view/widgets/view.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korvid;
using korvid::testing::wait_until;

namespace {

constexpr int kWaitMs = 20000;

Workspace workspace(std::string id, std::vector<std::string> panes, std::string folder = {},
                    bool parked = false) {
    Workspace w;
    w.id = std::move(id);
    w.name = w.id;
    w.folder = std::move(folder);
    w.parked = parked;
    for (auto& p : panes) w.panes.push_back(Pane{p, "", "", PaneColor::Blue});
    if (!w.panes.empty()) w.active_pane_id = w.panes.front().id;
    return w;
}

bool process_gone(pid_t pid) {
    // A zombie still has its /proc entry: gone means reaped.
    return !QFileInfo::exists(QString("/proc/%1").arg(pid));
}

QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

class LivePanes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        saved_home_ = qgetenv("HOME");
        home_ = tmp_.path() + "/home";
        QDir().mkpath(home_);
        qputenv("HOME", home_.toUtf8());  // keeps the user's profile out of the shells
        state_dir_ = tmp_.path() + "/state";
    }
    void TearDown() override {
        delete state_;
        qputenv("HOME", saved_home_);
    }

    StoreData store_with(std::vector<Workspace> list) {
        StoreData data;
        data.settings.terminal.shell = "/bin/sh";
        data.workspaces = PersistedWorkspaces{std::move(list), {}};
        return data;
    }

    AppState& start(StoreData data) {
        state_ = create_app_state(LoadedStore{std::move(data), std::nullopt}, state_dir_.toStdString(), {});
        shells_ = live_terminals_of(*state_);
        return *state_;
    }

    TerminalView& view(const std::string& pane) {
        TerminalView* v = shells_->view(pane);
        EXPECT_NE(v, nullptr) << pane;
        return *v;
    }

    pid_t pid_of(const std::string& pane) {
        for (const auto& p : shells_->running_shell_pids()) {
            if (p.pane_id == pane) return p.pid;
        }
        return 0;
    }

    // Types a command and waits for the shell to have run it.
    void run(const std::string& pane, const std::string& command) {
        const QString done = tmp_.path() + "/done-" + QString::number(++commands_);
        view(pane).write_to_pty(command + "; echo ok > '" + done.toStdString() + "'\n");
        ASSERT_TRUE(wait_until([&] { return read_text(done) == "ok"; }, kWaitMs)) << command;
    }

    std::string cwd_of(const std::string& pane) {
        auto it = state_->store.pane_cwds.find(pane);
        return it == state_->store.pane_cwds.end() ? std::string() : it->second;
    }

    QTemporaryDir tmp_;
    QByteArray saved_home_;
    QString home_, state_dir_;
    AppState* state_ = nullptr;
    LiveTerminals* shells_ = nullptr;
    int commands_ = 0;
};

}  // namespace

TEST_F(LivePanes, ShellStartsInTheWorkspaceFolderWithTheTerminalsEnvironment) {
    const QString folder = tmp_.path() + "/project";
    QDir().mkpath(folder);
    StoreData data = store_with({workspace("w1", {"p1"}, folder.toStdString())});
    data.settings.terminal.scrollback = 1234;
    data.settings.terminal.option_as_meta = true;
    data.settings.terminal.copy_on_select = true;
    start(std::move(data));
    ASSERT_TRUE(shells_->has_shell("p1"));
    EXPECT_EQ(view("p1").config().scrollback, 1234u);
    EXPECT_TRUE(view("p1").option_as_meta);
    EXPECT_TRUE(view("p1").copy_on_select);
    EXPECT_EQ(shells_->live_terminal_views(), std::vector<TerminalView*>{&view("p1")});
    run("p1", "echo \"$TERM|$COLORTERM|$TERM_PROGRAM|$TERM_PROGRAM_VERSION|$(pwd)\" > env.txt");
    EXPECT_EQ(read_text(folder + "/env.txt"),
              QString("xterm-256color|truecolor|korvid|%1|%2").arg(kVersion, folder));
}

// What korvid was launched with (its AppImage, the self-update's relaunch, the desktop's
// start-up token) stays with korvid: a program started in a shell must not take it for its own.
TEST_F(LivePanes, ShellsDoNotInheritKorvidsLaunchVariables) {
    const std::vector<std::pair<const char*, const char*>> launch = {
        {"KORVID_RELAUNCH", "/apps/korvid.AppImage"},
        {"APPIMAGE", "/apps/korvid.AppImage"},
        {"APPDIR", "/tmp/.mount_korvidX"},
        {"ARGV0", "korvid.AppImage"},
        {"OWD", "/apps"},
        {"KORVID_UPDATE_URL", "http://127.0.0.1:9/feed"},
        {"KORVID_UPDATE_AUTOINSTALL", "1"},
        {"XDG_ACTIVATION_TOKEN", "token-1"},
        {"DESKTOP_STARTUP_ID", "korvid-1_TIME0"},
    };
    for (const auto& [name, value] : launch) qputenv(name, value);
    qputenv("KORVID_TEST_KEPT", "kept");
    start(store_with({workspace("w1", {"p1"})}));
    for (const auto& [name, value] : launch) qunsetenv(name);
    qunsetenv("KORVID_TEST_KEPT");
    // korvid itself still has them while the shell starts: only the shell's environment lacks them.
    run("p1", "env > \"$HOME/shell-env.txt\"");
    const QStringList lines = read_text(home_ + "/shell-env.txt").split('\n');
    for (const auto& [name, value] : launch) {
        EXPECT_TRUE(lines.filter(QRegularExpression("^" + QString(name) + "=")).isEmpty()) << name;
    }
    EXPECT_TRUE(lines.contains("KORVID_TEST_KEPT=kept"));
    EXPECT_TRUE(lines.contains("TERM=xterm-256color"));
    EXPECT_TRUE(lines.contains("COLORTERM=truecolor"));
    EXPECT_TRUE(lines.contains("TERM_PROGRAM=korvid"));
    EXPECT_TRUE(lines.contains(QString("TERM_PROGRAM_VERSION=") + kVersion));
}

TEST_F(LivePanes, PollFollowsTheFolderAndReportedFoldersWin) {
    start(store_with({workspace("w1", {"p1"})}));
    state_->poll_task = start_pane_cwd_poll(*state_, *shells_, 50);
    run("p1", "cd /tmp");
    EXPECT_TRUE(wait_until([&] { return cwd_of("p1") == "/tmp"; }, kWaitMs)) << cwd_of("p1");

    // A folder the shell reports itself wins over what /proc says.
    run("p1", "printf '\\033]7;file:///reported/here\\033\\\\'");
    EXPECT_TRUE(wait_until([&] { return cwd_of("p1") == "/reported/here"; }, kWaitMs)) << cwd_of("p1");
    EXPECT_EQ(pid_of("p1"), 0);  // and /proc is not read for it any more
}

TEST_F(LivePanes, ZshReportsItsFolderAndProcIsNotReadForIt) {
    if (!QFileInfo("/usr/bin/zsh").isExecutable()) GTEST_SKIP() << "zsh is not installed";
    // The integration scripts are installed beside this test program (resources/shell).
    const QString odd = tmp_.path() + "/with space";
    QDir().mkpath(odd);
    StoreData data = store_with({workspace("w1", {"p1"})});
    data.settings.terminal.shell = "/usr/bin/zsh";
    data.settings.terminal.suggestions = true;
    start(std::move(data));
    state_->poll_task = start_pane_cwd_poll(*state_, *shells_, 50);
    run("p1", "cd '" + odd.toStdString() + "'");
    EXPECT_TRUE(wait_until([&] { return cwd_of("p1") == odd.toStdString(); }, kWaitMs)) << cwd_of("p1");
    EXPECT_EQ(view("p1").terminal().cwd(), odd.toStdString());
    EXPECT_EQ(pid_of("p1"), 0);
    run("p1", "echo \"$ZDOTDIR|$KORVID_SUGGESTIONS\" > zsh.txt");
    EXPECT_EQ(read_text(odd + "/zsh.txt"), "|1");  // ZDOTDIR handed back to the user's (none)
}

TEST_F(LivePanes, ExitClosesThePane) {
    start(store_with({workspace("w1", {"p1", "p2"})}));
    view("p1").show();  // the exit is handled when the view renders
    const pid_t pid = pid_of("p1");
    // Typed at the prompt, as the user does: a shell that ends after typing closes its pane.
    ASSERT_TRUE(wait_until([&] { return view("p1").has_own_output(); }, kWaitMs));
    QTest::keyClicks(&view("p1"), "exit");
    QTest::keyClick(&view("p1"), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return !shells_->has_shell("p1"); }, kWaitMs));
    const Workspace& w = state_->workspaces().front();
    ASSERT_EQ(w.panes.size(), 1u);
    EXPECT_EQ(w.panes[0].id, "p2");
    EXPECT_TRUE(shells_->has_shell("p2"));
    EXPECT_TRUE(wait_until([&] { return process_gone(pid); }, kWaitMs));
}

TEST_F(LivePanes, ParkingStopsShellsAndUnparkingStartsThemWhereTheyWere) {
    const QString a = tmp_.path() + "/a", b = tmp_.path() + "/b";
    QDir().mkpath(a);
    QDir().mkpath(b);
    start(store_with({workspace("w1", {"p1", "p2"}), workspace("w2", {"p3"})}));
    run("p1", "cd '" + a.toStdString() + "'");
    run("p2", "cd '" + b.toStdString() + "'");
    const pid_t old1 = pid_of("p1"), old2 = pid_of("p2");

    state_->set_parked("w1", true);
    EXPECT_FALSE(shells_->has_shell("p1"));
    EXPECT_FALSE(shells_->has_shell("p2"));
    EXPECT_TRUE(shells_->has_shell("p3"));
    EXPECT_TRUE(process_gone(old1));
    EXPECT_TRUE(process_gone(old2));
    EXPECT_EQ(cwd_of("p1"), a.toStdString());
    EXPECT_EQ(cwd_of("p2"), b.toStdString());

    // The header shows the remembered folder while it exists, else the workspace folder.
    EXPECT_EQ(pane_folder(*state_, "p1"), a.toStdString());
    state_->workspace_mut("w1")->folder = b.toStdString();
    QDir(a).removeRecursively();
    EXPECT_EQ(pane_folder(*state_, "p1"), b.toStdString());
    EXPECT_EQ(pane_folder(*state_, "p3"), home_.toStdString());  // refreshed with the others
    EXPECT_EQ(pane_folder(*state_, "nope"), std::nullopt);
    QDir().mkpath(a);

    state_->set_parked("w1", false);
    ASSERT_TRUE(shells_->has_shell("p1"));
    EXPECT_EQ(proc_cwd(pid_of("p1")), a);
    EXPECT_EQ(proc_cwd(pid_of("p2")), b);
}

TEST_F(LivePanes, AShellThatIgnoresHangupIsStoppedAndReaped) {
    start(store_with({workspace("w1", {"p1"})}));
    run("p1", "trap '' HUP");
    const pid_t pid = pid_of("p1");
    ASSERT_GT(pid, 0);
    state_->close_pane("p1");
    EXPECT_FALSE(shells_->has_shell("p1"));
    EXPECT_TRUE(process_gone(pid));  // killed and reaped before close_pane returned
}

TEST_F(LivePanes, AShellThatCannotStartIsReportedAndItsPaneSaysWhy) {
    StoreData data = store_with({workspace("w1", {"p1", "p2"})});
    data.settings.terminal.shell = "korvid-no-such-shell";
    ::testing::internal::CaptureStderr();
    start(std::move(data));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not start a shell for p1: ", 0), 0u) << err;
    EXPECT_NE(err.find("korvid-no-such-shell"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "one line per pane";
    EXPECT_FALSE(shells_->has_shell("p1"));
    EXPECT_EQ(state_->workspaces().front().panes.size(), 2u);
    for (const char* id : {"p1", "p2"}) {
        ASSERT_TRUE(shells_->pane_notices().contains(id)) << id;
        EXPECT_EQ(
            shells_->pane_notices().at(id),
            "No shell was started in this pane: could not start korvid-no-such-shell: could not find "
            "korvid-no-such-shell in PATH. Enter tries again, and so does a change of the Shell setting.");
    }

    // A retry of one pane tries that pane only, and says so again while it fails.
    ::testing::internal::CaptureStderr();
    state_->retry_shell("p1");
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not start a shell for p1: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(state_->focus_request, "p1") << "the pane keeps the keys";
    state_->store.settings.terminal.shell = "/bin/sh";
    state_->retry_shell("p1");
    EXPECT_TRUE(shells_->has_shell("p1"));
    EXPECT_FALSE(shells_->pane_notices().contains("p1"));
    EXPECT_FALSE(shells_->has_shell("p2"));
    EXPECT_TRUE(shells_->pane_notices().contains("p2"));
    run("p1", "true");

    // Closing a pane that has no shell forgets its notice.
    state_->close_pane("p2");
    EXPECT_TRUE(shells_->pane_notices().empty());
}

TEST_F(LivePanes, ConstructionWithoutWorkspacesMakesTheFirstOne) {
    for (const char* doc :
         {"{}", "{\"workspaces\": null}",
          "{\"workspaces\": {\"workspaces\": [], \"activeByWindow\": {\"main\": \"wx\"}}}"}) {
        SCOPED_TRACE(doc);
        Result<StoreData> data = StoreData::from_json(doc);
        ASSERT_TRUE(data.ok()) << data.error().format_chain();
        data->settings.terminal.shell = "/bin/sh";
        data->settings.workspaces.auto_color = false;
        delete state_;
        start(std::move(data).value());
        ASSERT_EQ(state_->workspaces().size(), 1u);
        const Workspace& w = state_->workspaces().front();
        EXPECT_EQ(w.name, "Workspace 1");
        EXPECT_EQ(w.window_id, "main");
        ASSERT_EQ(w.panes.size(), 1u);
        EXPECT_EQ(w.panes[0].color, PaneColor::Cyan);
        EXPECT_EQ(w.active_pane_id, w.panes[0].id);
        EXPECT_EQ(state_->store.workspaces->active_by_window, (TextMap{{"main", w.id}}));
        EXPECT_EQ(state_->focus_request, w.panes[0].id);
        EXPECT_TRUE(shells_->has_shell(w.panes[0].id));
        EXPECT_NE(state_->resources, nullptr);
        EXPECT_TRUE(state_->open_windows.empty());  // windows register when they really open
    }
}

TEST_F(LivePanes, ParkedWorkspacesGetNoShells) {
    Workspace elsewhere = workspace("w3", {"p4"});
    elsewhere.window_id = "w2";
    start(store_with({workspace("w1", {"p1", "p2"}, {}, true), elsewhere}));
    EXPECT_FALSE(shells_->has_shell("p1"));
    EXPECT_FALSE(shells_->has_shell("p2"));
    EXPECT_TRUE(shells_->has_shell("p4"));
    // "main" holds only a parked workspace: it is active there and has an active pane.
    EXPECT_EQ(state_->focus_request, "p1");

    delete state_;
    start(store_with({elsewhere}));
    EXPECT_EQ(state_->focus_request, std::nullopt);  // no workspace in "main"
}

TEST_F(LivePanes, ShutdownWritesEveryFolderOnce) {
    const QString a = tmp_.path() + "/a";
    QDir().mkpath(a);
    start(store_with({workspace("w1", {"p1", "p2"})}));
    run("p1", "cd '" + a.toStdString() + "'");
    run("p2", "cd /");
    const pid_t pid = pid_of("p1");
    state_->rename_pane("p1", "renamed");  // a pending debounced save
    shutdown_app_state(*state_);
    EXPECT_FALSE(shells_->has_shell("p1"));
    EXPECT_TRUE(process_gone(pid));

    const QString file = state_dir_ + "/korvid-native.json";
    struct stat first {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &first), 0);
    Result<StoreData> saved = StoreData::from_json(read_text(file).toStdString());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->pane_cwds, (TextMap{{"p1", a.toStdString()}, {"p2", "/"}}));
    EXPECT_EQ(saved->workspaces->workspaces[0].panes[0].name, "renamed");

    korvid::testing::spin(700);  // longer than the save delay: nothing more is written
    struct stat later {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &later), 0);
    EXPECT_EQ(later.st_ino, first.st_ino);
}

// A `shell` setting that cannot be run is said once on stderr, not once per pane, and the
// panes start the fallback shell; each of them says so, also after a restart.
TEST_F(LivePanes, RefusedShellSettingIsSaidOnceAndTheFallbackStarts) {
    start(store_with({workspace("w1", {"p1", "p2"})}));
    ASSERT_TRUE(shells_->has_shell("p1") && shells_->has_shell("p2"));
    EXPECT_TRUE(shells_->shell_fallbacks().empty()) << "the setting names a usable shell";
    const std::string bad = tmp_.path().toStdString() + "/no-such-shell";
    state_->store.settings.terminal.shell = bad;
    const QByteArray saved_shell = qgetenv("SHELL");
    qputenv("SHELL", "/bin/sh");
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        shells_->kill_shells({"p1", "p2"});
        ASSERT_FALSE(shells_->has_shell("p1"));
        shells_->start_missing_shells(*state_);
        ASSERT_TRUE(shells_->has_shell("p1") && shells_->has_shell("p2"));
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    qputenv("SHELL", saved_shell);
    run("p2", "true");
    const std::string refusal = "could not use the shell " + bad + ": ";
    EXPECT_EQ(said.find(refusal), said.rfind(refusal)) << "two rounds of two panes:\n" << said;
    EXPECT_NE(said.find(refusal), std::string::npos) << said;
    const std::map<std::string, std::string> fallbacks = shells_->shell_fallbacks();
    ASSERT_EQ(fallbacks.size(), 2u);
    for (const auto& [pane, line] : fallbacks) {
        EXPECT_EQ(line.rfind("Shell setting: " + refusal, 0), 0u) << pane << ": " << line;
        EXPECT_NE(line.find("starting /bin/sh instead"), std::string::npos) << pane << ": " << line;
    }
}

namespace {

// Sets this process's soft limit of open files for the scope; the old one comes back after.
class SoftOpenFilesLimit {
public:
    explicit SoftOpenFilesLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ok_ = soft <= saved_.rlim_max && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~SoftOpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    bool ok_ = false;
};

std::vector<Pane> stored_panes(const QString& state_dir) {
    Result<StoreData> saved =
        StoreData::from_json(read_text(state_dir + "/korvid-native.json").toStdString());
    EXPECT_TRUE(saved.ok());
    if (!saved.ok() || !saved->workspaces || saved->workspaces->workspaces.empty()) return {};
    return saved->workspaces->workspaces.front().panes;
}

}  // namespace

// With the open-file limit of `ulimit -n 128`, 40 live panes do not all fit: those that
// would eat into korvid's reserve get no shell, each says so once, and nothing is lost.
TEST_F(LivePanes, ALowDescriptorLimitStartsWhatFitsAndKeepsEveryPane) {
    SoftOpenFilesLimit limit(128);
    if (!limit.ok()) GTEST_SKIP() << "cannot set the soft limit of open files to 128";
    Workspace many = workspace("w1", {});
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        many.panes.push_back(Pane{"p" + n, "Pane " + n, "note " + n, PaneColor::Rose});
    }
    many.active_pane_id = "p0";
    const std::vector<Pane> panes = many.panes;
    ::testing::internal::CaptureStderr();
    start(store_with({many}));
    // Retries (a new workspace, an unparked one) try again quietly.
    for (int round = 0; round < 3; ++round) state_->ensure_terminals();
    const std::string err = ::testing::internal::GetCapturedStderr();

    const size_t started = shells_->terminals().size();
    EXPECT_GT(started, 0u);
    EXPECT_LT(started, 40u);
    std::string expected;
    for (const Pane& p : panes) {
        if (shells_->has_shell(p.id)) {
            EXPECT_FALSE(shells_->pane_notices().contains(p.id)) << p.id;
            continue;
        }
        expected += "could not start a shell for " + p.id +
                    ": too few file descriptors are left: korvid keeps 64 of its 128 free (ulimit -n)\n";
        ASSERT_TRUE(shells_->pane_notices().contains(p.id)) << p.id;
        EXPECT_NE(shells_->pane_notices().at(p.id).find("too few file descriptors are left"),
                  std::string::npos);
    }
    EXPECT_EQ(err, expected) << "one line per refused pane";
    const std::optional<size_t> open = count_open_descriptors();
    ASSERT_TRUE(open);
    EXPECT_LE(*open + kDescriptorReserve, 128u) << "the reserve is kept free";

    // The shells that started work, and korvid still opens files: the store is written.
    run("p0", "true");
    state_->save();
    EXPECT_EQ(stored_panes(state_dir_), panes);
    shutdown_app_state(*state_);
    EXPECT_EQ(stored_panes(state_dir_), panes);
}

// Once panes close, a retry starts a refused pane; its notice goes.
TEST_F(LivePanes, ARefusedPaneStartsWhenDescriptorsAreFreeAgain) {
    const std::optional<size_t> open = count_open_descriptors();
    ASSERT_TRUE(open);
    // Room for a few shells above what is open now (threads of earlier tests may still
    // let go of a descriptor or two meanwhile), not for six.
    SoftOpenFilesLimit limit(*open + kDescriptorReserve + kDescriptorsPerShellStart + 6);
    if (!limit.ok()) GTEST_SKIP() << "cannot lower the soft limit of open files";
    const std::vector<std::string> ids = {"p1", "p2", "p3", "p4", "p5", "p6"};
    ::testing::internal::CaptureStderr();
    start(store_with({workspace("w1", ids)}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> started, refused;
    for (const auto& id : ids) (shells_->has_shell(id) ? started : refused).push_back(id);
    ASSERT_FALSE(started.empty());
    ASSERT_GE(refused.size(), 2u);
    EXPECT_EQ(size_t(std::count(err.begin(), err.end(), '\n')), refused.size()) << err;

    for (const auto& id : started) state_->close_pane(id);
    state_->close_pane(refused.back());  // a refused pane closes like any other
    EXPECT_FALSE(shells_->pane_notices().contains(refused.back()));
    // The closed views go at the next deferred delete; their readers let the masters go a moment later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(wait_until([&] { return !current_descriptor_refusal(); }, kWaitMs));
    state_->ensure_terminals();
    const std::string& first = refused.front();
    EXPECT_TRUE(shells_->has_shell(first));
    EXPECT_FALSE(shells_->pane_notices().contains(first));
    run(first, "true");
}

// korvid raises its own soft limit of open files to the hard one; the shells get the
// limit korvid was started with.
TEST_F(LivePanes, ShellsGetTheOpenFilesLimitKorvidWasStartedWith) {
    struct rlimit own {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 1000) GTEST_SKIP() << "hard limit of open files below 1000";
    SoftOpenFilesLimit started_with(512);
    ASSERT_TRUE(started_with.ok());
    raise_open_files_limit();
    struct rlimit raised {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_EQ(raised.rlim_cur, own.rlim_max);

    start(store_with({workspace("w1", {"p1"})}));
    run("p1", "echo \"$(ulimit -Sn) $(ulimit -Hn)\" > \"$HOME/limits.txt\"");
    const QString hard = own.rlim_max == RLIM_INFINITY ? "unlimited" : QString::number(own.rlim_max);
    EXPECT_EQ(read_text(home_ + "/limits.txt"), "512 " + hard);
}
