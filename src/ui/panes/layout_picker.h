#pragma once
// The layout button in the pane grid's header ("Arrange terminals") and the
// picker panel it opens: eight choices, each drawn as a miniature of the
// layout it gives.

#include <QPointer>
#include <QWidget>
#include <string>

#include "layout/layout.h"
#include "theme/theme.h"
#include "ui/parts/controls.h"
#include "ui/parts/popover.h"

class QLabel;

namespace korvid {

class AppState;
class IconView;
class PopoverPanel;
class ElidedLabel;

// A miniature of a layout tree: filled cells and dashed open slots, 1 px apart.
class LayoutPreview : public QWidget {
    Q_OBJECT
public:
    explicit LayoutPreview(QWidget* parent = nullptr);
    void set(LayoutNode tree, const Theme& theme);
    const LayoutNode& tree() const { return tree_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LayoutNode tree_;
    Theme theme_;
};

// The header's layout button: the squares icon and the current layout's label.
class LayoutButton : public Clickable {
    Q_OBJECT
public:
    explicit LayoutButton(QWidget* parent = nullptr);
    void set(LayoutKind current, const Theme& theme, AppState& state);
    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    ElidedLabel* label_;
    Theme theme_;
};

// One choice of the picker.
class LayoutChoice : public Clickable {
    Q_OBJECT
public:
    explicit LayoutChoice(QWidget* parent = nullptr);
    void set(int number, LayoutKind kind, bool current, const Theme& theme, ClickHandler on_click);
    LayoutKind kind() const { return kind_; }
    bool current() const { return current_; }
    // Theme.accent when current, fully transparent otherwise (the border stays 1 px wide).
    Hsla outline() const { return current_ ? accent_ : Hsla{0, 0, 0, 0}; }
    const LayoutPreview* preview() const { return preview_; }
    // The label: it wraps onto a second line ("Main on the left") rather than being cut.
    const QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LayoutKind kind_ = LayoutKind::Auto;
    bool current_ = false;
    Hsla accent_, hover_;
    LayoutPreview* preview_;
    QLabel* label_;
};

// The choices in display order, with the pane count of their previews.
struct LayoutChoiceSpec {
    LayoutKind kind;
    unsigned preview_panes;
};
inline constexpr LayoutChoiceSpec kLayoutChoices[] = {
    {LayoutKind::Auto, 4},      {LayoutKind::Columns, 4},  {LayoutKind::Rows, 4},
    {LayoutKind::Grid, 4},      {LayoutKind::Quarters, 2}, {LayoutKind::MainLeft, 4},
    {LayoutKind::MainRight, 4}, {LayoutKind::MainTop, 4},
};

inline constexpr const char* kLayoutPickerHelp =
    "Pick a layout. Drag a terminal's title onto another to swap them, and drag the line between them to "
    "resize.";

// The open picker: a popover panel 300 px wide, 32 px below the top of its
// anchor (the box holding the layout button) and flush with its right edge.
class LayoutPicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kTop = 32;

    explicit LayoutPicker(QWidget* window);
    ~LayoutPicker() override;
    void set(const std::string& workspace_id, LayoutKind current, QWidget* anchor, const Theme& theme,
             AppState& state);
    void place();
    PopoverPanel* panel() const { return panel_; }

private:
    QPointer<PopoverPanel> panel_;
    QPointer<QWidget> anchor_;
    ElidedLabel* help_ = nullptr;
    std::vector<LayoutChoice*> choices_;
};

}  // namespace korvid
