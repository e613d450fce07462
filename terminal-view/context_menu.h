#pragma once
// The terminal's context menu: Copy, Paste, Select All and Clear, shown where
// the right button was pressed and kept inside the terminal.

#include <QFrame>
#include <functional>

#include "terminal-view/find_bar.h"

namespace korvid {

enum class MenuAction : uint8_t;

class TerminalContextMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int width_px = 170;
    // The room the menu needs when placed: its width and height plus the shadow.
    static constexpr double room_width = 184;
    static constexpr double room_height = 140;

    explicit TerminalContextMenu(QWidget* parent);
    void show_state(bool can_copy, const PanelColors& colors, std::function<void(MenuAction)> on_action);

    // Top-left corner for a menu opened at `position` in a canvas of `canvas` size.
    static QPointF clamped_position(QPointF position, QSizeF canvas);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::function<void(MenuAction)> on_action_;
};

}  // namespace korvid
