/*
 * Builds the terminal's popup menu from a fixed table of entries and reports the chosen one
 * through a callback. The constructor makes one label per entry, and a press reads on_action_ at
 * that moment, so show_state has to run first: it stores the callback, enables or disables Copy
 * and applies the colours. clamped_position keeps no state and only works out where the menu fits.
 */
#include "terminal-view/context_menu.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "terminal-view/view.h"

namespace korvid {

namespace {

struct Entry {
    const char* id;
    const char* label;
    MenuAction action;
};

constexpr Entry entries[] = {
    {"menu-copy", "Copy", MenuAction::Copy},
    {"menu-paste", "Paste", MenuAction::Paste},
    {"menu-select-all", "Select All", MenuAction::SelectAll},
    {"menu-clear", "Clear", MenuAction::Clear},
};

// The channels stay 0 to 255 while alpha is written as a fraction from 0 to 1.
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace

TerminalContextMenu::TerminalContextMenu(QWidget* parent) : QFrame(parent) {
    setObjectName("context-menu");
    setFont(ui_font(13));
    setFixedWidth(width_px);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    for (const Entry& e : entries) {
        auto* label = new PressLabel(QString::fromUtf8(e.label), this);
        // show_state finds the Copy label by this name, so the id in the table and the one looked
        // up there must stay the same.
        label->setObjectName(e.id);
        label->setContentsMargins(12, 4, 12, 4);
        label->setAttribute(Qt::WA_Hover);
        const MenuAction action = e.action;
        label->on_press = [this, label, action] {
            if (label->isEnabled() && on_action_) on_action_(action);
        };
        column->addWidget(label);
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(15);
    shadow->setColor(QColor(0, 0, 0, 26));
    setGraphicsEffect(shadow);
}

void TerminalContextMenu::show_state(bool can_copy, const PanelColors& colors,
                                     std::function<void(MenuAction)> on_action) {
    on_action_ = std::move(on_action);
    findChild<PressLabel*>("menu-copy")->setEnabled(can_copy);
    setStyleSheet(QStringLiteral("#context-menu { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 "#context-menu QLabel { color: %3; border-radius: 6px; background: transparent; }"
                                 "#context-menu QLabel:hover:enabled { background: %4; }"
                                 "#context-menu QLabel:disabled { color: %5; }")
                      .arg(css(colors.panel), css(colors.border), css(colors.foreground), css(colors.hover),
                           css(colors.disabled)));
    // The width is fixed, so only the height adapts here.
    adjustSize();
}

// At (790, 500) in an 800 x 600 canvas the corner becomes (616, 460), leaving 184 x 140 for menu
// and shadow. A canvas smaller than that gives 0, not a negative corner.
QPointF TerminalContextMenu::clamped_position(QPointF p, QSizeF canvas) {
    const double left = std::max(0.0, std::min(p.x(), std::max(canvas.width() - room_width, 0.0)));
    const double top = std::max(0.0, std::min(p.y(), std::max(canvas.height() - room_height, 0.0)));
    return {left, top};
}

// Accepting the press keeps Qt from passing it on to the parent widget.
void TerminalContextMenu::mousePressEvent(QMouseEvent* e) { e->accept(); }

}  // namespace korvid
