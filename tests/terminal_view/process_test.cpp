// Stopping and reaping child processes started on PTYs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "pty_helpers.h"
#include "terminal-view/pty/process.h"

using namespace korvid;
using korvid::testing::eventually;
using korvid::testing::read_until;
using korvid::testing::spawn_sh;

namespace {

// 'Z' for a zombie, 0 when no such process exists any more.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return 0;
    auto close = stat.rfind(')');
    return close + 2 < stat.size() ? stat[close + 2] : 0;
}

int term_signal(const ChildProcess& c) {
    auto st = c.wait_status();
    return st && WIFSIGNALED(*st) ? WTERMSIG(*st) : 0;
}

}  // namespace

TEST(ChildProcess, KillEndsAndReapsByHangupOrForce) {
    struct Case {
        const char* name;
        const char* script;
        int expected_signal;
    };
    const Case cases[] = {
        {"leaves on hangup", "echo ready; exec sleep 30", SIGHUP},
        {"ignores hangup", "trap '' HUP; echo ready; exec sleep 30", SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = spawn_sh(c.script);
        std::string out;
        ASSERT_TRUE(read_until(s.reader, out, "ready"));
        pid_t pid = s.child.pid();
        s.child.kill();
        EXPECT_TRUE(s.child.try_wait());
        EXPECT_EQ(term_signal(s.child), c.expected_signal);
        EXPECT_EQ(process_state(pid), 0) << "left a zombie or a running process";
    }
}

TEST(ChildProcess, NeverSignalsAReapedProcess) {
    auto s = spawn_sh("exit 0");
    ASSERT_TRUE(eventually([&] { return s.child.try_wait(); }));
    // The id may now belong to another process: nothing may be sent to it.
    EXPECT_FALSE(s.child.signal(SIGTERM));
    s.child.kill();  // a no-op, and quick
    EXPECT_TRUE(s.child.try_wait());
}

TEST(ChildProcess, SignalsAnExitedButUnreapedChildHarmlessly) {
    // An ended child is reaped by the check that precedes any signal.
    auto s = spawn_sh("exit 3");
    ASSERT_TRUE(eventually([&] { return process_state(s.child.pid()) == 'Z'; }));
    EXPECT_FALSE(s.child.signal(SIGHUP));
    auto st = s.child.wait_status();
    ASSERT_TRUE(st);
    EXPECT_EQ(WEXITSTATUS(*st), 3);
}

TEST(ChildProcess, DroppedHandleStillReapsTheChild) {
    pid_t pid;
    {
        auto s = spawn_sh("sleep 0.3");
        pid = s.child.pid();
    }  // the PTY closes too: the shell gets SIGHUP from the kernel or ends by itself
    EXPECT_TRUE(eventually([&] { return process_state(pid) == 0; })) << "state " << process_state(pid);
}

TEST(ChildProcess, KillAllStopsEveryChild) {
    std::vector<korvid::testing::Spawned> shells;
    for (int i = 0; i < 6; ++i)
        shells.push_back(spawn_sh(i % 2 ? "trap '' HUP; echo ready; exec sleep 30" : "echo ready; exec sleep 30"));
    std::vector<ChildProcess*> children;
    for (auto& s : shells) {
        std::string out;
        ASSERT_TRUE(read_until(s.reader, out, "ready"));
        children.push_back(&s.child);
    }
    ChildProcess::kill_all(children);
    for (size_t i = 0; i < shells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shells[i].child.try_wait());
        EXPECT_EQ(term_signal(shells[i].child), i % 2 ? SIGKILL : SIGHUP);
        EXPECT_EQ(process_state(shells[i].child.pid()), 0);
    }
}
