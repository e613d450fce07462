#pragma once
// The terminal's context menu: Copy, Paste, Select All and Clear, shown where
// the right button was pressed and kept inside the terminal.

#include <QFrame>
#include <QImage>
#include <functional>

#include "terminal-view/widgets/find_bar.h"

namespace korvid {

enum class MenuAction : uint8_t;

// A soft shadow under a rounded box, like CSS box-shadow: moved by `offset`,
// grown by `spread` (negative shrinks it) and blurred by `blur` pixels.
struct BoxShadow {
    QPointF offset;
    double blur = 0;
    double spread = 0;
    QColor color;
};

// The menu widget is the panel plus a transparent margin around it in which it
// paints its two shadows; presses in that margin go on to the terminal.
class TerminalContextMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int width_px = 170;
    static constexpr double corner_radius = 8;
    // The room the menu needs when placed: its width and height plus the shadow.
    static constexpr double room_width = 184;
    static constexpr double room_height = 140;
    // Room around the panel for the shadows (left, top, right, bottom).
    static const QMargins shadow_margins;
    static const BoxShadow shadows[2];

    explicit TerminalContextMenu(QWidget* parent);
    void show_state(bool can_copy, const PanelColors& colors, std::function<void(MenuAction)> on_action);
    // Puts the panel's top-left corner at `panel_top_left` (parent coordinates).
    void place(QPoint panel_top_left);
    // The panel inside the widget, without the shadow margin.
    QRect panel_rect() const;

    // Top-left corner for a menu opened at `position` in a canvas of `canvas` size.
    static QPointF clamped_position(QPointF position, QSizeF canvas);
    // The shadows of a rounded box of `size`, drawn in an image that is larger by
    // shadow_margins; the box's own top-left sits at (left, top) of those margins.
    static QImage render_shadows(QSize size, double radius);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void(MenuAction)> on_action_;
    PanelColors colors_;
    QImage shadow_cache_;  // for the panel size it was drawn for
    QSize shadow_cache_size_;
};

}  // namespace korvid
