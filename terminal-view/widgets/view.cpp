#include "terminal-view/widgets/view.h"

#include <pthread.h>

#include <QApplication>
#include <QBackingStore>
#include <QInputMethod>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>

#include "terminal-view/pty/pty_io.h"
#include "terminal-view/widgets/context_menu.h"
#include "terminal-view/widgets/find_bar.h"

namespace korvid {

namespace {

constexpr float cell_width_estimate = 0.6f;
constexpr float cell_height_estimate = 1.4f;

}  // namespace

namespace {

// Colour queries (OSC 4 / 10 / 11 / 12 with "?") answer with the colours this view paints.
void set_query_colors(vt::Emulator& emulator, const TerminalPalette& palette) {
    for (uint16_t i = 0; i < 256; ++i) emulator.set_base_color(i, hsla_to_rgb(palette[i]));
    emulator.set_base_color(vt::named::Foreground, hsla_to_rgb(palette[TerminalPalette::FOREGROUND]));
    emulator.set_base_color(vt::named::Background, hsla_to_rgb(palette[TerminalPalette::BACKGROUND]));
    emulator.set_base_color(vt::named::Cursor, hsla_to_rgb(palette[TerminalPalette::CURSOR]));
}

}  // namespace

TerminalView::TerminalView(PtyWriter writer, PtyReader reader, TerminalConfig config, QWidget* parent)
    : TerminalView(std::move(writer), std::move(reader), std::move(config), parent,
                   make_terminal_event_channel()) {}

// The event channel: the terminal's listener and the output's end share its sending side.
TerminalView::TerminalView(PtyWriter writer, PtyReader reader, TerminalConfig config, QWidget* parent,
                           std::pair<TerminalEventSender, TerminalEventReceiver> events)
    : QWidget(parent),
      config_(std::move(config)),
      events_(std::move(events.second)),
      exit_sender_(events.first),
      terminal_(std::make_unique<Terminal>(uint32_t(config_.cols), uint32_t(config_.rows),
                                           TerminalListener(std::move(events.first)), config_.scrollback,
                                           config_.cursor_shape, config_.cursor_blink)) {
    font_family_ = QString::fromStdString(config_.font_family);
    palette_ = config_.palette;
    metrics_ = {config_.font_size, cell_width_estimate * config_.font_size,
                cell_height_estimate * config_.font_size, config_.line_height};
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    watch_modifier_keys(this);  // modifier keys anywhere in the window (keyboard.cpp)

    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        set_query_colors(shared.emulator, palette_);
    }
    writer_ = new PtyWriteQueue(std::move(writer), this);
    terminal_->set_reply_handler([this](std::string_view bytes) {
        // Answers to queries come from the output thread; the PTY writer lives on the UI thread.
        if (QThread::currentThread() == thread())
            write_reply(bytes);
        else
            QMetaObject::invokeMethod(
                this, [this, b = std::string(bytes)] { write_reply(b); }, Qt::QueuedConnection);
    });

    reader_stopper_ = reader.stopper();
    if (Status reading = start_pty_reader(std::move(reader), output_); !reading) {
        start_error_ = reading.error().message();
    } else {
        try {
            parser_thread_ = std::thread([this] {
                pthread_setname_np(pthread_self(), "korvid-output");  // as top and perf show it
                parse_output();
            });
        } catch (const std::system_error& e) {
            start_error_ = std::string("could not start the terminal's output thread: ") + e.code().message();
            reader_stopper_.stop();
        }
    }

    blink_timer_.setInterval(blink_interval_ms);
    connect(&blink_timer_, &QTimer::timeout, this, &TerminalView::blink_cursor);  // started by render()
    sync_timer_.setSingleShot(true);
    sync_timer_.setInterval(sync_update_timeout_ms);
    connect(&sync_timer_, &QTimer::timeout, this, [this] {
        terminal_->flush_sync();
        notify();
    });
    repaint_timer_.setSingleShot(true);
    connect(&repaint_timer_, &QTimer::timeout, this, &TerminalView::paint_changes);
    since_paint_.start();

    find_matches = std::make_shared<const std::vector<vt::Match>>();
}

TerminalView::~TerminalView() {
    unwatch_modifier_keys(this);
    // Ends the output thread (it is at most one chunk into parsing) before the terminal goes;
    // calls it queued for this view are dropped with the view.
    output_->close_receiver();
    reader_stopper_.stop();
    if (parser_thread_.joinable()) parser_thread_.join();
}

TerminalView& TerminalView::on_exit(std::function<void()> callback) {
    on_exit_ = std::move(callback);
    return *this;
}

TerminalView& TerminalView::on_resize(ResizeCallback callback) {
    on_resize_ = std::make_shared<ResizeCallback>(std::move(callback));
    return *this;
}

void TerminalView::apply_config(TerminalConfig config) {
    font_family_ = QString::fromStdString(config.font_family);
    metrics_[0] = config.font_size;
    metrics_[3] = config.line_height;
    palette_ = config.palette;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.set_scrollback(config.scrollback);
        shared.emulator.set_default_cursor_style(config.cursor_style());
        shared.emulator.set_semantic_escape_chars(std::u32string(WORD_SEPARATORS));
        set_query_colors(shared.emulator, palette_);
    }
    config_ = std::move(config);
    notify();
}

TerminalView& TerminalView::on_input(InputGate gate) {
    input_gate_ = std::move(gate);
    return *this;
}

// The one door of the user's input: keys, text, pastes, drops, mouse reports and the
// wheel all come through here.
void TerminalView::write_to_pty(std::string_view bytes, InputSource source) {
    if (bytes.empty()) return;
    if (input_gate_) {
        auto gate = input_gate_;  // it may replace itself
        if (!gate(source, bytes)) return;
    }
    // Counted before the write: the echo that follows it cannot be taken for output of
    // the program's own.
    inputs_sent_.fetch_add(1, std::memory_order_acq_rel);
    writer_->write(bytes);
}

void TerminalView::write_reply(std::string_view bytes) {
    writer_->write(bytes);
}

size_t TerminalView::pending_input_bytes() const {
    return writer_->pending();
}

// ---- output

void TerminalView::parse_output() {
    uint64_t inputs_before = 0;  // inputs sent when the chunk before came
    while (auto chunk = output_->recv()) {
        const uint64_t inputs = inputs_sent_.load(std::memory_order_acquire);
        if (inputs == inputs_before) own_output_.store(true, std::memory_order_release);
        inputs_before = inputs;
        terminal_->process(*chunk);
        parsed_since_paint_.store(true, std::memory_order_relaxed);
        post_output_parsed();
    }
    if (output_->finished()) {
        output_ended_.store(true, std::memory_order_release);
        post_output_parsed();
    }
}

void TerminalView::post_output_parsed() {
    // One queued call at a time: however many chunks are parsed meanwhile, the UI thread
    // renders once for all of them.
    if (!output_posted_.exchange(true))
        QMetaObject::invokeMethod(this, &TerminalView::output_parsed, Qt::QueuedConnection);
}

void TerminalView::output_parsed() {
    output_posted_ = false;
    if (!own_output_shown_at_ && has_own_output()) own_output_shown_at_ = std::chrono::steady_clock::now();
    if (find_open) find_dirty = true;
    update_sync_timer();
    collect_events();
    notify();
    if (!output_closed_ && output_ended_) notify_pty_closed();
}

void TerminalView::notify_pty_closed() {
    output_closed_ = true;
    writer_->abandon();
    sync_timer_.stop();
    terminal_->flush_sync();
    exit_sender_.send(TerminalEvent{TerminalEvent::Kind::Exit, {}});
    collect_events();
    notify();
}

void TerminalView::update_sync_timer() {
    if (!terminal_->sync_pending())
        sync_timer_.stop();
    else if (!sync_timer_.isActive())
        sync_timer_.start();
}

// Events wait for the next render of a visible view. Those that change nothing
// are dropped at once and only the last of a run of titles is kept, so a hidden
// view under heavy output does not pile up events.
void TerminalView::collect_events() {
    for (auto& ev : events_.drain()) {
        switch (ev.kind) {
            case TerminalEvent::Kind::Title:
                if (!pending_events_.empty() && pending_events_.back().kind == TerminalEvent::Kind::Title)
                    pending_events_.back() = std::move(ev);
                else
                    pending_events_.push_back(std::move(ev));
                break;
            case TerminalEvent::Kind::Exit:
                pending_events_.push_back(std::move(ev));
                break;
            default:
                break;
        }
    }
}

bool TerminalView::apply_events() {
    collect_events();
    auto events = std::move(pending_events_);
    pending_events_.clear();
    QPointer<TerminalView> self(this);
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == TerminalEvent::Kind::Title) {
            title_ = QString::fromStdString(events[i].text);
        } else if (events[i].kind == TerminalEvent::Kind::Exit && on_exit_) {
            auto callback = on_exit_;  // it may replace itself, or delete the view
            callback();
            if (!self) return false;
        }
    }
    return true;
}

// ---- blink

bool TerminalView::cursor_blinks() const {
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    return shared.emulator.cursor().style.blinking;
}

void TerminalView::blink_cursor() {
    if (focused_ && cursor_blinks()) {
        cursor_visible_ = !cursor_visible_;
        notify();
        return;
    }
    if (!cursor_visible_) {
        cursor_visible_ = true;
        notify();
    }
    // Nothing blinks now: the timer rests until a render finds a focused,
    // blinking cursor again (focus comes back, or the shell asks for a blink).
    blink_timer_.stop();
}

// ---- render

void TerminalView::notify() {
    if (render_pending_) return;
    render_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            render_pending_ = false;
            QPointer<TerminalView> self(this);
            if (isVisible()) render();
            if (self) emit changed();
        },
        Qt::QueuedConnection);
}

void TerminalView::render() {
    if (!apply_events()) return;  // the exit callback deleted the view
    if (find_open && find_dirty &&
        (!last_search || std::chrono::steady_clock::now() - *last_search > research_interval))
        find(false);
    focused_ = hasFocus();
    if (focused_ && !blink_timer_.isActive() && cursor_blinks()) blink_timer_.start();
    if (!focused_) context_menu.reset();
    if (focused_) {
        // The input method's candidate box follows the cursor; tell it only when the cell moved.
        const QRectF cell = cursor_cell_rect();
        if (cell != input_method_cell_) {
            input_method_cell_ = cell;
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        }
    }
    sync_children();
    schedule_repaint();
}

// The first change after a quiet moment is painted at once; while changes keep coming,
// paints follow each other at least repaint_interval_ms apart. A render that changes
// nothing on screen (a key whose echo has not come back yet) paints nothing, so it
// cannot hold the echo back by a paint interval.
void TerminalView::schedule_repaint() {
    const qint64 since = since_paint_.elapsed();
    if (since >= repaint_interval_ms) {
        paint_changes();
    } else if (!repaint_timer_.isActive()) {
        repaint_timer_.start(int(repaint_interval_ms - since));
    }
}

TerminalView::PaintLook TerminalView::look_of(const PaintSnapshot& s) const {
    PaintLook look;
    look.font_family = s.font_family;
    look.palette = s.palette;
    look.font_size = s.font_size;
    look.line_height_factor = s.line_height_factor;
    look.padding = s.padding;
    look.marked_text = s.marked_text;
    look.find_current = s.find_current;
    look.find_matches = s.find_matches;
    look.hovered_link = s.hovered_link;
    look.size = size();
    look.device_pixel_ratio = devicePixelRatioF();
    return look;
}

bool TerminalView::can_paint_rows(const PaintLook& look, const GridFrame& frame) const {
    if (!shown_valid_ || look != shown_look_ || look.marked_text) return false;
    // Find matches and the hovered link sit on history lines: they move with the view's offset.
    const bool marks = (look.find_matches && !look.find_matches->empty()) || look.hovered_link;
    return !(marks && frame.offset != shown_frame_.offset);
}

QRegion TerminalView::rows_region(const PaintSnapshot& s, const GridFrame& frame, const RowSet& rows) const {
    QRegion region;
    const QRectF bounds(rect());
    const float dpr = float(devicePixelRatioF());
    for_each_row_run(rows, frame.rows, [&](uint32_t first, uint32_t last) {
        region += row_band(bounds, s, dpr, frame, first, last).toAlignedRect();
    });
    return region;
}

RowSet TerminalView::rows_in(const QRegion& region, const PaintSnapshot& s, const GridFrame& frame) const {
    RowSet rows(frame.rows, 0);
    const QRectF bounds(rect());
    const float dpr = float(devicePixelRatioF());
    for (uint32_t r = 0; r < frame.rows; ++r)
        rows[r] = region.intersects(row_band(bounds, s, dpr, frame, r, r).toAlignedRect());
    return rows;
}

void TerminalView::paint_changes() {
    if (!isVisible()) return;
    PaintSnapshot s = snapshot();
    capture_for_paint(QRectF(rect()), s, fonts_, next_frame_);
    next_look_ = look_of(s);
    next_pending_ = true;
    if (!can_paint_rows(next_look_, next_frame_)) {
        update();
        return;
    }
    const bool cursor_look = s.cursor_visible != shown_cursor_visible_ || s.focused != shown_focused_;
    const FrameChange change = frame_change(shown_frame_, next_frame_, cursor_look);
    if (change.all) {
        update();
    } else if (change.any()) {
        update(rows_region(s, next_frame_, change.rows));
    } else {
        next_pending_ = false;  // the screen shows this already
    }
}

void TerminalView::sync_children() {
    const bool show_find = find_open;
    const bool show_menu = context_menu.has_value();
    if (show_find || show_menu) {
        Hsla bg, fg;
        {
            auto& shared = *terminal_->term();
            std::lock_guard lock(shared.mutex);
            const auto& overrides = shared.emulator.color_overrides();
            bg = resolve_color(palette_, overrides, vt::ColorRef::make_named(vt::named::Background));
            fg = resolve_color(palette_, overrides, vt::ColorRef::make_named(vt::named::Foreground));
        }
        const PanelColors colors = PanelColors::derive(bg, fg);
        if (show_find) {
            // Made when first opened: most views never show one, and every child a view
            // holds is one more widget in the window for Qt to walk.
            if (!find_bar_) find_bar_ = new FindBar(this);
            find_bar_->set_callbacks([this] { on_find_prev(); }, [this] { on_find_next(); },
                                     [this] { on_find_close(); });
            find_bar_->show_state(find_query, find_caret, find_anchor,
                                  find_matches ? find_matches->size() : 0, find_current, colors,
                                  find_bar_room());
            place_find_bar();
            find_bar_->show();
            find_bar_->raise();
        }
        if (show_menu) {
            const bool can_copy = terminal_->has_selection();
            if (!menu_) menu_ = new TerminalContextMenu(this);
            menu_->show_state(can_copy, colors, [this](MenuAction a) { on_menu_action(a); });
            const GridLayout grid = layout_->get();
            menu_->place(TerminalContextMenu::clamped_position(*context_menu, grid.bounds.size()).toPoint());
            menu_->show();
            menu_->raise();
        }
    }
    if (!show_find && find_bar_) find_bar_->hide();
    if (!show_menu && menu_) menu_->hide();
}

PaintSnapshot TerminalView::snapshot() const {
    PaintSnapshot s;
    s.font_family = font_family_;
    s.palette = palette_;
    s.font_size = metrics_[0];
    s.cell_width = metrics_[1];
    s.line_height = metrics_[2];
    s.line_height_factor = metrics_[3];
    if (!find_open) s.marked_text = marked_text;
    s.find_current = find_current;
    s.find_matches = find_matches;
    s.hovered_link = hovered_link;
    s.padding = config_.padding;
    auto& shared = *terminal_->term();
    s.emulator = EmulatorAccess{&shared.mutex, &shared.emulator};
    s.layout = layout_;
    s.on_resize = on_resize_;
    s.cursor_visible = cursor_visible_;
    s.focused = focused_;
    return s;
}

void TerminalView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    PaintSnapshot s = snapshot();
    const QRectF bounds(rect());
    // Painting into the window's backing store, which keeps what was painted before; a grab
    // or render() into another device gets the whole view and leaves the screen's record alone.
    QBackingStore* store = window()->backingStore();
    const bool on_screen = store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice();
    if (!on_screen) {
        GridFrame frame;
        capture_for_paint(bounds, s, fonts_, frame);
        paint_grid(p, bounds, s, fonts_, frame);
        if (s.marked_text) paint_marked_text(p, bounds, s, fonts_, frame);
        return;
    }
    since_paint_.restart();
    // Output came in since the last paint, or that paint left text unshaped: new text is
    // shaped for a bounded time, the rest on the next frame.
    if (parsed_since_paint_.exchange(false, std::memory_order_relaxed) || fonts_.deferred())
        s.shaping_budget = output_shaping_budget;
    const PaintLook look = look_of(s);
    const bool whole = QRegion(rect()).subtracted(e->region()).isEmpty();
    if (!next_pending_ || next_look_ != look) {
        if (!whole && can_paint_rows(look, shown_frame_)) {
            // Qt asks for part of the view again (a child moved off it): what the screen showed.
            measure_cell(s, fonts_);
            paint_rows(p, bounds, s, fonts_, shown_frame_, rows_in(e->region(), s, shown_frame_));
            return;
        }
        capture_for_paint(bounds, s, fonts_, next_frame_);
    } else {
        measure_cell(s, fonts_);
    }
    next_pending_ = false;
    bool complete = whole;
    if (!whole && can_paint_rows(look, next_frame_)) {
        const bool cursor_look = s.cursor_visible != shown_cursor_visible_ || s.focused != shown_focused_;
        const FrameChange change = frame_change(shown_frame_, next_frame_, cursor_look);
        const RowSet rows = rows_in(e->region(), s, next_frame_);
        paint_rows(p, bounds, s, fonts_, next_frame_, rows);
        // Rows that changed outside the region are still old on screen.
        complete = !change.all;
        for (size_t r = 0; complete && r < change.rows.size(); ++r) complete = !change.rows[r] || rows[r];
    } else {
        paint_grid(p, bounds, s, fonts_, next_frame_);
        if (s.marked_text) paint_marked_text(p, bounds, s, fonts_, next_frame_);
    }
    std::swap(shown_frame_, next_frame_);
    shown_look_ = look;
    shown_cursor_visible_ = s.cursor_visible;
    shown_focused_ = s.focused;
    // What was left unshaped is drawn by the next frame, whether or not more output comes.
    shown_valid_ = complete && !fonts_.deferred();
    if (!complete) update();
    if (fonts_.deferred() && !repaint_timer_.isActive()) repaint_timer_.start(repaint_interval_ms);
}

void TerminalView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    notify();  // renders on the next turn: what waited while hidden (an exit too) is handled then
}

void TerminalView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (find_open) {
        sync_children();  // the bar may take another shape in the new width
        place_find_bar();
    }
}

// The bar may take the view's width less a margin on each side.
int TerminalView::find_bar_room() const {
    return std::max(1, width() - 2 * FindBar::right_margin);
}

// At the top right; a bar as wide as the room keeps the same margin on the left.
void TerminalView::place_find_bar() {
    if (!find_bar_) return;
    find_bar_->move(std::max(0, width() - find_bar_->width() - FindBar::right_margin), FindBar::top_margin);
}

// Also sent when the window is activated or deactivated, while the view is its focus widget.
void TerminalView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    cursor_visible_ = true;
    report_focus(true);
    notify();
}

void TerminalView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    report_focus(false);
    notify();
}

}  // namespace korvid
