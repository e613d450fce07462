#pragma once
// One row of the sidebar's workspace list: the name (or the rename field in
// its place), the pane count, the launch button of a parked row and the "⋯"
// button that opens the row menu. One click selects, two or more rename; a
// pane title dropped on the row moves that pane into the workspace.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "model/store_data.h"
#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"
#include "ui/sidebar/workspace_menu.h"

class QHBoxLayout;
class QLabel;

namespace korvid {

class AppState;
class ElidedLabel;
class IconBox;
class IconButton;
class PopoverPanel;
class TextInput;

class WorkspaceRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    WorkspaceRow(const QString& id, QWidget* parent = nullptr);
    ~WorkspaceRow() override;

    // The row's click with its count (1, or 2 and more for a double click). The second
    // press of a double click counts on the row that got the first one, also when the
    // rows moved meanwhile and it lands elsewhere.
    void set_on_click(std::function<void(int clicks)> fn) { on_click_ = std::move(fn); }
    void click(int clicks) {
        if (auto fn = on_click_) fn(clicks);
    }

    ElidedLabel* name() const { return name_; }
    QLabel* count() const { return count_; }
    IconButton* launch() const { return launch_; }
    IconBox* dots() const { return dots_; }
    PopoverPanel* menu() const { return menu_; }

    struct Look {
        bool active = false;
        bool parked = false;
        bool menu_open = false;
    };
    void set_look(const Look& look, const Theme& theme);
    // Shows the rename field in place of the name (null: the name).
    void show_rename_field(TextInput* field);
    TextInput* rename_field() const { return rename_; }
    void set_parts(IconButton* launch, IconBox* dots);
    // The row's popover (menu or confirmation) and its estimated height; the row deletes
    // it when replaced or gone.
    void set_menu(PopoverPanel* panel, float estimated_height = 0);
    float menu_height() const { return menu_height_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void sync_fades();

    QHBoxLayout* layout_;
    QWidget* name_box_;
    ElidedLabel* name_;
    QLabel* count_;
    IconButton* launch_ = nullptr;
    IconBox* dots_ = nullptr;
    QPointer<TextInput> rename_;
    QPointer<PopoverPanel> menu_;
    std::function<void(int)> on_click_;
    float menu_height_ = 0;
    Look look_;
    Hsla background_, hover_background_, border_;
    bool hovered_ = false;
    int clicks_ = 0;
};

// Builds or updates the row of one workspace of the window's list. id is
// ("ws", i) or ("parked", i); row_top the row's estimated px from the top.
void render_workspace_row(WorkspaceRow& row, std::size_t index, const Workspace& workspace,
                          const std::optional<std::string>& active_id, const WindowSnapshot& snapshot,
                          float row_top, const Theme& theme, AppState& state,
                          const MainWindowOpener& open_window);

// Places the row's open menu beside it: above the row when it lies low in the window
// and there is room above, else below. row_top: px from the window's top to the row's.
void place_workspace_menu(WorkspaceRow& row, float row_top, float viewport_height);

}  // namespace korvid
