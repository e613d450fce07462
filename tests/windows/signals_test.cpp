// SIGTERM, SIGINT and SIGHUP quit a running korvid the way Quit does: the
// store is written with the latest folders, no shell survives, exit status 0.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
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
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\ncd \"$KORVID_TEST_WORK\" && echo $$ > \"$KORVID_TEST_WORK/pid\" && exec sleep 300\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess korvid;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
        env.insert("HOME", tmp.filePath("home"));
        env.insert("SHELL", script);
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

}  // namespace
}  // namespace korvid::testing
