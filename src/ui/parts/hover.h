#pragma once
// Hover groups. A widget carrying a group name ("icon-button", "ws-row") counts as
// hovered while the pointer is anywhere over it, children included; a child styled
// for the group (an icon recoloured by group_hover_color) asks group_hovered() while
// painting. Entering or leaving the group widget repaints it and its children.

#include <QWidget>
#include <string_view>

namespace korvid {

// Gives the widget a hover group (one per widget) and repaints it on enter and leave.
void set_hover_group(QWidget* widget, std::string_view group);
// Repaints the widget on enter and leave (for a widget's own hover look).
void repaint_on_hover(QWidget* widget);

// The nearest widget at or above w that carries the group, or null.
QWidget* hover_group_owner(const QWidget* w, std::string_view group);
// Whether the pointer is over the nearest widget at or above w carrying the group.
bool group_hovered(const QWidget* w, std::string_view group);
// Whether the pointer is over the widget (children included).
bool hovered(const QWidget* w);

}  // namespace korvid
