#pragma once
// Element ids. Every widget a view builds carries its element id as its
// objectName, so tests and the render pass find it by name. Repeated elements
// get a number after a colon: ("close-pane", 0) is "close-pane:0". Views and
// tests build numbered ids through the same function.

#include <QString>
#include <QWidget>
#include <cstddef>
#include <string_view>

namespace korvid {

// "name"
QString element_id(std::string_view name);
// "name:n", the id of the n-th element of a list (0-based unless the view says otherwise).
QString element_id(std::string_view name, std::size_t n);

// Sets the widget's element id (its objectName) and returns the widget.
template <class W>
W* with_id(W* widget, const QString& id) {
    widget->setObjectName(id);
    return widget;
}

// The first descendant of root (or root itself) with that element id and type, or null.
template <class W = QWidget>
W* find_element(QWidget* root, const QString& id) {
    if (!root) return nullptr;
    if (root->objectName() == id)
        if (auto* w = qobject_cast<W*>(root)) return w;
    return root->findChild<W*>(id);
}

}  // namespace korvid
