#pragma once
// The sidebar: the left column of a main window. From top to bottom: the
// product name and the hide button, the window's workspaces (the active one
// with its panes), the parked workspaces behind a toggle, live resource rows
// with small charts, and the footer with the brand, the version and the
// settings button. It keeps nothing of its own between renders: everything
// comes from the window's snapshot, and every click goes through the glue.

#include <QWidget>
#include <string>

#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"
#include "ui/parts/render.h"
#include "ui/sidebar/workspace_menu.h"

class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace korvid {

class AppState;
class BrandMark;
class IconButton;

// The maker's web page the brand opens; set at build time, empty by default
// (then the brand opens nothing).
const char* brand_address();

class SidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    explicit SidebarView(QWidget* parent = nullptr);
    ~SidebarView() override;

    // What "New window" uses to open a main window: the root gives it
    // open_main_window; without one the menu entry does nothing.
    void set_window_opener(MainWindowOpener opener) { open_window_ = std::move(opener); }
    // The brand's address (brand_address() by default).
    void set_brand_address(std::string address) { brand_address_ = std::move(address); }

    void render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state);
    int render_count() const { return render_count_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void build();

    KeptWidgets kept_;
    QScrollArea* list_area_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* list_layout_ = nullptr;
    QLabel* product_ = nullptr;
    IconButton* hide_ = nullptr;
    QLabel* workspaces_label_ = nullptr;
    IconButton* new_workspace_ = nullptr;
    QWidget* resources_ = nullptr;
    QLabel* resources_label_ = nullptr;
    QVBoxLayout* metrics_layout_ = nullptr;
    QWidget* footer_ = nullptr;
    BrandMark* brand_ = nullptr;
    QLabel* version_ = nullptr;
    IconButton* settings_ = nullptr;
    MainWindowOpener open_window_;
    std::string brand_address_;
    Hsla background_, border_;
    int render_count_ = 0;
};

// Renders the window's sidebar from its snapshot.
void render_sidebar(SidebarView& sidebar, WindowSnapshot snapshot, const Theme& theme, AppState& state);

}  // namespace korvid
