/*
 * Keeps an editable UTF-8 text with a cursor, an optional anchor that makes the selection and an
 * optional marked range for a composition, held as byte offsets, and turns keys, clipboard text
 * and input-method events into edits. A key press is classified first and then carried out;
 * input-method text comes in with UTF-16 offsets, which are converted to bytes. Both ways meet in
 * replace(), which adjusts line count, cursor, anchor and marked range together. After it come
 * content_changed(), for size and scroll, and then the Changed event, so listeners find the field
 * already consistent. Losing the focus, being hidden or being deleted while focused leads to a
 * Blur that carries the text.
 */
#include "ui/text_input/text_input.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <algorithm>

#include "ui/parts/popover.h"

namespace korvid {

namespace {

// What input methods get around the cursor: enough for any composition, small
// enough that a huge text costs nothing per keystroke.
constexpr std::size_t kSurroundingBytes = 512;
// Counted in bytes of the stored UTF-8, not in the UTF-16 units that the input method receives.
constexpr qsizetype kReportedSelectionLimit = 4096;

// Moves an offset back to the start of the character it falls in by stepping over UTF-8
// continuation bytes (10xxxxxx). In "é", two bytes long, 1 becomes 0, while 0 and 2 stay. An
// offset past the end becomes the end.
std::size_t char_boundary_before(std::string_view t, std::size_t i) {
    i = std::min(i, t.size());
    while (i > 0 && i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    return i;
}

// A press anywhere outside the focused field takes the focus from it, even where nothing
// takes the focus (a label, a button, empty space): the field emits its Blur and the
// owner keeps what was typed. A press inside the popover panel that holds the field (the
// colour choices beside the pane editor's name) leaves the focus where it is, so typing
// goes on after such a click.
class OutsidePressWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Qt delivers the second press of a double click as MouseButtonDblClick, so both types
        // count as a press.
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        // Presses that the program sends itself are not spontaneous and are left alone. An
        // application-wide filter also sees the native window object that gets the press before
        // the widget does; the isWidgetType() test skips it and makes the cast below valid.
        if (!e->spontaneous() || !watched->isWidgetType()) return false;
        auto* field = qobject_cast<TextInput*>(QApplication::focusWidget());
        auto* pressed = static_cast<QWidget*>(watched);
        if (!field || pressed->window() != field->window()) return false;
        if (pressed == field || field->isAncestorOf(pressed)) return false;
        // The search ends at the nearest enclosing panel: with one panel inside another, a press
        // in the outer one still takes the focus from the field.
        for (QWidget* p = field->parentWidget(); p; p = p->parentWidget()) {
            if (!qobject_cast<PopoverPanel*>(p)) continue;
            if (p->isAncestorOf(pressed)) return false;
            break;
        }
        field->clearFocus();  // its focus-out brings the Blur
        return false;         // the press goes on to what is under the pointer
    }
};

// Runs for each field constructed but installs a single filter for the application. The watcher is
// a child of qApp, so the QPointer turns null when the application goes, and a later application
// object gets a new watcher.
void watch_outside_presses() {
    static QPointer<OutsidePressWatcher> watcher;
    if (watcher || !qApp) return;
    watcher = new OutsidePressWatcher(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace

// What a key press means to the field, kept apart from doing it. handles_key() and on_key_down()
// both rely on classify(), so the answer to a shortcut query and the handling of the press that
// follows agree. PassOn is the value that leaves the key to others.
enum class TextInput::KeyAction {
    PassOn,
    Type,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Submit,
    Newline,
    Cancel,
    Tab,
    Left,
    Right,
    Home,
    End,
    Up,
    Down,
    Backspace,
    Delete,
};

// The cursor starts at the end of the text. With select_all the anchor goes to 0, so the first
// typed character replaces the whole text; an empty text gets no anchor. No event is emitted for
// the initial text.
TextInput::TextInput(std::string text, QString placeholder, bool multiline, bool select_all, QWidget* parent)
    : QWidget(parent),
      content_(std::move(text)),
      placeholder_(std::move(placeholder)),
      multiline_(multiline) {
    setObjectName(QStringLiteral("text-input"));
    // A click or focus() gives the focus, not the Tab key, which the field reports to its owner as
    // an event.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Keeps quick key presses as separate events, so key.text() does not arrive as several presses
    // merged into one.
    setAttribute(Qt::WA_KeyCompression, false);
    // The height follows sizeHint(), which depends on the line count, so a change of the text has
    // to call updateGeometry().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cursor_ = content_.size();
    if (select_all && !content_.empty()) anchor_ = 0;
    // The cap keeps the conversion to int in range for an enormous text.
    line_count_ = int(std::min<std::size_t>(count_lines(content_), 1u << 30));
    watch_outside_presses();
}

// Asks for the window's focus widget rather than hasFocus(), so a field in an inactive window
// reports too. It has to happen here: once the QWidget destructor runs, the focusOutEvent() of
// this class is no longer called.
TextInput::~TextInput() {
    // Deleted while focused: the owner still hears the Blur, with the text typed so far.
    if (window()->focusWidget() == this) emit_event(TextInputEvent::Blur(content_));
}

void TextInput::set_rows(int rows) {
    // At least one row, since both size hints are computed from rows_.
    rows_ = std::max(1, rows);
    updateGeometry();
    update();
}

// Cuts a text that is already too long at its end and keeps the limit for later edits. With
// "hello" fully selected and a limit of 3 characters, "hel" remains with anchor 0 and cursor 3,
// still fully selected. The cut emits no Changed; a later event carries the shortened text.
void TextInput::set_max_length(std::size_t count, LengthUnit unit) {
    max_length_ = {count, unit};
    const std::size_t keep = fitting_prefix(content_, count, unit);
    if (keep >= content_.size()) return;
    content_.resize(keep);
    // The remembered scroll start may lie in the part cut off. It must be dropped before
    // content_changed(), because keep_cursor_in_view() counts characters from it.
    shown_memo_.valid = false;
    line_count_ = int(std::min<std::size_t>(count_lines(content_), 1u << 30));
    cursor_ = std::min(cursor_, keep);
    if (anchor_) anchor_ = std::min(*anchor_, keep);
    marked_.reset();
    content_changed();
}

// Returns the leading part of text that can replace target within the maximum length. What lies
// outside target counts as kept, what lies inside is freed: with a limit of 10 and 9 characters of
// which 3 are selected, 6 are kept and 4 may go in. The result is a view into text, which must
// outlive it.
std::string_view TextInput::fitting(ByteRange target, std::string_view text) const {
    if (!max_length_) return text;
    const auto [most, unit] = *max_length_;
    const std::string_view c = content_;
    target.end = std::min(target.end, c.size());
    target.start = std::min(target.start, target.end);
    const std::size_t kept =
        text_length(c.substr(0, target.start), unit) + text_length(c.substr(target.end), unit);
    // When the kept part already reaches the limit the room is 0; the plain subtraction would wrap
    // round to a huge number.
    return text.substr(0, fitting_prefix(text, kept >= most ? 0 : most - kept, unit));
}

// The anchor may lie on either side of the cursor, so the ends are sorted: anchor 8 and cursor 3
// give 3 to 8. An anchor equal to the cursor gives an empty range, not nullopt, which is why the
// deleting keys also test start < end.
std::optional<ByteRange> TextInput::selection() const {
    if (!anchor_) return std::nullopt;
    return ByteRange{std::min(*anchor_, cursor_), std::max(*anchor_, cursor_)};
}

std::string TextInput::selected_text() const {
    auto s = selection();
    if (!s) return {};
    return content_.substr(s->start, s->end - s->start);
}

void TextInput::focus() {
    setFocus(Qt::OtherFocusReason);
}

// ---- edits ----

void TextInput::emit_event(TextInputEvent e) {
    emit text_event(e);
}

// Expects content_ and cursor_ in their final state, since the scroll is worked out from both. It
// emits no event; the editing methods do that afterwards.
void TextInput::content_changed() {
    updateGeometry();
    keep_cursor_in_view();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

// The shared step of insertion, deletion and composition. Callers first clean line breaks and
// apply the maximum length, and afterwards call content_changed(). The offsets must lie between
// whole characters, or the stored UTF-8 would break.
void TextInput::replace(ByteRange target, std::string_view text) {
    target.end = std::min(target.end, content_.size());
    target.start = std::min(target.start, target.end);
    // Keep the line count without recounting the whole text.
    const std::size_t removed =
        count_lines(std::string_view(content_).substr(target.start, target.end - target.start));
    // Each count is one more than the line breaks in its piece, so the extra ones cancel out:
    // replacing "a\nb" (2) by "c" (1) takes one line off. The removed piece has to be counted
    // before content_ changes.
    line_count_ += int(count_lines(text)) - int(removed);
    content_.replace(target.start, target.end - target.start, text);
    // An edit at or after the remembered start leaves that offset and its character count true, so
    // a long line need not be walked again. An edit before it shifts the bytes.
    if (target.start < shown_memo_.from) shown_memo_.valid = false;
    cursor_ = target.start + text.size();
    anchor_.reset();
    marked_.reset();
}

void TextInput::insert(std::string_view text) {
    // Line breaks are converted before the length is measured, because the conversion can change
    // the size. The limit then applies to what is really stored.
    const std::string clean = multiline_ ? join_crlf(text) : to_single_line(text);
    const ByteRange target = anchor_ ? *selection() : ByteRange{cursor_, cursor_};
    // A text that fits in part is cut, not refused: with room for 4 characters, a paste of 10 puts
    // in the first 4.
    const std::string_view fits = fitting(target, clean);
    // At the maximum length with nothing to replace, the text stays as it is.
    if (fits.empty() && !clean.empty() && target.start == target.end) return;
    replace(target, fits);
    content_changed();
    emit_event(TextInputEvent::Changed(content_));
}

void TextInput::delete_range(std::size_t start, std::size_t end) {
    if (start >= end) return;
    replace({start, end}, {});
    content_changed();
    emit_event(TextInputEvent::Changed(content_));
}

// The first extending move sets the anchor where the cursor stands, and later ones leave it there.
// From 5, extending to 8 and then to 3 selects 5 to 8 and then 3 to 5.
void TextInput::move_to(std::size_t position, bool extend) {
    if (extend) {
        if (!anchor_) anchor_ = cursor_;
    } else {
        anchor_.reset();
    }
    cursor_ = std::min(position, content_.size());
    keep_cursor_in_view();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void TextInput::select_all() {
    anchor_ = 0;
    cursor_ = content_.size();
    keep_cursor_in_view();
}

void TextInput::copy_selection() const {
    const std::string text = selected_text();
    // Copying with nothing selected keeps what the clipboard holds instead of emptying it.
    if (text.empty()) return;
    QGuiApplication::clipboard()->setText(to_qstring(text), QClipboard::Clipboard);
}

// ---- keys ----

TextInput::KeyAction TextInput::classify(const QKeyEvent& key) const {
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool super = mods & Qt::MetaModifier;
    // Named keys are decided before Super is looked at, so Super+Left still moves the cursor while
    // Super+A is passed on.
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl || !multiline_) return KeyAction::Submit;
            return KeyAction::Newline;
        case Qt::Key_Escape:
            return KeyAction::Cancel;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Shift+Tab arrives as Backtab and means the same as Tab here; with Ctrl the key stays
            // free for bindings outside the field.
            return ctrl ? KeyAction::PassOn : KeyAction::Tab;
        case Qt::Key_Left:
            return KeyAction::Left;
        case Qt::Key_Right:
            return KeyAction::Right;
        case Qt::Key_Home:
            return KeyAction::Home;
        case Qt::Key_End:
            return KeyAction::End;
        case Qt::Key_Up:
            return multiline_ ? KeyAction::Up : KeyAction::PassOn;
        case Qt::Key_Down:
            return multiline_ ? KeyAction::Down : KeyAction::PassOn;
        case Qt::Key_Backspace:
            return KeyAction::Backspace;
        case Qt::Key_Delete:
            return KeyAction::Delete;
        default:
            break;
    }
    (void)shift;
    if (ctrl) {
        switch (key.key()) {
            case Qt::Key_A:
                return KeyAction::SelectAll;
            case Qt::Key_C:
                return KeyAction::Copy;
            case Qt::Key_X:
                return KeyAction::Cut;
            case Qt::Key_V:
                return KeyAction::Paste;
            default:
                // Leaves no Ctrl combination for the text test below.
                return KeyAction::PassOn;
        }
    }
    if (super) return KeyAction::PassOn;
    // An ordinary character key (also with Shift or Alt): typed text.
    const QString text = key.text();
    // Keys without text, such as a modifier alone, and control characters including DEL are not
    // typing.
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F)
        return KeyAction::Type;
    return KeyAction::PassOn;
}

bool TextInput::handles_key(const QKeyEvent& key) const {
    return classify(key) != KeyAction::PassOn;
}

bool TextInput::on_key_down(const QKeyEvent& key) {
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    // A view into content_, which an edit makes stale. The cases below therefore work out their
    // offsets first and edit last.
    const std::string_view text = content_;
    switch (classify(key)) {
        case KeyAction::PassOn:
            return false;
        case KeyAction::Type:
            // Without a range the typed text replaces a running composition, else the selection,
            // else goes in at the cursor.
            ime_replace(std::nullopt, key.text());
            break;
        case KeyAction::SelectAll:
            select_all();
            break;
        case KeyAction::Copy:
            copy_selection();
            break;
        case KeyAction::Cut:
            // The range is copied into s before the edit, since delete_range() resets the anchor
            // that selection() reads.
            if (auto s = selection(); s && s->start < s->end) {
                copy_selection();
                delete_range(s->start, s->end);
            }
            break;
        case KeyAction::Paste: {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            // The clipboard may hold nothing or no text, such as an image. The key still counts as
            // handled then.
            if (data && data->hasText()) insert(to_utf8(data->text()));
            break;
        }
        case KeyAction::Submit:
            emit_event(TextInputEvent::Submit(content_));
            break;
        case KeyAction::Newline:
            insert("\n");
            break;
        case KeyAction::Cancel:
            emit_event(TextInputEvent::Cancel());
            break;
        case KeyAction::Tab:
            emit_event(TextInputEvent::Tab());
            break;
        case KeyAction::Left:
            // A plain Left with a selection collapses it to its front edge without a further step:
            // 2 to 6 leaves the cursor at 2. Right mirrors this and goes to 6. With Ctrl the word
            // jump starts from the cursor even when text is selected.
            if (ctrl)
                move_to(prev_word_start(text, cursor_), shift);
            else if (!shift && anchor_)
                move_to(std::min(*anchor_, cursor_), false);
            else
                move_to(prev_grapheme(text, cursor_), shift);
            break;
        case KeyAction::Right:
            if (ctrl)
                move_to(next_word_end(text, cursor_), shift);
            else if (!shift && anchor_)
                move_to(std::max(*anchor_, cursor_), false);
            else
                move_to(next_grapheme(text, cursor_), shift);
            break;
        case KeyAction::Home:
            move_to(line_start(text, cursor_), shift);
            break;
        case KeyAction::End:
            move_to(line_end(text, cursor_), shift);
            break;
        case KeyAction::Up:
            move_to(vertical_move(text, cursor_, VerticalDirection::Up), shift);
            break;
        case KeyAction::Down:
            move_to(vertical_move(text, cursor_, VerticalDirection::Down), shift);
            break;
        case KeyAction::Backspace:
            // An anchor left on the cursor, as after Shift+Right and Shift+Left, is no real
            // selection, so the key falls through to deleting one grapheme, or a word with Ctrl.
            if (auto s = selection(); s && s->start < s->end) {
                delete_range(s->start, s->end);
            } else {
                const std::size_t start =
                    ctrl ? prev_word_start(text, cursor_) : prev_grapheme(text, cursor_);
                if (start < cursor_) delete_range(start, cursor_);
            }
            break;
        case KeyAction::Delete:
            if (auto s = selection(); s && s->start < s->end) {
                delete_range(s->start, s->end);
            } else {
                const std::size_t end = ctrl ? next_word_end(text, cursor_) : next_grapheme(text, cursor_);
                if (cursor_ < end) delete_range(cursor_, end);
            }
            break;
    }
    // A recognised key is taken even when it changed nothing, such as Backspace in an empty field,
    // so it does not go on to a parent.
    return true;
}

bool TextInput::event(QEvent* e) {
    // Qt sends this query before it looks for a matching shortcut. Accepting it makes the key
    // arrive as a normal key press; otherwise a window shortcut on, say, Ctrl+C would win over the
    // field.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (handles_key(*key)) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    return QWidget::event(e);
}

void TextInput::keyPressEvent(QKeyEvent* e) {
    if (on_key_down(*e))
        e->accept();
    else
        e->ignore();  // on to the parents and the window's bindings
}

// ---- mouse and focus ----

void TextInput::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // The press takes the focus but leaves cursor and selection where they are.
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    e->ignore();
}

void TextInput::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The border colour, the cursor and the selection highlight depend on the focus, so the field
    // must be repainted.
    update();
}

void TextInput::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
    // Another window becoming active, or a popup menu opening, leaves this field the focused
    // widget of its window: no blur.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    emit_event(TextInputEvent::Blur(content_));
}

void TextInput::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A window being minimised hides it too (spontaneously): that is no blur. Hidden by the
    // program (its owner, or a page around it going away), Qt would leave the focus on the
    // hidden field, and the keys typed next would vanish into it.
    if (!e->spontaneous()) leave_focus();
}

// Gives up the focus with one Blur, whether or not the window is active. The window's
// focusWidget() also names the field of an inactive window, where hasFocus() is false.
void TextInput::leave_focus() {
    if (window()->focusWidget() != this) return;
    // In an active window clearing the focus sends the focus-out, which brings the Blur; in
    // an inactive one it is cleared silently.
    const bool sends_focus_out = hasFocus();
    // The flag above must be read before this call, since hasFocus() is false afterwards.
    clearFocus();
    if (!sends_focus_out) emit_event(TextInputEvent::Blur(content_));
}

// ---- input method ----

Utf16Range TextInput::ime_selected_range() const {
    if (!anchor_) {
        const std::size_t c = byte_to_utf16(content_, cursor_);
        return {c, c, false};
    }
    // The last value tells that the cursor is at the front of the selection. With "éa" selected
    // backwards, anchor 3 and cursor 0 in bytes become 0 to 2 in UTF-16 units, and true.
    const auto s = *selection();
    return {byte_to_utf16(content_, s.start), byte_to_utf16(content_, s.end), cursor_ < *anchor_};
}

std::optional<Utf16Range> TextInput::ime_marked_range() const {
    if (!marked_) return std::nullopt;
    return Utf16Range{byte_to_utf16(content_, marked_->start), byte_to_utf16(content_, marked_->end), false};
}

QString TextInput::ime_text_in_range(Utf16Range range, Utf16Range* adjusted) const {
    // A range whose end lies before its start is read as empty. adjusted, when given, receives the
    // range that was really read, which can differ from the one asked for.
    const std::size_t start = utf16_to_byte(content_, range.start);
    const std::size_t end = std::max(start, utf16_to_byte(content_, range.end));
    if (adjusted) *adjusted = {byte_to_utf16(content_, start), byte_to_utf16(content_, end), false};
    return to_qstring(std::string_view(content_).substr(start, end - start));
}

// Chooses what incoming text replaces: an explicit range, else the composition, else the
// selection, else nothing at the cursor. The composition must come before the cursor, because each
// update carries the whole preedit: "k" followed by "ka" has to leave "ka", not "kka".
ByteRange TextInput::ime_target(std::optional<Utf16Range> range) const {
    if (range) {
        const std::size_t start = utf16_to_byte(content_, range->start);
        return {start, std::max(start, utf16_to_byte(content_, range->end))};
    }
    if (marked_) return *marked_;
    if (anchor_) return *selection();
    return {cursor_, cursor_};
}

void TextInput::ime_replace(std::optional<Utf16Range> range, QStringView text) {
    std::string utf8 = to_utf8(text);
    if (!multiline_) utf8 = to_single_line(utf8);
    const ByteRange target = ime_target(range);
    const std::string_view fits = fitting(target, utf8);
    // Drops an insertion that has no room. An empty text passes, because that is how a cancelled
    // composition is taken out.
    if (fits.empty() && !utf8.empty() && target.start == target.end) return;
    replace(target, fits);
    content_changed();
    emit_event(TextInputEvent::Changed(content_));
}

void TextInput::ime_replace_and_mark(std::optional<Utf16Range> range, QStringView text,
                                     std::optional<Utf16Range> new_selected) {
    std::string utf8 = to_utf8(text);
    // A composition is text like any other: a single-line field never holds a line break.
    if (!multiline_) utf8 = to_single_line(utf8);
    const ByteRange target = ime_target(range);
    // The composition is cut to what fits before it is stored, so the marked range and the caret
    // below are measured on the text that really went in.
    utf8.resize(fitting(target, utf8).size());
    replace(target, utf8);
    // Has to follow replace(), which resets the marked range. An empty composition leaves nothing
    // marked.
    if (!utf8.empty()) marked_ = ByteRange{target.start, target.start + utf8.size()};
    // new_selected counts UTF-16 units inside the composition, not in the whole text. For "かな", 6
    // bytes long, a caret at 1 puts the cursor 3 bytes after target.start.
    cursor_ = target.start +
              (new_selected ? std::min(utf16_to_byte(utf8, new_selected->end), utf8.size()) : utf8.size());
    content_changed();
    emit_event(TextInputEvent::Changed(content_));
}

// Ends the composition but keeps its text as ordinary content, so there is no Changed.
void TextInput::ime_unmark() {
    marked_.reset();
    update();
}

std::size_t TextInput::ime_index_at_point() const {
    return byte_to_utf16(content_, cursor_);
}

void TextInput::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    const QString preedit = e->preeditString();
    const bool replacing = e->replacementLength() > 0;
    // One event may carry a commit and a new preedit; the commit is handled first, so the preedit
    // then starts at the cursor behind it. An event with neither, while text is marked, means the
    // composition was cancelled, and the empty commit removes it.
    if (!commit.isEmpty() || replacing || (preedit.isEmpty() && marked_)) {
        std::optional<Utf16Range> range;
        if (replacing) {
            // The replacement start is relative to the composition's start, or to the cursor
            // without one, and may be negative: base 5, start -2 and length 2 replace units 3 to
            // 5. A start before the text is raised to 0.
            const std::size_t base = byte_to_utf16(content_, marked_ ? marked_->start : cursor_);
            const auto start = std::size_t(std::max<qint64>(0, qint64(base) + e->replacementStart()));
            range = Utf16Range{start, start + std::size_t(e->replacementLength()), false};
        }
        ime_replace(range, commit);
    }
    if (!preedit.isEmpty()) {
        // Stays empty when the event has no Cursor attribute; the cursor then goes behind the
        // composition.
        std::optional<Utf16Range> caret;
        for (const auto& a : e->attributes())
            if (a.type == QInputMethodEvent::Cursor) {
                const auto at = std::size_t(std::clamp<qsizetype>(a.start, 0, preedit.size()));
                caret = Utf16Range{at, at, false};
            }
        ime_replace_and_mark(std::nullopt, preedit, caret);
    }
    e->accept();
}

QRect TextInput::ime_cursor_rect() const {
    const QRectF box = cursor_box();
    // Undoes the centring of the cursor in its row, so the rectangle covers the full row height
    // and the input method's popup can be placed clear of the line.
    const qreal y = box.top() - (kRowHeight - kCursorHeight) / 2;
    return QRectF(std::min(box.left(), qreal(width())), y, kCursorWidth, kRowHeight).toAlignedRect();
}

QVariant TextInput::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return ime_cursor_rect();
        case Qt::ImAnchorRectangle:
            return ime_cursor_rect();
        case Qt::ImFont:
            return font();
        case Qt::ImHints:
            return int(multiline_ ? Qt::ImhMultiLine : Qt::ImhNone);
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
        case Qt::ImTextBeforeCursor:
        case Qt::ImTextAfterCursor: {
            const std::string_view t = content_;
            // The reported window stays on the cursor's line, within 512 bytes on either side, cut
            // at whole characters. With the cursor at 2000 in a single ASCII line of 10000 bytes
            // it runs from 1488 to 2512. For a one-line text the search for the line's ends is
            // skipped, as it could walk the whole text.
            const std::size_t from = char_boundary_before(
                t, std::max(line_count_ == 1 ? 0 : line_start(t, cursor_),
                            cursor_ > kSurroundingBytes ? cursor_ - kSurroundingBytes : 0));
            const std::size_t to = char_boundary_before(
                t, std::min(line_count_ == 1 ? t.size() : line_end(t, cursor_), cursor_ + kSurroundingBytes));
            const std::string_view window = t.substr(from, to - from);
            // Positions must count from the start of the same window that ImSurroundingText
            // returns, in UTF-16 units. An anchor outside it is moved to the nearest edge: in the
            // case above, an anchor at 0 is reported as 0 and the cursor as 512.
            const auto rel = [&](std::size_t byte) {
                return int(byte_to_utf16(window, std::clamp(byte, from, to) - from));
            };
            if (query == Qt::ImSurroundingText) return to_qstring(window);
            if (query == Qt::ImCursorPosition) return rel(cursor_);
            // Without a selection the anchor is reported at the cursor, which tells the input
            // method that nothing is selected.
            if (query == Qt::ImAnchorPosition) return rel(anchor_.value_or(cursor_));
            if (query == Qt::ImTextBeforeCursor) return to_qstring(t.substr(from, cursor_ - from));
            return to_qstring(t.substr(cursor_, to - cursor_));
        }
        case Qt::ImCurrentSelection: {
            const auto s = selection();
            if (!s) return QString();
            // A long selection is cut so that one query does not convert a huge text. The cut may
            // land inside a character, so it backs up to that character's start.
            const std::size_t end = char_boundary_before(
                content_, std::min(s->end, s->start + std::size_t(kReportedSelectionLimit)));
            return to_qstring(std::string_view(content_).substr(s->start, end - s->start));
        }
        default:
            return QWidget::inputMethodQuery(query);
    }
}

}  // namespace korvid
