// root_render [ROUNDS]: milliseconds per render of a main window whose
// workspace has 8 panes with running shells, after one notify of the state.
// Runs offscreen in a fresh configuration folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/store_file.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "ui/root/app.h"
#include "ui/root/main_window.h"
#include "ui/root/root.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir tmp;
    qputenv("HOME", tmp.path().toUtf8());
    qputenv("SHELL", "/bin/sh");
    const std::filesystem::path dir = tmp.filePath("korvid").toStdString();
    using namespace korvid;
    auto* app = new App(create_app_state(load_store_in(dir), dir, {}, nullptr));
    app->open_windows();
    AppState& state = app->state();
    for (int i = 0; i < 7; ++i) state.new_terminal();
    Root* root = app->main_window("main")->root();
    const auto settle = [&] {
        while (root->render_pending()) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    settle();
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        state.notify();
        QCoreApplication::processEvents();  // delivers changed(), which schedules the render
        QElapsedTimer t;
        t.start();
        root->render();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        settle();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("root render, 8 panes: median %.3f ms, p90 %.3f ms, min %.3f ms over %d renders\n",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front(), rounds);
    delete app;
    return 0;
}
