#pragma once
// TerminalView: the widget that shows one running shell. It owns the Terminal
// that parses the shell's output, the PTY's write queue, a reader thread on the
// PTY output, the output thread that parses it, the cursor blink and the view
// state shared by the painter, the render, and the pointer and keyboard handlers.
//
// Threads: the reader thread touches nothing but its PTY reader and the sending
// side of the bounded output channel. The output thread takes the chunks, feeds
// them to the Terminal under the emulator lock and posts queued calls to the
// view; everything else runs on the UI thread.

#include <QElapsedTimer>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal-view/emulator/terminal.h"
#include "terminal-view/emulator/terminal_config.h"
#include "terminal-view/paint/render.h"
#include "terminal-view/pty/channel.h"
#include "terminal-view/pty/pty.h"
#include "terminal-view/pty/pty_io.h"

namespace korvid {

class PtyWriteQueue;
class FindBar;
class TerminalContextMenu;
enum class MouseAction : uint8_t;

enum class MenuAction : uint8_t { Copy = 0, Paste = 1, SelectAll = 2, Clear = 3 };

// Where the user's input to the shell comes from.
enum class InputSource : uint8_t {
    Key,      // a key the view encoded: Enter, Backspace, arrows, Ctrl and Alt chords
    Text,     // typed text and the input method's committed text
    Paste,    // the clipboard (by key or by the menu) and dropped files
    Pointer,  // mouse reports, and the wheel sent as arrow keys
    Menu,     // the menu's Clear (a form feed)
};

// Sees the user's input before it is written to the PTY; returning false keeps it from
// the PTY. The terminal's answers to the program's queries are not the user's and do
// not pass it.
using InputGate = std::function<bool(InputSource source, std::string_view bytes)>;

// One pointer event as the pointer handlers see it: widget position, button,
// modifiers, the click count of a press (1 single, 2 double, 3 or more triple)
// and the buttons held now.
struct PointerEvent {
    QPointF position;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    int click_count = 1;
    Qt::MouseButtons buttons;
};

// A grid point under the pointer and the half of the cell it is over.
struct CellHit {
    vt::Point point;
    vt::Side side = vt::Side::Left;
    friend bool operator==(const CellHit&, const CellHit&) = default;
};

class TerminalView : public QWidget {
    Q_OBJECT
public:
    // Cursor blink period.
    static constexpr int blink_interval_ms = 530;
    // The find bar's matches are recomputed at most this often while output arrives.
    static constexpr std::chrono::milliseconds research_interval{300};
    // A synchronized update holding output longer than this is shown anyway.
    static constexpr int sync_update_timeout_ms = 150;
    // Repaints while output streams in come at most this often (about 60 Hz).
    static constexpr int repaint_interval_ms = 16;
    // A paint after new output shapes text it has never shown before for at most this
    // long and leaves the rest to the next frame, so a screen full of new characters (a
    // first page of CJK or emoji, whose fallback glyphs load one by one) cannot hold keys
    // and timers up for a tenth of a second.
    static constexpr std::chrono::milliseconds output_shaping_budget{20};

    // Starts the reader thread, the output thread and the blink. UI thread only. The output
    // thread parses under the emulator lock while the UI thread paints from a copy of the
    // visible grid, so a slow frame never holds output back.
    TerminalView(PtyWriter writer, PtyReader reader, TerminalConfig config, QWidget* parent = nullptr);
    ~TerminalView() override;

    // Why the view could not start its reader and output threads (the system has
    // no more to give); then nothing of the PTY reaches it. None when they run.
    const std::optional<std::string>& start_error() const { return start_error_; }

    // Called when the shell's output has ended (or the emulator asked to exit),
    // from the render after the last output was processed. Replaces an earlier callback.
    TerminalView& on_exit(std::function<void()> callback);
    // Called by the painter with (columns, rows) when the grid size changes,
    // before the emulator is resized. Replaces an earlier callback.
    TerminalView& on_resize(ResizeCallback callback);

    // Takes a new configuration at run time: font, size, line height, palette,
    // scrollback and cursor style; the initial grid size is ignored.
    void apply_config(TerminalConfig config);
    // Every input of the user passes `gate` on its way to the PTY, whatever path it came
    // by. Replaces an earlier gate.
    TerminalView& on_input(InputGate gate);
    // Sends the user's input to the shell through the input gate; never blocks, never reorders.
    void write_to_pty(std::string_view bytes, InputSource source = InputSource::Text);
    // Whether the program has shown output of its own: a chunk of output that came with no
    // input sent since the chunk before it, so more than the echo of what was typed ahead.
    bool has_own_output() const { return own_output_.load(std::memory_order_acquire); }
    // When the UI thread first had output of the program's own to show; none before. UI thread.
    const std::optional<std::chrono::steady_clock::time_point>& own_output_shown_at() const {
        return own_output_shown_at_;
    }
    // The PTY's output has ended (the program is gone) and all of it was parsed.
    bool output_ended() const { return output_ended_.load(std::memory_order_acquire); }

    // Marks the view changed: one render and one changed() per event-loop turn.
    void notify();
    // Applies queued terminal events (titles, exit), refreshes a stale search,
    // tracks focus and brings the find bar and the context menu in line.
    void render();
    using QWidget::render;  // painting into a device

    // Find: searches the whole history for the query, taken literally.
    void find(bool jump);
    void on_find_prev();
    void on_find_next();
    void on_find_close();
    void open_find();

    void on_menu_action(MenuAction action);
    void copy_selection();
    void paste_clipboard();
    void paste_text(const QString& text);
    void reset_to_bottom();

    // Pointer (widget coordinates).
    CellHit pixel_to_cell(QPointF position) const;
    // The point with its line turned into a row of the visible screen.
    vt::Point to_viewport_point(vt::Point point) const;
    void on_left_mouse_down(const PointerEvent& e);
    void on_left_mouse_up(const PointerEvent& e);
    void on_right_mouse_down(const PointerEvent& e);
    void on_right_mouse_up(const PointerEvent& e);
    // Reported to a program that asked for the mouse; nothing else.
    void on_middle_mouse_down(const PointerEvent& e);
    void on_middle_mouse_up(const PointerEvent& e);
    void on_mouse_move(const PointerEvent& e);
    // Window-wide: Ctrl pressed or released over a resting pointer shows or hides the link under it.
    void on_modifiers_changed(Qt::KeyboardModifiers modifiers);
    // Whether a modifier key pressed in the window can change what the view shows: the
    // pointer rests over it or a link is shown under it.
    bool wants_modifier_keys() const { return pointer_.has_value() || hovered_link.has_value(); }
    // Vertical wheel movement: in pixels (lines already multiplied by the cell height) to
    // scroll the history or send arrow keys, in eighths of a degree (120 a notch) to report
    // to a program.
    void on_scroll_wheel(double dy_pixels, int32_t eighths, QPointF position, Qt::KeyboardModifiers modifiers);

    // Keyboard and text. on_key_down returns whether the view handled the key.
    bool on_key_down(const QKeyEvent& e);
    void insert_text(const QString& text);
    void on_file_drop(const QStringList& paths);
    // The input method's questions: no editable text, the candidate box at the cursor cell.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    Terminal& terminal() { return *terminal_; }
    const TerminalConfig& config() const { return config_; }
    const QString& title() const { return title_; }
    bool focused() const { return focused_; }
    bool cursor_visible() const { return cursor_visible_; }
    // A hidden cursor comes back at the next blink tick unless the cursor blinks.
    void set_cursor_visible(bool visible) {
        cursor_visible_ = visible;
        if (!visible && !blink_timer_.isActive()) blink_timer_.start();
    }
    // Whether the blink timer runs: only while a focused view's cursor blinks,
    // or a hidden cursor waits to come back, so that idle views never wake up.
    bool blink_running() const { return blink_timer_.isActive(); }
    const std::shared_ptr<SharedGridLayout>& layout() const { return layout_; }
    // Font size, cell width estimate, cell height estimate, line-height factor.
    const std::array<float, 4>& metrics() const { return metrics_; }
    size_t pending_input_bytes() const;

    // View state read and written by the pointer, keyboard and find handlers.
    bool option_as_meta = false;
    bool copy_on_select = false;
    std::optional<QString> marked_text;
    std::optional<vt::Match> hovered_link;
    QString hovered_url;
    std::optional<QPointF> context_menu;
    float scroll_remainder = 0;
    bool selecting = false;
    bool find_open = false;
    QString find_query;
    // The find field's caret and the other end of its selection (UTF-16 positions in
    // find_query; equal when nothing is selected).
    qsizetype find_caret = 0, find_anchor = 0;
    std::shared_ptr<const std::vector<vt::Match>> find_matches;
    std::optional<size_t> find_current;
    bool find_dirty = false;
    std::optional<std::chrono::steady_clock::time_point> last_search;

signals:
    void changed();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    TerminalView(PtyWriter writer, PtyReader reader, TerminalConfig config, QWidget* parent,
                 std::pair<TerminalEventSender, TerminalEventReceiver> events);
    // Runs on the output thread: parses every chunk the reader sends, then tells the UI thread.
    void parse_output();
    // Answers to the program's queries: straight to the PTY, past the input gate.
    void write_reply(std::string_view bytes);
    void post_output_parsed();
    // UI thread: shows what the output thread parsed.
    void output_parsed();
    void notify_pty_closed();
    void blink_cursor();
    bool cursor_blinks() const;
    void collect_events();
    // False when an exit callback deleted the view.
    bool apply_events();
    void update_sync_timer();
    void schedule_repaint();
    // Copies the grid and asks Qt to repaint what differs from what is on screen: the
    // changed rows, or the whole view when its settings changed; nothing when nothing did.
    void paint_changes();
    // What a paint depends on beside the grid.
    struct PaintLook {
        QString font_family;
        TerminalPalette palette;
        float font_size = 0, line_height_factor = 0;
        std::array<float, 4> padding{};
        std::optional<QString> marked_text;
        std::optional<size_t> find_current;
        std::shared_ptr<const std::vector<vt::Match>> find_matches;
        std::optional<vt::Match> hovered_link;
        QSize size;
        qreal device_pixel_ratio = 1;
        friend bool operator==(const PaintLook&, const PaintLook&) = default;
    };
    PaintLook look_of(const PaintSnapshot& s) const;
    // Whether a paint of `frame` with `look` may repaint only some rows over what is on screen.
    bool can_paint_rows(const PaintLook& look, const GridFrame& frame) const;
    QRegion rows_region(const PaintSnapshot& s, const GridFrame& frame, const RowSet& rows) const;
    RowSet rows_in(const QRegion& region, const PaintSnapshot& s, const GridFrame& frame) const;
    void sync_children();
    int find_bar_room() const;
    void place_find_bar();
    PaintSnapshot snapshot() const;
    // What a key does in the view (see keyboard.cpp).
    struct KeyRoute {
        enum Kind : uint8_t {
            None,  // not the view's: other handlers and key bindings get it
            CloseMenu,
            OpenFind,
            Copy,
            Paste,
            PasteIntoFind,
            FindPrev,
            FindNext,
            FindClose,
            FindClearQuery,
            FindEdit,  // an editing key of the find field: caret, selection, deletion
            Text,      // typed text, through the input-method path
            Ignore,    // swallowed while the find bar is open
            Encoded,
        };
        KeyRoute(Kind k = None, std::string b = {}) : kind(k), bytes(std::move(b)) {}
        Kind kind;
        std::string bytes;  // for Encoded
    };
    KeyRoute route_key(const QKeyEvent& e) const;
    // The find field: text typed or pasted replaces its selection; the editing keys.
    void find_insert(const QString& text);
    static bool is_find_edit_key(const QKeyEvent& e);
    void find_edit_key(const QKeyEvent& e);
    void find_select_all();
    uint32_t emulator_mode() const;
    void write_mouse_report(uint32_t mode, int button, const PointerEvent& e, MouseAction action);
    void report_motion(const PointerEvent& e);
    // Tells a program that asked (focus reporting) that the view gained or lost the keyboard.
    void report_focus(bool in);
    void set_hovered_link(const PointerEvent* at, bool want);
    int count_clicks(const QMouseEvent& e);
    void handle_press(QMouseEvent* e);
    void update_pointer_cursor();
    QRectF cursor_cell_rect() const;

    TerminalConfig config_;
    TerminalEventReceiver events_;
    TerminalEventSender exit_sender_;
    std::vector<TerminalEvent> pending_events_;  // taken from the channel, waiting for a render
    std::unique_ptr<Terminal> terminal_;
    QString font_family_;
    TerminalPalette palette_;
    std::array<float, 4> metrics_{};
    std::shared_ptr<SharedGridLayout> layout_ = std::make_shared<SharedGridLayout>();
    PtyWriteQueue* writer_ = nullptr;
    // Up to 16 chunks of at most 64 KiB: about a megabyte in flight.
    std::shared_ptr<ChunkChannel> output_ = std::make_shared<ChunkChannel>(16, pty_read_chunk);
    PtyReadStopper reader_stopper_;
    std::optional<std::string> start_error_;
    bool output_closed_ = false;
    std::thread parser_thread_;
    std::atomic<bool> output_posted_{false};  // an output_parsed call is queued
    std::atomic<bool> output_ended_{false};   // the reader closed and every chunk was parsed
    std::atomic<uint64_t> inputs_sent_{0};    // inputs written, counted before each write
    std::atomic<bool> own_output_{false};     // see has_own_output
    std::optional<std::chrono::steady_clock::time_point> own_output_shown_at_;
    std::atomic<bool> parsed_since_paint_{false};  // a chunk was parsed after the last paint
    bool focused_ = false;
    bool cursor_visible_ = true;
    std::shared_ptr<ResizeCallback> on_resize_;
    std::function<void()> on_exit_;
    InputGate input_gate_;
    QString title_;
    QTimer blink_timer_;
    QTimer sync_timer_;
    QTimer repaint_timer_;
    QElapsedTimer since_paint_;
    // The grid copied for the next paint, and what it was copied with.
    GridFrame next_frame_;
    PaintLook next_look_;
    bool next_pending_ = false;
    // What the window's backing store shows: the frame, look and cursor last painted there.
    GridFrame shown_frame_;
    PaintLook shown_look_;
    bool shown_valid_ = false;
    bool shown_cursor_visible_ = true, shown_focused_ = false;
    bool render_pending_ = false;
    FontSet fonts_;
    FindBar* find_bar_ = nullptr;
    TerminalContextMenu* menu_ = nullptr;
    // The last pointer position over the view; none once it has left.
    std::optional<QPointF> pointer_;
    // Click counting: Qt reports double clicks but no triple clicks.
    struct LastClick {
        quint64 timestamp = 0;
        QPointF position;
        Qt::MouseButton button = Qt::NoButton;
        int count = 0;
    };
    LastClick last_click_;
    QRectF input_method_cell_;  // the cursor cell the input method was last told about
    // The left press opened a link: its release is not reported to the program.
    bool link_press_ = false;

    // One application-wide filter sees modifier keys pressed anywhere and hands them to the
    // views of that window that want them (keyboard.cpp); a view joins it while it lives.
    friend class ModifierKeyRelay;
    static void watch_modifier_keys(TerminalView* view);
    static void unwatch_modifier_keys(TerminalView* view);

    // Mouse reports: the buttons whose presses the program was told of, the cell of the
    // last report (motion is reported once per cell), the wheel short of a notch.
    Qt::MouseButtons reported_buttons_;
    std::optional<vt::Point> last_report_cell_;
    int32_t wheel_eighths_ = 0;
    std::optional<bool> focus_reported_;  // the focus the program was last told of
};

}  // namespace korvid
