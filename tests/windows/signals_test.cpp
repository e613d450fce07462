// SIGTERM, SIGINT and SIGHUP quit a running korvid the way Quit does: the
// store is written with the latest folders, no shell survives, exit status 0.
// korvid started by a launcher that left its process odd starts and quits as usual.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "common/test_util.h"

namespace korvid::testing {
namespace {

// Running, and not a zombie waiting to be reaped.
bool process_alive(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    return !stat.readAll().contains(") Z ");
}

// Writes `text` to an executable file at `path`; false when it cannot be opened.
bool write_script(const QString& path, const char* text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// The environment korvid runs in here: offscreen, its settings and home inside `tmp`,
// `shell` as the shell its panes start.
QProcessEnvironment korvid_env(const QTemporaryDir& tmp, const QString& shell) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    env.insert("HOME", tmp.filePath("home"));
    env.insert("SHELL", shell);
    return env;
}

TEST(QuitSignals, QuitThroughTheQuitPath) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString work = tmp.filePath("work-folder");
        QDir().mkpath(work);
        QDir().mkpath(tmp.filePath("home"));
        // A shell that moves to another folder (after start-up, so only the
        // quit can save it), says where it is and waits.
        const QString script = tmp.filePath("shell.sh");
        ASSERT_TRUE(write_script(
            script,
            "#!/bin/sh\ncd \"$KORVID_TEST_WORK\" && echo $$ > \"$KORVID_TEST_WORK/pid\" && exec sleep 300\n"));

        QProcess korvid;
        QProcessEnvironment env = korvid_env(tmp, script);
        env.insert("KORVID_TEST_WORK", work);
        korvid.setProcessEnvironment(env);
        korvid.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        korvid.start(KORVID_BIN, {});
        ASSERT_TRUE(korvid.waitForStarted());
        const QString pid_file = work + "/pid";
        ASSERT_TRUE(wait_until([&] { return QFile(pid_file).size() > 0; }, 20000));
        QFile pf(pid_file);
        ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
        const pid_t shell_pid = pid_t(pf.readAll().trimmed().toInt());
        ASSERT_GT(shell_pid, 0);

        ::kill(pid_t(korvid.processId()), sig);
        ASSERT_TRUE(korvid.waitForFinished(15000));
        EXPECT_EQ(korvid.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(korvid.exitCode(), 0);

        std::ifstream in(tmp.filePath("cfg/korvid/korvid-native.json").toStdString());
        ASSERT_TRUE(in.good());
        const nlohmann::json store = nlohmann::json::parse(in);
        const std::string pane = store["workspaces"]["workspaces"][0]["panes"][0]["id"];
        EXPECT_EQ(store["paneCwds"][pane], work.toStdString());
        EXPECT_TRUE(wait_until([&] { return !process_alive(shell_pid); }, 3000)) << "the shell still runs";
    }
}

// korvid started as some launchers leave a program: its standard streams closed, or
// SIGCHLD ignored. It puts both right before anything else, runs its shells as usual and
// still quits on SIGTERM.
struct OddStart {
    const char* what;
    std::function<void()> in_child;  // run in korvid's process just before its exec
    std::function<void(pid_t korvid)> check;
};

// What a descriptor of a process is open on: a path, or "pipe:[...]" and the like.
std::string descriptor_target(pid_t pid, int fd) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec)
        .string();
}

// The mask of ignored signals in /proc/<pid>/status.
std::uint64_t ignored_signals(pid_t pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return ~std::uint64_t(0);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~std::uint64_t(0);
}

TEST(OddStarts, KorvidPutsItsProcessRightFirst) {
    const OddStart starts[] = {
        {"standard streams closed",
         [] {
             ::close(0);
             ::close(1);
             ::close(2);
         },
         [](pid_t korvid) {
             // What korvid opened (the quit-signal pipe, the display) took none of their numbers.
             for (int fd = 0; fd < 3; ++fd)
                 EXPECT_EQ(descriptor_target(korvid, fd), "/dev/null") << "fd " << fd;
         }},
        {"SIGCHLD ignored", [] { ::signal(SIGCHLD, SIG_IGN); },
         [](pid_t korvid) {
             EXPECT_EQ(ignored_signals(korvid) & (std::uint64_t(1) << (SIGCHLD - 1)), 0u)
                 << "SIGCHLD is still ignored";
         }},
    };
    for (const OddStart& start : starts) {
        SCOPED_TRACE(start.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("home"));
        const QString pid_file = tmp.filePath("shell-pid");
        const QString script = tmp.filePath("shell.sh");
        ASSERT_TRUE(write_script(script, "#!/bin/sh\necho $$ > \"$KORVID_TEST_PID\" && exec sleep 300\n"));

        QProcess korvid;
        QProcessEnvironment env = korvid_env(tmp, script);
        env.insert("KORVID_TEST_PID", pid_file);
        // Qt warns about it on standard error as it starts: the warning must go nowhere.
        env.remove("XDG_RUNTIME_DIR");
        korvid.setProcessEnvironment(env);
        korvid.setChildProcessModifier(start.in_child);
        korvid.start(KORVID_BIN, {});
        ASSERT_TRUE(korvid.waitForStarted());
        const pid_t pid = pid_t(korvid.processId());
        // Up, with a window and its first shell.
        ASSERT_TRUE(wait_until([&] { return QFile(pid_file).size() > 0; }, 20000));
        start.check(pid);
        ::kill(pid, SIGTERM);
        ASSERT_TRUE(korvid.waitForFinished(15000));
        EXPECT_EQ(korvid.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(korvid.exitCode(), 0);
    }
}

}  // namespace
}  // namespace korvid::testing
