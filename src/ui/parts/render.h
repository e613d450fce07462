#pragma once
// Rendering views. A view does not redraw itself piecemeal when the state
// changes: it asks for a render, and render() runs once per event-loop turn,
// however many notifies came before it, and brings its child widgets in line
// with the state. Widgets are kept by key (as a rule their element id) in a
// KeptWidgets registry: taken when the state still has them, created when first
// needed, updated in place, and deleted at the end of the render pass when the
// state no longer has them.
//
//   void SidebarView::render() {
//       RenderPass pass(kept_);                       // sweeps what was not taken
//       auto* b = kept_.take<IconButton>(element_id("new-workspace"), [&] {
//           return icon_button(element_id("new-workspace"), Icon::Plus, tip, 28, 16, theme, {}, this);
//       });
//       b->set(Icon::Plus, tip, 28, 16, theme, [s = QPointer(state_)] { if (s) on_new_workspace_click(*s);
//       }); layout->addWidget(b);                          // placing an already placed widget is harmless
//   }

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "core/entity.h"
#include "core/subscription.h"

namespace korvid {

// Runs a callback once per event-loop turn after any number of request() calls.
class RenderScheduler : public QObject {
    Q_OBJECT
public:
    RenderScheduler(QObject* owner, std::function<void()> render);
    // Asks for one render after the current handler has returned.
    void request();
    bool pending() const { return pending_; }
    // Runs a requested render now (no-op when none is pending).
    void flush();

private:
    std::function<void()> render_;
    bool pending_ = false;
};

// Widgets of one view, kept by key between renders.
class KeptWidgets {
public:
    KeptWidgets() = default;
    KeptWidgets(const KeptWidgets&) = delete;
    KeptWidgets& operator=(const KeptWidgets&) = delete;
    ~KeptWidgets() = default;  // the widgets belong to their Qt parents

    // Starts a pass: every kept widget counts as unused until taken again.
    void begin();
    // The widget kept under key, made with make() when there is none (or it is of another type).
    template <class W, class Make>
    W* take(const QString& key, Make&& make) {
        auto it = widgets_.find(key);
        if (it != widgets_.end()) {
            if (W* w = qobject_cast<W*>(it->widget.data())) {
                it->used = true;
                return w;
            }
            delete it->widget.data();
            widgets_.erase(it);
        }
        W* w = std::forward<Make>(make)();
        widgets_.insert(key, Entry{QPointer<QWidget>(w), true});
        return w;
    }
    // The widget kept under key, or null.
    template <class W = QWidget>
    W* find(const QString& key) const {
        auto it = widgets_.find(key);
        return it == widgets_.end() ? nullptr : qobject_cast<W*>(it->widget.data());
    }
    // Ends a pass: deletes (deleteLater) every widget not taken since begin().
    void end();
    // Deletes every kept widget.
    void clear();
    int size() const { return int(widgets_.size()); }

private:
    struct Entry {
        QPointer<QWidget> widget;
        bool used = false;
    };
    QHash<QString, Entry> widgets_;
};

// begin() on construction, end() on destruction.
class RenderPass {
public:
    explicit RenderPass(KeptWidgets& kept) : kept_(kept) { kept_.begin(); }
    ~RenderPass() { kept_.end(); }
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

private:
    KeptWidgets& kept_;
};

// A widget that renders from state: request_render() (or a notify of a watched
// entity, or a theme replacement) schedules render() once for the turn.
class RenderedView : public QWidget {
    Q_OBJECT
public:
    explicit RenderedView(QWidget* parent = nullptr);
    ~RenderedView() override;

    void request_render() { scheduler_->request(); }
    bool render_pending() const { return scheduler_->pending(); }
    // Runs a pending render now (tests; a window about to be shown).
    void flush_render() { scheduler_->flush(); }
    // Renders after every changed() of the entity while both live.
    void watch(Entity* entity);
    // How many times render() ran (tests check the coalescing).
    int render_count() const { return render_count_; }

protected:
    virtual void render() = 0;
    KeptWidgets& kept() { return kept_; }

private:
    RenderScheduler* scheduler_;
    KeptWidgets kept_;
    std::vector<Subscription> watches_;
    Subscription theme_watch_;
    int render_count_ = 0;
};

}  // namespace korvid
