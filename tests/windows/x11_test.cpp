// korvid under a real X server, driven with xdotool as a person would: keys
// and clicks go through the X server, the window system and Qt's shortcut map.
#include <gmock/gmock.h>

#include <QProcess>
#include <csignal>
#include <fstream>

#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class X11 : public AppFixture {
protected:
    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        AppFixture::SetUp();
    }
    void focus_window(MainWindow* w) {
        ASSERT_TRUE(wait_until([&] { return w->isVisible(); }));
        xdotool({"windowfocus", "--sync", QString::number(w->winId())});
        ASSERT_TRUE(wait_until([&] { return w->isActiveWindow(); }));
    }
    void keys(const QString& combo) {
        xdotool({"key", "--clearmodifiers", combo});
        spin(150);
    }
    // Types text; each "\n" is a press of Return.
    void type(const QString& text) {
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].isEmpty()) xdotool({"type", "--delay", "20", lines[i]});
            if (i + 1 < lines.size()) xdotool({"key", "Return"});
        }
        spin(100);
    }
    void click(QWidget* w) {
        const QPoint p = w->mapToGlobal(w->rect().center());
        xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        spin(150);
    }
    QString file(const char* name) const { return tmp.filePath(name); }
    bool exists(const char* name) const { return QFile::exists(file(name)); }
    // Starts the korvid program on the test's folders; wid: its first visible window.
    void start_binary(QProcess& korvid, QString& wid) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root_dir / "cfg").string()));
        env.insert("HOME", QString::fromStdString((root_dir / "home").string()));
        env.insert("SHELL", "/bin/bash");
        korvid.setProcessEnvironment(env);
        korvid.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        korvid.start(KORVID_BIN, {});
        ASSERT_TRUE(korvid.waitForStarted());
        QProcess search;
        search.start("xdotool",
                     {"search", "--sync", "--onlyvisible", "--pid", QString::number(korvid.processId())});
        ASSERT_TRUE(search.waitForFinished(20000));
        wid = QString(search.readAllStandardOutput()).split('\n').first().trimmed();
        ASSERT_FALSE(wid.isEmpty());
    }
    // Waits until the shell of a pane has painted its first prompt.
    void wait_for_shell(const std::string& pane_id) {
        ASSERT_TRUE(wait_until([&] {
            TerminalView* v = live_terminals_of(state())->view(pane_id);
            return v && v->isVisible();
        }));
        spin(700);
    }
};

TEST_F(X11, KeysReachTheRightShellAndTheBindings) {
    start();
    MainWindow* w = app->main_window("main");
    focus_window(w);
    const std::string first = state().workspaces()[0].panes[0].id;
    wait_for_shell(first);

    // Ctrl+Shift+T: a new pane whose shell gets the keys.
    keys("ctrl+shift+t");
    ASSERT_EQ(state().workspaces()[0].panes.size(), 2u);
    const std::string second = state().workspaces()[0].panes[1].id;
    wait_for_shell(second);
    EXPECT_TRUE(live_terminals_of(state())->view(second)->hasFocus());
    type("touch " + file("from-second") + "\n");
    EXPECT_TRUE(wait_until([&] { return exists("from-second"); }));

    // A click in the first pane's terminal moves the keys there.
    click(live_terminals_of(state())->view(first));
    EXPECT_TRUE(live_terminals_of(state())->view(first)->hasFocus());
    EXPECT_EQ(state().workspaces()[0].active_pane_id, first);

    // Bound keys never reach the shell: Ctrl+Shift+B twice between two letters
    // would move readline's cursor back (Ctrl+B) if the shell saw it.
    type("touch " + file("a"));
    keys("ctrl+shift+b");
    EXPECT_TRUE(state().sidebar_hidden.contains("main"));
    keys("ctrl+shift+b");
    EXPECT_FALSE(state().sidebar_hidden.contains("main"));
    type("b\n");
    EXPECT_TRUE(wait_until([&] { return exists("ab"); }));
    EXPECT_FALSE(exists("ba"));

    // Ctrl+Shift+, (Ctrl+Shift+< on a US layout) shows and hides the settings page.
    keys("ctrl+shift+comma");
    EXPECT_TRUE(state().settings_open["main"]);
    keys("ctrl+shift+comma");
    EXPECT_FALSE(state().settings_open["main"]);

    // Ctrl+Alt+N opens "w2" with a workspace of its own.
    keys("ctrl+alt+n");
    EXPECT_THAT(window_ids_shown(), ::testing::ElementsAre("main", "w2"));
}

TEST_F(X11, KeysReachAShellWithoutAClickAndEmptySpaceTakesNone) {
    start();
    MainWindow* w = app->main_window("main");
    focus_window(w);
    const std::string first = state().workspaces()[0].panes[0].id;
    wait_for_shell(first);

    // A click on empty sidebar space, below the rows: the terminal keeps the keys.
    auto* list = w->findChild<QWidget*>("workspace-list");
    ASSERT_NE(list, nullptr);
    const QPoint empty = list->mapToGlobal(QPoint(list->width() / 2, list->height() - 10));
    xdotool({"mousemove", "--sync", QString::number(empty.x()), QString::number(empty.y()), "click", "1"});
    spin(150);
    type("touch " + file("after-sidebar-click") + "\n");
    EXPECT_TRUE(wait_until([&] { return exists("after-sidebar-click"); }));

    // Ctrl+Alt+N: once the window system gives the new window the focus, what is typed
    // reaches its shell, without a click.
    keys("ctrl+alt+n");
    MainWindow* second = app->main_window("w2");
    ASSERT_NE(second, nullptr);
    const Workspace* fresh = nullptr;
    for (const Workspace& ws : state().workspaces())
        if (ws.window_id == "w2") fresh = &ws;
    ASSERT_TRUE(fresh && fresh->active_pane_id);
    const std::string pane = *fresh->active_pane_id;
    wait_for_shell(pane);
    focus_window(second);
    ASSERT_TRUE(wait_until([&] { return live_terminals_of(state())->view(pane)->hasFocus(); }));
    type("touch " + file("in-new-window") + "\n");
    EXPECT_TRUE(wait_until([&] { return exists("in-new-window"); }));

    // Another X client destroys the second window: it counts as closed.
    xdotool({"windowclose", QString::number(second->winId())});
    EXPECT_TRUE(wait_until([&] { return app->main_window("w2") == nullptr; }));
    EXPECT_THAT(state().open_windows, ::testing::ElementsAre("main"));
    // And the last one: korvid quits the way it does when its last window closes.
    const WId last = w->winId();
    const int rc = run_until_quit([&] { xdotool({"windowclose", QString::number(last)}); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app->shutdown_count(), 1);
}

TEST_F(X11, APressInASecondWindowMakesItCurrentBeforeTheClickActs) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")}), workspace("wb", "B", "w2", {pane("pb")})});
    start();
    MainWindow* w2 = app->main_window("w2");
    w2->move(w2->x() + 300, w2->y() + 150);
    focus_window(app->main_window("main"));
    ASSERT_EQ(state().current_window, "main");
    QWidget* add = w2->findChild<QWidget*>("new-terminal");
    ASSERT_NE(add, nullptr);
    xdotool({"windowraise", QString::number(w2->winId())});
    spin(200);
    click(add);
    EXPECT_EQ(state().current_window, "w2");
    EXPECT_EQ(state().find_workspace("wb")->panes.size(), 2u);
    EXPECT_EQ(state().find_workspace("wa")->panes.size(), 1u);
}

TEST_F(X11, QuitKeyLeavesTheStoreWithThePanesAndTheFolder) {
    QProcess korvid;
    QString wid;
    ASSERT_NO_FATAL_FAILURE(start_binary(korvid, wid));
    xdotool({"windowfocus", "--sync", wid});
    spin(1500);  // the first prompt
    keys("ctrl+shift+t");
    spin(1000);
    type("cd /tmp\n");
    spin(300);
    keys("ctrl+shift+q");
    if (korvid.state() != QProcess::NotRunning) {
        ASSERT_TRUE(korvid.waitForFinished(15000));
    }
    EXPECT_EQ(korvid.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(korvid.exitCode(), 0);

    QProcess jq;
    jq.start(
        "jq",
        {"-r", "[(.workspaces.workspaces[0].panes | length), (.paneCwds | to_entries[] | .value)] | @tsv",
         QString::fromStdString((state_dir / "korvid-native.json").string())});
    ASSERT_TRUE(jq.waitForFinished(5000));
    const QStringList fields = QString(jq.readAllStandardOutput()).trimmed().split('\t');
    ASSERT_GE(fields.size(), 3) << "[" << fields.join(" ").toStdString() << "]";
    EXPECT_EQ(fields[0], "2");
    EXPECT_TRUE(fields.contains("/tmp")) << fields.join(' ').toStdString();
}

// The desktop matches korvid's windows with its desktop entry by their class, and shows
// the icon the windows carry.
TEST_F(X11, TheWindowsClassIsTheDesktopEntrysAndItCarriesAnIcon) {
    QProcess korvid;
    QString wid;
    ASSERT_NO_FATAL_FAILURE(start_binary(korvid, wid));
    const auto property = [&](const char* name) {
        QProcess xprop;
        xprop.start("xprop", {"-id", wid, "-notype", name});
        xprop.waitForFinished(10000);
        return QString(xprop.readAllStandardOutput()).trimmed();
    };
    const QString wm_class = property("WM_CLASS");
    const QString icon = property("_NET_WM_ICON");
    ::kill(pid_t(korvid.processId()), SIGTERM);
    ASSERT_TRUE(korvid.waitForFinished(15000));

    QFile entry(qEnvironmentVariable("KORVID_SOURCE_DIR") + "/resources/desktop/korvid.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString startup_class;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n'))
        if (line.startsWith("StartupWMClass=")) startup_class = line.mid(15);
    ASSERT_FALSE(startup_class.isEmpty());
    // WM_CLASS = "instance", "class": the program's name, then the class the entry names.
    EXPECT_EQ(wm_class, "WM_CLASS = \"korvid\", \"" + startup_class + "\"");
    // xprop draws each size the window offers.
    EXPECT_TRUE(icon.contains("Icon (16 x 16)")) << icon.left(200).toStdString();
    EXPECT_TRUE(icon.contains("Icon (48 x 48)")) << icon.left(200).toStdString();
}

}  // namespace
}  // namespace korvid::testing
