/*
 * Lays out a workspace's panes, open slots and split divider, and turns drags of the divider into
 * split ratios. PaneGrid::place() computes the geometry from the tree and the grid's size and
 * moves the child widgets to match; set() and each resize run it. A drag does not move the divider
 * directly: drag_to() reports a share to AppState, and the divider is moved in place(), from the
 * ratio in the tree. Before the first set() there is no AppState, and place() leaves the divider
 * hidden.
 */
#include "ui/panes/pane_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/parts/colors.h"
#include "ui/parts/drag.h"
#include "ui/parts/element_id.h"
#include "ui/parts/fills.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"

namespace korvid {

namespace {
constexpr int kOpenSlotPadding = 12;
}

// ---- open slot ----

OpenSlot::OpenSlot(QWidget* parent) : Clickable(parent) {
    setCursor(Qt::PointingHandCursor);
    set_hover_group(this, "open-slot");
    icon_ = icon(Icon::Plus, 20, Hsla{}, this);
}

void OpenSlot::set(unsigned number, const Theme& theme, AppState& state) {
    setObjectName(element_id("open-slot", number));
    const bool repaint = !(theme == theme_);
    theme_ = theme;
    icon_->set(Icon::Plus, 20, theme.muted);
    group_hover_color(icon_, "open-slot", theme.text);
    set_on_click([s = QPointer<AppState>(&state)] {
        if (s) on_new_terminal_click(*s);
    });
    if (repaint) update();
}

void OpenSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(to_qcolor(theme_.border_strong), 1, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Icon and text are centred as one block: 20 px icon, 8 px gap, one line of text. In a slot
    // 100 px high with a 16 px line, total is 44, top is 28 and the text starts at 56. The icon is
    // moved here because its place depends on the font's height.
    QFontMetrics fm(font());
    const int text_h = fm.height();
    const int total = 20 + 8 + text_h;
    const int top = (height() - total) / 2;
    icon_->move((width() - 20) / 2, top);
    p.setPen(to_qcolor(hovered(this) ? theme_.text : theme_.muted));
    p.drawText(QRect(0, top + 28, width(), text_h), Qt::AlignHCenter | Qt::AlignTop, "New terminal");
}

// ---- divider ----

Divider::Divider(QWidget* grid) : QWidget(grid) {
    set_hover_group(this, "divider");
    repaint_on_hover(this);
    set_drag_source<DividerDrag>(
        this,
        [this] {
            return DividerDrag{workspace_id_, geometry_.ratio, geometry_.resizable};
        },
        [](const DividerDrag&) -> QWidget* { return new_no_ghost(); });
    // The split's drag-move listener. The first move of a drag also starts watching every
    // later move of the drag application-wide (installed after the drag controller's own
    // watch, so it sees them first): the divider holds the pointer grab, so the moves
    // come also from outside the grid and outside the window, and the ratio follows
    // them to 0.2 or 0.8.
    set_drag_move_handler<DividerDrag>(grid, [this](const DividerDrag& d, QPointF pos, QRectF) {
        // A drag that carries another workspace's id is ignored.
        if (d.workspace_id != workspace_id_) return;
        if (!watching_) {
            watching_ = true;
            qApp->installEventFilter(this);
            // The filter reports the later moves; the one that started it is applied here by hand.
            // Its position is relative to the grid, hence the mapping to global, which drag_to()
            // reverses.
            drag_to(parentWidget()->mapToGlobal(pos));
        }
    });
}

Divider::~Divider() {
    if (watching_) qApp->removeEventFilter(this);
    clear_drag_handlers(this);
    // The grid's handler captures this divider, so it is removed along with it; a later move would
    // otherwise call into a deleted object.
    if (parentWidget()) clear_drag_handlers(parentWidget());
}

void Divider::set(const std::string& workspace_id, const DividerGeometry& geometry, const Theme& theme,
                  AppState& state) {
    const bool repaint = !(geometry == geometry_) || !(theme == theme_);
    workspace_id_ = workspace_id;
    geometry_ = geometry;
    theme_ = theme;
    state_ = &state;
    setObjectName(QString::fromStdString("divider-" + workspace_id));
    setCursor(geometry.axis == SplitAxis::SideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
    if (repaint) update();
}

void Divider::paintEvent(QPaintEvent*) {
    // At rest nothing is painted and the grid's own line shows through. pressed_ keeps the bar lit
    // when the pointer leaves the divider during its drag.
    if (!hovered(this) && !(pressed_ && drag_in_progress())) return;
    QPainter p(this);
    const QColor c = to_qcolor(theme_.accent);
    if (geometry_.axis == SplitAxis::SideBySide)
        p.fillRect(QRect(width() / 2 - 1, 0, 2, height()), c);
    else
        p.fillRect(QRect(0, height() / 2 - 1, width(), 2), c);
}

// Counts presses that follow each other closely in time and place. With an interval of 400 ms,
// presses at 0, 250 and 900 ms on one spot count 1, 2 and 1. A count of 0, left by a drag, makes
// the next press a first one even if it comes soon.
void Divider::count_press(const QMouseEvent* e) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool near =
        (e->position() - last_press_pos_).manhattanLength() <= QApplication::startDragDistance();
    const bool soon = now - last_press_ms_ <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    clicks_ = (clicks_ > 0 && near && soon) ? clicks_ + 1 : 1;
    last_press_ms_ = now;
    last_press_pos_ = e->position();
}

void Divider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressed_ = true;
    count_press(e);
    e->accept();
}

void Divider::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this instead of the second press of a double click.
    mousePressEvent(e);
}

void Divider::mouseReleaseEvent(QMouseEvent* e) {
    // The release that ends a watched drag finds pressed_ already cleared by eventFilter() and
    // leaves here, so it does not count as a click.
    if (e->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    update();
    if (!rect().contains(e->position().toPoint())) return;
    if (clicks_ >= 2 && state_) on_divider_double_click(*state_, workspace_id_);
}

// Sees the application's events while a drag is watched. The end is noticed by the divider's own
// release or, for a cancelled drag, by the first event after drag_in_progress() turns false. It
// returns false in all cases, so the events still go on to their receivers.
bool Divider::eventFilter(QObject* watched, QEvent* e) {
    if (!watching_) return false;
    const bool ours = watched == this;
    if (!drag_in_progress() || (ours && e->type() == QEvent::MouseButtonRelease)) {
        // The drag ended (released, cancelled): stop watching.
        watching_ = false;
        qApp->removeEventFilter(this);
        pressed_ = false;
        clicks_ = 0;
        update();
        return false;
    }
    if (ours && e->type() == QEvent::MouseMove) drag_to(static_cast<QMouseEvent*>(e)->globalPosition());
    return false;
}

void Divider::drag_to(QPointF global) {
    auto* grid = parentWidget();
    if (!grid || !state_) return;
    const QPointF local = grid->mapFromGlobal(global);
    const PixelRect bounds{0, 0, grid->width(), grid->height()};
    // Can be negative or larger than the grid, as the pointer may leave it during the drag.
    const double along = geometry_.axis == SplitAxis::SideBySide ? local.x() : local.y();
    const float share = divider_share(along, bounds, geometry_.axis, geometry_.resizable);
    on_split_drag_move(*state_, workspace_id_, share);
}

// ---- grid ----

PaneGrid::PaneGrid(QWidget* parent) : QWidget(parent) {
    setObjectName("pane-grid");
    // It paints every pixel of itself (the gaps in an opaque mix of the theme's colours).
    setAttribute(Qt::WA_OpaquePaintEvent);
    divider_ = new Divider(this);
    divider_->hide();
}

Hsla PaneGrid::line_color() const {
    return mix_colors(theme_.background, theme_.text, 0.1f);
}

void PaneGrid::set(LayoutNode tree, const std::string& workspace_id, std::vector<QWidget*> panes,
                   const Theme& theme, AppState& state) {
    // The grid paints the gaps and the cells' backgrounds: repaint only when those move or recolour.
    const Theme old_theme = theme_;
    const std::vector<LayoutSlot> old_cells = geometry_.cells;
    tree_ = std::move(tree);
    workspace_id_ = workspace_id;
    theme_ = theme;
    state_ = &state;
    // Panes that dropped out are hidden but not deleted, so a later set() can bring them back.
    for (auto& old : panes_)
        if (old && std::find(panes.begin(), panes.end(), old.data()) == panes.end()) old->hide();
    panes_.assign(panes.begin(), panes.end());
    place();
    // Compared after place(), which has just computed the new cells.
    if (!(theme_ == old_theme) || geometry_.cells != old_cells) update();
}

void PaneGrid::resizeEvent(QResizeEvent*) {
    place();
}

void PaneGrid::place() {
    geometry_ = layout_geometry(tree_, PixelRect{0, 0, width(), height()});
    std::map<unsigned, OpenSlot*> kept;
    for (const auto& cell : geometry_.cells) {
        const QRect r(cell.rect.x, cell.rect.y, cell.rect.width, cell.rect.height);
        if (cell.kind == LayoutSlot::Kind::Pane) {
            // A cell without a live widget, because the list is too short or the pointer is null,
            // shows just the grid's background.
            if (cell.number < panes_.size() && panes_[cell.number]) {
                QWidget* w = panes_[cell.number];
                if (w->parentWidget() != this) w->setParent(this);
                w->setGeometry(r);
                w->show();
            }
            continue;
        }
        OpenSlot* slot = nullptr;
        // Slots are reused by number, so a relayout keeps the widget of a slot that stays. Those
        // left in open_slots_ after the loop are no longer in the layout; deleteLater() lets a
        // slot finish its own click if that click caused the relayout.
        if (auto it = open_slots_.find(cell.number); it != open_slots_.end()) {
            slot = it->second;
            open_slots_.erase(it);
        } else {
            slot = new OpenSlot(this);
        }
        if (state_) slot->set(cell.number, theme_, *state_);
        slot->setGeometry(
            r.adjusted(kOpenSlotPadding, kOpenSlotPadding, -kOpenSlotPadding, -kOpenSlotPadding));
        slot->show();
        kept[cell.number] = slot;
    }
    for (auto& [n, slot] : open_slots_) slot->deleteLater();
    open_slots_ = std::move(kept);

    if (geometry_.divider && state_) {
        const auto& hit = geometry_.divider->hit;
        divider_->set(workspace_id_, *geometry_.divider, theme_, *state_);
        divider_->setGeometry(hit.x, hit.y, hit.width, hit.height);
        divider_->show();
        // Raised on each pass, because panes and slots added just now would stack above it and
        // take the mouse in its hit area.
        divider_->raise();
    } else {
        divider_->hide();
    }
}

void PaneGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // The whole grid is filled with the line colour and the cells are painted over it, so the gaps
    // that remain are the lines. This also keeps the promise of WA_OpaquePaintEvent that no pixel
    // is left unpainted.
    fill_exposed(p, e->region(), rect(), to_qcolor(line_color()));
    const QColor background = to_qcolor(theme_.background);
    for (const auto& cell : geometry_.cells)
        fill_exposed(p, e->region(), QRect(cell.rect.x, cell.rect.y, cell.rect.width, cell.rect.height),
                     background);
}

}  // namespace korvid
