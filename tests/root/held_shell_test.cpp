// Shells that end by themselves in a running korvid: the pane closes only when the user
// sent the shell something and it exited with status 0; otherwise it stays (held) with
// the shell's last output and how it ended, and Enter starts the shell again. Keys are
// queued the way a fast typist's arrive, before any of them is handled: those behind the
// Enter that restarts the shell reach the new shell, in order; a second Enter never
// restarts it again; Enter in the find bar stays there. Whether the user sent the shell
// anything is told from what reached it: every way of writing to it counts, and nothing
// that stays in korvid does.
#include <gmock/gmock.h>

#include <signal.h>
#include <QClipboard>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <mutex>

#include "common/window_pointer.h"
#include "root/typist_window.h"
#include "shell/shell_input_watch.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "terminal-view/widgets/view.h"
#include "vt/dump.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

constexpr int kShellWaitMs = 20000;
const QByteArray kLogStart = "#!/bin/sh\necho started >> \"$HOME/starts\"\n";
// A profile that fails: it says why and the shell ends with status 1.
const QByteArray kFailing = kLogStart + "echo 'profile: line 3: nvm: command not found'\nexit 1\n";
// The profile mended: an interactive /bin/sh.
const QByteArray kMended = kLogStart + "exec /bin/sh\n";
const char* kEnded1 = "The shell ended with status 1.";
// The last line of every held pane.
const char* kEndedLast = "Ended: Enter=restart";

std::string screen_of(TerminalView* view) {
    if (!view) return {};
    SharedEmulator& shared = *view->terminal().term();
    std::lock_guard lock(shared.mutex);
    return vt::screen_text(shared.emulator, true);
}

bool shows(TerminalView* view, const std::string& text) {
    return screen_of(view).find(text) != std::string::npos;
}

// Held, with the line that says how the shell ended (`how`, e.g. "with status 1").
bool held_with(TerminalView* view, const std::string& how) {
    const std::string screen = screen_of(view);
    return screen.find(how) != std::string::npos && screen.find(kEndedLast) != std::string::npos;
}

// An input method's committed text, handed over when the event is handled, to whatever
// has the keys then (the platform's input context does the same).
void post_commit(QObject* target, const QString& text) {
    if (target) {
        auto* e = new QInputMethodEvent(QString(), {});
        e->setCommitString(text);
        QCoreApplication::postEvent(target, e);
        return;
    }
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            QInputMethodEvent e(QString(), {});
            e.setCommitString(text);
            if (QObject* to = QGuiApplication::focusObject()) QCoreApplication::sendEvent(to, &e);
        },
        Qt::QueuedConnection);
}

class HeldShell : public TypistWindow {
public:
    QWindow* window_handle() { return window()->windowHandle(); }
    pid_t pid(const std::string& pane) { return shells().terminals().at(pane).child().pid(); }
    int starts() { return int(read_text(home_file("starts")).split('\n', Qt::SkipEmptyParts).size()); }
    // The user's shell: this script, now and for every later start (rewritten to mend it).
    void set_profile(const QByteArray& body) { use_shell_script("profile-shell", body); }

    // korvid with one workspace of one named pane, noted and coloured, whose shell runs `profile`.
    void start_with(const QByteArray& profile) {
        set_profile(profile);
        write_workspaces({workspace("wa", "Alpha", "main", {pane("pa", "Build server")})}, [](StoreData& d) {
            d.workspaces->workspaces[0].panes[0].note = "watch the logs";
            d.workspaces->workspaces[0].panes[0].color = PaneColor::Rose;
        });
        start();
        activate();
        ASSERT_TRUE(wait_until([&] { return view("pa") != nullptr; }));
    }
    // korvid with a pane whose profile fails: its shell ends at once and the pane is held.
    TerminalView* start_held(const QByteArray& profile = kFailing) {
        start_with(profile);
        TerminalView* held = view("pa");
        EXPECT_TRUE(wait_until([&] { return held_with(held, kEnded1); }, kShellWaitMs)) << screen_of(held);
        EXPECT_TRUE(wait_until([&] { return held->hasFocus(); }));
        return held;
    }
    // The pane as the user knows it, in the state and in the store written now.
    void expect_pane_kept() {
        const Workspace* w = state().find_workspace("wa");
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->panes.size(), 1u);
        state().save();
        const nlohmann::json store = read_store();
        const auto& panes = store["workspaces"]["workspaces"][0]["panes"];
        ASSERT_EQ(panes.size(), 1u) << store.dump();
        EXPECT_EQ(panes[0]["id"], "pa");
        EXPECT_EQ(panes[0]["name"], "Build server");
        EXPECT_EQ(panes[0]["note"], "watch the logs");
        EXPECT_EQ(panes[0]["color"], "rose");
    }
};

// Where the events behind the restarting Enter are addressed: the window, as the platform
// sends keys, or the held terminal itself.
class KeysAfterTheRestart : public HeldShell, public ::testing::WithParamInterface<bool> {};

// The profile is mended, then Enter and a whole command line come at once: keys, an input
// method's text and a paste by key, all queued before the Enter is handled. The whole line
// runs in the new shell, which was started once.
TEST_P(KeysAfterTheRestart, ReachTheNewShellInOrder) {
    const bool to_window = GetParam();
    TerminalView* held = start_held();
    set_profile(kMended);
    QApplication::clipboard()->setText("e > ~/whole");
    QObject* target = to_window ? static_cast<QObject*>(window_handle()) : held;
    post_keys(target, line(""));
    post_keys(target, typed("echo wh"));
    post_commit(to_window ? nullptr : held, "ol");
    post_keys(target, {{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier}});
    post_keys(target, line(""));
    settle();
    TerminalView* fresh = view("pa");
    ASSERT_NE(fresh, held);
    EXPECT_TRUE(fresh->hasFocus());
    EXPECT_TRUE(wait_until([&] { return read_text(home_file("whole")) == "whole"; }, kShellWaitMs))
        << "what reached the new shell: " << screen_of(fresh);
    EXPECT_EQ(starts(), 2) << "the first shell and one restart";
    expect_pane_kept();
}

INSTANTIATE_TEST_SUITE_P(Addressed, KeysAfterTheRestart, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ToTheWindow" : "ToTheHeldTerminal");
                         });

// Enter twice at once on a held shell whose profile still fails: one restart. The second
// Enter goes to the new shell, before it has shown anything, so when that shell ends too
// the pane is held again, with its name, note and colour.
TEST_F(HeldShell, ADoubleEnterStartsTheShellOnceAndThePaneStays) {
    TerminalView* held = start_held();
    queue(line("") + line(""));
    TerminalView* fresh = view("pa");
    ASSERT_NE(fresh, held);
    ASSERT_TRUE(wait_until([&] { return held_with(fresh, kEnded1); }, kShellWaitMs)) << screen_of(fresh);
    spin(300);  // a closed pane would be gone by now
    EXPECT_EQ(view("pa"), fresh) << "the second Enter did not start another shell";
    EXPECT_EQ(starts(), 2);
    expect_pane_kept();
}

// A restart acts only on a pane that is still held: once the new shell runs, another
// restart leaves it alone.
TEST_F(HeldShell, ARestartLeavesARunningShellAlone) {
    TerminalView* held = start_held();
    set_profile(kMended);
    queue(line(""));
    TerminalView* fresh = view("pa");
    ASSERT_NE(fresh, held);
    ASSERT_TRUE(wait_until([&] { return fresh->has_own_output(); }, kShellWaitMs)) << "its prompt shows";
    const pid_t running = pid("pa");
    state().restart_shell("pa");
    settle();
    EXPECT_EQ(view("pa"), fresh);
    EXPECT_EQ(pid("pa"), running);
    EXPECT_EQ(::kill(running, 0), 0) << "the running shell was not killed";
    queue(line("echo alive > ~/alive"));
    EXPECT_TRUE(wait_until([&] { return read_text(home_file("alive")) == "alive"; }, kShellWaitMs));
    EXPECT_EQ(starts(), 2);
}

// A shell that has shown nothing yet (a host that does not answer) gets keys typed ahead,
// `exit` and Ctrl+D among them; then it fails by itself. Those keys were no request to
// end it: the pane stays, saying how the shell ended.
TEST_F(HeldShell, KeysTypedBeforeTheShellShowedAnythingDoNotCloseThePane) {
    start_with(kLogStart +
               "while [ ! -e \"$HOME/go\" ]; do sleep 0.02; done\n"
               "echo 'ssh: connect to host build port 22: No route to host'\nexit 255\n");
    QPointer<TerminalView> shell = view("pa");  // gone if the pane closes
    ASSERT_TRUE(wait_until([&] { return shell->hasFocus(); }));
    queue(line("ls") + line("exit") + std::vector<Key>{{Qt::Key_D, Qt::ControlModifier, "\x04"}});
    QFile(home_file("go")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(
        wait_until([&] { return held_with(shell, "The shell ended with status 255."); }, kShellWaitMs))
        << screen_of(shell);
    spin(300);
    EXPECT_EQ(view("pa"), shell);
    expect_pane_kept();
}

// A profile shows something, then fails while the user types a command: the command
// reached the shell, but the shell did not end with status 0, so the pane stays.
TEST_F(HeldShell, KeysTypedRightAfterTheShellShowedSomethingDoNotCloseThePane) {
    start_with(kLogStart +
               "echo 'profile: line 3: nvm: command not found'\n"
               "while [ ! -e \"$HOME/go\" ]; do sleep 0.02; done\nexit 1\n");
    QPointer<TerminalView> shell = view("pa");  // gone if the pane closes
    ASSERT_TRUE(wait_until([&] { return shell->own_output_shown_at().has_value(); }, kShellWaitMs));
    ASSERT_TRUE(wait_until([&] { return shell->hasFocus(); }));
    queue(line("ls") + line(""));
    QFile(home_file("go")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(wait_until([&] { return held_with(shell, kEnded1); }, kShellWaitMs)) << screen_of(shell);
    spin(300);
    EXPECT_EQ(view("pa"), shell);
    expect_pane_kept();
}

// The held pane's output is searched: Enter and Shift+Enter in the find bar move between
// the matches and the shell stays ended. Closed, the bar leaves the Enter to the shell,
// which starts again.
TEST_F(HeldShell, EnterInTheFindBarMovesBetweenMatches) {
    QPointer<TerminalView> held = start_held(kLogStart +
                                             "echo 'profile: line 3: nvm: command not found'\n"
                                             "echo 'profile: line 9: pyenv: command not found'\nexit 1\n");
    queue(std::vector<Key>{{Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier}} + typed("not found"));
    ASSERT_TRUE(held->find_open);
    ASSERT_EQ(held->find_query, "not found");
    ASSERT_TRUE(held->find_matches);
    ASSERT_EQ(held->find_matches->size(), 2u);
    ASSERT_TRUE(held->find_current);
    const size_t first = *held->find_current;
    queue(line(""));
    ASSERT_EQ(view("pa"), held) << "Enter in the find bar started the shell again";
    ASSERT_TRUE(held->find_current);
    EXPECT_EQ(*held->find_current, (first + 1) % 2);
    queue({{Qt::Key_Return, Qt::ShiftModifier, "\r"}});
    ASSERT_TRUE(held->find_current);
    EXPECT_EQ(*held->find_current, first);
    queue(line(""));
    ASSERT_EQ(view("pa"), held);
    EXPECT_TRUE(held->find_open);
    EXPECT_EQ(held->find_query, "not found");
    EXPECT_TRUE(shows(held, "pyenv: command not found")) << "the output searched is still there";
    EXPECT_EQ(starts(), 1);

    queue({{Qt::Key_Escape, {}, "\x1b"}});
    EXPECT_FALSE(held->find_open);
    queue(line(""));
    EXPECT_NE(view("pa"), held) << "Enter outside the find bar starts the shell again";
    EXPECT_TRUE(wait_until([&] { return starts() == 2; }, kShellWaitMs));
}

// Enter on a held pane while the Shell setting names no program: the restart fails and
// the pane stays held, saying why. A new Shell setting starts it, as it starts every pane
// without a running shell.
TEST_F(HeldShell, ANewShellSettingStartsAHeldPaneWhoseRestartFailed) {
    TerminalView* held = start_held();
    ::testing::internal::CaptureStderr();
    state().store.settings.terminal.shell = "korvid-no-such-shel";
    queue(line(""));
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(view("pa"), held);
    EXPECT_TRUE(wait_until([&] { return shows(held, "Could not start a shell: "); })) << screen_of(held);
    ASSERT_EQ(shells().shell("pa")->phase, ShellPhase::Held);
    use_shell_script("mended", kMended);
    set_text_setting(state(), "shell", tmp.filePath("mended").toStdString());
    settle();
    TerminalView* fresh = view("pa");
    ASSERT_NE(fresh, held);
    EXPECT_EQ(shells().shell("pa")->phase, ShellPhase::Running);
    EXPECT_TRUE(fresh->hasFocus()) << "the keys the held terminal had";
    queue(line("echo running > ~/running"));
    EXPECT_TRUE(wait_until([&] { return read_text(home_file("running")) == "running"; }, kShellWaitMs));
    expect_pane_kept();
}

// ---- what counts as the user's input

struct InputCase {
    const char* name;
    const char* modes;  // what the shell's program writes before its prompt (printf format)
    std::function<void(HeldShell&, TerminalView*)> act;
    bool counts;  // the pane closes when the shell ends
};

class WhatCounts : public HeldShell, public ::testing::WithParamInterface<InputCase> {};

QPoint centre_in_window(QWidget* w) {
    return w->mapTo(w->window(), w->rect().center());
}

void right_click(QWidget* w) {
    QWindow* window = w->window()->windowHandle();
    const QPointF at = centre_in_window(w);
    for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::RightButton)},
                              std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
        ::qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, Qt::RightButton, type,
                              Qt::NoModifier, int(QDateTime::currentMSecsSinceEpoch() & 0x3fffffff));
        QApplication::processEvents();
    }
}

const InputCase kInputCases[] = {
    {"TypedKey", "", [](HeldShell& t, TerminalView*) { t.queue(typed("q")); }, true},
    {"Enter", "", [](HeldShell& t, TerminalView*) { t.queue(line("")); }, true},
    {"CtrlD", "",
     [](HeldShell& t, TerminalView*) {
         t.queue({{Qt::Key_D, Qt::ControlModifier, "\x04"}});
     },
     true},
    {"InputMethodText", "",
     [](HeldShell& t, TerminalView*) {
         post_commit(nullptr, "exit\n");
         t.settle();
     },
     true},
    {"PasteByKey", "",
     [](HeldShell& t, TerminalView*) {
         QApplication::clipboard()->setText("exit\n");
         t.queue({{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier}});
     },
     true},
    {"PasteFromTheMenu", "",
     [](HeldShell& t, TerminalView* v) {
         QApplication::clipboard()->setText("exit\n");
         right_click(v);
         t.settle();
         QWidget* paste = v->findChild<QWidget*>("menu-paste");
         ASSERT_NE(paste, nullptr);
         ASSERT_TRUE(paste->isVisible());
         WindowPointer::click(paste);
         t.settle();
     },
     true},
    {"DroppedFile", "",
     [](HeldShell& t, TerminalView* v) {
         QMimeData mime;
         mime.setUrls({QUrl::fromLocalFile("/tmp/report.txt")});
         const QPointF at = v->rect().center();
         QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
         QApplication::sendEvent(v, &enter);
         QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
         QApplication::sendEvent(v, &drop);
         t.settle();
     },
     true},
    {"ClickReportedToTheProgram", "\\033[?1000h\\033[?1006h",
     [](HeldShell& t, TerminalView* v) {
         WindowPointer::click(v);
         t.settle();
     },
     true},
    {"WheelSentAsArrowKeys", "\\033[?1049h\\033[?1007h",
     [](HeldShell& t, TerminalView* v) {
         QWindow* window = v->window()->windowHandle();
         const QPointF at = centre_in_window(v);
         QWheelEvent e(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QApplication::sendEvent(window, &e);
         t.settle();
     },
     true},
    // What stays in korvid.
    {"ModifierKeysAlone", "",
     [](HeldShell& t, TerminalView*) {
         t.queue({{Qt::Key_Shift, Qt::ShiftModifier},
                  {Qt::Key_Control, Qt::ControlModifier},
                  {Qt::Key_Alt, Qt::AltModifier}});
     },
     false},
    {"CopyByKey", "",
     [](HeldShell& t, TerminalView* v) {
         v->terminal().select_all();
         t.queue({{Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier}});
     },
     false},
    {"TypingInTheFindBar", "",
     [](HeldShell& t, TerminalView*) {
         t.queue(std::vector<Key>{{Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier}} + line("ready") +
                 std::vector<Key>{{Qt::Key_Return, Qt::ShiftModifier, "\r"}, {Qt::Key_Escape, {}, "\x1b"}});
     },
     false},
    {"MenuOpenedAndClosed", "",
     [](HeldShell& t, TerminalView* v) {
         right_click(v);
         t.settle();
         t.queue({{Qt::Key_Escape, {}, "\x1b"}});
     },
     false},
    {"SidebarShortcut", "",
     [](HeldShell& t, TerminalView*) {
         t.queue({{Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier},
                  {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier}});
     },
     false},
};

// A program that shows a prompt, takes the user's action, then ends by itself with status
// 0: the pane closes when the action reached the program, and is held when it stayed in korvid.
TEST_P(WhatCounts, ThePaneClosesOnlyWhenTheActionReachedTheShell) {
    const InputCase& c = GetParam();
    start_with(kLogStart + "printf '" + QByteArray(c.modes) +
               "ready> '\nwhile [ ! -e \"$HOME/go\" ]; do sleep 0.02; done\nexit 0\n");
    QPointer<TerminalView> shell = view("pa");  // gone if the pane closes
    ASSERT_TRUE(wait_until([&] { return shows(shell, "ready>"); }, kShellWaitMs)) << screen_of(shell);
    ASSERT_TRUE(wait_until([&] { return shell->hasFocus(); }));
    c.act(*this, shell);
    ASSERT_EQ(view("pa"), shell);
    QFile(home_file("go")).open(QIODevice::WriteOnly);
    if (c.counts) {
        EXPECT_TRUE(wait_until([&] { return state().find_workspace("wa")->panes.empty(); }, kShellWaitMs))
            << "the pane is held: " << screen_of(view("pa"));
        return;
    }
    EXPECT_TRUE(wait_until([&] { return held_with(shell, "The shell ended with status 0."); }, kShellWaitMs))
        << screen_of(shell);
    expect_pane_kept();
}

INSTANTIATE_TEST_SUITE_P(Actions, WhatCounts, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- how the shell ended decides, with what the user sent it

struct EndCase {
    const char* name;
    QByteArray profile;
    // What the user (or the system) does once the shell has shown its first output.
    std::function<void(HeldShell&, TerminalView*)> act;
    // The line a held pane shows; none: the pane closes.
    const char* held_line;
};

class HowItEnded : public HeldShell, public ::testing::WithParamInterface<EndCase> {};

const QByteArray kInteractive = kLogStart + "exec /bin/sh\n";

const EndCase kEndCases[] = {
    // A profile that prints, waits and fails while the user types a command and Enter.
    {"ProfileFailsWhileTheUserTypes", kLogStart + "echo 'nvm: loading'\nsleep 1\nexit 1\n",
     [](HeldShell& t, TerminalView*) {
         spin(500);  // the user has read the first line
         t.queue(line("ls"));
     },
     "The shell ended with status 1."},
    // A used shell killed as the out-of-memory killer would.
    {"UsedShellKilled", kInteractive,
     [](HeldShell& t, TerminalView*) {
         t.queue(line("echo used > ~/used"));
         ASSERT_TRUE(wait_until([&] { return read_text(t.home_file("used")) == "used"; }, kShellWaitMs));
         ASSERT_EQ(::kill(t.pid("pa"), SIGKILL), 0);
     },
     "The shell was ended by SIGKILL."},
    // A remote login that drops after the user answered its prompt.
    {"RemoteLoginDropsAfterAnAnswer", kLogStart + "printf 'password: '\nread answer\nsleep 0.3\nexit 255\n",
     [](HeldShell& t, TerminalView*) { t.queue(line("secret")); }, "The shell ended with status 255."},
    {"ExitAfterAFailedCommand", kInteractive,
     [](HeldShell& t, TerminalView*) { t.queue(line("false") + line("exit")); },
     "The shell ended with status 1."},
    // Typed with no delay right after the first prompt.
    {"ExitRightAfterThePrompt", kInteractive, [](HeldShell& t, TerminalView*) { t.queue(line("exit")); },
     nullptr},
    {"CtrlDRightAfterThePrompt", kInteractive,
     [](HeldShell& t, TerminalView*) {
         t.queue({{Qt::Key_D, Qt::ControlModifier, "\x04"}});
     },
     nullptr},
    {"ExitAfterACommandThatWorked", kInteractive,
     [](HeldShell& t, TerminalView*) { t.queue(line("true") + line("exit")); }, nullptr},
};

TEST_P(HowItEnded, ThePaneClosesOnlyOnACleanExitTheUserAskedFor) {
    const EndCase& c = GetParam();
    start_with(c.profile);
    QPointer<TerminalView> shell = view("pa");  // gone if the pane closes
    ASSERT_TRUE(wait_until([&] { return shell->has_own_output(); }, kShellWaitMs)) << screen_of(shell);
    ASSERT_TRUE(wait_until([&] { return shell->hasFocus(); }));
    c.act(*this, shell);
    if (!c.held_line) {
        EXPECT_TRUE(wait_until([&] { return state().find_workspace("wa")->panes.empty(); }, kShellWaitMs))
            << "the pane is held: " << screen_of(view("pa"));
        return;
    }
    EXPECT_TRUE(wait_until([&] { return held_with(shell, c.held_line); }, kShellWaitMs)) << screen_of(shell);
    spin(300);  // a closed pane would be gone by now
    EXPECT_EQ(view("pa"), shell);
    expect_pane_kept();
}

INSTANTIATE_TEST_SUITE_P(Ends, HowItEnded, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvid::testing
