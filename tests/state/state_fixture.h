#pragma once
// A small store and a fake shell host for the application-state tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <set>

#include "state/app_state.h"

namespace korvid::testing {

// Records what the state asks of the shells; "runs" a shell for every pane
// of every unparked workspace when asked to start the missing ones.
class FakeShellHost : public ShellHost {
public:
    void start_missing_shells(AppState& state) override {
        ++start_calls;
        for (const auto& w : state.workspaces())
            if (!w.parked)
                for (const auto& p : w.panes) running.insert(p.id);
    }
    void kill_shells(const std::vector<std::string>& pane_ids) override {
        for (const auto& id : pane_ids)
            if (running.erase(id)) killed.push_back(id);
    }
    bool has_shell(const std::string& pane_id) const override { return running.count(pane_id) > 0; }
    void refresh_pane_cwds(AppState& state) override {
        ++refresh_calls;
        for (const auto& id : running) state.store.pane_cwds[id] = "/now/" + id;
    }

    int start_calls = 0;
    int refresh_calls = 0;
    std::set<std::string> running;
    std::vector<std::string> killed;
};

inline Pane pane(std::string id, std::optional<PaneColor> color = std::nullopt) {
    Pane p;
    p.id = std::move(id);
    p.color = color;
    return p;
}

inline Workspace workspace(std::string id, std::string window, std::vector<Pane> panes,
                           std::optional<std::string> active, bool parked = false) {
    Workspace w;
    w.id = std::move(id);
    w.name = "Name " + w.id;
    w.window_id = std::move(window);
    w.panes = std::move(panes);
    w.active_pane_id = std::move(active);
    w.parked = parked;
    return w;
}

// wa (main): pa1 cyan, pa2 green (active), pa3 none; wb (main): pb1 (active);
// wc (w2, parked): pc1 (active). main -> wa, w2 -> wc. Folders for pa1, pa2, pc1.
inline StoreData sample_store() {
    StoreData d;
    PersistedWorkspaces pw;
    pw.workspaces = {
        workspace("wa", "main", {pane("pa1", PaneColor::Cyan), pane("pa2", PaneColor::Green), pane("pa3")}, "pa2"),
        workspace("wb", "main", {pane("pb1")}, "pb1"),
        workspace("wc", "w2", {pane("pc1")}, "pc1", true),
    };
    pw.active_by_window = {{"main", "wa"}, {"w2", "wc"}};
    d.workspaces = pw;
    d.pane_cwds = {{"pa1", "/tmp"}, {"pa2", "/srv"}, {"pc1", "/x"}};
    return d;
}

// One application state over a store, with a fake host, saving into a
// temporary folder.
struct StateUnderTest {
    explicit StateUnderTest(StoreData data = sample_store()) {
        state = std::make_unique<AppState>(LoadedStore{std::move(data), std::nullopt}, dir.path().toStdString());
        state->set_shell_host(&host);
        host.start_missing_shells(*state);
        host.start_calls = 0;
        QCoreApplication::processEvents();
    }
    bool notified() const { return state->notify_pending(); }
    bool save_scheduled() const { return state->save_task.active(); }

    QTemporaryDir dir;
    FakeShellHost host;
    std::unique_ptr<AppState> state;
};

// One row of an operation table: the call on a fresh sample state, what must
// hold after it, and whether it notified and scheduled the save.
struct OpRow {
    const char* name;
    std::function<void(AppState&)> call;
    std::function<void(const StateUnderTest&)> check;
    bool notifies;
    bool saves;
    std::function<void(AppState&)> before = [](AppState&) {};
};

inline void run_rows(const std::vector<OpRow>& rows, const std::function<StoreData()>& make = sample_store) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StateUnderTest t(make());
        row.before(*t.state);
        QCoreApplication::processEvents();
        t.state->save_task.cancel();
        row.call(*t.state);
        row.check(t);
        EXPECT_EQ(t.notified(), row.notifies);
        EXPECT_EQ(t.save_scheduled(), row.saves);
    }
}

inline const Workspace& ws(const StateUnderTest& t, const std::string& id) {
    const Workspace* w = t.state->find_workspace(id);
    if (!w) throw std::runtime_error("no workspace " + id);
    return *w;
}

inline std::vector<std::string> pane_ids(const Workspace& w) {
    std::vector<std::string> out;
    for (const auto& p : w.panes) out.push_back(p.id);
    return out;
}

inline const std::string& active_of(const StateUnderTest& t, const std::string& window) {
    return t.state->store.workspaces->active_by_window.at(window);
}

}  // namespace korvid::testing
