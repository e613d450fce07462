#pragma once
// The fifteen embedded icons and the widget that shows one, tinted.

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/color.h"

namespace korvid {

enum class Icon : std::uint8_t {
    Sidebar,
    Plus,
    Minus,
    Gear,
    Dots,
    FolderOpen,
    X,
    Play,
    CaretDown,
    CaretRight,
    Prohibit,
    ArrowSquareOut,
    TerminalWindow,
    SquaresFour,
    ArrowLeft,
};
inline constexpr int kIconCount = 15;

// The asset path of the icon ("icons/plus.svg").
std::string_view icon_path(Icon icon);

// One icon, size x size px, painted in its colour; with a hover group set it takes the
// hover colour while the group's widget is hovered. Neither grows nor shrinks in a layout.
class IconView : public QWidget {
    Q_OBJECT
public:
    explicit IconView(QWidget* parent = nullptr);

    void set(Icon icon, float size, const Hsla& color);
    void set_hover(std::string_view group, const Hsla& color);
    void clear_hover();

    Icon icon() const { return icon_; }
    const Hsla& color() const { return color_; }
    // The colour it paints in now (the hover colour while its group is hovered).
    Hsla shown_color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon icon_ = Icon::Plus;
    float size_ = 16;
    Hsla color_;
    std::string hover_group_;
    Hsla hover_color_;
    bool has_hover_ = false;
};

// The icon element.
IconView* icon(Icon icon, float size, const Hsla& color, QWidget* parent = nullptr);
// Recolours the icon while the nearest widget carrying group is hovered; returns it.
IconView* group_hover_color(IconView* icon, std::string_view group, const Hsla& color);

}  // namespace korvid
