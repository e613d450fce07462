#include "ui/sidebar/sidebar_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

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
#include "ui/parts/fills.h"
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

static_assert(ParkedRows::kRowHeight == WorkspaceRow::kHeight);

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

// Makes `layout` hold exactly `widgets` (children of its widget), in order,
// then a stretch when asked; `last` holds what it was last made to hold.
// Nothing is touched when that is unchanged. Otherwise the items are made
// afresh: addWidget() would search the whole layout for every widget already
// in it, which makes a long list quadratic. Returns whether anything changed.
bool sync_layout(QBoxLayout& layout, std::vector<QWidget*>& last, std::vector<QWidget*> widgets,
                 bool stretch) {
    if (widgets == last && layout.count() == int(widgets.size()) + (stretch ? 1 : 0)) return false;
    while (layout.count() > 0) delete layout.takeAt(layout.count() - 1);  // the widgets stay
    for (QWidget* w : widgets) layout.addItem(new QWidgetItemV2(w));
    if (stretch) layout.addStretch(1);
    last = std::move(widgets);
    return true;
}

// Shows the widgets not shown yet. The caller keeps the layouts around them
// switched off meanwhile, so that each show does not lay out the whole list.
void show_new(const std::vector<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        if (w->isHidden()) w->show();
}

// Switches a layout off while a list is changed, and on again (laying the
// list out once, when anything changed) at the end of the scope.
class LayoutPause {
public:
    explicit LayoutPause(QLayout& layout) : layout_(layout) { layout_.setEnabled(false); }
    ~LayoutPause() {
        layout_.setEnabled(true);
        layout_.activate();
    }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QLayout& layout_;
};

}  // namespace

const char* brand_address() {
    return KORVID_BRAND_URL;
}

SidebarView::SidebarView(QWidget* parent) : QWidget(parent), brand_address_(brand_address()) {
    setObjectName("sidebar");
    setFixedWidth(kWidth);
    build();
}

SidebarView::~SidebarView() {
    // The rows go with the widget, after the slots they would empty.
    for (RowSlot& slot : ws_rows_)
        if (slot.row) slot.row->disconnect(this);
    for (auto& [i, slot] : parked_rows_)
        if (slot.row) slot.row->disconnect(this);
}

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
    parked_list_ = with_id(new ParkedRows(list_), "parked-list");
    // Hidden, it keeps its place in the list: its rows are made before it is shown, all at once.
    QSizePolicy keep_place = parked_list_->sizePolicy();
    keep_place.setRetainSizeWhenHidden(true);
    parked_list_->setSizePolicy(keep_place);
    parked_list_->hide();
    // Scrolling, or a taller list, brings parked rows into view that may not be made yet.
    connect(list_area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SidebarView::list_scrolled);
    list_area_->viewport()->installEventFilter(this);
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

bool SidebarView::eventFilter(QObject* watched, QEvent* e) {
    const auto type = e->type();
    if (type == QEvent::Wheel && watched == list_area_->viewport()) {
        // The list scrolls while this event is handled; the hover then moves to what is
        // under the pointer (list_scrolled). Only this event's scrolling: the position
        // is let go of on the next turn.
        wheel_at_ = static_cast<QWheelEvent*>(e)->globalPosition().toPoint();
        QTimer::singleShot(0, this, [this] { wheel_at_.reset(); });
    } else if (watched == list_area_->viewport() && (type == QEvent::Resize || type == QEvent::Show)) {
        // A resize that hides the active workspace's row, in view before it, brings it back
        // (the first sizes of a window at start-up are such resizes). The list has not moved
        // yet: a smaller view shows less of its bottom.
        if (type == QEvent::Resize && revealed_active_) {
            const auto* resize = static_cast<QResizeEvent*>(e);
            const int before = resize->oldSize().height(), after = resize->size().height();
            const std::optional<QRect> row = place_rect(active_place_);
            if (row && before > 0 && in_view(*row, before) && !in_view(*row, after)) {
                revealed_active_.reset();
                reveal_pending_ = true;
            }
        }
        check_parked_rows();
        if (!rendering_) keep_menu_beside_row();
        // The active row waits for a view to be shown in.
        if (reveal_pending_) emit more_rows();
    } else if ((type == QEvent::KeyPress || type == QEvent::InputMethod) && watched == rename_field_) {
        // What is typed into a rename scrolled out of sight brings its row back first. The type is
        // tested first: the field's own teardown sends events through here, and comparing a field
        // that is no longer a TextInput would read it as one.
        if (rename_row_ && !shown_whole(*rename_row_))
            reveal(QRect(rename_row_->mapTo(list_, QPoint(0, 0)), rename_row_->size()));
    }
    return QWidget::eventFilter(watched, e);
}

void SidebarView::list_scrolled() {
    check_parked_rows();
    if (!rendering_) keep_menu_beside_row();
    if (wheel_at_) hover_follows_pointer(*wheel_at_);
}

void SidebarView::hover_follows_pointer(QPoint global) {
    // Qt moves the hover only when the pointer moves: rows that the wheel scrolled past a
    // resting pointer keep it. The widgets of the list under the pointer get Enter and
    // the ones it left get Leave, as a move of the pointer would give them.
    QWidget* viewport = list_area_->viewport();
    const QPoint at = viewport->mapFromGlobal(global);
    if (!viewport->rect().contains(at)) return;
    std::vector<QWidget*> was;  // outermost first
    for (QWidget* w = list_; w;) {
        QWidget* inner = nullptr;
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (child && child->testAttribute(Qt::WA_UnderMouse)) {
                inner = child;
                break;
            }
        }
        if (inner) was.push_back(inner);
        w = inner;
    }
    std::vector<QWidget*> now;  // outermost first
    for (QWidget* w = list_->childAt(list_->mapFromGlobal(global)); w && w != list_; w = w->parentWidget())
        now.insert(now.begin(), w);
    const auto in = [](const std::vector<QWidget*>& list, QWidget* w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    std::vector<QPointer<QWidget>> leaving, entering;
    for (auto it = was.rbegin(); it != was.rend(); ++it)
        if (!in(now, *it)) leaving.emplace_back(*it);
    for (QWidget* w : now)
        if (!in(was, w)) entering.emplace_back(w);
    for (const QPointer<QWidget>& w : leaving) {
        if (!w) continue;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        if (w && w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(global),
                              w->mapFromGlobal(QPointF(global)));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
    for (const QPointer<QWidget>& w : entering) {
        if (!w) continue;
        const QPointF local = w->mapFromGlobal(QPointF(global));
        QEnterEvent enter(local, w->window()->mapFromGlobal(QPointF(global)), QPointF(global));
        QCoreApplication::sendEvent(w, &enter);
        if (w && w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverEnter, local, QPointF(global), QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
}

bool SidebarView::shown_whole(const QWidget& row) const {
    const QWidget* viewport = list_area_->viewport();
    if (!row.isVisibleTo(viewport)) return false;
    const QRect r(row.mapTo(viewport, QPoint(0, 0)), row.size());
    return r.intersected(viewport->rect()).height() >= std::min(r.height(), viewport->height());
}

void SidebarView::reveal(QRect rect) {
    QScrollBar* bar = list_area_->verticalScrollBar();
    const int view = list_area_->viewport()->height();
    // The list's own padding shows around the row too.
    const int margin = list_layout_->contentsMargins().top();
    const int top = rect.top() - margin;
    const int bottom = rect.bottom() + 1 + margin;
    int value = bar->value();
    if (bottom - value > view) value = bottom - view;
    if (top < value) value = top;
    bar->setValue(value);
}

std::optional<SidebarView::RowPlace> SidebarView::row_place(const std::string& workspace_id,
                                                            const std::vector<const Workspace*>& unparked,
                                                            const std::vector<const Workspace*>& parked,
                                                            bool parked_shown) {
    for (std::size_t i = 0; i < unparked.size(); ++i)
        if (unparked[i]->id == workspace_id) return RowPlace{false, i};
    if (!parked_shown) return std::nullopt;
    for (std::size_t i = 0; i < parked.size(); ++i)
        if (parked[i]->id == workspace_id) return RowPlace{true, i};
    return std::nullopt;
}

std::optional<QRect> SidebarView::place_rect(const std::optional<RowPlace>& place) const {
    if (!place) return std::nullopt;
    const std::size_t i = place->index;
    if (!place->parked) {
        if (i < ws_rows_.size() && ws_rows_[i].row) return ws_rows_[i].row->geometry();
        return std::nullopt;
    }
    // Where the parked list puts row i, made or not.
    if (i >= parked_list_->count()) return std::nullopt;
    return QRect(parked_list_->x(), parked_list_->y() + int(i) * ParkedRows::kPitch, parked_list_->width(),
                 ParkedRows::kRowHeight);
}

std::optional<QRect> SidebarView::row_rect(const std::string& workspace_id,
                                           const std::vector<const Workspace*>& unparked,
                                           const std::vector<const Workspace*>& parked,
                                           bool parked_shown) const {
    return place_rect(row_place(workspace_id, unparked, parked, parked_shown));
}

bool SidebarView::in_view(const QRect& rect, int view_height) const {
    // list_ moves up as the list scrolls down.
    const int top = -list_->y();
    const int shown = std::min(rect.bottom() + 1, top + view_height) - std::max(rect.top(), top);
    return shown >= std::min(rect.height(), view_height);
}

void SidebarView::keep_menu_beside_row() {
    WorkspaceRow* row = menu_row_;
    PopoverPanel* panel = row ? row->menu() : nullptr;
    if (!panel || panel->isHidden()) return;
    if (shown_whole(*row)) {
        place_workspace_menu(*row, float(row->mapTo(window(), QPoint(0, 0)).y()), viewport_height_);
        return;
    }
    panel->hide();
    if (state_ && state_->popover && state_->popover->workspace_id == menu_for_) close_popover(*state_);
}

void SidebarView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRegion& exposed = e->region();
    const QColor background = qcolor(background_);
    fill_exposed(p, exposed, rect(), background);
    // The borders lie on that background.
    const QColor border = over(qcolor(border_), background);
    fill_exposed(p, exposed, QRect(width() - 1, 0, 1, height()), border);
    fill_exposed(p, exposed, QRect(0, resources_->y(), width() - 1, 1), border);
    fill_exposed(p, exposed, QRect(0, footer_->y(), width() - 1, 1), border);
}

void SidebarView::render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
    ++render_count_;
    // Scrolling done by the render itself is no user's scrolling.
    const QScopedValueRollback<bool> rendering(rendering_, true);
    QPointer<AppState> s(&state);
    state_ = &state;
    viewport_height_ = snapshot.viewport_height;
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

    // The workspace list. Rows are rendered again only when what they show
    // changed; the list is laid out once, after all its rows are in place.
    RenderPass pass(kept_);
    const std::optional<std::string> active_id =
        snapshot.active_workspace ? std::optional(snapshot.active_workspace->id) : std::nullopt;
    std::vector<const Workspace*> unparked, parked;
    for (const Workspace& w : snapshot.window_workspaces) (w.parked ? parked : unparked).push_back(&w);
    bool active_parked = false;
    for (const Workspace* w : parked) active_parked |= active_id && *active_id == w->id;
    const bool parked_shown = snapshot.parked_expanded || active_parked;
    const RowTops tops = row_tops(unparked, active_id.value_or(""), parked_shown ? parked.size() : 0);

    const bool restyle = !rows_theme_ || !(*rows_theme_ == theme) || rows_state_ != &state;
    rows_theme_ = theme;
    rows_state_ = &state;
    const std::string* menu_for = nullptr;
    if (snapshot.popover && (snapshot.popover->kind == Popover::Kind::WorkspaceMenu ||
                             snapshot.popover->kind == Popover::Kind::ConfirmDelete))
        menu_for = &snapshot.popover->workspace_id;
    const std::string* rename_for = nullptr;
    TextInput* rename_input = nullptr;
    if (snapshot.rename_editor && snapshot.rename_editor->target.kind == EditTarget::Kind::RenameWorkspace) {
        rename_for = &snapshot.rename_editor->target.id;
        rename_input = snapshot.rename_editor->input.data();
    }
    menu_for_ = menu_for ? *menu_for : std::string();
    menu_row_ = nullptr;
    rename_row_ = nullptr;
    const RowContext rows{snapshot, theme, state, active_id, menu_for, rename_for, rename_input, restyle};
    std::vector<QWidget*> order;
    order.reserve(unparked.size() + 4);
    // A long list is built over several turns of the event loop: Qt scans its
    // whole queue of posted events for each layout request that a new row
    // posts, and the queue is emptied only between turns.
    std::size_t new_rows = 0;
    std::vector<QWidget*> fresh_rows, parts;
    rows_pending_ = false;
    // False when the row is left for the next render.
    const auto place_row = [&](std::size_t i, const Workspace& w, float top) {
        if (ws_rows_.size() <= i) ws_rows_.resize(i + 1);
        RowSlot& slot = ws_rows_[i];
        bool fresh = false;
        if (!slot.row) {
            if (new_rows == kNewRowsPerRender) {
                rows_pending_ = true;
                return false;
            }
            ++new_rows;
            slot.row = new WorkspaceRow(element_id("ws", i), list_);
            connect(slot.row, &QObject::destroyed, this, &SidebarView::forget_row);
            fresh_rows.push_back(slot.row);
            fresh = true;
        }
        update_row(slot, i, w, top, fresh, rows);
        order.push_back(slot.row);
        return true;
    };

    bool parked_rows_shown = false;
    {
        LayoutPause pause(*list_layout_);
        bool panes_shown = false;
        std::size_t ws_rows = 0;
        for (std::size_t i = 0; i < unparked.size(); ++i) {
            const Workspace& w = *unparked[i];
            if (!place_row(i, w, tops.unparked[i])) break;
            ws_rows = i + 1;
            if (active_id && *active_id == w.id && !w.panes.empty()) {
                panes_shown = true;
                order.push_back(render_pane_list(w, rows));
                parts.push_back(order.back());
            }
        }
        if (!panes_shown) {
            // The pane list goes with the render pass, and its items with it.
            pane_items_.clear();
            pane_order_.clear();
        }
        if (!parked.empty() && !rows_pending_) {
            auto* box = kept_.take<ParkedBox>("parked-box",
                                              [&] { return with_id(new ParkedBox(list_), "parked-box"); });
            box->set_rule(theme.border);
            box->toggle()->set(parked_shown, parked.size(), theme, [s] {
                if (s) on_parked_toggle_click(*s);
            });
            order.push_back(box);
            parts.push_back(box);
            if (parked_shown) {
                parked_rows_shown = true;
                parked_list_->set_count(parked.size());
                order.push_back(parked_list_);
            }
        }
        sync_layout(*list_layout_, list_order_, order, true);
        show_new(parts);
        // Only new rows can be hidden: asking every row would reach into all of them.
        show_new(fresh_rows);
        // Rows that went are dropped only now that the layout no longer holds them.
        drop_slots(ws_rows_, ws_rows);
    }
    // The scroll area learns that the list grew only on a later turn of the event loop;
    // until then the list is squeezed into its old height and the scroll range ends short
    // of the rows just added. Grown now, it is laid out again at once.
    if (const int height = list_->minimumSizeHint().height(); list_->height() < height)
        list_->resize(list_->width(), height);
    // The list is laid out: bring into view the row of a workspace that just became the
    // active one, else the row carrying the menu (opened on a row cut by the view's edge).
    std::optional<QRect> wanted;
    active_place_ = active_id ? row_place(*active_id, unparked, parked, parked_rows_shown) : std::nullopt;
    if (active_id) {
        const std::pair<std::string, bool> active{*active_id, active_parked};
        if (revealed_active_ != active && list_area_->viewport()->isVisible()) {
            wanted = row_rect(*active_id, unparked, parked, parked_rows_shown);
            if (wanted) revealed_active_ = active;
        }
        reveal_pending_ = revealed_active_ != active;
    } else {
        revealed_active_.reset();
        reveal_pending_ = false;
    }
    if (rename_input != rename_field_) {
        if (rename_field_) rename_field_->removeEventFilter(this);
        rename_field_ = rename_input;
        if (rename_input) rename_input->installEventFilter(this);
    }
    if (!wanted && menu_for) wanted = row_rect(*menu_for, unparked, parked, parked_rows_shown);
    if (wanted) reveal(*wanted);
    // The parked rows go where the list, laid out now, shows them.
    if (parked_rows_shown) {
        render_parked_rows(parked, tops.parked, rows);
    } else {
        drop_parked_rows();
        parked_list_->hide();
        parked_list_->set_count(0);
    }
    if (rows_pending_) emit more_rows();
    // The menu goes beside its row as the list now shows it.
    if (menu_row_ && menu_row_->menu())
        place_workspace_menu(*menu_row_, float(menu_row_->mapTo(window(), QPoint(0, 0)).y()),
                             viewport_height_);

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
    const SidebarMetrics& shown = snapshot.settings.resources.show_in_sidebar;
    std::vector<QWidget*> metric_rows;
    for (const SidebarMetric& m : kMetrics) {
        if (!(shown.*m.flag)) continue;
        auto* row = kept_.take<MetricRow>(
            m.label, [&] { return new MetricRow(m.label, metrics_layout_->parentWidget()); });
        row->set(m.label, qs(value_text(m.kind, latest, bits)),
                 chart_series(series(m.kind), std::span<const ResourceSample>(history), theme),
                 chart_scale(m.kind, history), theme, [s, kind = m.pop_out] {
                     if (s) open_pop_out(*s, kind);
                 });
        metric_rows.push_back(row);
    }
    sync_layout(*metrics_layout_, metric_order_, metric_rows, false);
    show_new(metric_rows);

    // Footer.
    brand_->set(theme, [address = brand_address_] {
        if (!address.empty()) platform_services().open_url(QUrl(QString::fromStdString(address)));
    });
    set_label_style(*version_, 11, QFont::Normal, theme.muted);
    settings_->set(Icon::Gear, "Settings (Ctrl+Shift+,)", 28, 16, theme, [s] {
        if (s) on_open_settings_click(*s);
    });
}

void SidebarView::update_row(RowSlot& slot, std::size_t index, const Workspace& w, float top, bool fresh,
                             const RowContext& c) {
    const bool active = c.active_id && *c.active_id == w.id;
    const bool menu_open = c.menu_for && *c.menu_for == w.id;
    const TextInput* rename = c.rename_for && *c.rename_for == w.id ? c.rename_input : nullptr;
    if (menu_open) menu_row_ = slot.row;
    if (rename) rename_row_ = slot.row;
    ShownRow& shown = slot.shown;
    // A row with its menu open is placed again at every render.
    const bool changed = fresh || c.restyle || menu_open || shown.menu_open != menu_open ||
                         shown.active != active || shown.rename != rename || shown.parked != w.parked ||
                         shown.panes != w.panes.size() || shown.id != w.id || shown.name != w.name ||
                         shown.folder != w.folder;
    if (!changed) return;
    render_workspace_row(*slot.row, index, w, c.active_id, c.snapshot, top, c.theme, c.state, open_window_);
    shown = ShownRow{w.id, w.name, w.folder, w.panes.size(), w.parked, active, menu_open, rename};
}

QWidget* SidebarView::render_pane_list(const Workspace& w, const RowContext& c) {
    const Theme& theme = c.theme;
    QPointer<AppState> s(&c.state);
    auto* panes =
        kept_.take<PaneList>("pane-list", [&] { return with_id(new PaneList(list_), "pane-list"); });
    panes->set_rule(theme.border);
    std::vector<QWidget*> items;
    for (std::size_t k = 0; k < w.panes.size(); ++k) {
        const Pane& pane = w.panes[k];
        if (pane_items_.size() <= k) pane_items_.resize(k + 1);
        PaneSlot& slot = pane_items_[k];
        bool fresh = false;
        if (!slot.item || slot.item->parentWidget() != panes) {
            slot.item = with_id(new PaneItem(panes), element_id("pane-item", k));
            fresh = true;
        }
        const bool pane_active = w.active_pane_id && *w.active_pane_id == pane.id;
        ShownPane& shown = slot.shown;
        if (fresh || c.restyle || shown.active != pane_active || shown.color != pane.color ||
            shown.id != pane.id || shown.name != pane.name || shown.note != pane.note) {
            std::optional<Hsla> color;
            if (pane.color) color = theme.pane_color(*pane.color);
            slot.item->set(qs(pane_list_title(pane, k)), qs(note_first_line(pane.note)), color, pane_active,
                           theme, [s, pane_id = pane.id] {
                               if (s) activate_pane(*s, pane_id);
                           });
            shown = ShownPane{pane.id, pane.name, pane.note, pane.color, pane_active};
        }
        items.push_back(slot.item);
    }
    auto* pl = static_cast<QBoxLayout*>(panes->layout());
    LayoutPause pane_pause(*pl);
    sync_layout(*pl, pane_order_, items, false);
    show_new(items);
    drop_slots(pane_items_, w.panes.size());
    return panes;
}

std::pair<std::size_t, std::size_t> SidebarView::parked_rows_in_view(std::size_t around) const {
    const auto count = static_cast<long long>(parked_list_->count());
    // list_ moves up as the list scrolls down.
    const long long top = -static_cast<long long>(list_->y()) - parked_list_->y();
    const long long bottom = top + list_area_->viewport()->height();
    const long long pitch = ParkedRows::kPitch;
    const long long first = top >= 0 ? top / pitch : -((-top + pitch - 1) / pitch);
    const long long last = bottom >= 0 ? (bottom + pitch - 1) / pitch : -(-bottom / pitch);
    const auto clamp = [count](long long i) { return static_cast<std::size_t>(std::clamp(i, 0LL, count)); };
    return {clamp(first - static_cast<long long>(around)), clamp(last + static_cast<long long>(around))};
}

void SidebarView::render_parked_rows(const std::vector<const Workspace*>& parked,
                                     const std::vector<float>& tops, const RowContext& c) {
    const auto [first, last] = parked_rows_in_view(kParkedRowsAround);
    // A row with its menu open or being renamed stays wherever the list is scrolled.
    std::vector<std::size_t> kept;
    if (c.menu_for || c.rename_for) {
        for (std::size_t i = 0; i < parked.size(); ++i) {
            if (i >= first && i < last) continue;
            const std::string& id = parked[i]->id;
            if ((c.menu_for && *c.menu_for == id) || (c.rename_for && *c.rename_for == id)) kept.push_back(i);
        }
    }
    const auto wanted = [&](std::size_t i) {
        return (i >= first && i < last) || std::find(kept.begin(), kept.end(), i) != kept.end();
    };
    // Rows no longer wanted are used again for the ones coming into view.
    std::vector<WorkspaceRow*> spare;
    for (auto it = parked_rows_.begin(); it != parked_rows_.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        if (it->second.row) spare.push_back(it->second.row);
        it = parked_rows_.erase(it);
    }
    const auto make = [&](std::size_t i) {
        RowSlot& slot = parked_rows_[i];
        bool fresh = false;
        if (!slot.row) {
            fresh = true;
            if (!spare.empty()) {
                slot.row = spare.back();
                spare.pop_back();
                slot.row->setObjectName(element_id("parked", i));
            } else {
                slot.row = new WorkspaceRow(element_id("parked", i), parked_list_);
                connect(slot.row, &QObject::destroyed, this, &SidebarView::forget_row);
            }
        }
        update_row(slot, i, *parked[i], tops[i], fresh, c);
        parked_list_->place(slot.row, i);
        if (slot.row->isHidden()) slot.row->show();
    };
    for (std::size_t i = first; i < last; ++i) make(i);
    for (std::size_t i : kept) make(i);
    for (WorkspaceRow* row : spare) drop_row(row);
    parked_first_ = first;
    parked_last_ = last;
    if (parked_list_->isHidden()) parked_list_->show();
}

void SidebarView::check_parked_rows() {
    if (parked_list_->isHidden() || parked_list_->count() == 0) return;
    // Ask before the rows in view run out: a quarter of the rows kept around is left.
    const auto [first, last] = parked_rows_in_view(kParkedRowsAround / 4);
    if (first < parked_first_ || last > parked_last_) emit more_rows();
}

void SidebarView::drop_parked_rows() {
    for (auto& [i, slot] : parked_rows_)
        if (slot.row) drop_row(slot.row);
    parked_rows_.clear();
    parked_first_ = parked_last_ = 0;
}

void SidebarView::drop_row(QWidget* w) {
    w->disconnect(this);
    // Out of reach of lookups by id at once, deleted once the event in hand
    // is over. Not by taking it out of the window: that walks the window's
    // whole focus chain for each row, which a long list makes quadratic.
    w->hide();
    w->setObjectName(QString());
    for (QObject* child : w->findChildren<QObject*>()) child->setObjectName(QString());
    w->deleteLater();
}

template <class Slot>
void SidebarView::drop_slots(std::vector<Slot>& rows, std::size_t keep) {
    for (std::size_t i = keep; i < rows.size(); ++i) {
        QWidget* w = nullptr;
        if constexpr (requires { rows[i].row; })
            w = rows[i].row;
        else
            w = rows[i].item.data();
        if (w) drop_row(w);
    }
    if (rows.size() > keep) rows.resize(keep);
}

void SidebarView::forget_row(QObject* row) {
    for (RowSlot& slot : ws_rows_)
        if (slot.row == row) slot = RowSlot{};
    for (auto& [i, slot] : parked_rows_)
        if (slot.row == row) slot = RowSlot{};
    // The layout lets go of a deleted widget by itself; what it holds is made again at the next render.
    list_order_.clear();
}

void render_sidebar(SidebarView& sidebar, const WindowSnapshot& snapshot, const Theme& theme,
                    AppState& state) {
    sidebar.render(snapshot, theme, state);
}

}  // namespace korvid
