// settings_apply: how long a settings change takes to reach 16 running terminals.
// Starts korvid in a temporary configuration with 16 panes in one window (real
// shells), then times, over many rounds, the setter call (store, apply to every
// terminal) and the whole turn up to every window painted again, for a theme
// switch and for a font-size step. Prints milliseconds (median and worst).

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "model/store_file.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "state/live_terminals.h"
#include "state/settings_changes.h"
#include "ui/root/app.h"
#include "ui/root/main_window.h"
#include "ui/settings/settings_page.h"

using namespace korvid;

namespace {

// Runs the event loop several times over, so that work which one pass posts, such as a render and
// then its paint, is handled by a later one.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
}

// Sorts its own copies; both need at least one sample. The two lists are sorted apart, so the
// worst apply and the worst turn may come from different rounds.
void report(const char* name, std::vector<double> apply, std::vector<double> turn) {
    std::sort(apply.begin(), apply.end());
    std::sort(turn.begin(), turn.end());
    std::printf(
        "%-22s apply median %6.2f ms  worst %6.2f ms | to repainted median %6.2f ms  worst %6.2f ms\n", name,
        apply[apply.size() / 2], apply.back(), turn[turn.size() / 2], turn.back());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir tmp;
    const std::filesystem::path root = tmp.path().toStdString();
    std::filesystem::create_directories(root / "cfg");
    std::filesystem::create_directories(root / "home");
    // The environment is set before the state is created, so that the shells inherit the temporary
    // folders and /bin/sh.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "cfg").string()));
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    qputenv("SHELL", "/bin/sh");
    const std::filesystem::path dir = root / "cfg" / "korvid";

    StoreData data;
    PersistedWorkspaces pw;
    Workspace w;
    w.id = "ws";
    w.name = "Bench";
    w.window_id = "main";
    for (int i = 0; i < 16; ++i) {
        Pane p;
        p.id = "p" + std::to_string(i);
        w.panes.push_back(p);
    }
    w.active_pane_id = "p0";
    pw.workspaces = {w};
    data.workspaces = pw;
    // The store goes through the file and is loaded back below, so the panes come up from a saved
    // configuration.
    if (!write_store(dir, data).ok()) return 1;

    register_settings_page();
    AppState* state = create_app_state(load_store_in(dir), dir, {}, nullptr);
    auto* app = new App(state);
    app->open_windows();
    for (MainWindow* mw : app->main_windows()) {
        mw->resize(1600, 1000);
        mw->show();
    }
    LiveTerminals* shells = live_terminals_of(*state);
    QElapsedTimer wait;
    // Waits at most 10 seconds for the 16 shells, then goes on with those there are; the count
    // printed next shows whether the run is complete.
    wait.start();
    while ((!shells || shells->running_shell_pids().size() < 16) && wait.elapsed() < 10000) settle();
    std::printf("running terminals: %zu\n", shells ? shells->running_shell_pids().size() : 0);

    settle();

    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    std::vector<double> apply, turn;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // Even rounds ask for Light and odd ones for Dark, so each round after the first is a real
        // switch.
        set_theme(*state, i % 2 ? ThemeMode::Dark : ThemeMode::Light);
        apply.push_back(double(t.nsecsElapsed()) / 1e6);
        settle();
        // Paints each window at once, inside the timed span, instead of leaving it to a later pass
        // of the event loop. The turn therefore includes the apply time, read from the same timer.
        for (MainWindow* mw : app->main_windows()) mw->repaint();
        turn.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("theme switch", apply, turn);
    apply.clear();
    turn.clear();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // Steps up and back in turn, so the size stays within one step of its start and does not
        // drift towards a limit over many rounds.
        if (i % 2)
            decrease_font_size(*state);
        else
            increase_font_size(*state);
        apply.push_back(double(t.nsecsElapsed()) / 1e6);
        settle();
        for (MainWindow* mw : app->main_windows()) mw->repaint();
        turn.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("font-size step", apply, turn);
    // Cancelled while the state is still there to reach; the store lies in the temporary folder,
    // so the settings left by the rounds need no saving.
    state->save_task.cancel();
    delete app;
    return 0;
}
