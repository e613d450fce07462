#pragma once
// TextInput: korvid's own text field, single-line or multi-line. It holds UTF-8
// text, a cursor, an optional selection (anchor) and an optional input-method
// composition (marked range), all as byte offsets; handles its own keys; and
// tells its owner what happens through text_event(TextInputEvent). It saves,
// trims and checks nothing: the owner decides what the text means.
//
// It may have a maximum length (set_max_length): typing, pasting and compositions
// then take only what fits, cut between grapheme clusters, so the owner never has
// to cut what the user sees. It keeps the cursor and the text around it in view:
// a line wider than the box scrolls sideways, and a multi-line field taller than
// its box scrolls to the cursor's line; there are no scroll bars. It has no undo
// and no mouse selection: a click only gives it the keyboard focus. It lays out
// and paints only the rows, and the part of a line, that its box shows, so a huge
// paste stays cheap.
//
// Keys: the keys it handles win over the window's shortcuts (it accepts Qt's
// ShortcutOverride for them) and Tab/Shift+Tab reach it; every other key passes
// on to the parents. Blur is emitted whenever the field stops being its window's
// focused widget: the focus moved to another widget, a press landed anywhere
// outside the field (also on something that takes no focus), or the field was
// hidden or deleted while it had the focus. Switching to another window is no blur.
//
// Owners subscribe with observe(input, &TextInput::text_event, ctx, fn).

#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "ui/text_input/text_model.h"

class QKeyEvent;
class QInputMethodEvent;

namespace korvid {

struct TextInputEvent {
    enum class Kind { Submit, Cancel, Changed, Tab, Blur };
    Kind kind;
    std::string text;  // the content, for Submit, Changed and Blur

    static TextInputEvent Submit(std::string t) { return {Kind::Submit, std::move(t)}; }
    static TextInputEvent Cancel() { return {Kind::Cancel, {}}; }
    static TextInputEvent Changed(std::string t) { return {Kind::Changed, std::move(t)}; }
    static TextInputEvent Tab() { return {Kind::Tab, {}}; }
    static TextInputEvent Blur(std::string t) { return {Kind::Blur, std::move(t)}; }
    bool operator==(const TextInputEvent&) const = default;
};

struct ByteRange {
    std::size_t start = 0, end = 0;
    bool operator==(const ByteRange&) const = default;
};

// A range in UTF-16 code units, as input methods speak.
struct Utf16Range {
    std::size_t start = 0, end = 0;
    bool reversed = false;
    bool operator==(const Utf16Range&) const = default;
};

class TextInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kPadX = 8, kPadY = 4;
    // The cursor: a bar this wide and high, centred on its row.
    static constexpr qreal kCursorWidth = 1.5, kCursorHeight = 15;
    // A multi-line field grows with its lines up to this many rows.
    static constexpr int kMaxGrowRows = 30;

    // Does not take the focus. select_all with a non-empty text selects the whole text.
    TextInput(std::string text, QString placeholder, bool multiline, bool select_all,
              QWidget* parent = nullptr);
    ~TextInput() override;

    // ---- state ----
    const std::string& content() const { return content_; }
    const QString& placeholder() const { return placeholder_; }
    // The placeholder as painted at the present width, one entry per row: wrapped between words
    // over the rows of a multi-line field, ended with "…" where the last row cannot hold the rest.
    QStringList shown_placeholder() const;
    std::size_t cursor() const { return cursor_; }
    std::optional<std::size_t> anchor() const { return anchor_; }
    std::optional<ByteRange> marked_range() const { return marked_; }
    bool multiline() const { return multiline_; }
    int rows() const { return rows_; }
    void set_rows(int rows);
    // The most the field holds, counted in `unit`; a longer present text is cut to it
    // silently. Edits that would go past it take only the part of their text that fits.
    void set_max_length(std::size_t count, LengthUnit unit);
    std::optional<std::pair<std::size_t, LengthUnit>> max_length() const { return max_length_; }
    // The selection (min, max of anchor and cursor) when there is an anchor.
    std::optional<ByteRange> selection() const;
    std::string selected_text() const;
    // Whether the field has the keyboard focus of its window.
    bool is_focused() const { return hasFocus(); }
    // Gives it the keyboard focus.
    void focus();

    // ---- edits (each emits Changed and repaints) ----
    void insert(std::string_view text);
    void delete_range(std::size_t start, std::size_t end);
    // Moves: with extend, the anchor stays (or is set to the old cursor); else it is cleared.
    void move_to(std::size_t position, bool extend);
    void select_all();

    // The key table. Returns whether the key was consumed (its propagation stops).
    bool on_key_down(const QKeyEvent& key);
    // Whether on_key_down would consume the key (for Qt's ShortcutOverride).
    bool handles_key(const QKeyEvent& key) const;

    // ---- input method (UTF-16 at this boundary) ----
    Utf16Range ime_selected_range() const;
    std::optional<Utf16Range> ime_marked_range() const;
    QString ime_text_in_range(Utf16Range range, Utf16Range* adjusted) const;
    void ime_replace(std::optional<Utf16Range> range, QStringView text);
    void ime_replace_and_mark(std::optional<Utf16Range> range, QStringView text,
                              std::optional<Utf16Range> new_selected);
    void ime_unmark();
    // The rectangle at the cursor, in widget coordinates (where the candidate box goes).
    QRect ime_cursor_rect() const;
    // Where the cursor is drawn, in widget coordinates: inside the box whenever the
    // box is wide and tall enough for one character.
    QRectF cursor_box() const;
    std::size_t ime_index_at_point() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void text_event(const korvid::TextInputEvent& event);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    enum class KeyAction;
    KeyAction classify(const QKeyEvent& key) const;
    void emit_event(TextInputEvent e);
    void replace(ByteRange target, std::string_view text);
    ByteRange ime_target(std::optional<Utf16Range> range) const;
    void content_changed();
    int line_count() const { return line_count_; }
    // The part of `text` that fits in place of `target` under the maximum length.
    std::string_view fitting(ByteRange target, std::string_view text) const;
    // Scrolls so that the cursor and the text around it are in view.
    void keep_cursor_in_view();
    // Rows the box shows whole (at least one).
    int shown_rows() const;
    // Width left for text between the paddings, with room for the cursor at the end.
    qreal text_room() const;
    // The first byte of the line start ... end that is shown (after scroll_chars_).
    std::size_t shown_start(std::size_t start, std::size_t end) const;
    // The line, and its start and end, that hold the cursor.
    std::size_t cursor_line_start() const;
    std::size_t cursor_line_end() const;
    void copy_selection() const;
    // Gives up the focus of its window (hidden or deleted while focused), with its Blur.
    void leave_focus();

    std::string content_;
    QString placeholder_;
    std::size_t cursor_ = 0;
    std::optional<std::size_t> anchor_;
    std::optional<ByteRange> marked_;
    bool multiline_ = false;
    int rows_ = 1;
    int line_count_ = 1;
    std::optional<std::pair<std::size_t, LengthUnit>> max_length_;
    // The scroll: characters of every line hidden at the left, and the first line shown.
    std::size_t scroll_chars_ = 0;
    int first_row_ = 0;
    // The shown start of the cursor's line as last found: kept while edits land after it,
    // so a cursor far along a huge line is not walked to from the line's start again.
    struct ShownStart {
        std::size_t line_start = 0, from = 0, chars = 0;
        bool valid = false;
    };
    ShownStart shown_memo_;
};

// The fields of the program.
// Rename of a workspace in its sidebar row: its name, "Name", whole text selected.
TextInput* new_workspace_name_input(const std::string& name, QWidget* parent = nullptr);
// The pane editor's name: the stored name, "Terminal {position}" (1-based), whole text selected.
TextInput* new_pane_name_input(const std::string& name, std::size_t position, QWidget* parent = nullptr);
// The pane editor's note: multi-line, 4 rows.
TextInput* new_pane_note_input(const std::string& note, QWidget* parent = nullptr);
// The processes window's name filter: empty, "Filter by name".
TextInput* new_process_filter_input(QWidget* parent = nullptr);
// A text setting of the Terminals section, by id "shell", "start_directory" or "custom_font".
TextInput* new_settings_text_input(const std::string& id, const std::string& value,
                                   QWidget* parent = nullptr);
// Its placeholder: "Login shell", "Home folder", "Font name".
QString settings_placeholder(const std::string& id);

}  // namespace korvid
