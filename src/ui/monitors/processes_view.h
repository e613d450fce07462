#pragma once
// The root view of the processes window: a live table of the system's
// processes with a name filter, grouping by name and two sort headers. The
// list is sampled in the background by the window's own sampler, at once and
// then 2 s after each applied list; the rows are computed at every render.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "resources/process_list.h"
#include "resources/process_refresh.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvid {

class AppState;
class ClickBox;
class RoundedBox;
class ElidedLabel;
struct TextInputEvent;

// Lists every process, highest CPU first. Runs on the thread pool, one call at a time.
using ProcessSource = std::function<std::vector<ProcessSample>()>;

struct ProcessesViewOptions {
    // Empty: a new sampler of the window's own (the real /proc).
    ProcessSource source;
    uint32_t period_ms = kProcessRefreshMs;
    // The processor count shown in the subtitle; empty: what this process may use.
    std::function<unsigned()> processors;
};

// The texts of a row's CPU and memory cells: "12.3%" and "12.3 MB".
std::string process_cpu_text(float cpu);
std::string process_memory_text(uint64_t bytes);
std::string processes_subtitle(unsigned processors);

class ProcessesView : public QWidget {
public:
    explicit ProcessesView(AppState& state, ProcessesViewOptions options = {}, QWidget* parent = nullptr);
    ~ProcessesView() override;

    // Renders again once, at the next turn of the event loop.
    void notify();
    void render();

    const std::vector<ProcessSample>& samples() const { return samples_; }
    const std::string& filter() const { return filter_; }
    ProcessSort sort() const { return sort_; }
    bool group_by_name() const { return group_by_name_; }
    int lists_applied() const { return lists_applied_; }

    // The view's updates (each notifies).
    void apply_process_list(std::vector<ProcessSample> list);
    void apply_process_filter_text(const std::string& text);
    void on_process_sort_click(ProcessSort key);
    void on_group_by_name_click();

private:
    struct RowWidgets {
        QWidget* row;
        ElidedLabel* name;
        QLabel* id;
        QLabel* cpu;
        QLabel* memory;
    };
    void build();
    RowWidgets make_row();

    QPointer<AppState> state_;
    std::vector<ProcessSample> samples_;
    std::string filter_;
    ProcessSort sort_ = ProcessSort::Cpu;
    bool group_by_name_ = true;
    std::function<unsigned()> processors_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    RoundedBox* segments_ = nullptr;
    ClickBox* by_cpu_ = nullptr;
    ClickBox* by_mem_ = nullptr;
    ClickBox* group_toggle_ = nullptr;
    QWidget* filter_field_ = nullptr;
    QWidget* column_header_ = nullptr;
    QWidget* column_rule_ = nullptr;
    std::vector<QLabel*> column_labels_;
    QScrollArea* rows_area_ = nullptr;
    QWidget* rows_box_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    std::vector<RowWidgets> rows_;

    Subscription state_observer_;
    Subscription filter_subscription_;
    Subscription theme_observer_;
    std::unique_ptr<ProcessRefresh> refresh_task_;
    bool render_pending_ = false;
    int lists_applied_ = 0;
};

// The filter field's events: Changed copies its text into the filter; the
// others change nothing.
void apply_process_filter(ProcessesView& view, const TextInputEvent& event);

// Click listeners of the headers and the toggle: they hold a weak handle of
// the view and do nothing once it is gone.
std::function<void()> process_sort_click_listener(QPointer<ProcessesView> view, ProcessSort key);
std::function<void()> group_by_name_click_listener(QPointer<ProcessesView> view);

}  // namespace korvid
