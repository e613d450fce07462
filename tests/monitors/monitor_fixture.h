#pragma once
// An application state with a resource feed whose samples the test chooses,
// and helpers to find pop-out windows and their parts by element id.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <mutex>

#include "common/test_util.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "state/state_fixture.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/pop_out.h"
#include "ui/monitors/processes_view.h"
#include "ui/parts/line_chart.h"

namespace korvid::testing {

// A feed that samples nothing by itself: its sampler's mutex is held by the
// test, so the one automatic sample never arrives and the history holds
// exactly what the test pushes.
struct HeldFeed {
    HeldFeed()
        : sampler(std::make_shared<SharedSampler>(SystemRoots{"/nonexistent/proc", "/nonexistent/sys"})),
          lock(sampler->mutex) {
        feed = std::make_unique<ResourceFeed>(1'000'000'000u, sampler);
    }
    ~HeldFeed() {
        feed.reset();
        lock.unlock();  // the blocked job finishes and its result is dropped
    }
    SamplerHandle sampler;
    std::unique_lock<std::mutex> lock;
    std::unique_ptr<ResourceFeed> feed;
};

struct PopOutTest : ::testing::Test {
    PopOutTest() { t.state->resources = held.feed.get(); }
    ~PopOutTest() override {
        for (auto& [kind, window] : t.state->popouts) delete window.data();
        QApplication::processEvents();
    }

    AppState& state() { return *t.state; }
    ResourceFeed& feed() { return *held.feed; }

    QWidget* window(PopOutKind kind) {
        auto it = t.state->popouts.find(kind);
        return it == t.state->popouts.end() ? nullptr : it->second.data();
    }
    QWidget* open(PopOutKind kind) {
        open_pop_out(*t.state, kind);
        return window(kind);
    }
    // Every pop-out window still alive (not yet deleted).
    static int live_pop_outs() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QWidget*>(w) &&
                (dynamic_cast<MonitorView*>(w) || dynamic_cast<ProcessesView*>(w)))
                ++n;
        return n;
    }
    // Settles the queued renders.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    HeldFeed held;
    StateUnderTest t;
};

template <class T = QWidget>
T* child(QWidget* root, const QString& id) {
    return root ? root->findChild<T*>(id) : nullptr;
}

inline QString label_text(QWidget* root, const QString& id) {
    auto* l = child<QLabel>(root, id);
    return l ? l->text() : QString("<no %1>").arg(id);
}

}  // namespace korvid::testing
