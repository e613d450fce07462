// korvid's windows under a window manager (openbox on an X server of the test's own, smaller
// than korvid's first window): what korvid opens is seen, above its pop-outs that stay on
// top, and a window too large for the screen fits it with its frame.
#include <gmock/gmock.h>

#include <QFileDialog>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <algorithm>

#include "common/window_pointer.h"
#include "ui/monitors/pop_out.h"
#include "ui/parts/popover.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The windows the window manager manages, from the bottom of its stack to the top.
std::vector<WId> stacking() {
    const QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<WId> ids;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0) return ids;
    for (const QString& id : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(WId(id.trimmed().toULongLong(nullptr, 16)));
    return ids;
}

// The place of the window in the stack (higher is nearer the front); -1 when not listed.
int stack_place(WId id) {
    const std::vector<WId> ids = stacking();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

bool window_manager_runs() {
    return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

class UnderWindowManager : public AppFixture {
protected:
    // One openbox for all the tests: a window manager that ended leaves its mark on the
    // screen, and the next test would take it for a running one.
    static void SetUpTestSuite() {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY")) return;
        if (window_manager_runs() || QStandardPaths::findExecutable("openbox").isEmpty()) return;
        wm = new QProcess;
        wm->start("openbox", {"--sm-disable"});
        if (wm->waitForStarted()) wait_until(window_manager_runs, 10000);
    }
    static void TearDownTestSuite() {
        if (!wm) return;
        wm->terminate();
        wm->waitForFinished(5000);
        delete wm;
        wm = nullptr;
    }
    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!window_manager_runs()) GTEST_SKIP() << "needs a window manager (openbox)";
        AppFixture::SetUp();
    }
    void TearDown() override {
        if (app)
            for (auto& [kind, w] : state().popouts) delete w.data();
        AppFixture::TearDown();
    }
    QWidget* pop_out(PopOutKind kind) {
        open_pop_out(state(), kind);
        QWidget* w = state().popouts.at(kind);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // The window with its frame lies in the usable part of its screen.
    static bool frame_fits(QWidget* w) {
        return w->screen()->availableGeometry().contains(w->frameGeometry());
    }
    static void click(QWidget* w) {
        const QPoint p = w->mapToGlobal(w->rect().center());
        run("xdotool", {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        spin(150);
    }

    static inline QProcess* wm = nullptr;
};

// "Choose folder…" of a workspace's menu, clicked while the Resources summary (on top, in
// the middle of the screen) is open: the folder prompt belongs to the main window and
// opens in front of the summary.
TEST_F(UnderWindowManager, FolderPromptOpensAboveThePopOut) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")})});
    start();
    MainWindow* main = app->main_window("main");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QWidget* summary = pop_out(PopOutKind::Summary);
    ASSERT_TRUE(summary->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(wait_until([&] { return stack_place(summary->winId()) > stack_place(main->winId()); }));

    QWidget* dots = main->findChild<QWidget*>("ws-menu:0");
    ASSERT_NE(dots, nullptr);
    click(dots);
    QWidget* choose = nullptr;
    ASSERT_TRUE(wait_until([&] {
        choose = main->findChild<QWidget*>("m-folder");
        return choose && choose->isVisible();
    }));
    click(choose);
    QFileDialog* prompt = nullptr;
    ASSERT_TRUE(wait_until([&] {
        prompt = main->findChild<QFileDialog*>("folder-prompt");
        return prompt && prompt->isVisible();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    EXPECT_EQ(prompt->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_TRUE(wait_until([&] { return stack_place(prompt->winId()) > stack_place(summary->winId()); }))
        << "prompt " << stack_place(prompt->winId()) << ", summary " << stack_place(summary->winId());
    prompt->reject();
}

// A second korvid on the same store, started while the first one shows its summary in the
// middle of the screen: its "korvid is already running." box is in front of the summary,
// and closing it ends that second korvid.
TEST_F(UnderWindowManager, AlreadyRunningBoxOfASecondStartIsAboveThePopOut) {
    write_workspaces({workspace("wa", "A", "main", {pane("pa")})});
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->main_window("main")));
    // This korvid holds the store, as a running one does.
    StoreLock::Outcome held = StoreLock::acquire(state_dir);
    ASSERT_EQ(held.kind, StoreLock::Outcome::Held);
    QWidget* summary = pop_out(PopOutKind::Summary);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((root_dir / "cfg").string()));
    env.insert("HOME", QString::fromStdString((root_dir / "home").string()));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(KORVID_BIN, {});
    ASSERT_TRUE(second.waitForStarted());
    WId box = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            const QString found =
                run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(second.processId())});
            box = WId(found.split('\n').first().trimmed().toULongLong());
            return box != 0 && stack_place(box) >= 0;
        },
        20000))
        << "the second korvid shows a window";
    EXPECT_TRUE(wait_until([&] { return stack_place(box) > stack_place(summary->winId()); }))
        << "box " << stack_place(box) << ", summary " << stack_place(summary->winId());
    EXPECT_TRUE(run("xprop", {"-id", QString::number(box), "WM_NAME"}).contains("korvid"));

    // Its button, by the keys, as the user would once it has the focus.
    run("xdotool", {"windowactivate", "--sync", QString::number(box)});
    run("xdotool", {"key", "--window", QString::number(box), "Return"});
    ASSERT_TRUE(wait_until([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 1);
}

// A first start on a screen smaller than the default window, and a stored rectangle larger
// than the screen: the main window, with its frame, lies in the screen's usable area; so
// does the summary, taller than the screen.
TEST_F(UnderWindowManager, WindowsLargerThanTheScreenFitItWithTheirFrame) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(screen.height(), 800) << "run on a screen smaller than the default window";
    struct Case {
        const char* name;
        std::optional<WindowBounds> stored;
    };
    const std::vector<Case> cases{
        {"the default", std::nullopt},
        {"a stored rectangle larger than the screen", WindowBounds{20, 10, 1500, 950, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete app.data();
        write_workspaces({workspace("wa", "A", "main", {pane("pa")})}, [&](StoreData& d) {
            if (c.stored) d.window_bounds["main"] = *c.stored;
        });
        start();
        MainWindow* main = app->main_window("main");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        EXPECT_TRUE(wait_until([&] { return frame_fits(main); }))
            << "frame " << main->frameGeometry().width() << "x" << main->frameGeometry().height() << " at "
            << main->frameGeometry().x() << "," << main->frameGeometry().y();
        // The footer's settings button, at the bottom of the sidebar, is on the screen.
        QWidget* settings = main->findChild<QWidget*>("open-settings");
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(screen.contains(QRect(settings->mapToGlobal(QPoint(0, 0)), settings->size())));
    }
    QWidget* summary = pop_out(PopOutKind::Summary);
    EXPECT_TRUE(wait_until([&] { return frame_fits(summary); }));
}

}  // namespace
}  // namespace korvid::testing
