#pragma once
// Popovers: the floating panel that holds a popover's content, and the backdrop
// that closes the open popover on a left press anywhere else in its window.
//
// The panel is a child of the window's top-level widget, raised above the
// content and placed from its anchor, so no row or pane clips it. It keeps
// presses to itself (nothing beneath it is clicked through it).
//
// The backdrop is no widget: it watches the presses of its window without
// consuming them, so the press also reaches the widget under the pointer.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "theme/theme.h"

namespace korvid {

class AppState;
struct Popover;

// The panel: column layout, 4 px padding, radius 8 px, 1 px Theme.border_strong border,
// background mix_colors(background, text, 0.07), 13 px text in Theme.text, two soft shadows.
class PopoverPanel : public QWidget {
    Q_OBJECT
public:
    // A hidden panel, child of window->window().
    explicit PopoverPanel(QWidget* window);
    ~PopoverPanel() override;

    void set_theme(const Theme& theme);
    QVBoxLayout* column() const { return column_; }

    // Places the panel at offset from the anchor's top-left corner (in window
    // coordinates), width px wide (0: as wide as its content), keeps it inside the
    // window, raises and shows it.
    void place(QWidget* anchor, QPoint offset, int width = 0);
    QWidget* anchor() const { return anchor_; }
    // When the anchor is hidden (by the program, not by a minimised window) or deleted, the
    // panel hides and then runs this (its owner closes the popover).
    void set_on_anchor_lost(std::function<void()> fn) { on_anchor_lost_ = std::move(fn); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void sync_shadow();
    void watch_anchor(QWidget* anchor);
    void anchor_lost();

    QVBoxLayout* column_;
    QPointer<QWidget> shadow_;  // sibling drawn just beneath the panel
    QPointer<QWidget> anchor_;
    QMetaObject::Connection anchor_gone_;
    std::function<void()> on_anchor_lost_;
    Hsla background_, border_;
};

// A new, empty panel for window (any widget of the window).
PopoverPanel* popover_panel(const Theme& theme, QWidget* window);

// Watches the presses of one window while it lives. A left press outside every popover
// panel calls the handler, unless it lands on the toggle of the popover that is open (that
// control's own click closes it). Right and middle presses and releases do nothing.
class Backdrop : public QObject {
    Q_OBJECT
public:
    Backdrop(QWidget* window, std::function<void(QWidget* pressed)> on_press,
             std::function<bool(QWidget* pressed)> exempt = {});
    ~Backdrop() override;
    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void(QWidget*)> on_press_;
    std::function<bool(QWidget*)> exempt_;
    quint64 last_timestamp_ = 0;
    QPointF last_global_;
    bool seen_any_ = false;
};

// The backdrop of a main window: a left press outside the popover runs
// on_backdrop_mouse_down (closes the popover; ends a pane edit with a focus request).
// Owned by the window; delete it (or let the window go) to remove it.
Backdrop* backdrop(AppState& state, QWidget* window);

// Marks a control as the toggle of a popover (the layout button, a row's dots): a press on
// it while that popover is open does not reach the backdrop.
void mark_popover_toggle(QWidget* control, const Popover& popover);
// Whether w or one of its ancestors is the toggle of the given popover.
bool is_popover_toggle(const QWidget* w, const Popover& popover);
// Whether w lies inside a popover panel.
bool inside_popover_panel(const QWidget* w);

}  // namespace korvid
