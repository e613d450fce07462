/*
 * Lets a test drive the sidebar through state changes and mouse events, then look at the widgets
 * that result. A change signalled by the state or the resource feed makes SidebarWindow take a new
 * snapshot and pass it to render_sidebar. SidebarTest owns the state, the feed and the window; a
 * test calls open() before find() or click(), which go through that window. Queued work runs only
 * while events are processed, so settle() has to come between a change and the checks on it.
 */
#pragma once
// A main window stand-in for the sidebar tests: it does what a window's root
// view does for the sidebar (the snapshot at every render, the rename field,
// the backdrop while a popover is open) around a real SidebarView.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "common/test_util.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/state_fixture.h"
#include "theme/global_theme.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/processes_view.h"
#include "ui/parts/element_id.h"
#include "ui/parts/popover.h"
#include "ui/sidebar/sidebar_view.h"
#include "ui/sidebar/sidebar_widgets.h"
#include "ui/sidebar/workspace_row.h"
#include "ui/text_input/text_input.h"

namespace korvid::testing {

class SidebarWindow : public QWidget {
public:
    SidebarWindow(AppState& state, std::string window_id) : state_(&state), window_id_(std::move(window_id)) {
        resize(900, 700);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        sidebar = new SidebarView(this);
        row->addWidget(sidebar);
        main_area = new QWidget(this);
        main_area->setObjectName("main-area");
        row->addWidget(main_area, 1);
        // What the window's root view does: render again on a later turn.
        QObject::connect(sidebar, &SidebarView::more_rows, this, [this] {
            // Queued, so a signal sent from within a render cannot start a second render inside
            // it. With the window as context, the call is dropped if the window is deleted first.
            QMetaObject::invokeMethod(
                this, [this] { render(); }, Qt::QueuedConnection);
        });
        observer_ = observe(&state, &Entity::changed, this, [this] { render(); });
        // The feed is looked up once, here: one attached to the state after construction would not
        // trigger renders.
        if (state.resources)
            feed_observer_ = observe(state.resources, &Entity::changed, this, [this] { render(); });
        render();
    }

    void render() {
        if (!state_) return;
        AppState& s = *state_;
        WindowSnapshot snap = snapshot_from_state(s, window_id_);
        snap.viewport_height = float(height());
        // The rename field, made once per edit.
        if (s.editing && s.editing->kind == EditTarget::Kind::RenameWorkspace &&
            s.editing_window == window_id_) {
            // The field is kept across renders, so the typed text and the focus survive them.
            if (!rename) {
                const Workspace* w = s.find_workspace(s.editing->id);
                rename = new_workspace_name_input(w ? w->name : std::string(), this);
                rename_target = *s.editing;
                rename->focus();
                QPointer<AppState> st(&s);
                rename_sub_ =
                    observe(rename.data(), &TextInput::text_event, this, [this, st](const TextInputEvent& e) {
                        if (!st) return;
                        using K = TextInputEvent::Kind;
                        // Changed and Tab leave the edit open; Submit, Blur and Cancel end it.
                        if (e.kind == K::Changed || e.kind == K::Tab) return;
                        TextInput* field = rename.data();
                        const auto target = rename_target;
                        // The edit is cleared before the commit, because the commit can change the
                        // state and so render again, or a late Blur could commit twice. The field
                        // goes by deleteLater since this handler runs from its own signal.
                        rename = nullptr;
                        rename_sub_.reset();
                        if (field) field->deleteLater();
                        if (e.kind == K::Submit) commit_workspace_rename(*st, e.text, target, true);
                        if (e.kind == K::Blur) commit_workspace_rename(*st, e.text, target, false);
                        if (e.kind == K::Cancel) commit_workspace_rename(*st, std::nullopt, target, true);
                    });
            }
            snap.rename_editor = RenameEditor{*s.editing, rename};
        }
        // Made at the first render with a popover and kept until the first one without. Deleting
        // it clears the QPointer, so the next popover gets a new one.
        if (snap.popover && !backdrop_) backdrop_ = backdrop(s, this);
        if (!snap.popover && backdrop_) delete backdrop_.data();
        last = snap;
        render_sidebar(*sidebar, snap, current_theme(), s);
    }

    template <class W = QWidget>
    W* find(const QString& id) {
        return find_element<W>(this, id);
    }

    SidebarView* sidebar;
    QWidget* main_area;
    QPointer<TextInput> rename;
    EditTarget rename_target{EditTarget::Kind::RenameWorkspace, {}};
    WindowSnapshot last;

private:
    QPointer<AppState> state_;
    std::string window_id_;
    Subscription observer_, feed_observer_, rename_sub_;
    QPointer<QObject> backdrop_;
};

// The sample store of the state tests (wa, wb in main; wc parked in w2) with
// a feed whose history the test fills, and the platform services recorded.
struct SidebarTest : ::testing::Test {
    explicit SidebarTest(StoreData data = sample_store())
        : sampler(std::make_shared<SharedSampler>(SystemRoots{"/nonexistent", "/nonexistent"})),
          lock(sampler->mutex),
          feed(std::make_unique<ResourceFeed>(1'000'000'000u, sampler)),
          t(std::move(data)) {
        t.state->resources = feed.get();
        t.state->open_windows = {"main"};
        services = std::make_shared<RecordingPlatformServices>();
        set_platform_services(services);
    }
    ~SidebarTest() override {
        // The window goes first, as it observes both the state and the feed. The feed is destroyed
        // while the mutex is still held.
        window.reset();
        for (auto& [k, w] : t.state->popouts) delete w.data();
        set_platform_services(nullptr);
        feed.reset();
        lock.unlock();
    }
    AppState& state() { return *t.state; }
    SidebarWindow& open(const std::string& id = "main") {
        // A second call replaces the window, so references and widget pointers from the first one
        // dangle.
        window = std::make_unique<SidebarWindow>(state(), id);
        window->show();
        settle();
        return *window;
    }
    static void settle() {
        // Several rounds, because handling one event can queue another, such as a further render
        // for more rows. Outside a running event loop this does not carry out deleteLater; a test
        // that needs it sends DeferredDelete events itself.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    template <class W = QWidget>
    W* find(const QString& id) {
        return window->find<W>(id);
    }
    void click(const QString& id) {
        QWidget* w = find(id);
        ASSERT_NE(w, nullptr) << id.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    // A real double click: Press, Release, DblClick, Release.
    void double_click(const QString& id) {
        QWidget* w = find(id);
        ASSERT_NE(w, nullptr) << id.toStdString();
        const QPointF at = w->rect().center();
        const QPointF global = w->mapToGlobal(at);
        // The same widget gets all four events with renders possible in between, so it has to
        // outlive them. A release names the left button as its cause but reports no button as
        // held.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
            settle();
        }
    }

    SamplerHandle sampler;
    std::unique_lock<std::mutex> lock;
    std::unique_ptr<ResourceFeed> feed;
    StateUnderTest t;
    std::shared_ptr<RecordingPlatformServices> services;
    std::unique_ptr<SidebarWindow> window;
};

}  // namespace korvid::testing
