// A shell that ends by itself: typed `exit` closes its pane; one that ends before
// anything was typed (a profile that fails), or with a non-zero status, keeps its pane,
// shows how it ended and starts again on Enter. Panes refused for lack of descriptors
// say so in their body.
#include "fixture.h"
#include "shell/descriptors.h"
#include "shell/shell_input_watch.h"
#include "vt/dump.h"

#include <sys/resource.h>

#include <mutex>
#include <set>

using namespace korvid;
using namespace korvid::testing;

namespace {

std::string screen_of(TerminalView* view) {
    if (!view) return {};
    SharedEmulator& shared = *view->terminal().term();
    std::lock_guard lock(shared.mutex);
    return vt::screen_text(shared.emulator);
}

// Ended: gone, or a zombie nobody has waited for yet.
bool process_ended(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    return paren >= 0 && text.mid(paren + 2, 1) == "Z";
}

std::vector<Workspace> stored_workspaces(const QString& text) {
    Result<StoreData> data = StoreData::from_json(text.toStdString());
    EXPECT_TRUE(data.ok()) << text.toStdString();
    return data.ok() && data->workspaces ? data->workspaces->workspaces : std::vector<Workspace>{};
}

struct EndCase {
    const char* name;
    // The user's shell: a script that ends at once; none: /bin/sh, ended at its prompt by
    // typing `exit` or Ctrl+D.
    const char* script;
    const char* line;  // what a held pane shows
    bool ctrl_d = false;
};

class EndedShellTest : public PaneGridTest, public ::testing::WithParamInterface<EndCase> {};

// Writes an executable shell script at `path`, to be a pane's shell.
bool write_shell_script(const QString& path, const QByteArray& body) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(body);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST_P(EndedShellTest, PanesKeepTheirLabelsUnlessExitWasTyped) {
    const EndCase& c = GetParam();
    std::string shell = "/bin/sh";
    if (c.script) {
        const QString path = tmp_.path() + "/failing-shell";
        ASSERT_TRUE(write_shell_script(path, QByteArray("#!/bin/sh\n") + c.script));
        shell = path.toStdString();
    }
    const QString project = tmp_.path() + "/project";
    QDir().mkpath(project);
    Workspace shown_ws = make_workspace("w1",
                                        {make_pane("p1", PaneColor::Rose, "Build server", "watch the logs"),
                                         make_pane("p2", PaneColor::Green, "Deploy", "")},
                                        LayoutKind::Columns);
    shown_ws.folder = project.toStdString();
    Workspace hidden_ws = make_workspace("w2", {make_pane("p3", PaneColor::Amber, "Logs", "tail -f")});
    start({shown_ws, hidden_ws}, 1000, 640, shell);
    const std::vector<Workspace> before = state_->workspaces();
    state_->save();
    ASSERT_EQ(stored_workspaces(store_text()), before);
    const pid_t hidden_pid = pid_of("p3");

    if (!c.script) {
        // At the shell's prompt the user types `exit` (or Ctrl+D): the pane closes, the others stay.
        ASSERT_TRUE(wait_until([&] { return view_of("p1")->has_own_output(); }, kShellWaitMs))
            << "its prompt shows";
        if (c.ctrl_d) {
            QTest::keyClick(view_of("p1"), Qt::Key_D, Qt::ControlModifier);
        } else {
            QTest::keyClicks(view_of("p1"), "exit");
            QTest::keyClick(view_of("p1"), Qt::Key_Return);
        }
        ASSERT_TRUE(wait_until([&] { return ws("w1").panes.size() == 1; }, kShellWaitMs));
        EXPECT_EQ(ws("w1").panes[0].id, "p2");
        state_->save();
        std::vector<Workspace> expected = before;
        expected[0].panes.erase(expected[0].panes.begin());
        expected[0].active_pane_id = "p2";
        EXPECT_EQ(stored_workspaces(store_text()), expected);
        return;
    }

    // Nothing was typed: both panes stay, each showing its last output and how it ended.
    ::testing::internal::CaptureStderr();
    TerminalView* held = view_of("p1");
    for (const char* id : {"p1", "p2"}) {
        EXPECT_TRUE(wait_until([&] { return screen_of(view_of(id)).find(c.line) != std::string::npos; },
                               kShellWaitMs))
            << id << ":\n"
            << screen_of(view_of(id));
    }
    if (std::string(c.script).find("No route") != std::string::npos) {
        EXPECT_NE(screen_of(held).find("No route to host"), std::string::npos) << "the last output stays";
    }
    // No restart by itself: the same ended terminal a while later.
    const pid_t ended_pid = pid_of("p1");
    spin(600);
    EXPECT_EQ(view_of("p1"), held);
    EXPECT_EQ(pid_of("p1"), ended_pid);
    EXPECT_TRUE(process_ended(ended_pid));
    EXPECT_EQ(area_->pane_widget("p1")->view(), held);
    state_->save();
    EXPECT_EQ(stored_workspaces(store_text()), before);

    // Other keys do nothing; Enter starts a new shell (the profile mended meanwhile) in
    // the pane's folder, and it takes the focus.
    state_->store.settings.terminal.shell = "/bin/sh";
    state_->focus_request.reset();
    window_->activateWindow();
    held->setFocus();
    ASSERT_TRUE(wait_until([&] { return held->hasFocus(); }, kShellWaitMs));
    QTest::keyClicks(held, "x");
    settle();
    EXPECT_EQ(view_of("p1"), held);
    const QRect held_at = held->geometry();
    QWidget* held_in = held->parentWidget();
    QTest::keyClick(held, Qt::Key_Return);
    // The restart, and nothing else: the window has not rendered since. The new
    // terminal already sits in the held one's place with the keys, so typing at once
    // reaches the new shell.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    TerminalView* fresh = view_of("p1");
    ASSERT_NE(fresh, held);
    EXPECT_EQ(state_->focus_request, "p1");
    EXPECT_EQ(fresh->parentWidget(), held_in);
    EXPECT_EQ(fresh->geometry(), held_at);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), fresh);
    QTest::keyClicks(QApplication::focusWidget(), "pwd > \"$HOME/restarted\"");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(area_->pane_widget("p1")->view(), view_of("p1"));
    EXPECT_TRUE(wait_until(
        [&] {
            QFile f(tmp_.path() + "/home/restarted");
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == project;
        },
        kShellWaitMs));
    EXPECT_NE(screen_of(view_of("p2")).find(c.line), std::string::npos)
        << "the other held pane waits for its own Enter";

    // The hidden workspace's shell ended unseen; shown, its pane stays too.
    EXPECT_TRUE(wait_until([&] { return process_ended(hidden_pid); }, kShellWaitMs));
    state_->select_workspace("w2");
    settle();
    EXPECT_TRUE(
        wait_until([&] { return screen_of(view_of("p3")).find(c.line) != std::string::npos; }, kShellWaitMs))
        << screen_of(view_of("p3"));
    state_->save();
    std::vector<Workspace> after = stored_workspaces(store_text());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].panes, before[0].panes);
    EXPECT_EQ(after[1].panes, before[1].panes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shells, EndedShellTest,
    ::testing::Values(EndCase{"EndsAtOnceWithStatus1",
                              "echo 'ssh: connect to host build port 22: No route to host'\nexit 1\n",
                              "The shell ended with status 1. Enter starts it again;"},
                      EndCase{"EndsAtOnceWithStatus0", "exit 0\n",
                              "The shell ended with status 0. Enter starts it again;"},
                      EndCase{"TypedExit", nullptr, nullptr},
                      EndCase{"CtrlDAtThePrompt", nullptr, nullptr, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

namespace {

class RefusedPaneTest : public PaneGridTest {};

}  // namespace

// A pane that got no shell because too few descriptors were left keeps its header and
// says why in its body.
TEST_F(RefusedPaneTest, SaysWhyInItsBody) {
    const std::optional<std::size_t> open = count_open_descriptors();
    ASSERT_TRUE(open);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Room for a few of the six shells (each keeps two of the descriptors it needs to start).
    low.rlim_cur = *open + kDescriptorReserve + kDescriptorsPerShellStart + 6;
    if (low.rlim_cur > saved.rlim_max || ::setrlimit(RLIMIT_NOFILE, &low) != 0)
        GTEST_SKIP() << "cannot lower the soft limit of open files";
    std::vector<Pane> panes;
    for (int i = 0; i < 6; ++i) panes.push_back(make_pane("p" + std::to_string(i), PaneColor::Rose, "Pane"));
    ::testing::internal::CaptureStderr();
    start({make_workspace("w1", panes)});
    ::testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    std::optional<std::size_t> with_shell, without;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        std::optional<std::size_t>& slot = view_of(panes[i].id) ? with_shell : without;
        if (!slot) slot = i;
    }
    ASSERT_TRUE(with_shell && without);
    const std::string refused_id = panes[*without].id;
    PaneWidget* refused = area_->pane_widget(refused_id);
    ASSERT_NE(refused, nullptr) << "the pane shows although it has no terminal";
    EXPECT_TRUE(shown(element_id("pane-header", *without)));
    auto* notice = refused->findChild<QLabel*>("pane-notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(window_.get()));
    EXPECT_TRUE(
        notice->text().startsWith("No shell was started in this pane: too few file descriptors are left"))
        << notice->text().toStdString();
    EXPECT_EQ(area_->pane_widget(panes[*with_shell].id)->findChild<QLabel*>("pane-notice"), nullptr);

    // Descriptors free again (the limit is back up): a retry starts it and the notice goes.
    state_->ensure_terminals();
    render();
    ASSERT_TRUE(view_of(refused_id));
    EXPECT_EQ(area_->pane_widget(refused_id)->view(), view_of(refused_id));
    EXPECT_FALSE(notice->isVisibleTo(window_.get()));
}

namespace {

// The last line of a held pane, short enough for a pane 20 columns wide.
const std::string kEndedLine = "Ended: Enter=restart";

class HeldShellTest : public PaneGridTest {
protected:
    // Starts `count` panes (p0, p1, ...) whose shells fail at once, laid out as `layout` in a
    // window of that size, and waits until each says how its shell ended.
    void start_held_panes(int count, LayoutKind layout, int width, int height) {
        const QString script = tmp_.path() + "/failing-shell";
        ASSERT_TRUE(write_shell_script(
            script, "#!/bin/sh\necho 'profile: line 3: nvm: command not found'\nexit 1\n"));
        held_.clear();
        for (int i = 0; i < count; ++i) held_.push_back(make_pane("p" + std::to_string(i)));
        start({make_workspace("w1", held_, layout)}, width, height, script.toStdString());
        for (const Pane& p : held_) {
            ASSERT_TRUE(view_of(p.id));
            ASSERT_TRUE(wait_until(
                [&] { return screen_of(view_of(p.id)).find(kEndedLine) != std::string::npos; }, kShellWaitMs))
                << p.id;
        }
    }
    std::vector<Pane> held_;
};

}  // namespace

// Holding Shift or Ctrl over a pane types nothing: its shell ending later with status 0
// still holds the pane. A key with text, at the program's prompt, does count, and the
// pane then closes with its shell.
TEST_F(HeldShellTest, ModifiersAloneAreNotTyping) {
    const QString script = tmp_.path() + "/waiting-shell";
    ASSERT_TRUE(write_shell_script(
        script, "#!/bin/sh\nprintf 'ready> '\nwhile [ ! -e \"$HOME/go\" ]; do sleep 0.02; done\nexit 0\n"));
    start({make_workspace("w1", {make_pane("p1"), make_pane("p2")}, LayoutKind::Columns)}, 1000, 640,
          script.toStdString());
    for (const char* id : {"p1", "p2"}) {
        TerminalView* v = view_of(id);
        ASSERT_TRUE(v);
        ASSERT_TRUE(wait_until([&] { return v->has_own_output(); }, kShellWaitMs)) << "the prompt shows";
        for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta})
            QTest::keyClick(v, modifier);
    }
    QTest::keyClick(view_of("p2"), Qt::Key_A);                   // typed: `a` reaches the shell
    QFile(tmp_.path() + "/home/go").open(QIODevice::WriteOnly);  // both shells end now
    EXPECT_TRUE(wait_until(
        [&] { return screen_of(view_of("p1")).find("The shell ended with status 0.") != std::string::npos; },
        kShellWaitMs))
        << screen_of(view_of("p1"));
    EXPECT_TRUE(wait_until([&] { return ws("w1").panes.size() == 1; }, kShellWaitMs));
    EXPECT_EQ(ws("w1").panes[0].id, "p1");
}

// However small the panes, the line saying how a shell ended stays in sight: with many
// panes in a window, in panes two rows high and one row high, written while small or
// shrunk after.
TEST_F(HeldShellTest, TheEndedLineStaysInSightInPanesOfAnyHeight) {
    ASSERT_NO_FATAL_FAILURE(start_held_panes(6, LayoutKind::Rows, 1000, 700));
    auto visible = [](TerminalView* v) {
        SharedEmulator& shared = *v->terminal().term();
        std::lock_guard lock(shared.mutex);
        return std::pair(vt::screen_text(shared.emulator), shared.emulator.screen_lines());
    };
    std::set<uint32_t> heights;
    for (int window_height : {700, 560, 460, 400, 360, 330, 300, 280}) {
        window_->resize(1000, window_height);
        settle();
        for (const Pane& p : held_) {
            TerminalView* v = view_of(p.id);
            v->repaint();  // a paint gives the terminal the pane's size
            const auto [text, rows] = visible(v);
            EXPECT_NE(text.find(kEndedLine), std::string::npos)
                << p.id << " in a window " << window_height << " high, " << rows << " rows:\n"
                << text;
            heights.insert(rows);
        }
    }
    EXPECT_TRUE(heights.contains(1u) && heights.contains(2u))
        << "panes of one and two rows were seen: " << ::testing::PrintToString(heights);
}

// In a row of narrow panes one row high, each held pane shows the whole line that says the
// shell ended and how to start it again, whatever width the pane had when its shell ended.
TEST_F(HeldShellTest, TheEndedLineCanBeReadInNarrowPanes) {
    ASSERT_NO_FATAL_FAILURE(start_held_panes(3, LayoutKind::Columns, 1400, 400));
    std::set<uint32_t> widths;
    for (int window_width : {1400, 900, 700, 560, 480}) {
        for (int window_height : {400, 60}) {
            window_->resize(window_width, window_height);
            settle();
            for (const Pane& p : held_) {
                TerminalView* v = view_of(p.id);
                v->repaint();  // a paint gives the terminal the pane's size
                SharedEmulator& shared = *v->terminal().term();
                std::lock_guard lock(shared.mutex);
                const uint32_t columns = shared.emulator.columns();
                const std::string text = vt::screen_text(shared.emulator);
                if (columns < 20) continue;
                widths.insert(columns);
                EXPECT_NE(text.find(kEndedLine), std::string::npos)
                    << p.id << " " << columns << " columns, " << shared.emulator.screen_lines() << " rows:\n"
                    << text;
            }
        }
    }
    EXPECT_TRUE(std::any_of(widths.begin(), widths.end(), [](uint32_t c) { return c < 30; }))
        << "panes narrower than 30 columns were seen: " << ::testing::PrintToString(widths);
}
