/*
 * Runs the pane grid the way a window does, so that tests can press real widgets and read the
 * state back. A test calls start() after SetUp; from then on each changed signal of the state
 * leads to render(), which takes a fresh snapshot() and hands it to render_panes. Helpers find
 * widgets by element id, and settle() has to run before a test reads what a queued notify brings
 * about. TearDown takes the window down before the state it draws.
 */
#pragma once
// A main area over a real application state: /bin/sh shells on real PTYs, the
// store in a temporary folder (HOME and XDG_CONFIG_HOME point there too), the
// window snapshot built by hand the way the window root builds it, and a
// render after every change of the state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "common/test_util.h"
#include "state/app_state.h"
#include "state/construction.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "theme/theme.h"
#include "ui/glue/platform.h"
#include "ui/glue/window_snapshot.h"
#include "ui/panes/pane_grid.h"
#include "ui/panes/pane_widget.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/element_id.h"
#include "ui/parts/popover.h"
#include "ui/text_input/text_input.h"

namespace korvid::testing {

// Upper limit in milliseconds for conditions that wait on a real shell, which starts and exits in
// its own time.
constexpr int kShellWaitMs = 20000;

// Passing std::nullopt as the colour gives a pane without one, which is different from leaving the
// argument out (blue).
inline Pane make_pane(std::string id, std::optional<PaneColor> color = PaneColor::Blue, std::string name = {},
                      std::string note = {}) {
    Pane p;
    p.id = std::move(id);
    p.color = color;
    p.name = std::move(name);
    p.note = std::move(note);
    return p;
}

inline Workspace make_workspace(std::string id, std::vector<Pane> panes, LayoutKind layout = LayoutKind::Auto,
                                std::optional<double> split = std::nullopt, bool parked = false,
                                std::string window = "main") {
    Workspace w;
    w.id = std::move(id);
    // Reads w.id because id was moved from on the line before: "w1" gives "Project w1".
    w.name = "Project " + w.id;
    w.window_id = std::move(window);
    w.layout = layout;
    w.split = split;
    w.parked = parked;
    w.panes = std::move(panes);
    // The first pane becomes the active one; a workspace without panes keeps the default
    // active_pane_id.
    if (!w.panes.empty()) w.active_pane_id = w.panes.front().id;
    return w;
}

class PaneGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        saved_home_ = qgetenv("HOME");
        saved_xdg_ = qgetenv("XDG_CONFIG_HOME");
        QDir().mkpath(tmp_.path() + "/home");
        QDir().mkpath(tmp_.path() + "/config");
        // Both variables must point into the temporary folder before start() creates the state, so
        // that nothing looked up through them there reaches the user's own files.
        qputenv("HOME", (tmp_.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (tmp_.path() + "/config").toUtf8());
        state_dir_ = tmp_.path() + "/state";
        // The fixture keeps its own reference, so a test can read what was recorded, such as
        // services_->revealed, after the calls.
        services_ = std::make_shared<RecordingPlatformServices>();
        set_platform_services(services_);
    }

    // The order matters. The connections made in start() have the window as their context, so
    // destroying it ends them before the state goes away. The shells are reached through the state
    // and are killed while it still exists. state_ stays null in a test that never called start().
    void TearDown() override {
        window_.reset();
        if (state_) {
            if (auto* shells = live_terminals_of(*state_)) shells->kill_all();
            delete state_;
        }
        qputenv("HOME", saved_home_);
        qputenv("XDG_CONFIG_HOME", saved_xdg_);
    }

    // Starts the state over the workspaces (the first is window "main"'s active
    // one) and shows the main area in a 1000 x 640 window.
    AppState& start(std::vector<Workspace> workspaces, int width = 1000, int height = 640,
                    const std::string& shell = "/bin/sh") {
        StoreData data;
        data.settings.terminal.shell = shell;
        PersistedWorkspaces pw;
        pw.workspaces = std::move(workspaces);
        // An empty list leaves "main" without an active workspace.
        if (!pw.workspaces.empty()) pw.active_by_window["main"] = pw.workspaces.front().id;
        data.workspaces = pw;
        state_ = create_app_state(LoadedStore{std::move(data), std::nullopt}, state_dir_.toStdString(), {});
        state_->register_window("main");
        window_ = std::make_unique<QWidget>();
        window_->resize(width, height);
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        area_ = new PanesView(window_.get());
        column->addWidget(area_);
        // With the window as context object, the connection ends when the window is destroyed, so
        // no late notify can call render() on a deleted area.
        QObject::connect(state_, &Entity::changed, window_.get(), [this] { render(); });
        // As the window's root does: a restarted or retried shell takes its pane's place now.
        QObject::connect(state_, &AppState::terminal_replaced, window_.get(), [this](const std::string& id) {
            if (PaneWidget* pane = area_->pane_widget(id)) pane->show_terminal(view_of(id));
        });
        // Rendered once so that the window has its content when shown, and again after exposure,
        // when it has its real geometry.
        render();
        window_->show();
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        render();
        return *state_;
    }

    WindowSnapshot snapshot() {
        WindowSnapshot s;
        AppState& st = *state_;
        s.window_id = "main";
        if (auto id = st.active_workspace_id("main"))
            if (const Workspace* w = st.find_workspace(*id)) s.active_workspace = *w;
        for (const auto& w : st.workspaces())
            if (w.window_id == "main") s.window_workspaces.push_back(w);
        if (st.popover && st.popover_window == "main") s.popover = st.popover;
        s.open_windows = st.open_windows;
        s.settings = st.store.settings;
        s.pane_editor = editor_inputs;
        s.update_status = st.update_status;
        s.update_route = st.update_route();
        // Folders are looked up for a parked workspace only; otherwise pane_folders stays empty.
        if (s.active_workspace && s.active_workspace->parked)
            for (const auto& p : s.active_workspace->panes)
                if (auto f = pane_folder(st, p.id)) s.pane_folders[p.id] = *f;
        if (auto* shells = live_terminals_of(st)) {
            // A pane whose terminal is gone gets no entry here, and the grid then leaves its slot
            // empty.
            for (const auto& [id, live] : shells->terminals()) s.terminal_views[id] = live.view();
            s.pane_notices = shells->pane_notices();
        }
        s.focused_panes = focused_panes;
        s.show_update_banner = st.open_windows.empty() || st.open_windows.front() == "main";
        s.sidebar_hidden = st.sidebar_hidden.contains("main");
        // The contains() test comes first because at() throws for a window without an entry.
        s.settings_open = st.settings_open.contains("main") && st.settings_open.at("main");
        return s;
    }

    void render() {
        if (!state_ || !area_) return;
        // Counts the renders that really ran, not the calls turned away above.
        ++renders_;
        render_panes(*area_, snapshot(), theme_, *state_);
    }

    template <class W = QWidget>
    W* find(const QString& id) {
        return find_element<W>(window_.get(), id);
    }
    // The element, visible; fails the test when it is missing or hidden.
    template <class W = QWidget>
    W* shown(const QString& id) {
        W* w = find<W>(id);
        EXPECT_NE(w, nullptr) << id.toStdString();
        if (w) {
            EXPECT_TRUE(w->isVisibleTo(window_.get())) << id.toStdString();
        }
        return w;
    }
    bool is_shown(const QString& id) {
        QWidget* w = find(id);
        // Visibility is judged relative to the window, so a hidden parent in between counts as
        // hidden; a missing element gives false too.
        return w && w->isVisibleTo(window_.get());
    }

    // A default pos makes QTest click the centre of the widget. A null widget fails the test but
    // returns only from this helper.
    void click(QWidget* w, QPoint pos = {}) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, pos);
        settle();
    }
    // Lets the coalesced notifies and the renders run.
    void settle() {
        // One round can post further events, such as the notify that leads to a render, so several
        // are run.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // A missing workspace fails the test and yields an empty one instead of a null dereference.
    // Take a copy to compare against a later state, as the reference is into the live one.
    const Workspace& ws(const std::string& id) {
        const Workspace* w = state_->find_workspace(id);
        EXPECT_NE(w, nullptr) << id;
        static Workspace none;
        return w ? *w : none;
    }
    TerminalView* view_of(const std::string& pane_id) { return live_terminals_of(*state_)->view(pane_id); }
    // Gives 0 when the pane has no live terminal, which tests use to see that a closed pane's
    // shell is gone.
    pid_t pid_of(const std::string& pane_id) {
        const auto& t = live_terminals_of(*state_)->terminals();
        auto it = t.find(pane_id);
        return it == t.end() ? 0 : it->second.child().pid();
    }
    // Empty while the file can't be opened, so it can be polled until the delayed save has
    // happened.
    QString store_text() {
        QFile f(state_dir_ + "/korvid-native.json");
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    // Here of must be an ancestor of target. With of 400 x 300 and target at (100, 50) in it, the
    // centre (199, 149) becomes (99, 99).
    QPoint center_in(QWidget* target, QWidget* of) { return target->mapFrom(of, of->rect().center()); }

    QTemporaryDir tmp_;
    QByteArray saved_home_, saved_xdg_;
    QString state_dir_;
    std::shared_ptr<RecordingPlatformServices> services_;
    // Owned by the fixture and deleted in TearDown.
    AppState* state_ = nullptr;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child widget; never delete it separately.
    PanesView* area_ = nullptr;
    Theme theme_ = Theme::make_dark();
    // Changing this set or editor_inputs emits no signal, so a test must call render() itself
    // afterwards.
    std::set<std::string> focused_panes;
    std::optional<PaneEditorInputs> editor_inputs;
    int renders_ = 0;
};

}  // namespace korvid::testing
