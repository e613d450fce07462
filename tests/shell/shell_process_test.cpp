// Shells started the way a pane starts them, on real PTYs.
#include "shell/shell_process.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace korvid;

namespace {

// Reads until `needle` shows up; gives up after 15 s or at the end of the output.
bool read_until(PtyReader& reader, std::string& out, const std::string& needle) {
    std::atomic<bool> done{false};
    PtyReadStopper stopper = reader.stopper();
    std::thread watchdog([&] {
        for (int i = 0; i < 1500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) stopper.stop();
    });
    char buf[4096];
    while (out.find(needle) == std::string::npos) {
        const ssize_t n = reader.read(buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    done = true;
    watchdog.join();
    return out.find(needle) != std::string::npos;
}

void type(PtyWriter& writer, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = writer.write_some(text.data() + off, text.size() - off);
        ASSERT_GE(n, 0);
        off += size_t(n);
    }
}

}  // namespace

TEST(ShellProcess, StartsInTheFolderWithTheTerminalsEnvironment) {
    QTemporaryDir tmp;
    const Environment own = {{"PATH", "/usr/bin:/bin"},
                             {"TERM", "dumb"},
                             {"npm_config_x", "1"},
                             {"HOME", tmp.path().toStdString()}};
    const ShellLaunch plan = plan_shell_launch("/bin/sh", false, own, tmp.path(), {});
    auto shell = start_shell_process(plan, PtySize{24, 80, 0, 0});
    ASSERT_TRUE(shell.ok()) << shell.error().format_chain();

    type(shell->writer,
         "echo \"T=$TERM C=$COLORTERM P=$TERM_PROGRAM V=$TERM_PROGRAM_VERSION L=$LANG "
         "N=${npm_config_x-none} D=$(pwd)\"\n");
    std::string out;
    const std::string expected = std::string("T=xterm-256color C=truecolor P=korvid V=") + korvid::kVersion +
                                 " L=en_US.UTF-8 N=none D=" + tmp.path().toStdString();
    EXPECT_TRUE(read_until(shell->reader, out, expected)) << out;

    // The resize callback takes columns first, the PTY gets rows by columns.
    make_pty_resize_callback(shell->pty)(120, 40);
    type(shell->writer, "stty size\n");
    EXPECT_TRUE(read_until(shell->reader, out, "\n40 120")) << out;
    EXPECT_GT(shell->child.pid(), 0);
    shell->child.kill();
    EXPECT_TRUE(shell->child.try_wait());
}

TEST(ShellProcess, AProgramThatCannotStartIsAnError) {
    const ShellLaunch plan =
        plan_shell_launch("korvid-no-such-shell", false, {{"PATH", "/usr/bin:/bin"}}, "/", {});
    auto shell = start_shell_process(plan, PtySize{});
    ASSERT_FALSE(shell.ok());
    EXPECT_NE(shell.error().format_chain().find("korvid-no-such-shell"), std::string::npos);
}

// The PTY is the shell's controlling terminal: tty names it, job control works, and
// Ctrl+C typed into the PTY stops the job in the foreground while the shell stays.
TEST(ShellProcess, TheShellControlsItsTerminal) {
    if (!QFileInfo(QStringLiteral("/bin/bash")).isExecutable()) GTEST_SKIP() << "no /bin/bash";
    QTemporaryDir tmp;
    const Environment own = {{"PATH", "/usr/bin:/bin"}, {"HOME", tmp.path().toStdString()}};
    const ShellLaunch plan = plan_shell_launch("/bin/bash", false, own, tmp.path(), {});
    auto shell = start_shell_process(plan, PtySize{24, 80, 0, 0});
    ASSERT_TRUE(shell.ok()) << shell.error().format_chain();
    const pid_t bash = shell->child.pid();
    const int master = shell->pty->pty.master_fd();
    std::string out;

    type(shell->writer, "echo \"T=$(tty)\"\n");
    ASSERT_TRUE(read_until(shell->reader, out, "T=/dev/pts/")) << out;
    EXPECT_EQ(out.find("not a tty"), std::string::npos) << out;

    type(shell->writer, "sleep 100 &\njobs\n");
    ASSERT_TRUE(read_until(shell->reader, out, "Running")) << out;
    type(shell->writer, "fg\n");
    // The terminal's foreground group: the job's once the shell has handed it over,
    // the shell's again once the job has gone.
    const auto wait_for_front = [&](bool shell_in_front) {
        for (int i = 0; i < 1500; ++i) {
            const pid_t front = ::tcgetpgrp(master);
            if (front > 0 && (front == bash) == shell_in_front) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(wait_for_front(false)) << out;
    type(shell->writer, "\x03");
    ASSERT_TRUE(wait_for_front(true)) << out;
    type(shell->writer, "echo \"status=$?\"\n");
    EXPECT_TRUE(read_until(shell->reader, out, "status=130")) << out;
    EXPECT_FALSE(shell->child.try_wait()) << "the shell itself must survive Ctrl+C";
    shell->child.kill();
}
