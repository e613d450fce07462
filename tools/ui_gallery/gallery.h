#pragma once
// The UI gallery: pages of controls and views, each shown in both themes and
// saved as pictures. A page lives in its own file and registers itself:
//
//   #include "gallery.h"
//   KORVID_GALLERY_PAGE("pane-header", [](korvid::gallery::Page& page) {
//       auto* w = new QWidget(page.parent());            // build with page.theme()
//       page.shot("rest");                               // the page as built
//       page.shot_then("hovered", [=] { page.hover(find_element(w, "close-pane:0")); });
//       return w;
//   });
//
// A shot's setup runs after the page is shown; shot() setups return the widget to
// picture (a tooltip window) or null for the page; shot_then() setups return nothing. Hover, focus and
// pointer state are reset between shots by rebuilding the page.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "theme/theme.h"

namespace korvid::gallery {

class Page {
public:
    using Setup = std::function<QWidget*()>;
    Page(const Theme& theme, QWidget* parent) : theme_(theme), parent_(parent) {}

    const Theme& theme() const { return theme_; }
    QWidget* parent() const { return parent_; }

    // Adds a picture named name; setup runs before it is taken.
    void shot(const QString& name, Setup setup = {}) { shots_.push_back({name, std::move(setup)}); }
    void shot_then(const QString& name, std::function<void()> setup) {
        shots_.push_back({name, [s = std::move(setup)]() -> QWidget* {
                              s();
                              return nullptr;
                          }});
    }

    // Moves the pointer over the widget through the window system (real enter events).
    static void hover(QWidget* w);
    // Gives the widget the keyboard focus in its (active) window.
    static void focus(QWidget* w);

    struct Shot {
        QString name;
        Setup setup;
    };
    const std::vector<Shot>& shots() const { return shots_; }

private:
    Theme theme_;
    QWidget* parent_;
    std::vector<Shot> shots_;
};

using PageBuilder = std::function<QWidget*(Page&)>;

struct PageEntry {
    std::string name;
    PageBuilder build;
    QSize size;  // window size for the page
};

bool register_page(std::string name, PageBuilder build, QSize size = {720, 480});
std::vector<PageEntry>& pages();

}  // namespace korvid::gallery

#define KORVID_GALLERY_CONCAT2(a, b) a##b
#define KORVID_GALLERY_CONCAT(a, b) KORVID_GALLERY_CONCAT2(a, b)
#define KORVID_GALLERY_PAGE(name, ...)                                 \
    static const bool KORVID_GALLERY_CONCAT(gallery_page_, __LINE__) = \
        ::korvid::gallery::register_page(name, __VA_ARGS__)
