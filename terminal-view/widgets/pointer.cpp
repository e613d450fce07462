// The pointer over a terminal view: selections by click count and drag, mouse
// reports for programs that ask for them (buttons, motion, the wheel, and the
// focus), Ctrl+hover and Ctrl+click on links, the context menu and the wheel.
#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "terminal-view/input/links.h"
#include "terminal-view/input/mouse_reports.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

namespace {

constexpr int alt_bit = mouse_modifier::alt;
constexpr int ctrl_bit = mouse_modifier::control;
// Reports and arrow keys sent for one wheel event, however far it turned.
constexpr int32_t max_wheel_steps = 10;
// A wheel notch in the platform's units: eighths of a degree.
constexpr int64_t eighths_per_notch = 120;

bool has(Qt::KeyboardModifiers mods, Qt::KeyboardModifier m) {
    return mods.testFlag(m);
}

int modifier_bits(Qt::KeyboardModifiers mods) {
    return (has(mods, Qt::AltModifier) ? alt_bit : 0) + (has(mods, Qt::ControlModifier) ? ctrl_bit : 0);
}

// Whether a button or the wheel goes to the program as a report: it asked for the mouse,
// and Shift does not hand the pointer to korvid.
bool reports_mouse(uint32_t mode, Qt::KeyboardModifiers mods) {
    return (mode & vt::mode::MOUSE_MODE) && !has(mods, Qt::ShiftModifier);
}

PointerEvent pointer_event(const QMouseEvent& e, int click_count = 1) {
    return PointerEvent{e.position(), e.button(), e.modifiers(), click_count, e.buttons()};
}

// The button a motion report names: the first held of left, middle and right.
int motion_button(Qt::MouseButtons held) {
    if (held.testFlag(Qt::LeftButton)) return mouse_button::left;
    if (held.testFlag(Qt::MiddleButton)) return mouse_button::middle;
    if (held.testFlag(Qt::RightButton)) return mouse_button::right;
    return mouse_button::none;
}

int32_t saturate_to_int32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

uint32_t TerminalView::emulator_mode() const {
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    return shared.emulator.mode();
}

CellHit TerminalView::pixel_to_cell(QPointF position) const {
    const GridLayout grid = layout_->get();
    const double cw = grid.cell_size.width(), ch = grid.cell_size.height();
    if (!(cw > 0) || !(ch > 0)) return {};
    uint32_t columns = 1, lines = 1;
    int32_t offset = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        columns = std::max<uint32_t>(shared.emulator.columns(), 1);
        lines = std::max<uint32_t>(shared.emulator.screen_lines(), 1);
        offset = int32_t(shared.emulator.display_offset());
    }
    const double dx = position.x() - grid.origin.x(), dy = position.y() - grid.origin.y();
    const double column = std::clamp(std::floor(dx / cw), 0.0, double(columns - 1));
    const double row = std::clamp(std::floor(dy / ch), 0.0, double(lines - 1));
    CellHit hit;
    hit.point = vt::Point{int32_t(row) - offset, uint32_t(column)};
    hit.side = dx - cw * column >= cw / 2 ? vt::Side::Right : vt::Side::Left;
    return hit;
}

vt::Point TerminalView::to_viewport_point(vt::Point point) const {
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    return vt::Point{point.line + int32_t(shared.emulator.display_offset()), point.column};
}

void TerminalView::write_mouse_report(uint32_t mode, int button, const PointerEvent& e, MouseAction action) {
    const vt::Point p = to_viewport_point(pixel_to_cell(e.position).point);
    last_report_cell_ = p;
    if (action == MouseAction::Press) reported_buttons_ |= e.button;
    if (action == MouseAction::Release) reported_buttons_ &= ~Qt::MouseButtons(e.button);
    const MouseReport report{action, button, uint8_t(modifier_bits(e.modifiers)), p.column,
                             uint32_t(std::max(p.line, 0))};
    write_to_pty(encode_mouse(report, mouse_encoding(mode)), InputSource::Pointer);
}

// Motion goes to a program that asked for it (any motion, or motion while a button it
// was told of is held), once per cell: not while Shift hands the pointer to korvid.
void TerminalView::report_motion(const PointerEvent& e) {
    reported_buttons_ &= e.buttons;  // released where the view could not see it
    const uint32_t mode = terminal_->mode();
    const MouseTracking tracking = mouse_tracking(mode);
    const int button = motion_button(reported_buttons_);
    if (!(button == mouse_button::none ? tracking.any_motion : tracking.drag_motion)) return;
    if (has(e.modifiers, Qt::ShiftModifier)) return;
    if (last_report_cell_ == to_viewport_point(pixel_to_cell(e.position).point)) return;
    write_mouse_report(mode, button, e, MouseAction::Motion);
}

void TerminalView::report_focus(bool in) {
    if (focus_reported_ == in) return;
    focus_reported_ = in;
    // The terminal's notice, not the user's typing: past the input gate, as query answers go.
    if (emulator_mode() & vt::mode::FOCUS_IN_OUT) write_reply(in ? "\x1b[I" : "\x1b[O");
}

void TerminalView::on_left_mouse_down(const PointerEvent& e) {
    setFocus(Qt::MouseFocusReason);
    if (context_menu) {
        context_menu.reset();
        notify();
    }
    link_press_ = false;
    const CellHit hit = pixel_to_cell(e.position);
    if (has(e.modifiers, Qt::ControlModifier)) {
        std::optional<LinkAt> link;
        {
            auto& shared = *terminal_->term();
            std::lock_guard lock(shared.mutex);
            link = link_at(shared.emulator, hit.point.column, hit.point.line);
        }
        // Only links a browser or mail client should get are opened; file:// and
        // other schemes stay underlined and the click acts as a plain one.
        if (link && link->openable) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(link->uri)));
            link_press_ = true;  // its release is no report for the program either
            return;
        }
    }
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, e.modifiers)) {
        write_mouse_report(mode, mouse_button::left, e, MouseAction::Press);
        return;
    }
    const vt::SelectionKind kind = e.click_count == 1   ? vt::SelectionKind::Simple
                                   : e.click_count == 2 ? vt::SelectionKind::Semantic
                                                        : vt::SelectionKind::Lines;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.start_selection(kind, hit.point, hit.side);
    }
    selecting = true;
    notify();
}

void TerminalView::on_mouse_move(const PointerEvent& e) {
    set_hovered_link(&e, has(e.modifiers, Qt::ControlModifier) && !selecting);
    if (!selecting) {
        report_motion(e);
        return;
    }
    if (!e.buttons.testFlag(Qt::LeftButton)) {
        selecting = false;  // released outside the view: the drag ends without a copy
        return;
    }
    const CellHit hit = pixel_to_cell(e.position);
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.update_selection(hit.point, hit.side);  // does nothing without a selection
    }
    notify();
}

void TerminalView::on_left_mouse_up(const PointerEvent& e) {
    if (std::exchange(link_press_, false)) return;
    const uint32_t mode = emulator_mode();
    if ((mode & vt::mode::MOUSE_MODE) && !selecting) {
        write_mouse_report(mode, mouse_button::left, e, MouseAction::Release);
        return;
    }
    if (!selecting) return;
    selecting = false;
    bool empty = false;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        empty = shared.emulator.selection_is_empty();
        if (empty) shared.emulator.clear_selection();
    }
    if (!empty && copy_on_select) copy_selection();
    notify();
}

void TerminalView::on_right_mouse_down(const PointerEvent& e) {
    setFocus(Qt::MouseFocusReason);
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, e.modifiers)) {
        write_mouse_report(mode, mouse_button::right, e, MouseAction::Press);
        return;
    }
    context_menu = e.position - layout_->get().bounds.topLeft();
    notify();
}

void TerminalView::on_right_mouse_up(const PointerEvent& e) {
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, e.modifiers))
        write_mouse_report(mode, mouse_button::right, e, MouseAction::Release);
}

// The middle button only ever reaches a program that asked for the mouse: korvid
// pastes nothing with it.
void TerminalView::on_middle_mouse_down(const PointerEvent& e) {
    setFocus(Qt::MouseFocusReason);
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, e.modifiers))
        write_mouse_report(mode, mouse_button::middle, e, MouseAction::Press);
}

void TerminalView::on_middle_mouse_up(const PointerEvent& e) {
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, e.modifiers))
        write_mouse_report(mode, mouse_button::middle, e, MouseAction::Release);
}

// Shows the link under `at` when `want` holds, else none; notifies only on a change.
void TerminalView::set_hovered_link(const PointerEvent* at, bool want) {
    std::optional<LinkAt> link;
    if (want && at) {
        const CellHit hit = pixel_to_cell(at->position);
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        link = link_at(shared.emulator, hit.point.column, hit.point.line);
    }
    const std::optional<vt::Match> range =
        link ? std::optional<vt::Match>(vt::Match{link->start, link->end}) : std::nullopt;
    const QString url = link ? QString::fromStdString(link->uri) : QString();
    if (range == hovered_link && url == hovered_url) return;
    hovered_link = range;
    hovered_url = url;
    update_pointer_cursor();
    notify();
}

void TerminalView::on_modifiers_changed(Qt::KeyboardModifiers modifiers) {
    const GridLayout grid = layout_->get();
    const bool inside = pointer_ && grid.bounds.isValid() && pointer_->x() >= grid.bounds.left() &&
                        pointer_->x() <= grid.bounds.right() && pointer_->y() >= grid.bounds.top() &&
                        pointer_->y() <= grid.bounds.bottom();
    if (inside && has(modifiers, Qt::ControlModifier) && !selecting) {
        const PointerEvent at{*pointer_, Qt::NoButton, modifiers, 1, Qt::NoButton};
        set_hovered_link(&at, true);
    } else {
        set_hovered_link(nullptr, false);
    }
}

void TerminalView::update_pointer_cursor() {
    setCursor(hovered_link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TerminalView::on_scroll_wheel(double dy_pixels, int32_t eighths, QPointF position,
                                   Qt::KeyboardModifiers modifiers) {
    const double ch = layout_->get().cell_size.height();
    if (!(ch > 0)) return;
    const uint32_t mode = emulator_mode();
    if (reports_mouse(mode, modifiers)) {
        // One report per notch, as the program's own mouse handling expects: a wheel that
        // turns in smaller steps reports each time they add up to a whole notch.
        // What is left of a notch turned the other way is dropped.
        if ((wheel_eighths_ < 0 && eighths > 0) || (wheel_eighths_ > 0 && eighths < 0)) wheel_eighths_ = 0;
        const int64_t acc = int64_t(wheel_eighths_) + eighths;
        const int64_t notches = acc / eighths_per_notch;
        wheel_eighths_ = int32_t(acc - notches * eighths_per_notch);
        if (notches == 0) return;
        const vt::Point p = to_viewport_point(pixel_to_cell(position).point);
        const std::string report = encode_wheel(notches > 0 ? 1 : -1, p.column, p.line,
                                                uint8_t(modifier_bits(modifiers)), mouse_encoding(mode));
        const int64_t steps = std::min<int64_t>(notches > 0 ? notches : -notches, max_wheel_steps);
        for (int64_t i = 0; i < steps; ++i) write_to_pty(report, InputSource::Pointer);
        return;
    }
    const double acc = dy_pixels / ch + double(scroll_remainder);
    scroll_remainder = float(acc);
    const int32_t n = saturate_to_int32(acc);
    if (n == 0) return;
    scroll_remainder = float(acc - double(n));
    const int32_t steps =
        n == std::numeric_limits<int32_t>::min() ? max_wheel_steps : std::min(std::abs(n), max_wheel_steps);
    if (mode & vt::mode::ALT_SCREEN) {
        if (!(mode & vt::mode::ALTERNATE_SCROLL)) return;
        const bool app = mode & vt::mode::APP_CURSOR;
        const char* arrow = n > 0 ? (app ? "\x1bOA" : "\x1b[A") : (app ? "\x1bOB" : "\x1b[B");
        std::string bytes;
        for (int32_t i = 0; i < steps; ++i) bytes += arrow;
        write_to_pty(bytes, InputSource::Pointer);
        return;
    }
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        auto& emu = shared.emulator;
        const int64_t history = int64_t(emu.history_size());
        const int64_t offset = int64_t(emu.display_offset());
        const int64_t target = std::clamp<int64_t>(offset + n, 0, history);
        if (target != offset) emu.scroll_display(int32_t(target - offset));
    }
    notify();
}

// ---- Qt events

// Qt turns the second of two quick presses into a double-click event (the
// press itself is never delivered) and the third into a plain press again, so
// presses and double clicks are counted here: each one within the platform's
// double-click interval of the previous one, and near it, adds one.
int TerminalView::count_clicks(const QMouseEvent& e) {
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const double slop = QGuiApplication::styleHints()->startDragDistance();
    // Events made without a timestamp are timed by the monotonic clock.
    const quint64 now = e.timestamp() ? e.timestamp()
                                      : quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                    .count());
    const QPointF d = e.position() - last_click_.position;
    const bool continues = last_click_.count > 0 && e.button() == last_click_.button &&
                           now >= last_click_.timestamp && now - last_click_.timestamp <= interval &&
                           std::abs(d.x()) <= slop && std::abs(d.y()) <= slop;
    last_click_.count = continues ? last_click_.count + 1 : 1;
    last_click_.timestamp = now;
    last_click_.position = e.position();
    last_click_.button = e.button();
    return last_click_.count;
}

// Every press of a button, whether Qt sends it as a press or as a double click.
void TerminalView::handle_press(QMouseEvent* e) {
    pointer_ = e->position();
    const int clicks = count_clicks(*e);
    if (e->button() == Qt::LeftButton)
        on_left_mouse_down(pointer_event(*e, clicks));
    else if (e->button() == Qt::RightButton)
        on_right_mouse_down(pointer_event(*e, clicks));
    else if (e->button() == Qt::MiddleButton)
        on_middle_mouse_down(pointer_event(*e, clicks));
    e->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* e) {
    handle_press(e);
}

// The second press of a double click arrives only as this event.
void TerminalView::mouseDoubleClickEvent(QMouseEvent* e) {
    handle_press(e);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        on_left_mouse_up(pointer_event(*e));
    else if (e->button() == Qt::RightButton)
        on_right_mouse_up(pointer_event(*e));
    else if (e->button() == Qt::MiddleButton)
        on_middle_mouse_up(pointer_event(*e));
    e->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint())) pointer_ = e->position();
    on_mouse_move(pointer_event(*e));
    e->accept();
}

void TerminalView::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    pointer_.reset();
    last_report_cell_.reset();  // motion over the same cell after coming back is news
    set_hovered_link(nullptr, false);
}

void TerminalView::wheelEvent(QWheelEvent* e) {
    // One notch is 120 eighths of a degree and scrolls the platform's lines per notch.
    const double ch = layout_->get().cell_size.height();
    const int lines_per_notch = std::max(1, QApplication::wheelScrollLines());
    const int32_t eighths = e->angleDelta().y();
    double dy = e->pixelDelta().y();
    if (e->pixelDelta().isNull()) dy = double(eighths) / double(eighths_per_notch) * lines_per_notch * ch;
    // A wheel known only in pixels turns a notch for every notch's worth of lines.
    const int32_t notch_eighths =
        eighths != 0 || !(ch > 0)
            ? eighths
            : saturate_to_int32(std::round(dy / ch / lines_per_notch * eighths_per_notch));
    on_scroll_wheel(dy, notch_eighths, e->position(), e->modifiers());
    e->accept();
}

}  // namespace korvid
