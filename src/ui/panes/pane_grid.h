#pragma once
// The pane grid: places the panes of the active workspace in the rectangles
// of its layout tree (not QSplitter or box layouts: their handles take room
// and size hints bend the weights). The 1 px gaps between slots show the
// line colour. Empty slots get an "open slot" button; the resizable root
// split gets a divider that is dragged to change the split ratio and
// double-clicked to reset it.

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "layout/layout.h"
#include "theme/theme.h"
#include "ui/parts/controls.h"

namespace korvid {

class AppState;

// What a divider drag carries.
struct DividerDrag {
    std::string workspace_id;
    float ratio = 0.5f;  // the split's ratio when the drag started
    Resizable resizable = Resizable::First;
};

// An empty slot of the Quarters frame: a dashed box with "New terminal".
class OpenSlot : public Clickable {
    Q_OBJECT
public:
    explicit OpenSlot(QWidget* parent = nullptr);
    void set(unsigned number, const Theme& theme, AppState& state);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Theme theme_;
    class IconView* icon_;
};

// The 8 px hit area on the boundary of the root split.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* grid);
    ~Divider() override;
    void set(const std::string& workspace_id, const DividerGeometry& geometry, const Theme& theme,
             AppState& state);
    const DividerGeometry& geometry() const { return geometry_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void count_press(const QMouseEvent* e);
    void drag_to(QPointF global);

    std::string workspace_id_;
    DividerGeometry geometry_;
    Theme theme_;
    QPointer<AppState> state_;
    // Clicks are counted here: Qt reports a double click but never a triple.
    int clicks_ = 0;
    qint64 last_press_ms_ = 0;
    QPointF last_press_pos_;
    bool pressed_ = false;
    bool watching_ = false;  // a drag of this divider runs
};

class PaneGrid : public QWidget {
    Q_OBJECT
public:
    explicit PaneGrid(QWidget* parent = nullptr);

    // The tree to show and the widget of each pane index (null: the pane has
    // no live terminal and its slot stays empty). Widgets not named are hidden.
    void set(LayoutNode tree, const std::string& workspace_id, std::vector<QWidget*> panes,
             const Theme& theme, AppState& state);
    const LayoutNode& tree() const { return tree_; }
    Divider* divider() const { return divider_; }
    // The line colour of the gaps.
    Hsla line_color() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    LayoutNode tree_;
    std::string workspace_id_;
    std::vector<QPointer<QWidget>> panes_;
    std::map<unsigned, OpenSlot*> open_slots_;
    Divider* divider_;
    LayoutGeometry geometry_;
    Theme theme_;
    QPointer<AppState> state_;
};

}  // namespace korvid
