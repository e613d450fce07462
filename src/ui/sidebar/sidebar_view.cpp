#include "ui/sidebar/sidebar_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "core/version.h"
#include "resources/resource_kind.h"
#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/pop_out.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/element_id.h"
#include "ui/parts/line_chart.h"
#include "ui/parts/popover.h"
#include "ui/parts/scroll_bars.h"
#include "ui/parts/tooltip.h"
#include "ui/parts/view_style.h"
#include "ui/sidebar/menu_rules.h"
#include "ui/sidebar/sidebar_widgets.h"
#include "ui/sidebar/workspace_row.h"
#include "ui/text_input/text_input.h"

#ifndef KORVID_BRAND_URL
#define KORVID_BRAND_URL ""
#endif

namespace korvid {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

struct SidebarMetric {
    const char* label;
    bool SidebarMetrics::*flag;
    ResourceKind kind;
    PopOutKind pop_out;
};
constexpr SidebarMetric kMetrics[] = {
    {"CPU", &SidebarMetrics::cpu, ResourceKind::Cpu, PopOutKind::Cpu},
    {"RAM", &SidebarMetrics::ram, ResourceKind::Ram, PopOutKind::Ram},
    {"Disk", &SidebarMetrics::disk, ResourceKind::Disk, PopOutKind::Disk},
    {"Net", &SidebarMetrics::net, ResourceKind::Net, PopOutKind::Net},
};

void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) delete item;  // the widgets stay
}

}  // namespace

const char* brand_address() {
    return KORVID_BRAND_URL;
}

SidebarView::SidebarView(QWidget* parent) : QWidget(parent), brand_address_(brand_address()) {
    setObjectName("sidebar");
    setFixedWidth(kWidth);
    build();
}

SidebarView::~SidebarView() = default;

void SidebarView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);  // the right border
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(40);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 0, 8, 0);
    product_ = new QLabel("korvid", header);
    product_->setObjectName("product-name");
    h->addWidget(product_);
    h->addStretch(1);
    hide_ = with_id(new IconButton(header), "hide-sidebar");
    h->addWidget(hide_);
    column->addWidget(header);

    auto* ws_header = new QWidget(this);
    auto* wh = new QHBoxLayout(ws_header);
    wh->setContentsMargins(16, 0, 8, 0);
    workspaces_label_ = new QLabel("Workspaces", ws_header);
    wh->addWidget(workspaces_label_);
    wh->addStretch(1);
    new_workspace_ = with_id(new IconButton(ws_header), "new-workspace");
    wh->addWidget(new_workspace_);
    column->addWidget(ws_header);

    list_area_ = new QScrollArea(this);
    list_area_->setObjectName("workspace-list");
    list_area_->setFrameShape(QFrame::NoFrame);
    list_area_->setWidgetResizable(true);
    list_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A press on empty space in the list must not take the keys from the terminal.
    list_area_->setFocusPolicy(Qt::NoFocus);
    list_area_->viewport()->setAutoFillBackground(false);
    list_ = new QWidget;
    list_->setObjectName("workspace-list-content");
    list_layout_ = new QVBoxLayout(list_);
    list_layout_->setContentsMargins(8, 8, 8, 8);
    list_layout_->setSpacing(2);
    list_area_->setWidget(list_);
    list_->setAutoFillBackground(false);  // setWidget() turns it on; the column paints the background
    column->addWidget(list_area_, 1);

    resources_ = new QWidget(this);
    resources_->setObjectName("resources");
    auto* rv = new QVBoxLayout(resources_);
    rv->setContentsMargins(0, 1 + 8, 0, 0);
    rv->setSpacing(0);
    auto* rh = new QHBoxLayout;
    rh->setContentsMargins(16, 0, 8, 4);
    resources_label_ = new QLabel("Resources", resources_);
    rh->addWidget(resources_label_);
    rh->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    auto* processes = with_id(new TextAction(resources_), "open-processes");
    auto* summary = with_id(new IconBox(26, 14, resources_), "open-summary");
    summary->setFixedSize(14 + 12, 18);
    set_tooltip(summary, "Open all in one window");
    actions->addWidget(processes);
    actions->addWidget(summary);
    rh->addLayout(actions);
    rv->addLayout(rh);
    auto* metrics = new QWidget(resources_);
    metrics->setObjectName("metric-list");
    metrics_layout_ = new QVBoxLayout(metrics);
    metrics_layout_->setContentsMargins(0, 0, 0, 4);
    metrics_layout_->setSpacing(0);
    rv->addWidget(metrics);
    column->addWidget(resources_);

    footer_ = new QWidget(this);
    footer_->setObjectName("footer");
    footer_->setFixedHeight(36 + 1);
    auto* fh = new QHBoxLayout(footer_);
    fh->setContentsMargins(16, 1, 6, 0);
    fh->setSpacing(10);
    brand_ = with_id(new BrandMark(footer_), "brand");
    fh->addWidget(brand_);
    version_ = new QLabel(QString("v%1").arg(kVersion), footer_);
    version_->setObjectName("version");
    fh->addWidget(version_);
    fh->addStretch(1);
    settings_ = with_id(new IconButton(footer_), "open-settings");
    fh->addWidget(settings_);
    column->addWidget(footer_);
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qcolor(background_));
    const QColor border = qcolor(border_);
    p.fillRect(QRect(width() - 1, 0, 1, height()), border);
    p.fillRect(QRect(0, resources_->y(), width() - 1, 1), border);
    p.fillRect(QRect(0, footer_->y(), width() - 1, 1), border);
}

void SidebarView::render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
    ++render_count_;
    QPointer<AppState> s(&state);
    if (background_ != theme.sidebar || border_ != theme.border) {
        background_ = theme.sidebar;
        border_ = theme.border;
        update();
    }
    set_text_color(*this, theme.text);
    style_scroll_bars(*list_area_, theme);

    // Header and the workspaces header.
    set_label_style(*product_, 13, QFont::DemiBold, theme.text);
    hide_->set(Icon::Sidebar, with_shortcut("Hide sidebar ({})", shortcut_text('B')), 28, 16, theme, [s] {
        if (s) on_sidebar_toggle_click(*s);
    });
    set_label_style(*workspaces_label_, 12, QFont::Medium, theme.muted);
    new_workspace_->set(Icon::Plus, with_shortcut("New workspace ({})", shortcut_text('N')), 28, 16, theme,
                        [s] {
                            if (s) on_new_workspace_click(*s);
                        });

    // The workspace list.
    RenderPass pass(kept_);
    clear_layout(list_layout_);
    const std::optional<std::string> active_id =
        snapshot.active_workspace ? std::optional(snapshot.active_workspace->id) : std::nullopt;
    std::vector<const Workspace*> unparked, parked;
    for (const Workspace& w : snapshot.window_workspaces) (w.parked ? parked : unparked).push_back(&w);
    bool active_parked = false;
    for (const Workspace* w : parked) active_parked |= active_id && *active_id == w->id;
    const bool parked_shown = snapshot.parked_expanded || active_parked;
    const RowTops tops = row_tops(unparked, active_id.value_or(""), parked_shown ? parked.size() : 0);

    for (std::size_t i = 0; i < unparked.size(); ++i) {
        const Workspace& w = *unparked[i];
        const QString id = element_id("ws", i);
        auto* row = kept_.take<WorkspaceRow>(id, [&] { return new WorkspaceRow(id, list_); });
        render_workspace_row(*row, i, w, active_id, snapshot, tops.unparked[i], theme, state, open_window_);
        list_layout_->addWidget(row);
        if (active_id && *active_id == w.id && !w.panes.empty()) {
            auto* panes =
                kept_.take<PaneList>("pane-list", [&] { return with_id(new PaneList(list_), "pane-list"); });
            panes->set_rule(theme.border);
            auto* pl = static_cast<QVBoxLayout*>(panes->layout());
            clear_layout(pl);
            for (std::size_t k = 0; k < w.panes.size(); ++k) {
                const Pane& pane = w.panes[k];
                const QString pid = element_id("pane-item", k);
                auto* item = kept_.take<PaneItem>(pid, [&] { return with_id(new PaneItem(panes), pid); });
                const bool pane_active = w.active_pane_id && *w.active_pane_id == pane.id;
                std::optional<Hsla> color;
                if (pane.color) color = theme.pane_color(*pane.color);
                item->set(qs(pane_list_title(pane, k)), qs(note_first_line(pane.note)), color, pane_active,
                          theme, [s, pane_id = pane.id] {
                              if (s) activate_pane(*s, pane_id);
                          });
                pl->addWidget(item);
                item->show();
            }
            list_layout_->addWidget(panes);
            panes->show();
        }
        row->show();
    }
    if (!parked.empty()) {
        auto* box =
            kept_.take<ParkedBox>("parked-box", [&] { return with_id(new ParkedBox(list_), "parked-box"); });
        box->set_rule(theme.border);
        box->toggle()->set(parked_shown, parked.size(), theme, [s] {
            if (s) on_parked_toggle_click(*s);
        });
        list_layout_->addWidget(box);
        box->show();
        if (parked_shown) {
            for (std::size_t i = 0; i < parked.size(); ++i) {
                const QString id = element_id("parked", i);
                auto* row = kept_.take<WorkspaceRow>(id, [&] { return new WorkspaceRow(id, list_); });
                render_workspace_row(*row, i, *parked[i], active_id, snapshot, tops.parked[i], theme, state,
                                     open_window_);
                list_layout_->addWidget(row);
                row->show();
            }
        }
    }
    list_layout_->addStretch(1);

    // Resources.
    set_label_style(*resources_label_, 12, QFont::Medium, theme.muted);
    auto* processes = find_element<TextAction>(resources_, "open-processes");
    processes->set("Processes", 11, theme, [s] {
        if (s) open_pop_out(*s, PopOutKind::Processes);
    });
    auto* summary = find_element<IconBox>(resources_, "open-summary");
    summary->set(Icon::ArrowSquareOut, "pop-out-all", theme, std::nullopt, [s] {
        if (s) open_pop_out(*s, PopOutKind::Summary);
    });
    const bool bits = snapshot.network_unit == NetworkUnit::Bits;
    const std::vector<ResourceSample>& history = snapshot.resource_history;
    const ResourceSample* latest = history.empty() ? nullptr : &history.back();
    clear_layout(metrics_layout_);
    const SidebarMetrics& shown = snapshot.settings.resources.show_in_sidebar;
    for (const SidebarMetric& m : kMetrics) {
        if (!(shown.*m.flag)) continue;
        auto* row = kept_.take<MetricRow>(
            m.label, [&] { return new MetricRow(m.label, metrics_layout_->parentWidget()); });
        row->set(m.label, qs(value_text(m.kind, latest, bits)),
                 chart_series(series(m.kind), std::span<const ResourceSample>(history), theme),
                 chart_scale(m.kind, history), theme, [s, kind = m.pop_out] {
                     if (s) open_pop_out(*s, kind);
                 });
        metrics_layout_->addWidget(row);
        row->show();
    }

    // Footer.
    brand_->set(theme, [address = brand_address_] {
        if (!address.empty()) platform_services().open_url(QUrl(QString::fromStdString(address)));
    });
    set_label_style(*version_, 11, QFont::Normal, theme.muted);
    settings_->set(Icon::Gear, "Settings (Ctrl+Shift+,)", 28, 16, theme, [s] {
        if (s) on_open_settings_click(*s);
    });
}

void render_sidebar(SidebarView& sidebar, WindowSnapshot snapshot, const Theme& theme, AppState& state) {
    sidebar.render(snapshot, theme, state);
}

}  // namespace korvid
