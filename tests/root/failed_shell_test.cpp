// Panes whose shell cannot start, in a running korvid: a Shell setting that names no
// program. Such a pane keeps its header, its place and the keys; its body says why;
// Enter in it and a new Shell setting start it. Keys are queued on the window the way
// a fast typist's arrive, before any of them is handled; a new pane whose shell does
// start takes the keys typed right after Ctrl+Shift+T the same way.
#include <gmock/gmock.h>

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <filesystem>

#include "root/typist_window.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "terminal-view/widgets/view.h"
#include "ui/panes/pane_widget.h"
#include "ui/parts/element_id.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

constexpr const char* kMissingShell = "korvid-no-such-shel";
constexpr int kShellWaitMs = 20000;

class FailedShell : public TypistWindow {
public:
    void TearDown() override {
        AppFixture::TearDown();
        if (!saved_path.isNull()) qputenv("PATH", saved_path);
    }
    template <class W = QWidget>
    W* find(const QString& id) {
        return find_element<W>(window(), id);
    }
    bool shown(const QString& id) {
        QWidget* w = find(id);
        return w && w->isVisible();
    }
    QLabel* notice(std::size_t index) {
        PaneWidget* pane = find<PaneWidget>(element_id("pane", index));
        return pane ? pane->findChild<QLabel*>("pane-notice") : nullptr;
    }
    const Workspace& ws(const std::string& id) { return *state().find_workspace(id); }
    // A folder put in front of PATH, where a test "installs" the program the setting names.
    QString program_folder() {
        saved_path = qgetenv("PATH");
        const QString bin = tmp.filePath("bin");
        std::filesystem::create_directories(bin.toStdString());
        qputenv("PATH", (bin + ":").toUtf8() + saved_path);
        return bin;
    }

    QByteArray saved_path;
};

const char* kWhy = "No shell was started in this pane: could not start korvid-no-such-shel: ";

// Ctrl+Shift+T with a Shell setting that names no program: the new pane shows with its
// header and close button, says why, and takes the keys a fast typist sends right after
// the shortcut; none reach the pane beside it. Ctrl+Shift+W still closes it.
TEST_F(FailedShell, ANewPaneWhoseShellCannotStartKeepsItsPlaceAndTheKeys) {
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa")})});
    start();
    activate();
    ASSERT_TRUE(wait_until([&] { return view("pa") && view("pa")->hasFocus(); }));
    set_text_setting(state(), "shell", kMissingShell);
    settle();

    ::testing::internal::CaptureStderr();
    queue(std::vector<Key>{{Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier}} +
          line("echo leaked > ~/leaked") +
          std::vector<Key>{{Qt::Key_Tab, {}, "\t"}, {Qt::Key_Backtab, Qt::ShiftModifier}} +
          line("echo leaked too > ~/leaked"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ws("wa").panes.size(), 2u);
    const std::string fresh = ws("wa").panes[1].id;
    EXPECT_THAT(err, ::testing::StartsWith("could not start a shell for " + fresh + ": could not start " +
                                           kMissingShell))
        << "the line on standard error stays";
    EXPECT_FALSE(shells().has_shell(fresh));
    EXPECT_EQ(ws("wa").active_pane_id, fresh);

    EXPECT_TRUE(shown(element_id("pane", 1)));
    EXPECT_TRUE(shown(element_id("pane-header", 1)));
    EXPECT_TRUE(shown(element_id("close-pane", 1)));
    QLabel* why = notice(1);
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_THAT(why->text().toStdString(), ::testing::StartsWith(kWhy));
    EXPECT_EQ(QApplication::focusWidget(), why) << "the new pane has the keys";
    EXPECT_TRUE(find<PaneWidget>(element_id("pane", 1))->focused()) << "and shows it";
    EXPECT_FALSE(find<PaneWidget>(element_id("pane", 0))->focused());

    // Ctrl+Shift+W there closes the pane without a shell; the keys go back to the first.
    queue({{Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier}});
    ASSERT_EQ(ws("wa").panes.size(), 1u);
    EXPECT_FALSE(shells().pane_notices().contains(fresh));
    ASSERT_TRUE(wait_until([&] { return view("pa")->hasFocus(); }));
    queue(line("echo after > ~/after"));
    ASSERT_TRUE(wait_until([&] { return read_text(home_file("after")) == "after"; }, kShellWaitMs));
    EXPECT_FALSE(QFile::exists(home_file("leaked")))
        << "keys typed into the failed pane ran in the other one";
}

// Ctrl+Shift+T and a command typed right after it, with no pause: the whole command
// runs in the new pane's shell, none of it in the pane that had the keys.
TEST_F(FailedShell, KeysTypedRightAfterCtrlShiftTReachTheNewPane) {
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa")})});
    start();
    activate();
    ASSERT_TRUE(wait_until([&] { return view("pa") && view("pa")->hasFocus(); }));
    queue(std::vector<Key>{{Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier}} + line("tty > ~/where"));
    ASSERT_EQ(ws("wa").panes.size(), 2u);
    TerminalView* fresh = view(ws("wa").panes[1].id);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->hasFocus());
    ASSERT_TRUE(wait_until([&] { return read_text(home_file("where")).startsWith("/dev/"); }, kShellWaitMs));
    const auto& live = shells().terminals();
    const pid_t new_shell = live.at(ws("wa").panes[1].id).child().pid();
    EXPECT_EQ(read_text(home_file("where")).toStdString(),
              QFileInfo(QString("/proc/%1/fd/0").arg(new_shell)).symLinkTarget().toStdString());
}

// korvid started again with that setting: every pane shows its header and says why, the
// active one has the keys. A new Shell setting starts every such pane (parked ones stay
// parked), and the active pane's new shell takes the keys from its notice.
TEST_F(FailedShell, ARestartShowsEveryPaneAndANewShellSettingStartsThemAll) {
    write_workspaces(
        {workspace("wa", "Alpha", "main", {pane("pa1"), pane("pa2")}),
         workspace("wb", "Beta", "main", {pane("pb")}), workspace("wp", "Parked", "main", {pane("pp")})},
        [](StoreData& d) {
            d.settings.terminal.shell = kMissingShell;
            d.workspaces->workspaces[0].active_pane_id = "pa2";
            d.workspaces->workspaces[2].parked = true;
        });
    ::testing::internal::CaptureStderr();
    start();
    activate();
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* id : {"pa1", "pa2", "pb"}) {
        EXPECT_NE(err.find(std::string("could not start a shell for ") + id + ": "), std::string::npos)
            << err;
        EXPECT_FALSE(shells().has_shell(id)) << id;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown(element_id("pane-header", i)));
        EXPECT_TRUE(shown(element_id("close-pane", i)));
        ASSERT_NE(notice(i), nullptr);
        EXPECT_TRUE(notice(i)->isVisible());
        EXPECT_THAT(notice(i)->text().toStdString(), ::testing::StartsWith(kWhy));
    }
    EXPECT_EQ(QApplication::focusWidget(), notice(1)) << "the active pane has the keys";

    set_text_setting(state(), "shell", "/bin/sh");
    settle();
    for (const char* id : {"pa1", "pa2", "pb"}) EXPECT_TRUE(shells().has_shell(id)) << id;
    EXPECT_FALSE(shells().has_shell("pp")) << "a parked workspace stays without shells";
    EXPECT_TRUE(shells().pane_notices().empty());
    EXPECT_FALSE(notice(0)->isVisible());
    EXPECT_FALSE(notice(1)->isVisible());
    ASSERT_NE(view("pa2"), nullptr);
    EXPECT_TRUE(view("pa2")->hasFocus()) << "the keys the notice had";
    queue(line("echo started > ~/started"));
    EXPECT_TRUE(wait_until([&] { return read_text(home_file("started")) == "started"; }, kShellWaitMs));
}

// Enter in a pane whose program is missing tries again: still missing, the pane stays as
// it is; once the program is there, Enter starts that pane's shell (not the others'),
// and the keys typed right after the Enter reach it.
TEST_F(FailedShell, EnterStartsThePaneOnceItsProgramIsThere) {
    const QString bin = program_folder();
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa"), pane("pb")})},
                     [](StoreData& d) { d.settings.terminal.shell = kMissingShell; });
    ::testing::internal::CaptureStderr();
    start();
    activate();
    ASSERT_EQ(QApplication::focusWidget(), notice(0));
    ::testing::internal::GetCapturedStderr();

    ::testing::internal::CaptureStderr();
    queue(line(""));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::StartsWith("could not start a shell for pa: "));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "the one pane tried again: " << err;
    EXPECT_FALSE(shells().has_shell("pa"));
    EXPECT_EQ(QApplication::focusWidget(), notice(0));

    ASSERT_TRUE(QFile::link("/bin/sh", bin + "/" + kMissingShell));
    queue(line("") + line("echo started > ~/started"));
    ASSERT_TRUE(shells().has_shell("pa"));
    EXPECT_FALSE(shells().has_shell("pb")) << "Enter starts its own pane only";
    EXPECT_TRUE(notice(1)->isVisible());
    EXPECT_TRUE(view("pa")->hasFocus());
    EXPECT_TRUE(wait_until([&] { return read_text(home_file("started")) == "started"; }, kShellWaitMs))
        << "the keys after the Enter reach the new shell";
}

// A Shell setting that names a folder or a missing path starts the default shell; the
// new pane says so above its terminal, where the user reads it at once: which setting,
// why, and which shell runs instead.
class ShellSettingFallback : public FailedShell, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShellSettingFallback, ThePaneThatFellBackSaysSo) {
    const std::string setting = GetParam();
    {
        write_workspaces({workspace("wa", "Alpha", "main", {pane("pa")})});
        start();
        activate();
        ASSERT_TRUE(wait_until([&] { return view("pa") && view("pa")->hasFocus(); }));
        QLabel* none = find<QLabel>("pane-shell-note");
        EXPECT_TRUE(!none || !none->isVisible()) << "the setting named a usable shell";
        ::testing::internal::CaptureStderr();
        set_text_setting(state(), "shell", setting);
        settle();
        queue(std::vector<Key>{{Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier}} +
              line("echo fell back > ~/fell-back"));
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(ws("wa").panes.size(), 2u);
        TerminalView* fresh = view(ws("wa").panes[1].id);
        ASSERT_NE(fresh, nullptr) << "the default shell runs";
        EXPECT_TRUE(
            wait_until([&] { return read_text(home_file("fell-back")) == "fell back"; }, kShellWaitMs));
        PaneWidget* pane = find<PaneWidget>(element_id("pane", 1));
        ASSERT_NE(pane, nullptr);
        auto* note = pane->findChild<QLabel*>("pane-shell-note");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        const std::string text = note->text().toStdString();
        EXPECT_THAT(text, ::testing::StartsWith("Shell setting: could not use the shell " + setting + ": "));
        EXPECT_THAT(text, ::testing::HasSubstr("starting /bin/bash instead"));
        EXPECT_GT(note->height(), 0);
        EXPECT_LE(note->geometry().bottom(), fresh->geometry().top()) << "above the terminal, not over it";
        EXPECT_TRUE(fresh->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ShellSettingFallback,
                         ::testing::Values("/tmp", "/usr/bin/korvid-no-such-shel"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "AFolder" : "AMissingPath");
                         });

}  // namespace
}  // namespace korvid::testing
