// What the user does to a terminal view: find, the context menu, the
// clipboard and keys.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "terminal-view/input.h"
#include "terminal-view/text_rules.h"
#include "terminal-view/view.h"

namespace korvid {

namespace {

// korvid's application-wide shortcuts: they always reach their action, never the shell.
bool is_global_shortcut(const QKeyEvent& e) {
    // Only these four modifiers count, so a keypad flag on the event does not stop a shortcut from
    // matching.
    const auto mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e.key();
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
            case Qt::Key_T:
            case Qt::Key_W:
            case Qt::Key_N:
            case Qt::Key_B:
            case Qt::Key_Q:
            case Qt::Key_Comma:
            case Qt::Key_Less:
                return true;
            default:
                return false;
        }
    }
    // Reached for combinations other than exactly Ctrl+Shift; the one it accepts is Ctrl+Alt+N.
    return mods == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_N;
}

bool is_ctrl_shift(const QKeyEvent& e, int key) {
    // Alt is in the mask so that Ctrl+Shift+Alt with the same key is not taken for this shortcut.
    const auto mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return mods == (Qt::ControlModifier | Qt::ShiftModifier) && e.key() == key;
}

}  // namespace

// ---- find

void TerminalView::find(bool jump) {
    // With jump, the current match is chosen afresh from the scroll position and scrolled into
    // view. Without it, the index is kept where possible and the view does not move, so a refresh
    // during output does not pull the user away.
    auto matches = std::make_shared<std::vector<vt::Match>>();
    const std::string query = find_query.toStdString();
    if (!query.empty())
        if (auto regex = compile_find_query(query)) *matches = terminal_->search(*regex);
    int32_t top_line = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        // The lock covers only this read; the block ends before scroll_to_point is called on the
        // terminal.
        top_line = -int32_t(shared.emulator.display_offset());
    }
    if (matches->empty()) {
        find_current.reset();
    } else if (jump || !find_current) {
        auto it = std::find_if(matches->begin(), matches->end(),
                               [&](const vt::Match& m) { return m.start.line >= top_line; });
        // With matches on lines -9, -4 and 2 and the top line at -5, this picks index 1. With the
        // top line at 3 nothing qualifies and index 2 is used.
        find_current = it != matches->end() ? size_t(it - matches->begin()) : matches->size() - 1;
    } else {
        // The list is not empty here, so size() - 1 cannot wrap around.
        find_current = std::min(*find_current, matches->size() - 1);
    }
    find_matches = std::move(matches);
    // Cleared together with storing the new list and time, which render uses to decide whether
    // another search is due.
    find_dirty = false;
    last_search = std::chrono::steady_clock::now();
    if (jump && find_current) terminal_->scroll_to_point((*find_matches)[*find_current].start);
}

void TerminalView::open_find() {
    if (!find_open) {
        find_open = true;
        if (auto seed = find_seed_from_selection(terminal_->selection_text()))
            find_query = QString::fromStdString(*seed);
    }
    // Searches even if find was already open, which brings the view back to a match near the
    // current scroll position.
    find(true);
    notify();
}

void TerminalView::on_find_next() {
    // Refreshes stale matches first, since a step through the old list could scroll to text that
    // has moved. The count is read afterwards because the refresh may change it.
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    find_current = find_current ? (*find_current + 1) % n : 1 % n;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

void TerminalView::on_find_prev() {
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    // Without a current match, stepping back starts at the last one.
    find_current = find_current ? (*find_current + n - 1) % n : n - 1;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

void TerminalView::on_find_close() {
    find_open = false;
    // Dropping the matches removes them from later snapshots. The query is kept and returns the
    // next time find opens without a seed.
    find_matches = std::make_shared<const std::vector<vt::Match>>();
    find_current.reset();
    notify();
}

// ---- context menu and clipboard

void TerminalView::open_context_menu(QPointF position) {
    // Only records the position; the queued render shows and places the widget.
    context_menu = position;
    notify();
}

void TerminalView::on_menu_action(MenuAction action) {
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
            // The stored matches may point into the history that was just removed.
            if (find_open) find_dirty = true;
            write_to_pty("\x0c");
            break;
    }
    notify();
}

void TerminalView::copy_selection() {
    auto text = terminal_->selection_text();
    if (text && !text->empty()) QApplication::clipboard()->setText(QString::fromStdString(*text));
}

void TerminalView::paste_clipboard() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) paste_text(text);
}

void TerminalView::paste_text(const QString& text) {
    if (text.isEmpty()) return;
    // Pasting goes to the live prompt, so the view leaves the scrollback and drops the selection
    // first.
    reset_to_bottom();
    bool bracketed = false;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        // The running program switches this mode on to tell pasted text from typed text;
        // paste_bytes gets the flag to form the bytes accordingly.
        bracketed = shared.emulator.mode() & vt::mode::BRACKETED_PASTE;
    }
    write_to_pty(paste_bytes(text.toStdString(), bracketed));
}

void TerminalView::reset_to_bottom() {
    // The cursor is shown right after input instead of staying in the hidden half of a blink.
    cursor_visible_ = true;
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    shared.emulator.scroll_to_bottom();
    shared.emulator.clear_selection();
}

// ---- keys

// Keys the view acts on itself; every other key is left to shortcuts and parents.
bool TerminalView::handles_key(const QKeyEvent& e) const {
    if (is_global_shortcut(e)) return false;
    // With find or the menu open the view claims the key whatever it is, because keyPressEvent
    // will use it up. Global shortcuts were let through above.
    if (find_open || context_menu) return true;
    if (is_ctrl_shift(e, Qt::Key_F) || is_ctrl_shift(e, Qt::Key_C) || is_ctrl_shift(e, Qt::Key_V)) return true;
    uint32_t mode = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        mode = shared.emulator.mode();
    }
    // Depends on the terminal mode, since the same key can be encoded differently from one mode to
    // another.
    return encode_key(key_stroke_from_qt(e.key(), e.modifiers(), e.text()), mode).has_value();
}

bool TerminalView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (handles_key(*ke)) ke->accept();
        else ke->ignore();
        // Reports the event as handled in both cases; the accepted flag carries the actual answer
        // to Qt.
        return true;
    }
    return QWidget::event(e);
}

bool TerminalView::focusNextPrevChild(bool) { return false; }

void TerminalView::keyPressEvent(QKeyEvent* e) {
    // Comes before the menu and find checks, so these shortcuts work while either is open.
    if (is_global_shortcut(*e)) {
        e->ignore();
        return;
    }
    if (context_menu) {
        context_menu.reset();
        notify();
        e->accept();
        return;
    }
    // These early returns leave the event accepted, which is how Qt delivers a key event to begin
    // with.
    if (is_ctrl_shift(*e, Qt::Key_F)) return open_find();
    if (is_ctrl_shift(*e, Qt::Key_C)) return copy_selection();
    if (is_ctrl_shift(*e, Qt::Key_V)) return paste_clipboard();
    if (find_open) {
        if (e->key() == Qt::Key_Escape) on_find_close();
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            (e->modifiers() & Qt::ShiftModifier) ? on_find_prev() : on_find_next();
        else if (e->key() == Qt::Key_Backspace) {
            // Goes through a std::string because remove_last_char edits one in place; the result
            // is converted back to a QString.
            std::string query = find_query.toStdString();
            remove_last_char(query);  // a whole character, never half a surrogate pair
            find_query = QString::fromStdString(query);
            find(true);
            notify();
        } else if (!e->text().isEmpty()) {
            // Keys such as Ctrl with a letter can carry control characters as text. If nothing
            // remains after stripping, the query is unchanged and no search runs.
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
        e->ignore();
        return;
    }
    // Done only once the key is known to produce bytes, so a bare modifier press neither scrolls
    // the view nor clears the selection.
    reset_to_bottom();
    write_to_pty(*bytes);
    notify();
    e->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* e) {
    // Focus is taken before the menu opens, because render closes the menu of a view without
    // focus.
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) open_context_menu(e->position());
    else if (context_menu) {
        context_menu.reset();
        notify();
    }
    e->accept();
}

}  // namespace korvid
