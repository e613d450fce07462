// The PTY layer on real pseudo-terminals: starting programs, their session and
// descriptors, reading, resizing, writing without blocking.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "pty_helpers.h"
#include "terminal-view/pty/pty.h"

using namespace korvid;
using korvid::testing::eventually;
using korvid::testing::read_all;
using korvid::testing::read_until;
using korvid::testing::spawn_sh;
using korvid::testing::Spawned;

namespace {

int exit_code(ChildProcess& child) {
    while (!child.try_wait()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto st = child.wait_status();
    return st && WIFEXITED(*st) ? WEXITSTATUS(*st) : -1;
}

}  // namespace

TEST(Pty, RunsCommandWithArgumentsEnvironmentAndFolder) {
    struct Case {
        const char* name;
        std::string script;
        std::string cwd;
        std::string expected;
        std::string home = "";  // HOME of the program when not empty
    };
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    const Case cases[] = {
        {"environment", "printf '%s' \"$KORVID_TEST_VAR\"", "", "a b=c"},
        {"folder", "printf '%s' \"$(pwd -P)\"", "/usr", "/usr"},
        {"missing folder falls back to HOME", "printf '%s' \"$(pwd -P)\"", "/nonexistent/x/y",
         std::filesystem::canonical(home).string()},
        {"missing folder and missing HOME fall back to /", "printf '[%s]' \"$(pwd -P)\"", "/nonexistent/x/y",
         "[/]", "/nonexistent/home"},
        {"terminal size", "stty size", "", "30 100"},
        {"own session, the PTY as controlling terminal",
         "awk '{ print ($1 == $6) \" \" ($7 != 0) }' /proc/$$/stat", "", "1 1"},
        // Signals 32 and 33 are the C library's own (thread cancel, set-id broadcast): sigaction()
        // refuses to touch them, and the shell's C library installs its handlers when it needs them.
        {"signals reset",
         "v=$(awk '/SigIgn/ { print $2 }' /proc/$$/status); "
         "[ $(( 0x$v & ~0x180000000 )) -eq 0 ] && echo clean || echo \"$v\"",
         "", "clean"},
        // Read by the program itself: a shell blocks signals for a moment now and then.
        {"no signal blocked", "exec grep SigBlk /proc/self/status", "", "SigBlk:\t0000000000000000"},
    };
    // Ignored here (as GUI programs often do), but never passed on to the shell.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Command base = Command::with_own_environment("");
        base.set_env("KORVID_TEST_VAR", "a b=c");
        base.cwd = c.cwd;
        if (!c.home.empty()) base.set_env("HOME", c.home);
        auto s = spawn_sh(c.script, PtySize{30, 100}, base);
        std::string out = read_all(s.reader);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_EQ(exit_code(s.child), 0);
    }
    sigaction(SIGPIPE, &old, nullptr);
}

// The shell lists its own descriptors through a child while it only waits: a pipe or a
// command substitution would hold descriptors of the shell's own while the list is read,
// and a last command would be exec'd in the shell's place.
constexpr const char* kListShellDescriptors = "ls -1 /proc/$$/fd; :";

TEST(Pty, ChildGetsOnlyItsStandardDescriptors) {
    // A descriptor this process opened without close-on-exec must not leak into the shell.
    int leak = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leak, 3);
    auto s = spawn_sh(kListShellDescriptors);
    std::string out = read_all(s.reader);
    ::close(leak);
    EXPECT_EQ(out, "0\r\n1\r\n2\r\n") << "leaked descriptor was " << leak;
}

namespace {

// The descriptors of a running process, read from its /proc entry: number -> target.
std::map<int, std::string> descriptors_of(pid_t pid) {
    std::map<int, std::string> fds;
    const std::filesystem::path dir = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::error_code ec;
        fds[std::stoi(entry.path().filename().string())] =
            std::filesystem::read_symlink(entry.path(), ec).string();
    }
    return fds;
}

int fork_handler_runs = 0;

}  // namespace

// Seen from outside: the running program holds the PTY's slave as 0, 1 and 2 and nothing
// else, even a descriptor korvid left open without close-on-exec high above the others.
TEST(Pty, ProgramHoldsOnlyThePtyAsItsStandardStreams) {
    const int low = ::open("/dev/null", O_RDONLY);
    const int high = ::fcntl(low, F_DUPFD, 700);
    ASSERT_GE(low, 3);
    ASSERT_GE(high, 700);
    auto pty = Pty::open({});
    ASSERT_TRUE(pty);
    char slave_name[128];
    ASSERT_EQ(::ptsname_r(pty->master_fd(), slave_name, sizeof slave_name), 0);
    auto child = pty->spawn(Command::with_own_environment("/bin/sleep", {"30"}));
    ::close(low);
    ::close(high);
    ASSERT_TRUE(child) << child.error().format_chain();
    // The program opens and closes files of its own as it starts (its locale): wait
    // until it sleeps with what it was given. A leaked descriptor would stay.
    const std::map<int, std::string> expected = {{0, slave_name}, {1, slave_name}, {2, slave_name}};
    EXPECT_TRUE(eventually([&] { return descriptors_of(child->pid()) == expected; }))
        << ::testing::PrintToString(descriptors_of(child->pid()));
    child->kill();
}

// korvid started with its standard streams closed: the PTY then gets their numbers, and
// the slave must still reach the program as all three.
TEST(Pty, SlaveInTheStandardStreamsPlacesStillReachesTheProgram) {
    const int saved_in = ::dup(0), saved_out = ::dup(1);
    ASSERT_GE(saved_in, 0);
    ASSERT_GE(saved_out, 0);
    ::close(0);
    ::close(1);
    std::optional<Spawned> s;
    auto pty = Pty::open({});  // the master becomes 0, the slave 1
    if (pty) {
        auto child = pty->spawn(Command::with_own_environment("/bin/sh", {"-c", kListShellDescriptors}));
        auto reader = pty->clone_reader();
        pty->release_slave();
        if (child && reader)
            s.emplace(Spawned{std::move(pty).value(), std::move(child).value(), std::move(reader).value()});
    }
    ::dup2(saved_out, 1);  // the slave's place, free again
    ::close(saved_out);
    const bool started = s.has_value();
    const std::string out = started ? read_all(s->reader) : "";
    const int code = started ? exit_code(s->child) : -1;
    s.reset();
    pty = Error("closed");
    ::dup2(saved_in, 0);  // the master's place, free again
    ::close(saved_in);
    ASSERT_TRUE(started);
    EXPECT_EQ(out, "0\r\n1\r\n2\r\n");
    EXPECT_EQ(code, 0);
}

// Starting a program copies nothing of this process: the handlers that libraries register
// for fork() (and the copy they prepare for) do not run.
TEST(Pty, StartingAProgramIsNotAFork) {
    static const bool registered = [] {
        ::pthread_atfork([] { ++fork_handler_runs; }, nullptr, nullptr);
        return true;
    }();
    (void)registered;
    fork_handler_runs = 0;
    auto s = spawn_sh("echo started");
    EXPECT_NE(read_all(s.reader).find("started"), std::string::npos);
    EXPECT_EQ(exit_code(s.child), 0);
    EXPECT_EQ(fork_handler_runs, 0);
}

TEST(Pty, StartFailuresAreErrors) {
    struct Case {
        const char* program;
        const char* message_part;
    };
    const Case cases[] = {
        {"/nonexistent/program", "No such file"},
        {"korvid-no-such-program-xyz", "could not find"},
        {"", "empty name"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        auto pty = Pty::open({});
        ASSERT_TRUE(pty);
        auto child = pty->spawn(Command::with_own_environment(c.program));
        ASSERT_FALSE(child);
        EXPECT_NE(child.error().format_chain().find(c.message_part), std::string::npos)
            << child.error().format_chain();
    }
}

TEST(Pty, FindsProgramsLikeAShell) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("korvid-find-" + std::to_string(::getpid()));
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    auto make = [](const fs::path& p, fs::perms perms) {
        FILE* f = std::fopen(p.c_str(), "w");
        std::fclose(f);
        fs::permissions(p, perms);
    };
    make(dir / "a" / "tool", fs::perms::owner_read);  // not executable: skipped
    make(dir / "b" / "tool", fs::perms::owner_all);
    fs::create_directories(dir / "a" / "dirtool");  // a folder: skipped
    std::string path = (dir / "a").string() + ":" + (dir / "b").string();

    EXPECT_EQ(find_program("tool", path).value(), (dir / "b" / "tool").string());
    EXPECT_FALSE(find_program("dirtool", path));
    EXPECT_EQ(find_program("./relative/x", path).value(), "./relative/x");
    EXPECT_FALSE(find_program("tool", ""));
    fs::remove_all(dir);
}

TEST(Pty, ResizeReachesTheProgram) {
    auto s = spawn_sh("trap 'stty size; exit' WINCH; echo ready; while :; do sleep 0.02; done");
    std::string out;
    ASSERT_TRUE(read_until(s.reader, out, "ready"));
    ASSERT_TRUE(s.pty.resize(PtySize{40, 120}));
    ASSERT_TRUE(read_until(s.reader, out, "40 120")) << out;
}

TEST(Pty, OutputEndsWhenTheProgramEndsAndKeepsItsLastBytes) {
    auto s = spawn_sh("i=0; while [ $i -lt 2000 ]; do echo line$i; i=$((i+1)); done; exit 7");
    std::string out = read_all(s.reader);
    EXPECT_NE(out.find("line0\r\n"), std::string::npos);
    EXPECT_NE(out.find("line1999\r\n"), std::string::npos);
    EXPECT_EQ(exit_code(s.child), 7);
}

TEST(Pty, StoppedReaderReturnsEvenWithoutOutput) {
    auto s = spawn_sh("exec sleep 30");
    auto stopper = s.reader.stopper();
    std::thread t([&] { stopper.stop(); });
    char buf[16];
    EXPECT_EQ(s.reader.read(buf, sizeof buf), 0);
    t.join();
    s.child.kill();
}

TEST(Pty, ReadWithADeadlineSaysWhenNothingCame) {
    auto s = spawn_sh("printf first; sleep 1; printf second; exec sleep 30");
    std::string out;
    ASSERT_TRUE(read_until(s.reader, out, "first"));
    char buf[64];
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    EXPECT_EQ(s.reader.read(buf, sizeof buf, soon), PtyReader::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now(), soon);
    EXPECT_EQ(s.reader.read(buf, sizeof buf, std::chrono::steady_clock::now()), PtyReader::timed_out)
        << "a deadline already passed does not wait";
    const ssize_t n =
        s.reader.read(buf, sizeof buf, std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, size_t(n)), "second");
    s.child.kill();
}

TEST(Pty, WriterNeverBlocks) {
    // A program that never reads its input: the PTY fills up and the writer says so.
    auto s = spawn_sh("exec sleep 30");
    auto writer = s.pty.take_writer();
    ASSERT_TRUE(writer);
    EXPECT_FALSE(s.pty.take_writer());
    std::string block(4096, 'x');
    size_t total = 0;
    for (int i = 0; i < 1024; ++i) {
        ssize_t n = writer->write_some(block.data(), block.size());
        ASSERT_GE(n, 0);
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    EXPECT_LT(total, 1024u * 4096u) << "the PTY never reported itself full";
    s.child.kill();
}

namespace {

size_t open_descriptors() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;  // the same listing descriptor is counted before and after
}

}  // namespace

// Hundreds of panes each hold a running PTY: the reader and the writer use the master
// itself, so a running PTY costs the master and the reader's stop event, nothing more.
TEST(Pty, ARunningPtyHoldsTwoDescriptorsAndReleasesThemWithItsLastHandle) {
    const size_t before = open_descriptors();
    std::optional<PtyWriter> writer;
    std::optional<PtyReader> reader;
    std::optional<ChildProcess> child;
    {
        auto pty = Pty::open({});
        ASSERT_TRUE(pty);
        auto started =
            pty->spawn(Command::with_own_environment("/bin/sh", {"-c", "read line; echo \"got $line\""}));
        ASSERT_TRUE(started);
        child.emplace(std::move(started).value());
        auto r = pty->clone_reader();
        auto w = pty->take_writer();
        ASSERT_TRUE(r && w);
        pty->release_slave();
        EXPECT_EQ(open_descriptors(), before + 2);
        reader.emplace(std::move(r).value());
        writer.emplace(std::move(w).value());
    }
    // The PTY itself is gone; its reader and writer still work on the master.
    EXPECT_EQ(open_descriptors(), before + 2);
    ASSERT_EQ(writer->write_some("hello\n", 6), 6);
    std::string out;
    EXPECT_TRUE(read_until(*reader, out, "got hello")) << out;
    EXPECT_EQ(exit_code(*child), 0);
    writer.reset();
    EXPECT_EQ(open_descriptors(), before + 2) << "the reader still holds the master";
    reader.reset();
    EXPECT_EQ(open_descriptors(), before);
}

TEST(Pty, ProgramStartsWithTheGivenSoftLimitOfOpenFiles) {
    struct rlimit own {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 300) GTEST_SKIP() << "hard limit of open files below 300";
    Command base = Command::with_own_environment("");
    base.open_files_limit = 300;
    auto s = spawn_sh("echo \"soft=$(ulimit -Sn) hard=$(ulimit -Hn)\"", {}, base);
    const std::string hard = own.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_max);
    EXPECT_NE(read_all(s.reader).find("soft=300 hard=" + hard), std::string::npos);

    // Without one it has this process's own.
    auto plain = spawn_sh("echo \"soft=$(ulimit -Sn)\"");
    EXPECT_NE(read_all(plain.reader).find("soft=" + std::to_string(own.rlim_cur)), std::string::npos);
}
