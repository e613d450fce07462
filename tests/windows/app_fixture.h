#pragma once
// A running korvid inside the test: a temporary configuration and home
// folder, the store written by the test, real shells, and the event loop run
// until korvid quits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "common/test_util.h"
#include "model/store_file.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "state/live_terminals.h"
#include "ui/root/app.h"
#include "ui/root/main_window.h"
#include "ui/root/root.h"

namespace korvid::testing {

inline Pane pane(std::string id, std::string name = {}) {
    Pane p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.color = PaneColor::Cyan;
    return p;
}

inline Workspace workspace(std::string id, std::string name, std::string window, std::vector<Pane> panes) {
    Workspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    w.window_id = std::move(window);
    w.panes = std::move(panes);
    if (!w.panes.empty()) w.active_pane_id = w.panes.front().id;
    return w;
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root_dir = tmp.path().toStdString();
        std::filesystem::create_directories(root_dir / "home");
        std::filesystem::create_directories(root_dir / "cfg");
        state_dir = root_dir / "cfg" / "korvid";
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root_dir / "cfg").string()));
        qputenv("HOME", QByteArray::fromStdString((root_dir / "home").string()));
        if (shell.empty()) shell = "/bin/bash";
        qputenv("SHELL", QByteArray::fromStdString(shell));
    }

    void TearDown() override {
        delete app.data();
        QTest::qWait(1);
    }

    // Writes a store holding these workspaces (and whatever else `edit` adds).
    void write_workspaces(std::vector<Workspace> list, const std::function<void(StoreData&)>& edit = {}) {
        StoreData data;
        PersistedWorkspaces p;
        p.workspaces = std::move(list);
        data.workspaces = std::move(p);
        if (edit) edit(data);
        ASSERT_TRUE(write_store(state_dir, data).ok());
    }

    // The state and the App, without windows yet.
    App& make_app() {
        AppState* state = create_app_state(load_store_in(state_dir), state_dir, {}, nullptr);
        app = new App(state);
        return *app;
    }

    // Starts korvid as start-up does: the state, then one window per window id.
    App& start() {
        make_app();
        app->open_windows();
        return *app;
    }

    AppState& state() { return app->state(); }

    // Lets every window's pending render run.
    void settle() {
        spin(20);
        wait_until([&] {
            for (MainWindow* w : app->main_windows())
                if (w->root()->render_pending()) return false;
            return true;
        });
        spin(20);
    }

    // Writes an executable script into the test's folder and makes it the shell the next
    // panes start.
    void use_shell_script(const QString& name, const QByteArray& body) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("SHELL", path.toUtf8());
    }

    std::vector<std::string> window_ids_shown() const {
        std::vector<std::string> out;
        for (MainWindow* w : app->main_windows()) out.push_back(w->window_id());
        return out;
    }

    // Runs the event loop, with `steps` as its first task, until korvid quits
    // (returns 0) or the time runs out (returns 99).
    int run_until_quit(const std::function<void()>& steps, int timeout_ms = 15000) {
        QTimer::singleShot(0, qApp, steps);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(timeout_ms);
        return QCoreApplication::exec();
    }

    nlohmann::json read_store() const {
        std::ifstream in(state_dir / "korvid-native.json");
        if (!in) return nullptr;
        return nlohmann::json::parse(in, nullptr, false);
    }

    QTemporaryDir tmp;
    std::filesystem::path root_dir, state_dir;
    std::string shell;
    QPointer<App> app;
};

}  // namespace korvid::testing
