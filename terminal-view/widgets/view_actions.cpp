// What the user does to a terminal view: find, the context menu's actions and
// the clipboard.
#include <QApplication>
#include <QClipboard>

#include "terminal-view/input/text_rules.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

// ---- find

void TerminalView::find(bool jump) {
    auto matches = std::make_shared<std::vector<vt::Match>>();
    const std::string query = find_query.toStdString();
    if (!query.empty())
        if (auto regex = compile_find_query(query)) *matches = terminal_->search(*regex);
    int32_t top_line = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        top_line = -int32_t(shared.emulator.display_offset());
    }
    if (matches->empty()) {
        find_current.reset();
    } else if (jump || !find_current) {
        auto it = std::find_if(matches->begin(), matches->end(),
                               [&](const vt::Match& m) { return m.start.line >= top_line; });
        find_current = it != matches->end() ? size_t(it - matches->begin()) : matches->size() - 1;
    } else {
        find_current = std::min(*find_current, matches->size() - 1);
    }
    find_matches = std::move(matches);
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
    find(true);
    notify();
}

void TerminalView::on_find_next() {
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
            if (find_open) find_dirty = true;
            write_to_pty("\x0c", InputSource::Menu);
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
    reset_to_bottom();
    const bool bracketed = emulator_mode() & vt::mode::BRACKETED_PASTE;
    write_to_pty(paste_bytes(text.toStdString(), bracketed), InputSource::Paste);
}

void TerminalView::reset_to_bottom() {
    cursor_visible_ = true;
    auto& shared = *terminal_->term();
    std::lock_guard lock(shared.mutex);
    shared.emulator.scroll_to_bottom();
    shared.emulator.clear_selection();
}

}  // namespace korvid
