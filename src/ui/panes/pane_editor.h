#pragma once
// The pane editor: a floating panel over its pane (8 px from the pane's left,
// 34 px from its top, 320 px wide even when the pane is narrower, above the
// other panes) with the name and note fields the window root owns and the
// colour choices. Every change is saved as it is made.

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "model/enums.h"
#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"
#include "ui/parts/controls.h"
#include "ui/parts/popover.h"

namespace korvid {

class AppState;
class PopoverPanel;
class IconView;

// One colour choice: a 24 px square of the colour, ringed in Theme.text when current.
class Swatch : public Clickable {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr);
    void set(PaneColor color, bool current, const Theme& theme, ClickHandler on_click);
    bool current() const { return current_; }
    const Hsla& fill() const { return fill_; }
    Hsla ring() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Hsla fill_, ring_;
    bool current_ = false;
};

// "No color": a 24 px outlined square with the prohibit icon.
class NoColorButton : public Clickable {
    Q_OBJECT
public:
    explicit NoColorButton(QWidget* parent = nullptr);
    void set(bool current, const Theme& theme, ClickHandler on_click);
    bool current() const { return current_; }
    const Hsla& outline() const { return outline_; }
    IconView* icon_view() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    Hsla outline_, hover_;
    bool current_ = false;
};

// The colour labels in PaneColor order ("Cyan" ... "Graphite").
QString pane_color_label(PaneColor color);

class PaneEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr QPoint kOffset{8, 34};

    // A new panel in the window of `window`.
    explicit PaneEditor(QWidget* window);
    // Hands the text fields back (hidden, without a parent) and closes the panel.
    ~PaneEditor() override;

    // Brings the panel in line with the pane and places it over `pane_widget`.
    void set(const PaneEditorInputs& inputs, std::optional<PaneColor> color, QWidget* pane_widget,
             const Theme& theme, AppState& state);
    // Places it again (the pane moved or changed size).
    void place();

    PopoverPanel* panel() const { return panel_; }
    const std::string& pane_id() const { return pane_id_; }

private:
    void take_field(QPointer<TextInput>& slot, TextInput* field, QWidget* holder);

    QPointer<PopoverPanel> panel_;
    QPointer<QWidget> anchor_;
    std::string pane_id_;
    QPointer<TextInput> name_, note_;
    QWidget* name_holder_ = nullptr;
    QWidget* note_holder_ = nullptr;
    NoColorButton* no_color_ = nullptr;
    std::array<Swatch*, kPaneColorCount> swatches_{};
    std::vector<QWidget*> labels_;
};

}  // namespace korvid
