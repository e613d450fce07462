// Pop-out windows on a real X server (run under Xvfb): the always-on-top hint
// reaches the window system, and the Resources menu of a main window, clicked
// with xdotool as a person would, opens each kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "common/test_util.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "ui/monitors/pop_out.h"
#include "ui/root/app.h"
#include "ui/root/main_window.h"

namespace korvid::testing {
namespace {

// Runs the pop-outs on a real X server and looks at them from outside the process: xprop reads the
// window state, and xdotool moves the pointer and presses the button. SetUp builds a feed, gives
// it to an AppState and builds an App on that state, and TearDown takes them apart in the opposite
// order. On any platform plugin but xcb, SetUp skips, app stays null and no test body runs.
bool on_x11() {
    return QGuiApplication::platformName() == "xcb";
}

// Blocks for up to 10 seconds without running this application's event loop, and returns standard
// output only. A program that does not start yields an empty string.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString wm_state(QWidget* w) {
    return run("xprop", {"-id", QString::number(w->winId()), "_NET_WM_STATE"});
}

void xdotool_click(QPoint global) {
    run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y())});
    // Lets the event loop handle the pointer's move before the button goes down; run() itself
    // handles no Qt events.
    QTest::qWait(50);
    run("xdotool", {"mousedown", "1"});
    QTest::qWait(50);
    run("xdotool", {"mouseup", "1"});
}

struct X11PopOuts : ::testing::Test {
    void SetUp() override {
        if (!on_x11()) GTEST_SKIP() << "needs an X server (scripts/with-display.sh)";
        StoreData d;
        auto* state = new AppState(LoadedStore{d, std::nullopt}, dir.path().toStdString());
        feed = std::make_unique<ResourceFeed>(
            1'000'000'000u, std::make_shared<SharedSampler>(SystemRoots{"/nonexistent", "/nonexistent"}));
        state->resources = feed.get();
        state->open_windows.clear();
        app = std::make_unique<App>(state);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped, and then there is nothing to
        // take apart.
        if (!app) return;
        for (auto& [k, w] : app->state().popouts) delete w.data();
        for (MainWindow* w : app->main_windows()) {
            w->release_terminal_views();
            delete w;
        }
        // The state holds a plain pointer to the feed, so the App with its state goes first and
        // the feed after it.
        app.reset();
        feed.reset();
    }
    AppState& state() { return app->state(); }

    QTemporaryDir dir;
    std::unique_ptr<ResourceFeed> feed;
    std::unique_ptr<App> app;
};

TEST_F(X11PopOuts, OnTopHintReachesTheWindowSystem) {
    open_pop_out(state(), PopOutKind::Cpu);
    QWidget* cpu = state().popouts.at(PopOutKind::Cpu);
    ASSERT_NE(cpu, nullptr);
    // The window manager keeps _NET_WM_STATE for windows that are on screen, so the property is
    // read only after the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cpu));
    EXPECT_TRUE(wm_state(cpu).contains("_NET_WM_STATE_ABOVE")) << wm_state(cpu).toStdString();

    state().store.settings.resources.popout_always_on_top = false;
    open_pop_out(state(), PopOutKind::Ram);
    QWidget* ram = state().popouts.at(PopOutKind::Ram);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ram));
    EXPECT_FALSE(wm_state(ram).contains("_NET_WM_STATE_ABOVE")) << wm_state(ram).toStdString();
    EXPECT_TRUE(wm_state(cpu).contains("_NET_WM_STATE_ABOVE")) << "an open window keeps its kind";
}

TEST_F(X11PopOuts, ResourcesMenuOpensEachKind) {
    MainWindow* main = app->open_main_window("main");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QMenuBar* bar = main->menuBar();
    QAction* resources = nullptr;
    // The menu is found by the text a user sees, so a renamed menu fails at the assertion below.
    for (QAction* a : bar->actions())
        if (a->text() == "Resources") resources = a;
    ASSERT_NE(resources, nullptr);
    QMenu* menu = resources->menu();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::pair<QString, PopOutKind>> items{
        {"Pop Out Resources Summary", PopOutKind::Summary},
        {"Pop Out CPU", PopOutKind::Cpu},
        {"Pop Out CPU and RAM", PopOutKind::CpuRam},
        {"Pop Out RAM", PopOutKind::Ram},
        {"Pop Out Disk I/O", PopOutKind::Disk},
        {"Pop Out Network I/O", PopOutKind::Net},
        {"Processes", PopOutKind::Processes},
    };
    for (const auto& [text, kind] : items) {
        SCOPED_TRACE(text.toStdString());
        // The pop-outs of earlier passes stay open, so the main window is made active again before
        // its menu bar is clicked.
        main->activateWindow();
        QTest::qWait(50);
        // actionGeometry() is relative to the bar, while xdotool needs a position on the screen.
        xdotool_click(bar->mapToGlobal(bar->actionGeometry(resources).center()));
        ASSERT_TRUE(wait_until([&] { return menu->isVisible(); })) << "the menu opens";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::qWait(100);
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text) item = a;
        ASSERT_NE(item, nullptr);
        xdotool_click(menu->mapToGlobal(menu->actionGeometry(item).center()));
        // The map entry alone is not enough: the pointer in it must be non-null and the window
        // visible.
        ASSERT_TRUE(wait_until([&, kind = kind] {
            auto it = state().popouts.find(kind);
            return it != state().popouts.end() && it->second && it->second->isVisible();
        })) << "the window of the kind opens";
        EXPECT_EQ(state().popouts.at(kind)->windowTitle(), QString::fromUtf8(pop_out_params(kind).title));
        // Waits for the menu to close, since the next pass takes a visible menu as proof that its
        // own click opened it.
        EXPECT_TRUE(wait_until([&] { return !menu->isVisible(); })) << "the menu closed";
    }
}

}  // namespace
}  // namespace korvid::testing
