// new_terminal_bench [--workspaces W] [--panes P] [--rounds R] [--pieces N] [--quiet-ms Q]: the UI thread's
// time for one Ctrl+Shift+T in a main window whose store holds W workspaces of P live panes (50 x 4, bash),
// and how long that store took to start. Each round triggers the window's New Terminal action and times it
// (the action: the pane added and its shell started), then processes events until the new pane's view has
// painted (the render, the layout and the first paint that follow it); the new pane is closed again before
// the next round, that close timed too. The rounds begin Q ms (3000) after the window has shown, once the
// shells are quiet. Then N starts are taken apart: counting korvid's descriptors, opening a PTY, starting the
// program on it, making the view and dropping it, each timed alone. Runs offscreen in a fresh configuration
// folder unless QT_QPA_PLATFORM says otherwise.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "model/store_file.h"
#include "shell/descriptors.h"
#include "shell/launch_plan.h"
#include "shell/shell_process.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "state/terminal_settings.h"
#include "terminal-view/widgets/view.h"
#include "theme/global_theme.h"
#include "ui/root/actions.h"
#include "ui/root/app.h"
#include "ui/root/main_window.h"
#include "ui/root/root.h"

namespace {

std::string store_json(int workspaces, int panes) {
    std::string ws;
    for (int w = 0; w < workspaces; ++w) {
        std::string ps;
        for (int p = 0; p < panes; ++p) {
            if (p) ps += ",";
            ps += "{\"id\": \"p" + std::to_string(w) + "x" + std::to_string(p) +
                  "\", \"name\": \"\", \"note\": \"\", \"color\": \"cyan\"}";
        }
        if (w) ws += ",";
        ws += "{\"id\": \"w" + std::to_string(w) + "\", \"name\": \"Workspace " + std::to_string(w + 1) +
              "\", \"windowId\": \"main\", \"parked\": false, \"folder\": \"\", \"layout\": \"auto\", "
              "\"split\": null, \"panes\": [" +
              ps + "], \"activePaneId\": \"p" + std::to_string(w) + "x0\"}";
    }
    return "{\"settings\": {\"updates\": {\"autoCheck\": false}}, \"workspaces\": {\"workspaces\": [" + ws +
           "], \"activeByWindow\": {\"main\": \"w0\"}}}";
}

// Counts paints of terminal views, to see the new pane drawn.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && qobject_cast<korvid::TerminalView*>(o)) ++paints;
        return false;
    }
};

double ms_since(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The calling thread's CPU time in ms: on a busy machine it shows the UI thread's own
// work where the wall clock also counts the time other processes held the CPU.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int workspaces = 50, panes = 4, rounds = 15, pieces = 15, quiet_ms = 3000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--workspaces")) workspaces = std::max(1, atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--panes")) panes = std::max(1, atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pieces")) pieces = std::max(0, atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--quiet-ms")) quiet_ms = std::max(0, atoi(argv[i + 1]));
    }
    QApplication qapp(argc, argv);
    QTemporaryDir tmp;
    qputenv("HOME", tmp.path().toUtf8());
    qputenv("SHELL", "/bin/bash");
    const std::filesystem::path dir = tmp.filePath("korvid").toStdString();
    std::filesystem::create_directories(dir);
    {
        QFile f(QString::fromStdString((dir / "korvid-native.json").string()));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QByteArray::fromStdString(store_json(workspaces, panes)));
    }
    using namespace korvid;
    PaintWatch watch;
    qapp.installEventFilter(&watch);

    QElapsedTimer start;
    start.start();
    auto* app = new App(create_app_state(load_store_in(dir), dir, {}, nullptr));
    const double state_ms = ms_since(start);
    app->open_windows();
    MainWindow* window = app->main_window("main");
    Root* root = window->root();
    const auto settle_until = [&](int paints_wanted) {
        while (root->render_pending() || watch.paints < paints_wanted) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    settle_until(1);
    const double shown_ms = ms_since(start);
    const int live = workspaces * panes;
    std::printf(
        "start with %d live panes: shells and views %.1f ms (%.2f ms a pane), window painted %.1f ms\n", live,
        state_ms, state_ms / live, shown_ms);

    // The shells read their profiles for a while after the window shows; the rounds
    // start once they are quiet, so that they time korvid and not the shells' start.
    {
        QEventLoop quiet;
        QTimer::singleShot(quiet_ms, &quiet, &QEventLoop::quit);
        quiet.exec();
    }

    QAction* new_terminal = window->actions()->action(ActionId::NewTerminal);
    std::vector<double> action_ms, painted_ms, action_cpu_ms, close_ms;
    for (int r = 0; r < rounds; ++r) {
        settle_until(0);
        const int paints = watch.paints;
        QElapsedTimer t;
        t.start();
        const double cpu = thread_cpu_ms();
        new_terminal->trigger();
        action_ms.push_back(ms_since(t));
        action_cpu_ms.push_back(thread_cpu_ms() - cpu);
        settle_until(paints + 1);
        painted_ms.push_back(ms_since(t));
        // Closed through the state, so that a profile of the action shows only new terminals.
        AppState& state = app->state();
        const Workspace* active = state.find_workspace(*state.active_workspace_id("main"));
        QElapsedTimer closing;
        closing.start();
        state.close_pane(*active->active_pane_id);
        close_ms.push_back(ms_since(closing));
        // Its view goes as the event loop would take it: this loop of the bench's own
        // never lets deferred deletes run, and views left over would pile up round by round.
        settle_until(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    settle_until(0);

    // The pieces of one start, each timed alone among the live panes.
    const ShellLaunch plan =
        plan_shell_launch(QStringLiteral("/bin/bash"), false, current_environment(), tmp.path(), {});
    const TerminalConfig config =
        terminal_config_from_settings(app->state().store.settings.terminal, current_theme());
    std::vector<double> refusal_ms, open_ms, spawn_ms, view_ms, drop_ms;
    for (int r = 0; r < pieces; ++r) {
        QElapsedTimer t;
        t.start();
        (void)current_descriptor_refusal();
        refusal_ms.push_back(ms_since(t));
        t.restart();
        Result<Pty> pty = Pty::open(PtySize{});
        open_ms.push_back(ms_since(t));
        if (!pty) return 1;
        t.restart();
        Result<ChildProcess> child = pty->spawn(to_command(plan));
        spawn_ms.push_back(ms_since(t));
        if (!child) return 1;
        auto reader = pty->clone_reader();
        auto writer = pty->take_writer();
        pty->release_slave();
        if (!reader || !writer) return 1;
        t.restart();
        auto* view = new TerminalView(std::move(writer).value(), std::move(reader).value(), config);
        view_ms.push_back(ms_since(t));
        child->kill();
        t.restart();
        delete view;
        drop_ms.push_back(ms_since(t));
        settle_until(0);
    }
    if (pieces > 0)
        std::printf(
            "one start's pieces with %d live panes (medians): descriptor count %.3f ms, PTY open %.3f ms, "
            "program started %.3f ms, view made %.3f ms, view dropped %.3f ms\n",
            live, median(refusal_ms), median(open_ms), median(spawn_ms), median(view_ms), median(drop_ms));
    std::printf(
        "ctrl+shift+t with %d live panes: action %.2f ms, to the new pane painted %.2f ms "
        "(medians of %d; min %.2f / %.2f)\n",
        live, median(action_ms), median(painted_ms), rounds,
        *std::min_element(action_ms.begin(), action_ms.end()),
        *std::min_element(painted_ms.begin(), painted_ms.end()));
    std::printf(
        "ctrl+shift+t with %d live panes: the action's CPU time on the UI thread %.2f ms (median of %d)\n",
        live, median(action_cpu_ms), rounds);
    std::printf("closing the new pane again (its shell stopped and reaped): %.2f ms (median of %d)\n",
                median(close_ms), rounds);
    delete app;
    return 0;
}
