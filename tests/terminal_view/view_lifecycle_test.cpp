// TerminalView on real shells: output, exit, hidden views, blink, live
// configuration, floods, large pastes, query replies and held updates.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/test_util.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::start_view;
using korvid::testing::test_config;
using korvid::testing::wait_until;

namespace {

// The kernel writes this line as a label, padding, a number and "kB". stol skips the padding and
// stops at the unit, so "VmRSS:   5120 kB" gives 5120. Without such a line the result is 0.
long rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Listing the directory opens a descriptor of its own, which is counted too. Each call carries the
// same surplus, so two results can be compared, but one alone is not an exact count.
size_t open_descriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The window is shown and activated before the focus is asked for, since Qt gives keyboard focus
// to a widget of the active window. The assertion leaves only this helper: the calling test goes
// on with a failure recorded.
void show_focused(TerminalView& v) {
    v.resize(640, 400);
    v.show();
    QApplication::setActiveWindow(&v);
    v.activateWindow();
    v.setFocus();
    ASSERT_TRUE(wait_until([&] { return v.hasFocus(); }));
}

// Reads the count under the emulator's mutex. The lock is held until the return value has been
// made.
size_t history_size(TerminalView& v) {
    auto& shared = *v.terminal().term();
    std::lock_guard lock(shared.mutex);
    return shared.emulator.history_size();
}

// Watches the cursor for `ms`: whether it was ever in its hidden blink phase.
bool cursor_hides_within(TerminalView& v, int ms) {
    bool seen_hidden = false;
    // The condition returns false every time, so the wait lasts the full `ms` and serves only to
    // sample the cursor while events run. One hidden sample is enough, and later visible ones do
    // not undo it.
    wait_until(
        [&] {
            seen_hidden |= !v.cursor_visible();
            return false;
        },
        ms);
    return seen_hidden;
}

}  // namespace

TEST(TerminalView, LastOutputIsOnScreenBeforeExitRuns) {
    auto live = start_view("printf 'first\\nlast words'", test_config());
    std::string screen_at_exit;
    // The screen is copied inside the callback: a look at it after the wait would also pass if the
    // last output arrived late.
    live->view->on_exit([&] {
        screen_at_exit = live->screen();
        // This callback replaces any set before it, so it has to count the exit itself for the
        // wait below to end.
        ++live->exits;
    });
    live->view->show();
    ASSERT_TRUE(wait_until([&] { return live->exits > 0; }));
    EXPECT_NE(screen_at_exit.find("last words"), std::string::npos) << screen_at_exit;
    EXPECT_EQ(live->exits, 1);
}

TEST(TerminalView, HiddenViewKeepsParsingAndExitsWhenShown) {
    auto live = start_view("printf 'made while hidden'; printf '\\033]2;the title\\007'", test_config());
    ASSERT_TRUE(live->wait_for_text("made while hidden"));
    // Asks the process itself whether it ended, independently of what the view has noticed.
    ASSERT_TRUE(wait_until([&] { return live->child->try_wait(); }));
    // Gives the event loop time to deliver an exit wrongly. Without it, a count of zero would
    // prove little.
    korvid::testing::spin(100);
    EXPECT_EQ(live->exits, 0) << "a hidden view handled its exit";
    EXPECT_EQ(live->view->title(), QString());
    live->view->show();
    ASSERT_TRUE(wait_until([&] { return live->exits == 1; }));
    EXPECT_EQ(live->view->title(), "the title");
}

TEST(TerminalView, LastOfSeveralTitlesWins) {
    // OSC 2 and OSC 0 both set the title, so the third sequence must replace the second. The sleep
    // keeps the shell alive while the title is awaited.
    auto live = start_view("printf '\\033]2;one\\007\\033]2;two\\007\\033]0;three\\007'; sleep 5", test_config());
    live->view->show();
    EXPECT_TRUE(wait_until([&] { return live->view->title() == "three"; }));
}

TEST(TerminalView, UnfocusedCursorBecomesVisibleAndStaysSo) {
    auto live = start_view("sleep 10", test_config());
    show_focused(*live->view);
    live->view->clearFocus();
    live->view->render();
    ASSERT_FALSE(live->view->focused());
    // Starts from the hidden phase, so the wait can pass only if the view itself brings the cursor
    // back.
    live->view->set_cursor_visible(false);
    EXPECT_TRUE(wait_until([&] { return live->view->cursor_visible(); }, 5000));
    EXPECT_FALSE(cursor_hides_within(*live->view, 3 * TerminalView::blink_interval_ms));
}

TEST(TerminalView, CursorStyleSetByTheShellWinsOverTheDefault) {
    struct Case {
        const char* name;
        bool default_blinks;
        const char* sequence;  // DECSCUSR
        bool expect_blinking;
    };
    // In DECSCUSR, 2 is a steady block and 5 a blinking bar. The two middle rows ask for the
    // opposite of the configured default, and an empty sequence leaves the default in force.
    const Case cases[] = {
        {"default blinks", true, "", true},
        {"steady block set by the shell", true, "\\033[2 q", false},
        {"blinking bar set by the shell", false, "\\033[5 q", true},
        {"default steady", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalConfig cfg = test_config();
        cfg.cursor_blink = c.default_blinks;
        // "ready" is printed after the sequence, so once it is on screen the style has been parsed
        // as well.
        auto live = start_view(std::string("printf '") + c.sequence + "ready'; sleep 10", cfg);
        show_focused(*live->view);
        ASSERT_TRUE(live->wait_for_text("ready"));
        // Over four blink periods a blinking cursor is seen hidden at least once.
        EXPECT_EQ(cursor_hides_within(*live->view, 4 * TerminalView::blink_interval_ms), c.expect_blinking);
    }
}

// An idle view must not wake korvid: the blink timer runs only while a focused
// view's cursor blinks, and comes back when the shell asks for a blink later.
TEST(TerminalView, BlinkTimerRunsOnlyWhileAFocusedCursorBlinks) {
    TerminalConfig cfg = test_config();
    // With a steady default, the blink seen later can come only from the shell's sequence.
    cfg.cursor_blink = false;
    auto live = start_view("printf 'steady'; sleep 1; printf '\\033[5 qblinking'; sleep 10", cfg);
    show_focused(*live->view);
    ASSERT_TRUE(live->wait_for_text("steady"));
    EXPECT_TRUE(wait_until([&] { return !live->view->blink_running(); }, 3 * TerminalView::blink_interval_ms))
        << "a steady cursor keeps the blink timer running";

    ASSERT_TRUE(live->wait_for_text("blinking"));
    EXPECT_TRUE(wait_until([&] { return live->view->blink_running(); }))
        << "a blink asked for by the shell did not start the timer";
    EXPECT_TRUE(cursor_hides_within(*live->view, 4 * TerminalView::blink_interval_ms));

    live->view->clearFocus();
    // Both conditions must hold at once: a timer that stopped in the dark phase would leave the
    // cursor hidden for good.
    EXPECT_TRUE(wait_until([&] { return !live->view->blink_running() && live->view->cursor_visible(); },
                           3 * TerminalView::blink_interval_ms))
        << "an unfocused view keeps blinking";

    show_focused(*live->view);
    EXPECT_TRUE(wait_until([&] { return live->view->blink_running(); })) << "focus came back without the blink";
}

TEST(TerminalView, ScrollbackChangesApplyLive) {
    TerminalConfig cfg = test_config();
    cfg.scrollback = 1000;
    auto live = start_view("i=0; while [ $i -lt 200 ]; do echo $i; i=$((i+1)); done; echo done; sleep 10", cfg);
    ASSERT_TRUE(live->wait_for_text("done"));
    // 200 numbers less the rows still on screen leave more than 100 lines in the history, far
    // below the limit of 1000.
    EXPECT_GT(history_size(*live->view), 100u);
    cfg.scrollback = 10;
    cfg.font_size = 20;
    live->view->apply_config(cfg);
    // Checked with no wait after apply_config, so the surplus lines must be gone by the time it
    // returns.
    EXPECT_LE(history_size(*live->view), 10u);
    // The first metric follows the new size at once. The second stays at 0.6 * 14 = 8.4, where 20
    // px would give 12.
    EXPECT_EQ(live->view->metrics()[0], 20.0f);
    EXPECT_FLOAT_EQ(live->view->metrics()[1], 0.6f * 14) << "the estimates keep their first values";
}

TEST(TerminalView, FloodKeepsMemoryBoundedAndTimersRunning) {
    TerminalConfig cfg = test_config();
    cfg.scrollback = 1000;
    auto live = start_view("exec yes 'the quick brown fox jumps over the lazy dog'", cfg);
    live->view->resize(800, 500);
    live->view->show();
    ASSERT_TRUE(live->wait_for_text("lazy dog"));
    korvid::testing::spin(500);  // history full, steady state
    // The baseline is taken after the history has filled, so that the growth measured is not just
    // the scrollback being filled for the first time.
    const long before = rss_kib();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(16);
    korvid::testing::spin(3000);
    const long growth = rss_kib() - before;
    // The limit is 64 MiB, in the KiB that rss_kib returns.
    EXPECT_LT(growth, 64 * 1024) << "memory grew by " << growth << " KiB while output flooded";
    EXPECT_GT(ticks, 20) << "a 16 ms timer fired only " << ticks << " times in 3 s of output";
}

TEST(TerminalView, LargePasteIntoABusyProgramDoesNotBlock) {
    auto live = start_view("sleep 5", test_config());
    live->view->show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(16);
    // 4 << 20 is 4,194,304 characters. sleep does not read its input, so the PTY's buffer fills
    // and the rest has to be queued in the view.
    live->view->paste_text(QString(4 << 20, QChar('p')));
    EXPECT_GT(live->view->pending_input_bytes(), 0u);
    // Ten ticks show that the event loop still turns while the paste is pending.
    EXPECT_TRUE(wait_until([&] { return ticks >= 10; }));
}

TEST(TerminalView, QueriesAreAnswered) {
    // The shell asks for the cursor position and prints the answer it got.
    auto live = start_view(
        "stty raw -echo; printf 'ab\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null); "
        "printf '\\r\\ngot %s.' \"$r\" | tr '\\033' E; sleep 5",
        test_config());
    // After "ab" the cursor is at row 1, column 3, so the reply is ESC [1;3R: six bytes, as many
    // as dd reads. Raw mode is needed because the reply has no newline to release it, and tr turns
    // the ESC into a printable E.
    EXPECT_TRUE(live->wait_for_text("got E[1;3R.")) << live->screen();
}

TEST(TerminalView, HeldSynchronizedUpdateIsShownAfterATimeout) {
    // Mode 2026 is switched on and never off, so no end of the update can release "held back".
    auto live = start_view("printf 'before\\033[?2026hheld back'; sleep 10", test_config());
    live->view->show();
    ASSERT_TRUE(live->wait_for_text("before"));
    EXPECT_TRUE(live->wait_for_text("held back", 5000)) << live->screen();
}

TEST(TerminalView, LaterCallbacksReplaceEarlierOnes) {
    auto live = start_view("exit 0", test_config());
    int first = 0, second = 0;
    live->view->on_exit([&] { ++first; }).on_exit([&] { ++second; });
    live->view->show();
    ASSERT_TRUE(wait_until([&] { return second == 1; }));
    EXPECT_EQ(first, 0);
}

TEST(TerminalView, ExitCallbackMayDeleteTheView) {
    auto live = start_view("printf bye; printf '\\033]2;after\\007'", test_config());
    bool called = false;
    live->view->on_exit([&] {
        // Set before the reset, because destroying the view may destroy this running callback
        // along with it.
        called = true;
        live->view.reset();
    });
    live->view->show();
    ASSERT_TRUE(wait_until([&] { return called; }));
    // Lets events still queued for the deleted view come due while the test is watching.
    korvid::testing::spin(50);
    EXPECT_FALSE(live->view);
}

TEST(TerminalView, DroppingTheViewEndsItsReaderAndClosesThePty) {
    const size_t before = open_descriptors();
    // exec makes sleep the child process itself, so the hang-up reaches the process that try_wait
    // asks about.
    auto live = start_view("echo started; exec sleep 30", test_config());
    live->view->show();
    ASSERT_TRUE(live->wait_for_text("started"));
    // Drop the view and the PTY but not the process handle: once the reader has
    // let go of the PTY too, the terminal hangs up and the shell ends by itself.
    live->view.reset();
    live->pty.reset();
    EXPECT_TRUE(wait_until([&] { return open_descriptors() <= before; }))
        << open_descriptors() - before << " descriptors left open";
    EXPECT_TRUE(wait_until([&] { return live->child->try_wait(); })) << "the shell never saw the hang-up";
}

// With no thread to spare (a user at its limit of processes), a view says why it
// cannot show its terminal instead of ending the program.
[[noreturn]] void start_view_without_threads() {
    // nobody, allowed no task beyond the ones this process runs already
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
    // The limit counts a user's threads as well as processes, so with this one running the next
    // thread fails. The user is changed first because root is exempt from it, and the group before
    // the user because the right to change it is lost afterwards.
    const rlimit none{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(4);
    int in[2], out[2];
    // Two pipes take the place of the PTY, so no shell has to be started under the limit.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::_Exit(5);
    auto stop = std::make_shared<UniqueFd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    TerminalView view(PtyWriter(UniqueFd(in[1])), PtyReader(UniqueFd(out[0]), stop), test_config());
    std::fprintf(stderr, "%s\n", view.start_error().value_or("no error").c_str());
    // Exit code 0 means the error was reported and 1 that there was none. Codes 3 to 5 mark a
    // failed setup. _Exit skips the destructors, the view's included.
    std::_Exit(view.start_error() ? 0 : 1);
}

TEST(ViewWithoutThreads, SaysWhyInsteadOfEndingTheProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking on another user's limit of processes needs root";
    // This style runs the statement in a freshly started process, without threads left by earlier
    // tests. The change of user and limit stays there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_view_without_threads(), ::testing::ExitedWithCode(0),
                "could not start the terminal's reader thread: Resource temporarily unavailable");
}
