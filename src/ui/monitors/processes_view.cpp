/*
 * Shows a filterable, sortable process table that refreshes itself. A ProcessRefresh task delivers
 * sample lists, and the filter field, the sort headers and the grouping toggle each change one
 * member; all of these paths end in notify(), as do state and theme changes. notify() queues a
 * single render() on the event loop, and render() derives the visible rows from the raw samples
 * and the current choices, then writes them into reused row widgets. build() must run once before
 * the first render(), which uses the widgets it creates.
 */
#include "ui/monitors/processes_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "resources/cpu_count.h"
#include "resources/resource_kind.h"
#include "resources/sampler.h"
#include "state/app_state.h"
#include "theme/global_theme.h"
#include "ui/monitors/click_box.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/scroll_bars.h"
#include "ui/parts/view_style.h"
#include "ui/text_input/text_input.h"

namespace korvid {

namespace {

constexpr int kPad = 12;  // 0.75 rem
constexpr int kIdWidth = 56;
constexpr int kCpuWidth = 56;
constexpr int kMemoryWidth = 76;
constexpr int kRowHeight = 24;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The fixed width is what lines the cells up: the column headers and the rows are separate layouts
// and share only these width constants and the same side margins.
QLabel* cell(QWidget* parent, int width, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setFixedWidth(width);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace

std::string process_cpu_text(float cpu) {
    return fixed_text(double(cpu), 1) + "%";
}

std::string process_memory_text(uint64_t bytes) {
    return byte_text(bytes);
}

// The processor count tells the reader how far above 100 a row can go: on 8 cores, a process that
// keeps all of them busy is near 800%.
std::string processes_subtitle(unsigned processors) {
    return "CPU as a percent of one core, like Activity Monitor (" + std::to_string(processors) + " cores)";
}

// Both options that are functions may be left empty: the processor count then comes from
// available_processors(), and the samples from a sampler this view creates.
ProcessesView::ProcessesView(AppState& state, ProcessesViewOptions options, QWidget* parent)
    : QWidget(parent), state_(&state), processors_(std::move(options.processors)) {
    setObjectName("processes-view");
    if (!processors_) processors_ = [] { return available_processors(); };
    ProcessSource source = std::move(options.source);
    if (!source) {
        // The window's own sampler: its process table (and the CPU use it
        // measures between refreshes) is separate from the feed's.
        SamplerHandle sampler = std::make_shared<SharedSampler>();
        // The lambda shares ownership of the sampler, so the same one serves every refresh. A new
        // sampler for each job would have no earlier measurement to compare CPU times with.
        source = [sampler] { return sample_processes_job(sampler); };
    }
    const uint32_t period = options.period_ms;
    QPointer<ProcessesView> self(this);
    // The task exists before the widgets do. That works because apply_process_list() only stores
    // the list and queues a render, which cannot run until control is back in the event loop,
    // after build(). The callback also hands the period back to the task each time, and the
    // guarded pointer makes it skip a view that is gone.
    refresh_task_ = std::make_unique<ProcessRefresh>(this, std::move(source), [self, period](auto list) {
        if (self) self->apply_process_list(std::move(list));
        return period;
    });
    state_observer_ = observe(&state, &Entity::changed, this, [this] { notify(); });
    theme_observer_ = observe_theme(this, [this] { notify(); });
    build();
    // The first render is direct, not queued, so the texts and colours are in place before the
    // window is first shown.
    render();
}

ProcessesView::~ProcessesView() = default;

void ProcessesView::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: title block and the sort headers.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPad, kPad, kPad, kPad);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new QLabel("Processes", this);
    title_->setObjectName("processes-title");
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName("processes-subtitle");
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    segments_ = new RoundedBox(8, this);  // 0.5 rem corners
    segments_->setObjectName("sort-headers");
    auto* seg = new QHBoxLayout(segments_);
    seg->setContentsMargins(2, 2, 2, 2);
    seg->setSpacing(4);
    by_cpu_ = new ClickBox("by-cpu", "CPU", segments_);
    by_mem_ = new ClickBox("by-mem", "Memory", segments_);
    for (ClickBox* b : {by_cpu_, by_mem_}) {
        b->setFixedHeight(24);
        seg->addWidget(b);
    }
    by_cpu_->set_on_click(process_sort_click_listener(this, ProcessSort::Cpu));
    by_mem_->set_on_click(process_sort_click_listener(this, ProcessSort::Memory));
    header->addWidget(segments_, 0, Qt::AlignVCenter);
    root->addLayout(header);

    // Toolbar: the filter field and the grouping toggle.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(kPad, 0, kPad, 8);
    toolbar->setSpacing(8);
    TextInput* filter = new_process_filter_input(this);
    filter->setMinimumWidth(0);
    filter_field_ = filter;
    QPointer<ProcessesView> self(this);
    // Typing reaches the view through apply_process_filter(), which picks the events that matter;
    // the subscription is kept in a member so that it lasts as long as the view.
    filter_subscription_ = observe(filter, &TextInput::text_event, this, [self](const TextInputEvent& e) {
        if (self) apply_process_filter(*self, e);
    });
    toolbar->addWidget(filter_field_, 1);
    group_toggle_ = new ClickBox("group-by-name", "Group by name", this);
    group_toggle_->setFixedHeight(28);
    group_toggle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group_toggle_->set_on_click(group_by_name_click_listener(this));
    toolbar->addWidget(group_toggle_);
    root->addLayout(toolbar);

    // Column headers.
    column_header_ = new QWidget(this);
    column_header_->setObjectName("process-columns");
    column_header_->setFixedHeight(kRowHeight);
    auto* cols = new QHBoxLayout(column_header_);
    cols->setContentsMargins(kPad, 0, kPad, 0);
    cols->setSpacing(0);
    auto* name_head = new QLabel("Name", column_header_);
    // The same size policy as the names in the rows: the name column takes whatever width the
    // fixed cells leave, so header and rows split the line alike.
    name_head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // render() addresses these by position: index 1 gets its text there, because it switches
    // between "PID" and "Count", while 2 and 3 are set once below.
    column_labels_ = {name_head, cell(column_header_, kIdWidth, Qt::AlignLeft),
                      cell(column_header_, kCpuWidth, Qt::AlignRight),
                      cell(column_header_, kMemoryWidth, Qt::AlignRight)};
    column_labels_[2]->setText("CPU");
    column_labels_[3]->setText("Memory");
    cols->addWidget(name_head, 1);
    for (std::size_t i = 1; i < column_labels_.size(); ++i) cols->addWidget(column_labels_[i]);
    root->addWidget(column_header_);
    column_rule_ = new QWidget(this);
    column_rule_->setFixedHeight(1);
    root->addWidget(column_rule_);

    // The rows, scrolling when they overflow.
    auto* area = new QScrollArea(this);
    area->setObjectName("process-rows");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_box_ = new QWidget;
    rows_box_->setObjectName("process-row-list");
    rows_layout_ = new QVBoxLayout(rows_box_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    // The stretch stays the last item of the layout and keeps a short list at the top; new rows
    // are inserted in front of it.
    rows_layout_->addStretch(1);
    area->setWidget(rows_box_);
    rows_area_ = area;
    root->addWidget(area, 1);
}

// Creates an empty row under rows_box_ but leaves it out of the layout; render() inserts it at the
// right place and fills in the texts.
ProcessesView::RowWidgets ProcessesView::make_row() {
    RowWidgets r{};
    r.row = new QWidget(rows_box_);
    r.row->setFixedHeight(kRowHeight);
    auto* h = new QHBoxLayout(r.row);
    h->setContentsMargins(kPad, 0, kPad, 0);
    h->setSpacing(0);
    r.name = new ElidedLabel(r.row);
    // It never asks for more width than it gets: long names are cut, the cells keep theirs.
    r.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    r.id = cell(r.row, kIdWidth, Qt::AlignLeft);
    r.cpu = cell(r.row, kCpuWidth, Qt::AlignRight);
    r.memory = cell(r.row, kMemoryWidth, Qt::AlignRight);
    h->addWidget(r.name, 1);
    h->addWidget(r.id);
    h->addWidget(r.cpu);
    h->addWidget(r.memory);
    return r;
}

// Merges bursts of changes: if a new list, a theme change and a click arrive before the event loop
// gets to the timer, they cause one render. With this as the timer's context, a queued render is
// dropped when the view is destroyed.
void ProcessesView::notify() {
    if (render_pending_) return;
    render_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so a change raised during render() queues another pass and is
        // not lost.
        render_pending_ = false;
        render();
    });
}

void ProcessesView::render() {
    const Theme theme = current_theme();
    // Rows are worked out anew from the unfiltered samples each time, so a changed filter, sort
    // key or grouping takes effect without waiting for the next list.
    const std::vector<ProcessRow> rows = visible_process_rows(samples_, filter_, sort_, group_by_name_);

    set_background(*this, theme.background);
    set_text_color(*this, theme.text);
    set_label_style(*title_, 13, QFont::DemiBold, theme.text);
    set_label_style(*subtitle_, 11, QFont::Normal, theme.muted);
    set_label_text(*subtitle_, qs(processes_subtitle(processors_())));
    segments_->set_color(theme.surface);

    const bool by_cpu = sort_ == ProcessSort::Cpu;
    // The active choice wears the hover colour even at rest, which marks it as selected; the
    // others show it only under the pointer.
    by_cpu_->set_look(by_cpu ? theme.text : theme.muted, by_cpu ? std::optional(theme.hover) : std::nullopt,
                      theme.hover);
    by_mem_->set_look(!by_cpu ? theme.text : theme.muted, !by_cpu ? std::optional(theme.hover) : std::nullopt,
                      theme.hover);
    group_toggle_->set_look(group_by_name_ ? theme.text : theme.muted,
                            group_by_name_ ? std::optional(theme.hover) : std::nullopt, theme.hover);
    set_text_color(*filter_field_, theme.text);

    for (QLabel* l : column_labels_) set_label_style(*l, 11, QFont::Normal, theme.muted);
    set_label_text(*column_labels_[1], group_by_name_ ? "Count" : "PID");
    set_background(*column_rule_, theme.border);
    set_background(*rows_box_, theme.background);
    style_scroll_bars(*rows_area_, theme);

    // The pool of row widgets only grows. If 300 rows are followed by 40, the other 260 are hidden
    // below and used again when the list gets longer, which avoids rebuilding widgets at every
    // refresh.
    while (rows_.size() < rows.size()) {
        rows_.push_back(make_row());
        // After push_back the new row's index is size - 1: the third row goes in at position 2,
        // directly before the stretch.
        rows_layout_->insertWidget(int(rows_.size()) - 1, rows_.back().row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        RowWidgets& w = rows_[i];
        if (i >= rows.size()) {
            w.row->hide();
            continue;
        }
        const ProcessRow& r = rows[i];
        w.name->set(qs(r.name), theme.text, 12);
        set_label_style(*w.id, 12, QFont::Normal, theme.muted);
        set_label_text(*w.id, qs(r.id_text));
        set_label_style(*w.cpu, 12, QFont::Normal, theme.text);
        set_label_text(*w.cpu, qs(process_cpu_text(r.cpu)));
        set_label_style(*w.memory, 12, QFont::Normal, theme.text);
        set_label_text(*w.memory, qs(process_memory_text(r.memory)));
        // Needed for reused rows, which an earlier and shorter list may have hidden.
        w.row->show();
    }
}

// Replaces the whole list: a process missing from the new one disappears at the next render, and
// nothing is merged with the old samples.
void ProcessesView::apply_process_list(std::vector<ProcessSample> list) {
    samples_ = std::move(list);
    ++lists_applied_;
    notify();
}

void ProcessesView::apply_process_filter_text(const std::string& text) {
    filter_ = text;
    notify();
}

// Picking a key never reverses the order: a second click on the active header leaves sort_ as it
// is and just queues a render.
void ProcessesView::on_process_sort_click(ProcessSort key) {
    sort_ = key;
    notify();
}

void ProcessesView::on_group_by_name_click() {
    group_by_name_ = !group_by_name_;
    notify();
}

// Reacts to text changes alone; other kinds of field events leave the filter as it was.
void apply_process_filter(ProcessesView& view, const TextInputEvent& event) {
    if (event.kind == TextInputEvent::Kind::Changed) view.apply_process_filter_text(event.text);
}

// The listener holds a guarded pointer, so a call after the view is destroyed does nothing. The
// key is copied into it, which lets one function serve both headers.
std::function<void()> process_sort_click_listener(QPointer<ProcessesView> view, ProcessSort key) {
    return [view, key] {
        if (view) view->on_process_sort_click(key);
    };
}

std::function<void()> group_by_name_click_listener(QPointer<ProcessesView> view) {
    return [view] {
        if (view) view->on_group_by_name_click();
    };
}

}  // namespace korvid
