/*
 * Connects a pty to a terminal emulator and shows the emulator in a Qt widget. A reader thread
 * fills the output channel and wakes the view, whose pump feeds the chunks to the terminal on the
 * widget's own thread, gathers the resulting events and calls notify. Notify merges requests into
 * one queued render, which applies events, refreshes a stale search, arranges the find bar and
 * menu, and schedules a paint at a limited rate. Input runs the other way: keys and pastes are
 * encoded according to the terminal's current mode and go to the pty through the write queue.
 * Emulator state sits behind a mutex, which the methods here hold in short blocks that end before
 * they notify or write.
 */
#include "terminal-view/view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>

#include "terminal-view/context_menu.h"
#include "terminal-view/find_bar.h"
#include "terminal-view/input.h"
#include "terminal-view/pty_io.h"
#include "terminal-view/text_rules.h"

namespace korvid {

namespace {

// Multiplied by the font size to give the starting cell size: a font size of 10 gives cells about
// 6 wide and 14 high.
constexpr float cell_width_estimate = 0.6f;
constexpr float cell_height_estimate = 1.4f;

// The terminal's parser may hold a synchronized update; these reach it when it can.
template <class T>
bool sync_update_pending(T& terminal) {
    // The untaken branch of if constexpr is not instantiated for a dependent type, so a terminal
    // without the sync methods still compiles and simply reports nothing pending.
    if constexpr (can_flush_sync<T>)
        return terminal.sync_pending();
    else
        return false;
}

template <class T>
void flush_sync_update(T& terminal) {
    // Does nothing for a terminal type that cannot flush, so callers need no check of their own.
    if constexpr (can_flush_sync<T>) terminal.flush_sync();
}

// korvid's application-wide shortcuts: they always reach their action, never the shell.
bool is_global_shortcut(const QKeyEvent& e) {
    // Masking drops the other modifier bits, such as the keypad flag, which would otherwise break
    // the exact comparisons below.
    const auto mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e.key();
    // Equality, not a bit test: Ctrl+Shift+Alt+T matches neither this case nor the last one, and
    // so is not treated as global.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
            case Qt::Key_T:
            case Qt::Key_W:
            case Qt::Key_N:
            case Qt::Key_B:
            case Qt::Key_Q:
            case Qt::Key_Comma:
            // With Shift held, the comma key reports Less on layouts such as US, so both key codes
            // stand for the same shortcut.
            case Qt::Key_Less:
                return true;
            default:
                return false;
        }
    }
    return mods == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_N;
}

bool is_ctrl_shift(const QKeyEvent& e, int key) {
    // Meta is outside this mask, so holding it does not prevent a match; Alt is inside it and
    // does.
    const auto mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return mods == (Qt::ControlModifier | Qt::ShiftModifier) && e.key() == key;
}

}  // namespace

TerminalView::TerminalView(PtyWriter writer, PtyReader reader, TerminalConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), events_([] {
          auto [sender, receiver] = make_terminal_event_channel();
          return std::move(receiver);
      }()) {
    // The event channel: the terminal's listener and the pump's exit share one queue.
    auto [sender, receiver] = make_terminal_event_channel();
    events_ = std::move(receiver);
    // Copied before the sender is moved into the listener below, so that the view keeps its own
    // way to post the Exit event.
    exit_sender_ = sender;
    terminal_ = std::make_unique<Terminal>(uint32_t(config_.cols), uint32_t(config_.rows),
                                           TerminalListener(std::move(sender)), config_.scrollback,
                                           config_.cursor_shape, config_.cursor_blink);
    font_family_ = QString::fromStdString(config_.font_family);
    palette_ = config_.palette;
    // The order matters because the array is read by index: font size, cell width, cell height,
    // line height factor. snapshot() and apply_config() rely on these positions.
    metrics_ = {config_.font_size, cell_width_estimate * config_.font_size, cell_height_estimate * config_.font_size,
                config_.line_height};
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt does not clear the background of an opaque widget, so the paint has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Delivers mouse moves even while no button is held.
    setMouseTracking(true);

    writer_ = new PtyWriteQueue(std::move(writer), this);
    // Replies the terminal generates, as opposed to typed text, share the same write queue. The
    // queue has to exist before this handler can run.
    terminal_->set_reply_handler([this](std::string_view bytes) { write_to_pty(bytes); });

    reader_stopper_ = reader.stopper();
    QPointer<TerminalView> self(this);
    // Set before the reader starts, so that the first chunk already finds a wake callback. The
    // queued call moves the work from the reader thread to the view's thread.
    output_->set_wake([this] {
        // Runs on the reader thread with the channel locked; the channel drops this
        // callback before the view goes, so `this` is valid here.
        QMetaObject::invokeMethod(this, &TerminalView::pump_pty_output, Qt::QueuedConnection);
    });
    start_pty_reader(std::move(reader), output_);

    // The timer keeps running whatever the cursor style or focus; blink_cursor decides on each
    // tick whether there is something to toggle.
    blink_timer_.setInterval(blink_interval_ms);
    connect(&blink_timer_, &QTimer::timeout, this, &TerminalView::blink_cursor);
    blink_timer_.start();
    // Single shot: it limits how long a synchronized update may hold back output. When it fires,
    // the held update is applied as it stands.
    sync_timer_.setSingleShot(true);
    sync_timer_.setInterval(sync_update_timeout_ms);
    connect(&sync_timer_, &QTimer::timeout, this, [this] {
        flush_sync_update(*terminal_);
        notify();
    });
    // Started by schedule_repaint for the rest of the interval when a repaint is asked for too
    // soon after the last paint.
    repaint_timer_.setSingleShot(true);
    connect(&repaint_timer_, &QTimer::timeout, this, [this] { update(); });
    since_paint_.start();

    // Starts as an empty list rather than null, the same state on_find_close returns to.
    find_matches = std::make_shared<const std::vector<vt::Match>>();
    find_bar_ = new FindBar(this);
    find_bar_->hide();
    menu_ = new TerminalContextMenu(this);
    menu_->hide();
}

TerminalView::~TerminalView() {
    // Closing the receiver comes first, because the wake callback holds a plain pointer to this
    // view and must be gone before the view is. Only then is the reader told to stop.
    output_->close_receiver();
    reader_stopper_.stop();
}

TerminalView& TerminalView::on_exit(std::function<void()> callback) {
    // Runs from apply_events, hence during a render: for a hidden view the callback waits until
    // the view is shown.
    on_exit_ = std::move(callback);
    return *this;
}

TerminalView& TerminalView::on_resize(ResizeCallback callback) {
    // Held by shared pointer, so a snapshot taken earlier keeps its callback alive even if this
    // one replaces it.
    on_resize_ = std::make_shared<ResizeCallback>(std::move(callback));
    return *this;
}

void TerminalView::apply_config(TerminalConfig config) {
    font_family_ = QString::fromStdString(config.font_family);
    metrics_[0] = config.font_size;
    metrics_[3] = config.line_height;
    palette_ = config.palette;
    {
        // Scrollback, cursor style and word separators live in the emulator, so they change under
        // its lock. The block ends before notify.
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        shared.emulator.set_scrollback(config.scrollback);
        shared.emulator.set_default_cursor_style(config.cursor_style());
        shared.emulator.set_semantic_escape_chars(std::u32string(WORD_SEPARATORS));
    }
    // Moved last, since the lines above still read from config.
    config_ = std::move(config);
    notify();
}

void TerminalView::write_to_pty(std::string_view bytes) { writer_->write(bytes); }

size_t TerminalView::pending_input_bytes() const { return writer_->pending(); }

// ---- output

void TerminalView::pump_pty_output() {
    // Runs on the view's thread. The budget is checked after a chunk has been fed, so a call with
    // output waiting makes progress even if one chunk uses up all the time.
    QElapsedTimer budget;
    budget.start();
    bool any = false;
    while (auto chunk = output_->try_recv()) {
        feed_pty_output(*chunk);
        any = true;
        if (budget.elapsed() >= pump_budget_ms) {
            // Leaves the remaining chunks to a later wake, so that input and painting get a turn
            // under heavy output.
            output_->rewake();
            break;
        }
    }
    if (any) {
        update_sync_timer();
        collect_events();
        notify();
    }
    // Checked after the loop, so the remaining output is handled before the close. The flag keeps
    // the Exit event from being sent twice.
    if (!output_closed_ && output_->finished()) notify_pty_closed();
}

void TerminalView::feed_pty_output(std::string_view chunk) {
    terminal_->process(chunk);
    // New output can move or change matched text. The search is only marked stale here, because
    // running it for each chunk would be costly; render or the next find step repeats it.
    if (find_open) find_dirty = true;
}

void TerminalView::notify_pty_closed() {
    // Set first, so that a later pump cannot enter here again.
    output_closed_ = true;
    writer_->abandon();
    sync_timer_.stop();
    // Output still held by a synchronized update is applied before Exit is sent, so events it
    // produces come ahead of Exit in the shared queue.
    flush_sync_update(*terminal_);
    exit_sender_.send(TerminalEvent{TerminalEvent::Kind::Exit, {}});
    collect_events();
    notify();
}

void TerminalView::update_sync_timer() {
    // An already running timer is left alone. Restarting it on each chunk would let steady output
    // postpone the flush without limit.
    if (!sync_update_pending(*terminal_))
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
                // Only neighbouring titles merge, which keeps their order relative to Exit: titles
                // A and B followed by Exit become B, Exit.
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

void TerminalView::apply_events() {
    collect_events();
    // The list is moved out before the loop, so that an exit callback which leads to new events
    // adds them to a fresh list instead of the one being walked. The clear gives the moved-from
    // vector a defined empty state.
    auto events = std::move(pending_events_);
    pending_events_.clear();
    for (auto& ev : events) {
        if (ev.kind == TerminalEvent::Kind::Title)
            title_ = QString::fromStdString(ev.text);
        else if (ev.kind == TerminalEvent::Kind::Exit && on_exit_)
            on_exit_();
    }
}

// ---- blink

void TerminalView::blink_cursor() {
    bool blinks = false;
    // focused_ is the value stored by the last render, not a live query.
    if (focused_) {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        blinks = shared.emulator.cursor().style.blinking;
    }
    if (blinks) {
        cursor_visible_ = !cursor_visible_;
        notify();
    } else if (!cursor_visible_) {
        // When blinking stops during the hidden half of the cycle, the cursor has to be brought
        // back or it would stay invisible.
        cursor_visible_ = true;
        notify();
    }
}

// ---- render

void TerminalView::notify() {
    // However many calls arrive before the queued function runs, they lead to one render.
    if (render_pending_) return;
    render_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rendering, so that a notify made during the render queues another
            // round instead of being lost.
            render_pending_ = false;
            // A hidden view skips the render but still emits changed(); its events stay in
            // pending_events_ until showEvent renders.
            if (isVisible()) render();
            emit changed();
        },
        Qt::QueuedConnection);
}

void TerminalView::render() {
    apply_events();
    // Repeats a stale search at most once per interval. When it is too early, find_dirty stays set
    // and a later render or a find step does the work.
    if (find_open && find_dirty &&
        (!last_search || std::chrono::steady_clock::now() - *last_search > research_interval))
        find(false);
    focused_ = hasFocus();
    // A view without focus does not keep its menu open. This comes before sync_children, which
    // hides the menu widget in the same pass.
    if (!focused_) context_menu.reset();
    sync_children();
    schedule_repaint();
}

void TerminalView::schedule_repaint() {
    // Caps the paint rate. If the interval were 16 ms and 5 ms had passed since the last paint,
    // the timer would run for 11 ms; further requests in that time add nothing.
    const qint64 since = since_paint_.elapsed();
    if (since >= repaint_interval_ms) {
        update();
    } else if (!repaint_timer_.isActive()) {
        repaint_timer_.start(int(repaint_interval_ms - since));
    }
}

void TerminalView::sync_children() {
    const bool show_find = find_open;
    const bool show_menu = context_menu.has_value();
    if (show_find || show_menu) {
        Hsla bg, fg;
        {
            // The overrides are a reference into the emulator, so both colours are resolved while
            // the lock is held and only the results leave the block.
            auto& shared = *terminal_->term();
            std::lock_guard lock(shared.mutex);
            const auto& overrides = shared.emulator.color_overrides();
            bg = resolve_color(palette_, overrides, vt::ColorRef::make_named(vt::named::Background));
            fg = resolve_color(palette_, overrides, vt::ColorRef::make_named(vt::named::Foreground));
        }
        const PanelColors colors = PanelColors::derive(bg, fg);
        if (show_find) {
            find_bar_->set_callbacks([this] { on_find_prev(); }, [this] { on_find_next(); },
                                     [this] { on_find_close(); });
            find_bar_->show_state(find_query, find_matches ? find_matches->size() : 0, find_current, colors);
            // Placed after show_state, so that the position uses the width the bar has with its
            // new content.
            find_bar_->move(width() - find_bar_->width() - FindBar::right_margin, FindBar::top_margin);
            find_bar_->show();
            find_bar_->raise();
        }
        if (show_menu) {
            const bool can_copy = terminal_->has_selection();
            menu_->show_state(can_copy, colors, [this](MenuAction a) { on_menu_action(a); });
            const GridLayout grid = layout_->get();
            // context_menu keeps the raw click position; clamping it here lets it follow changes
            // in the grid's size while the menu is open.
            menu_->move(TerminalContextMenu::clamped_position(*context_menu, grid.bounds.size()).toPoint());
            menu_->show();
            menu_->raise();
        }
    }
    if (!show_find) find_bar_->hide();
    if (!show_menu) menu_->hide();
}

PaintSnapshot TerminalView::snapshot() const {
    // Gathers what one paint needs. Matches, layout and resize callback are shared pointers, but
    // the emulator access is plain pointers to the mutex and emulator, so a snapshot must not
    // outlive the terminal.
    PaintSnapshot s;
    s.font_family = font_family_;
    s.palette = palette_;
    s.font_size = metrics_[0];
    s.cell_width = metrics_[1];
    s.line_height = metrics_[2];
    s.line_height_factor = metrics_[3];
    // Text being composed by an input method is left out while find is open.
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

void TerminalView::paintEvent(QPaintEvent*) {
    // Restarted on paints Qt asks for as well, so schedule_repaint measures from the last real
    // paint.
    since_paint_.restart();
    QPainter p(this);
    PaintSnapshot s = snapshot();
    paint_terminal(p, QRectF(rect()), s, fonts_);
}

void TerminalView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Renders directly, because requests made while the view was hidden did not render.
    render();
}

void TerminalView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (find_open) find_bar_->move(width() - find_bar_->width() - FindBar::right_margin, FindBar::top_margin);
}

void TerminalView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Shows a solid cursor at once instead of waiting for the next blink tick.
    cursor_visible_ = true;
    notify();
}

void TerminalView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    notify();
}

// ---- find

void TerminalView::find(bool jump) {
    // Builds a new list instead of editing the old one, so a snapshot holding the previous list
    // still sees consistent data. An empty query, or one that does not compile, leaves the list
    // empty.
    auto matches = std::make_shared<std::vector<vt::Match>>();
    const std::string query = find_query.toStdString();
    if (!query.empty())
        if (auto regex = compile_find_query(query)) *matches = terminal_->search(*regex);
    int32_t top_line = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        // Lines in the scrollback are negative: scrolled back by 5, the top visible line is -5.
        top_line = -int32_t(shared.emulator.display_offset());
    }
    if (matches->empty()) {
        find_current.reset();
    } else if (jump || !find_current) {
        // Picks the first match at or below the top of the view, which relies on matches being in
        // top-to-bottom order. If there is none, the last match above is used.
        auto it = std::find_if(matches->begin(), matches->end(),
                               [&](const vt::Match& m) { return m.start.line >= top_line; });
        find_current = it != matches->end() ? size_t(it - matches->begin()) : matches->size() - 1;
    } else {
        // Keeps the user's place when the search is only refreshed: index 7 with 3 matches left
        // becomes 2.
        find_current = std::min(*find_current, matches->size() - 1);
    }
    find_matches = std::move(matches);
    find_dirty = false;
    last_search = std::chrono::steady_clock::now();
    // Reads through find_matches because matches was moved from above.
    if (jump && find_current) terminal_->scroll_to_point((*find_matches)[*find_current].start);
}

void TerminalView::open_find() {
    if (!find_open) {
        find_open = true;
        // Seeds only on opening, so pressing the shortcut again keeps the typed query. Without a
        // usable selection, the query from the last time remains.
        if (auto seed = find_seed_from_selection(terminal_->selection_text()))
            find_query = QString::fromStdString(*seed);
    }
    find(true);
    notify();
}

void TerminalView::on_find_next() {
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    // Wraps from the last match to the first: with 3 matches, 2 becomes 0. Without a current match
    // it goes to index 1, or 0 if there is only one.
    find_current = find_current ? (*find_current + 1) % n : 1 % n;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

void TerminalView::on_find_prev() {
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    // Adding n before subtracting keeps the unsigned value from wrapping below zero: with 3
    // matches, 0 becomes 2.
    find_current = find_current ? (*find_current + n - 1) % n : n - 1;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

void TerminalView::on_find_close() {
    find_open = false;
    find_matches = std::make_shared<const std::vector<vt::Match>>();
    find_current.reset();
    notify();
}

// ---- context menu and clipboard

void TerminalView::open_context_menu(QPointF position) {
    context_menu = position;
    notify();
}

void TerminalView::on_menu_action(MenuAction action) {
    // Closed before the action runs; the notify at the end then hides the widget.
    context_menu.reset();
    switch (action) {
        case MenuAction::Copy:
            copy_selection();
            break;
        case MenuAction::Paste:
            paste_clipboard();
            break;
        case MenuAction::SelectAll:
            terminal_->select_all();
            break;
        case MenuAction::Clear:
            terminal_->clear_history();
            if (find_open) find_dirty = true;
            // Form feed is what Ctrl+L sends, on which shells commonly clear the screen and redraw
            // their prompt.
            write_to_pty("\x0c");
            break;
    }
    notify();
}

void TerminalView::copy_selection() {
    auto text = terminal_->selection_text();
    // An empty selection leaves the clipboard as it was.
    if (text && !text->empty()) QApplication::clipboard()->setText(QString::fromStdString(*text));
}

void TerminalView::paste_clipboard() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) paste_text(text);
}

void TerminalView::paste_text(const QString& text) {
    if (text.isEmpty()) return;
    reset_to_bottom();
    bool bracketed = false;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        bracketed = shared.emulator.mode() & vt::mode::BRACKETED_PASTE;
    }
    write_to_pty(paste_bytes(text.toStdString(), bracketed));
}

void TerminalView::reset_to_bottom() {
    cursor_visible_ = true;
    // Takes the lock itself, so both callers run it outside their own locked blocks.
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    shared.emulator.scroll_to_bottom();
    shared.emulator.clear_selection();
}

// ---- keys

// Keys the view acts on itself; every other key is left to shortcuts and parents.
bool TerminalView::handles_key(const QKeyEvent& e) const {
    // Has to agree with keyPressEvent: the tests follow the same order, and the encoding at the
    // end is done only to learn whether the key yields bytes.
    if (is_global_shortcut(e)) return false;
    if (find_open || context_menu) return true;
    if (is_ctrl_shift(e, Qt::Key_F) || is_ctrl_shift(e, Qt::Key_C) || is_ctrl_shift(e, Qt::Key_V)) return true;
    uint32_t mode = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        mode = shared.emulator.mode();
    }
    return encode_key(key_stroke_from_qt(e.key(), e.modifiers(), e.text()), mode).has_value();
}

bool TerminalView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal press instead of
        // triggering a shortcut.
        if (handles_key(*ke)) ke->accept();
        else ke->ignore();
        return true;
    }
    return QWidget::event(e);
}

// Refusing focus changes lets Tab and Shift+Tab arrive as key presses that can go to the shell.
bool TerminalView::focusNextPrevChild(bool) { return false; }

void TerminalView::keyPressEvent(QKeyEvent* e) {
    if (is_global_shortcut(*e)) {
        e->ignore();
        return;
    }
    if (context_menu) {
        // The key that closes the menu is used up and does not reach the shell.
        context_menu.reset();
        notify();
        e->accept();
        return;
    }
    if (is_ctrl_shift(*e, Qt::Key_F)) return open_find();
    if (is_ctrl_shift(*e, Qt::Key_C)) return copy_selection();
    if (is_ctrl_shift(*e, Qt::Key_V)) return paste_clipboard();
    // While find is open, keys edit the query or step through matches; the branch ends in a
    // return, so none of them reaches the pty.
    if (find_open) {
        if (e->key() == Qt::Key_Escape) on_find_close();
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            (e->modifiers() & Qt::ShiftModifier) ? on_find_prev() : on_find_next();
        else if (e->key() == Qt::Key_Backspace) {
            find_query.chop(1);
            find(true);
            notify();
        } else if (!e->text().isEmpty()) {
            const std::string text = strip_controls(e->text().toStdString());
            if (!text.empty()) {
                find_query += QString::fromStdString(text);
                find(true);
                notify();
            }
        }
        e->accept();
        return;
    }
    uint32_t mode = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        mode = shared.emulator.mode();
    }
    auto bytes = encode_key(key_stroke_from_qt(e->key(), e->modifiers(), e->text()), mode);
    if (!bytes) {
        // A key without an encoding is passed on to the parent widget.
        e->ignore();
        return;
    }
    reset_to_bottom();
    write_to_pty(*bytes);
    notify();
    e->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    // A right click while the menu is open moves it to the new position; another button closes it.
    if (e->button() == Qt::RightButton) open_context_menu(e->position());
    else if (context_menu) {
        context_menu.reset();
        notify();
    }
    e->accept();
}

}  // namespace korvid
