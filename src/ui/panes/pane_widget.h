#pragma once
// One pane of the pane grid: a 1 px frame, a 2 px colour strip, a 28 px
// header (colour dot, name, first line of the note, folder and close
// buttons) and the pane's terminal view below. The widget is kept per pane id
// from render to render; the terminal view is lent to it while the pane is
// shown and handed back (hidden, without a parent) when it goes.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <string>

#include "model/store_data.h"
#include "theme/theme.h"

namespace korvid {

class AppState;
class TerminalView;
class ElidedLabel;
class IconButton;
class Clickable;

class PaneTitle;

class PaneWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 2;
    static constexpr int kHeaderHeight = 28;
    // The header's padding at each end, the gap after the title and its buttons' size.
    static constexpr int kHeaderMargin = 4, kHeaderGap = 4, kButtonSize = 22;

    explicit PaneWidget(QWidget* parent = nullptr);
    // Gives the view back before the widget goes.
    ~PaneWidget() override;

    // Brings the pane in line with one render: its record and position (for
    // the element ids), its terminal view, whether its terminal holds the
    // window's focus.
    void set(const Pane& pane, std::size_t index, TerminalView* view, bool focused, const Theme& theme,
             AppState& state);

    const std::string& pane_id() const { return pane_id_; }
    std::size_t index() const { return index_; }
    bool focused() const { return focused_; }
    TerminalView* view() const;
    // The colour of the pane (Theme.accent without one).
    const Hsla& accent() const { return accent_; }
    // The frame colour it paints now (Theme.accent while a pane is dragged over it).
    Hsla border_color() const;
    // The area the terminal view fills, in this widget's coordinates.
    QRect body_rect() const;

    // Hands the terminal view back: hidden, without a parent, so it survives this widget.
    void release_view();
    // The text the body shows while the pane has no terminal (why it has none);
    // empty: nothing. The text takes the pane's keys: Enter in it tries to start the
    // shell again, and no key goes on to another pane.
    void set_notice(const QString& text);
    // A line above the terminal about its shell (another shell runs than the Shell setting
    // names, and why); empty: none.
    void set_shell_note(const QString& text);
    // What takes the pane's keys: its terminal view, else its notice while it shows one.
    QWidget* key_target() const;
    // Puts a new terminal of the pane in the place of what the body shows (a held
    // terminal, a notice), with the keys when the pane had them. The one way a restarted
    // or retried shell reaches the window, and what every render does with the pane's view.
    void show_terminal(TerminalView* view);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place_children();
    // Lends the view to the body; a notice that held the keys gives them to it.
    void show_view(TerminalView* view);
    // Enter in the notice: the pane's shell is started again, and when it starts its
    // view takes the notice's place and keys at once, through the window (keys typed right
    // after the Enter reach the shell, not the notice).
    void retry_shell();

    std::string pane_id_;
    std::size_t index_ = 0;
    bool focused_ = false;
    Theme theme_;
    Hsla accent_;
    std::string title_text_;
    QPointer<AppState> state_;
    QPointer<TerminalView> view_;

    QWidget* header_;
    PaneTitle* title_;
    IconButton* folder_;
    IconButton* close_;
    QWidget* body_;
    QLabel* notice_ = nullptr;
    QLabel* shell_note_ = nullptr;
};

// The pane's colour: its PaneColor's theme colour, Theme.accent without one.
Hsla pane_accent(const Pane& pane, const Theme& theme);

}  // namespace korvid
