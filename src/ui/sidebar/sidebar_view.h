#pragma once
// The sidebar: the left column of a main window. From top to bottom: the
// product name and the hide button, the window's workspaces (the active one
// with its panes), the parked workspaces behind a toggle, live resource rows
// with small charts, and the footer with the brand, the version and the
// settings button. It keeps nothing of its own between renders: everything
// comes from the window's snapshot, and every click goes through the glue.

#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"
#include "ui/parts/render.h"
#include "ui/sidebar/workspace_menu.h"

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace korvid {

class AppState;
class BrandMark;
class IconButton;
class PaneItem;
class ParkedRows;
class TextInput;
class WorkspaceRow;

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

    // At most this many workspace rows are made by one render; the rest come with the next ones.
    static constexpr std::size_t kNewRowsPerRender = 400;
    // The parked list makes only its rows in view and this many more above and
    // below; rows scrolled further away are used again for the ones coming in.
    static constexpr std::size_t kParkedRowsAround = 100;

    void render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state);
    int render_count() const { return render_count_; }
    // The last render left rows of a long list to make (more_rows() was emitted).
    bool rows_pending() const { return rows_pending_; }

signals:
    // A render left rows to make, or the parked list was scrolled towards rows not
    // made yet: render again on a later turn of the event loop.
    void more_rows();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // What a workspace row was last rendered from.
    struct ShownRow {
        std::string id, name, folder;
        std::size_t panes = 0;
        bool parked = false, active = false, menu_open = false;
        const TextInput* rename = nullptr;
    };
    struct RowSlot {
        // Plain, so that an unchanged render does not reach into each row's
        // guard; a row deleted from outside empties its slot (forget_row).
        WorkspaceRow* row = nullptr;
        ShownRow shown;
    };
    // What a pane item was last rendered from.
    struct ShownPane {
        std::string id, name, note;
        std::optional<PaneColor> color;
        bool active = false;
    };
    struct PaneSlot {
        QPointer<PaneItem> item;
        ShownPane shown;
    };

    // What every row of one render is rendered from.
    struct RowContext {
        const WindowSnapshot& snapshot;
        const Theme& theme;
        AppState& state;
        const std::optional<std::string>& active_id;
        const std::string* menu_for;
        const std::string* rename_for;
        const TextInput* rename_input;
        bool restyle;
    };

    void build();
    // The list moved in its view: rows to make, and the open menu to keep beside its row.
    void list_scrolled();
    // Gives the hover to the widgets of the list under the pointer at `global`.
    void hover_follows_pointer(QPoint global);
    // The row is shown whole in the list's view (as much of it as the view can show).
    bool shown_whole(const QWidget& row) const;
    // Scrolls the list as little as needed to show `rect` (in the list's coordinates) whole.
    void reveal(QRect rect);
    // A row's place in the list: its position among the open rows or the parked ones.
    struct RowPlace {
        bool parked = false;
        std::size_t index = 0;
    };
    static std::optional<RowPlace> row_place(const std::string& workspace_id,
                                             const std::vector<const Workspace*>& unparked,
                                             const std::vector<const Workspace*>& parked, bool parked_shown);
    // Where the row at the place lies in the list as laid out now; none when it is not made.
    std::optional<QRect> place_rect(const std::optional<RowPlace>& place) const;
    // Whether a view of this height, where the list is scrolled now, shows the rect (in the
    // list's coordinates) whole, or as much of it as it can.
    bool in_view(const QRect& rect, int view_height) const;
    // Where the row of the workspace lies in the list as laid out now; none when it is not made.
    std::optional<QRect> row_rect(const std::string& workspace_id,
                                  const std::vector<const Workspace*>& unparked,
                                  const std::vector<const Workspace*>& parked, bool parked_shown) const;
    // Moves the open menu along with its row while the row is in view; closes it once the
    // row has left the view, so that nothing on it acts on a row the user cannot see.
    void keep_menu_beside_row();
    // Renders the row in `slot` again when what it shows changed (or `fresh`).
    void update_row(RowSlot& slot, std::size_t index, const Workspace& w, float top, bool fresh,
                    const RowContext& c);
    QWidget* render_pane_list(const Workspace& w, const RowContext& c);
    void render_parked_rows(const std::vector<const Workspace*>& parked, const std::vector<float>& tops,
                            const RowContext& c);
    // The parked rows in view, widened by `around` rows on both sides.
    std::pair<std::size_t, std::size_t> parked_rows_in_view(std::size_t around) const;
    // Asks for a render when rows close to the view are not made yet.
    void check_parked_rows();
    void drop_parked_rows();
    void drop_row(QWidget* row);
    void forget_row(QObject* row);
    // Deletes the rows from position `keep` on.
    template <class Slot>
    void drop_slots(std::vector<Slot>& rows, std::size_t keep);

    KeptWidgets kept_;
    // The rows of the workspace list, of the parked list and of the active
    // workspace's panes are kept by position (row i shows item i), each with
    // what it shows, so that a render touches only the rows that changed.
    std::vector<RowSlot> ws_rows_;
    // The parked rows that exist, by position: those from parked_first_ to
    // before parked_last_, and one with its menu open or being renamed.
    std::map<std::size_t, RowSlot> parked_rows_;
    ParkedRows* parked_list_ = nullptr;
    std::size_t parked_first_ = 0, parked_last_ = 0;
    std::vector<PaneSlot> pane_items_;
    // What each list's layout was last made to hold, in order.
    std::vector<QWidget*> list_order_, pane_order_, metric_order_;
    // The theme and state the rows were rendered with; another one renders every row.
    std::optional<Theme> rows_theme_;
    const AppState* rows_state_ = nullptr;
    bool rows_pending_ = false;
    bool rendering_ = false;
    QPointer<AppState> state_;
    float viewport_height_ = 0;
    // The row carrying the open menu or confirmation (of workspace menu_for_), and the
    // row being renamed with its field, as of the last render.
    QPointer<WorkspaceRow> menu_row_, rename_row_;
    std::string menu_for_;
    QPointer<TextInput> rename_field_;
    // The active workspace whose row was last brought into view, and whether it was
    // parked then (launching it moves its row); none until one is shown.
    std::optional<std::pair<std::string, bool>> revealed_active_;
    bool reveal_pending_ = false;
    // Where the active workspace's row was at the last render.
    std::optional<RowPlace> active_place_;
    // Where the pointer was when the wheel turned over the list, while that turn scrolls it.
    std::optional<QPoint> wheel_at_;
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
void render_sidebar(SidebarView& sidebar, const WindowSnapshot& snapshot, const Theme& theme,
                    AppState& state);

}  // namespace korvid
