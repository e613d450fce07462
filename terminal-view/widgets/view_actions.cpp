// What the user does to a terminal view: find, the context menu's actions and
// the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "terminal-view/input/text_rules.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

// ---- find

void TerminalView::find(bool jump) {
    // The result goes into a fresh vector, not into the one find_matches points to: PaintLook
    // compares that pointer, so a new list counts as a changed look.
    auto matches = std::make_shared<std::vector<vt::Match>>();
    const std::string query = find_query.toStdString();
    // An empty query, or one that compile_find_query returns nothing for, leaves the list empty,
    // which clears find_current below.
    if (!query.empty())
        if (auto regex = compile_find_query(query)) *matches = terminal_->search(*regex);
    int32_t top_line = 0;
    {
        // The output thread parses under this mutex, so the offset is read under it; the braces
        // release it right after.
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        top_line = -int32_t(shared.emulator.display_offset());
    }
    if (matches->empty()) {
        find_current.reset();
    } else if (jump || !find_current) {
        // Picks the first match in the list at or below the top visible line, else the last one.
        // With matches on lines -50, -12 and 4 and top_line -20, that is index 1.
        auto it = std::find_if(matches->begin(), matches->end(),
                               [&](const vt::Match& m) { return m.start.line >= top_line; });
        find_current = it != matches->end() ? size_t(it - matches->begin()) : matches->size() - 1;
    } else {
        // A refresh keeps the index, not the position: current 7 with 5 matches left becomes 4.
        // The list is not empty here, so size() - 1 cannot wrap.
        find_current = std::min(*find_current, matches->size() - 1);
    }
    // The move leaves `matches` null, so the code below must read find_matches.
    find_matches = std::move(matches);
    find_dirty = false;
    last_search = std::chrono::steady_clock::now();
    // Only a jump scrolls; a refresh leaves the user's scroll position alone.
    if (jump && find_current) terminal_->scroll_to_point((*find_matches)[*find_current].start);
}

// When the bar is already open, the query and its selection stay and only the search runs again,
// jumping from what is visible now.
void TerminalView::open_find() {
    if (!find_open) {
        find_open = true;
        if (auto seed = find_seed_from_selection(terminal_->selection_text()))
            find_query = QString::fromStdString(*seed);
        find_select_all();  // the query shows selected: typing replaces it
    }
    find(true);
    notify();
}

void TerminalView::on_find_next() {
    // Refreshes stale matches first, so that the step and the scroll use positions from the
    // current history.
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    // Wraps at the end: of 3 matches, index 2 is followed by 0.
    find_current = find_current ? (*find_current + 1) % n : 1 % n;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

void TerminalView::on_find_prev() {
    if (find_dirty) find(false);
    const size_t n = find_matches ? find_matches->size() : 0;
    if (n == 0) return;
    // Adding n before subtracting keeps the unsigned index from going below zero: 0 of 3 gives (0
    // + 3 - 1) % 3 = 2.
    find_current = find_current ? (*find_current + n - 1) % n : n - 1;
    terminal_->scroll_to_point((*find_matches)[*find_current].start);
    notify();
}

// The query text is kept, so the next open_find offers it again when no selection seeds a new one.
void TerminalView::on_find_close() {
    find_open = false;
    find_matches = std::make_shared<const std::vector<vt::Match>>();
    find_current.reset();
    notify();
}

// ---- the find field

namespace {

// The next or previous grapheme boundary: the caret never stops inside a character.
qsizetype grapheme_step(const QString& text, qsizetype at, bool forward) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    const qsizetype to = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // The finder returns -1 when there is no further boundary; that becomes the end or the start
    // of the text.
    return to < 0 ? (forward ? text.size() : 0) : to;
}

// Over the blanks next to the position, then over the word beyond them.
qsizetype word_step(const QString& text, qsizetype at, bool forward) {
    // In "foo  bar", forward from 3 gives 8 and backward from 5 gives 0.
    if (forward) {
        while (at < text.size() && text[at].isSpace()) ++at;
        while (at < text.size() && !text[at].isSpace()) ++at;
    } else {
        while (at > 0 && text[at - 1].isSpace()) --at;
        while (at > 0 && !text[at - 1].isSpace()) --at;
    }
    return at;
}

// One code point back (a surrogate pair whole).
qsizetype code_point_back(const QString& text, qsizetype at) {
    if (at <= 0) return 0;
    // Smaller than a grapheme step on purpose of use: Backspace after a letter with a combining
    // accent removes the accent alone, while Delete takes the whole character.
    if (at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate()) return at - 2;
    return at - 1;
}

}  // namespace

void TerminalView::find_select_all() {
    find_anchor = 0;
    find_caret = find_query.size();
}

void TerminalView::find_insert(const QString& text) {
    // find_query and both positions are public and can be set separately, so they are brought into
    // range before use.
    find_caret = std::clamp<qsizetype>(find_caret, 0, find_query.size());
    find_anchor = std::clamp<qsizetype>(find_anchor, 0, find_query.size());
    const qsizetype from = std::min(find_caret, find_anchor), to = std::max(find_caret, find_anchor);
    find_query.replace(from, to - from, text);
    // With "foobar", anchor 1 and caret 4, inserting "X" gives "fXar" with the caret at 2 and
    // nothing selected.
    find_caret = find_anchor = from + text.size();
    find(true);
}

bool TerminalView::is_find_edit_key(const QKeyEvent& e) {
    const auto mods = e.modifiers();
    if (mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier)) return false;
    switch (e.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        case Qt::Key_A:
            return mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::ShiftModifier);
        default:
            return false;
    }
}

// The editing keys of a text field: arrows (by word with Ctrl), Home and End, each
// extending the selection with Shift; Backspace and Delete (by word with Ctrl) remove
// the selection or what is next to the caret; Ctrl+A selects everything.
void TerminalView::find_edit_key(const QKeyEvent& e) {
    const QString& q = find_query;
    find_caret = std::clamp<qsizetype>(find_caret, 0, q.size());
    find_anchor = std::clamp<qsizetype>(find_anchor, 0, q.size());
    const bool shift = e.modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = e.modifiers().testFlag(Qt::ControlModifier);
    const qsizetype from = std::min(find_caret, find_anchor), to = std::max(find_caret, find_anchor);
    // With Shift the anchor stays behind and the selection grows or shrinks; without it both ends
    // meet at the new position.
    auto move_to = [&](qsizetype at) {
        find_caret = at;
        if (!shift) find_anchor = at;
    };
    switch (e.key()) {
        case Qt::Key_A:
            find_select_all();
            break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool forward = e.key() == Qt::Key_Right;
            if (!shift && from != to)
                move_to(forward ? to : from);  // a selection collapses to its side
            else
                move_to(ctrl ? word_step(q, find_caret, forward) : grapheme_step(q, find_caret, forward));
            break;
        }
        case Qt::Key_Home:
            move_to(0);
            break;
        case Qt::Key_End:
            move_to(q.size());
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete: {
            // A selection is removed as it stands; with none, one end is moved away from the caret
            // to cover what the key deletes.
            qsizetype start = from, end = to;
            if (from == to) {
                if (e.key() == Qt::Key_Backspace)
                    start = ctrl ? word_step(q, find_caret, false) : code_point_back(q, find_caret);
                else
                    end = ctrl ? word_step(q, find_caret, true) : grapheme_step(q, find_caret, true);
            }
            // Backspace at the start and Delete at the end find nothing to remove, so no search is
            // run.
            if (start != end) {
                find_query.remove(start, end - start);
                find_caret = find_anchor = start;
                find(true);
            }
            break;
        }
        default:
            break;
    }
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
            // The matches were found in the history just cleared; marking them stale has them
            // searched again before the next step.
            if (find_open) find_dirty = true;
            write_to_pty("\x0c", InputSource::Menu);
            break;
    }
    notify();
}

void TerminalView::copy_selection() {
    auto text = terminal_->selection_text();
    // Without selected text the clipboard keeps what it had.
    if (text && !text->empty()) QApplication::clipboard()->setText(QString::fromStdString(*text));
}

void TerminalView::paste_clipboard() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) paste_text(text);
}

void TerminalView::paste_text(const QString& text) {
    if (text.isEmpty()) return;
    reset_to_bottom();
    // The program can switch this mode at any time, so it is read anew for each paste.
    const bool bracketed = emulator_mode() & vt::mode::BRACKETED_PASTE;
    write_to_pty(paste_bytes(text.toStdString(), bracketed), InputSource::Paste);
}

void TerminalView::reset_to_bottom() {
    // Shows the cursor at once instead of at the next blink tick, up to 530 ms later.
    cursor_visible_ = true;
    auto& shared = *terminal_->term();
    // One lock covers both calls, so the output thread cannot parse a chunk between the scroll and
    // the clearing of the selection.
    std::lock_guard lock(shared.mutex);
    shared.emulator.scroll_to_bottom();
    shared.emulator.clear_selection();
}

}  // namespace korvid
