// The zsh integration scripts, run by a real zsh on a real PTY with the environment
// korvid gives a zsh pane.
#include "pty_session.h"
#include "shell/integration.h"
#include "shell/launch_plan.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvid;
using korvid::testing::PtySession;

namespace {

const char* const kZsh = "/usr/bin/zsh";

// Missing parent folders are made first, so a case may name a file in a new folder. The file is
// closed on return, so a zsh started afterwards reads all of it.
void write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// KORVID_SOURCE_DIR has to be set by whoever runs the tests: without it the path comes out as
// /resources/shell at the root of the file system.
QString integration_source() {
    return qEnvironmentVariable("KORVID_SOURCE_DIR") + "/resources/shell";
}

// Starts zsh as a pane would, with HOME in `home`, the given own environment additions and
// korvid's state folder in `state`.
std::unique_ptr<PtySession> start_zsh(const QString& home, const QString& state, const QString& cwd,
                                      Environment own) {
    // These four replace entries of the same name in `own`. ZDOTDIR is left alone, so a case can
    // bring one, and box is the host that the expected folder reports name.
    own["HOME"] = home.toStdString();
    own["PATH"] = "/usr/bin:/bin";
    own["HOST"] = "box";
    own["LANG"] = "C.UTF-8";  // always installed, unlike the fallback locale
    const ShellLaunch plan = plan_shell_launch(
        kZsh, true, own, cwd, [&] { return prepare_zsh_integration(integration_source(), state); });
    EXPECT_EQ(plan.env.at("ZDOTDIR"), (integration_source() + "/zsh").toStdString());
    std::vector<std::string> argv{plan.program.toStdString()};
    for (const QString& a : plan.args) argv.push_back(a.toStdString());
    return std::make_unique<PtySession>(argv, plan.env, plan.cwd.toStdString());
}

}  // namespace

class ZshScripts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(kZsh).isExecutable()) GTEST_SKIP() << "zsh is not installed";
        ASSERT_TRUE(tmp_.isValid());
        home_ = tmp_.path() + "/home";
        state_ = tmp_.path() + "/config/korvid";
        QDir().mkpath(home_);
    }
    QTemporaryDir tmp_;
    QString home_, state_;
};

TEST_F(ZshScripts, RunsTheUsersStartupFilesAndHandsZdotdirBack) {
    const QString zdot = tmp_.path() + "/zdot", moved = tmp_.path() + "/moved";
    // Startup files append to R, so its value tells which ran and in what order. In the last case
    // .zshenv adds e and moves ZDOTDIR, then the .zshrc there adds m, and ok because it sees the
    // moved value: emok. A stray read of the home .zshrc would add HOME and break the match.
    const struct {
        const char* name;
        std::optional<QString> own_zdotdir;
        std::map<QString, QByteArray> files;
        QString expected;  // which files ran, then ZDOTDIR as the shell ends up with it
    } cases[] = {
        {"home files",
         std::nullopt,
         {{home_ + "/.zshenv", "R+=e\n"},
          {home_ + "/.zprofile", "R+=p\n"},
          {home_ + "/.zshrc", "R+=r\n"},
          {home_ + "/.zlogin", "R+=l\n"}},
         "eprl:unset"},
        {"own ZDOTDIR", zdot, {{zdot + "/.zshrc", "R+=z\n"}, {home_ + "/.zshrc", "R+=HOME\n"}}, "z:" + zdot},
        {"ZDOTDIR moved by .zshenv",
         std::nullopt,
         {{home_ + "/.zshenv", "R+=e; ZDOTDIR=" + moved.toUtf8() + "\n"},
          {moved + "/.zshrc", "R+=m; [[ $ZDOTDIR == " + moved.toUtf8() + " ]] && R+=ok\n"},
          {home_ + "/.zshrc", "R+=HOME\n"}},
         "emok:" + moved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, text] : c.files) write_file(path, text);
        Environment own;
        if (c.own_zdotdir) own["ZDOTDIR"] = c.own_zdotdir->toStdString();
        auto zsh = start_zsh(home_, state_, tmp_.path(), own);
        ASSERT_TRUE(zsh->started());
        ASSERT_NE(zsh->wait_for("\x1b]7;file://box" + tmp_.path().toStdString() + "\x1b\\"),
                  std::string::npos)
            << zsh->output();
        const size_t mark = zsh->output().size();
        // The echoed command still holds $R unexpanded, so only its printed result can match. The
        // final 0 says that no function _korvid_done is defined by then: the first case prints
        // =eprl:unset:0=.
        zsh->type("print -r -- \"=$R:${ZDOTDIR-unset}:${+functions[_korvid_done]}=\"\r");
        EXPECT_NE(zsh->wait_for("=" + c.expected.toStdString() + ":0=", mark), std::string::npos)
            << zsh->output().substr(mark);
        // The cases share one home, and a file left behind could run in the next one.
        for (const auto& [path, text] : c.files) QFile::remove(path);
    }
}

TEST_F(ZshScripts, ReportsEveryFolderPercentEncoded) {
    // The space becomes %20, the percent sign %25, and é, two bytes in UTF-8, becomes %C3%A9,
    // while the slashes stay as they are.
    const QString odd = tmp_.path() + QString::fromUtf8("/a b%\xC3\xA9");
    QDir().mkpath(odd);
    auto zsh = start_zsh(home_, state_, home_, {});
    ASSERT_NE(zsh->wait_for("\x1b]7;file://box" + home_.toStdString() + "\x1b\\"), std::string::npos)
        << zsh->output();
    zsh->type("cd '" + odd.toStdString() + "'\r");
    const std::string encoded = tmp_.path().toStdString() + "/a%20b%25%C3%A9";
    EXPECT_NE(zsh->wait_for("\x1b]7;file://box" + encoded + "\x1b\\"), std::string::npos) << zsh->output();
    zsh->type("cd /\r");
    // No mark is needed: the terminator right after the slash rules out the earlier, longer paths.
    EXPECT_NE(zsh->wait_for("\x1b]7;file://box/\x1b\\"), std::string::npos);
}

TEST_F(ZshScripts, SuggestsFromHistoryAndRightArrowTakesIt) {
    write_file(state_ + "/shell/zsh_history", "echo older-entry\necho korvid-suggested-thing\n");
    auto zsh = start_zsh(home_, state_, home_, {});
    ASSERT_NE(zsh->wait_for("\x1b]7;"), std::string::npos) << zsh->output();
    size_t mark = zsh->output().size();
    // No Enter is sent, and the text waited for is not part of what was typed, so it can come only
    // from the suggestion.
    zsh->type("echo korvid-sug");
    // The rest of the newest match shows after the cursor.
    ASSERT_NE(zsh->wait_for("gested-thing", mark), std::string::npos) << zsh->output().substr(mark);
    mark = zsh->output().size();
    zsh->type("\x1b[C\r");
    EXPECT_NE(zsh->wait_for("\nkorvid-suggested-thing", mark), std::string::npos)
        << zsh->output().substr(mark);

    // Without the right arrow the typed text alone runs.
    mark = zsh->output().size();
    // The carriage return after korvid-s in the expected text matters: a line run with the
    // suggestion would go on with uggested-thing.
    zsh->type("echo korvid-s\r");
    EXPECT_NE(zsh->wait_for("\nkorvid-s\r", mark), std::string::npos) << zsh->output().substr(mark);
}
