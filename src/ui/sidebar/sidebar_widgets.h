#pragma once
// The small widgets of the sidebar: texts that change colour with a hover
// group, the pane colour dot, the row's dots button, pane items, the parked
// toggle, metric rows and the brand mark. Each is updated in place by set().

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "theme/theme.h"
#include "ui/parts/controls.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/line_chart.h"

class QGraphicsOpacityEffect;
class QLabel;

namespace korvid {

class IconView;

// A pane's colour dot: filled, or (without a colour) outlined in the muted colour.
class ColorDot : public QWidget {
    Q_OBJECT
public:
    explicit ColorDot(QWidget* parent = nullptr);
    void set(std::optional<Hsla> fill, const Hsla& outline);
    const std::optional<Hsla>& fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<Hsla> fill_;
    Hsla outline_;
};

// A clickable box holding one icon (the row's "⋯", the pop-out buttons): its
// own hover look (background and icon colour). It paints the icon itself and
// fades by painting (set_opacity): one widget and no graphics effect for each
// of the many rows that carry one.
class IconBox : public Clickable {
    Q_OBJECT
public:
    IconBox(int size, float icon_size, QWidget* parent = nullptr);
    void set(Icon icon, std::string group, const Theme& theme, std::optional<Hsla> hover_background,
             ClickHandler on_click);
    Icon icon() const { return icon_; }
    // The icon's colour now: the hover colour while the box is hovered.
    Hsla shown_color() const;
    double opacity() const { return opacity_; }
    void set_opacity(double opacity);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon icon_ = Icon::Plus;
    float icon_size_;
    Hsla color_, hover_color_;
    bool has_hover_ = false;
    std::optional<Hsla> hover_background_;
    double opacity_ = 1.0;
};

// Fades a widget: 0 hides it (it still takes its place and its clicks), 1 shows it.
void set_opacity(QWidget* w, double opacity);
double opacity_of(const QWidget* w);

// One pane under the active workspace: colour dot, title and first note line.
class PaneItem : public Clickable {
    Q_OBJECT
public:
    explicit PaneItem(QWidget* parent = nullptr);
    void set(const QString& title, const QString& note, std::optional<Hsla> color, bool active,
             const Theme& theme, ClickHandler on_click);
    ElidedLabel* title() const { return title_; }
    ElidedLabel* note() const { return note_; }
    ColorDot* dot() const { return dot_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorDot* dot_;
    ElidedLabel* title_;
    ElidedLabel* note_;
    Hsla hover_;
};

// "Parked  {n}" behind its caret.
class ParkedToggle : public Clickable {
    Q_OBJECT
public:
    explicit ParkedToggle(QWidget* parent = nullptr);
    void set(bool shown, std::size_t count, const Theme& theme, ClickHandler on_click);
    IconView* caret() const { return caret_; }
    ElidedLabel* label() const { return label_; }

private:
    IconView* caret_;
    ElidedLabel* label_;
};

// A clickable text ("Processes") in the muted colour, the text colour while hovered.
class TextAction : public Clickable {
    Q_OBJECT
public:
    explicit TextAction(QWidget* parent = nullptr);
    void set(const QString& text, int px, const Theme& theme, ClickHandler on_click);
    ElidedLabel* label() const { return label_; }

private:
    ElidedLabel* label_;
};

// One live resource row: label, value, chart and the pop-out button shown on hover.
class MetricRow : public QWidget {
    Q_OBJECT
public:
    MetricRow(const QString& id, QWidget* parent = nullptr);
    void set(const QString& label, const QString& value, std::vector<ChartSeries> series, float max,
             const Theme& theme, ClickHandler on_pop_out);
    QLabel* label() const { return label_; }
    QLabel* value() const { return value_; }
    LineChart* chart() const { return chart_; }
    IconBox* pop_out() const { return pop_out_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QLabel* label_;
    QLabel* value_;
    LineChart* chart_;
    IconBox* pop_out_;
};

// The brand: three tinted images laid over each other, 90 x 14 px.
class BrandMark : public Clickable {
    Q_OBJECT
public:
    explicit BrandMark(QWidget* parent = nullptr);
    void set(const Theme& theme, ClickHandler on_click);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Hsla wordmark_;
};

// The list of panes under the active workspace, with its rule on the left.
class PaneList : public QWidget {
    Q_OBJECT
public:
    explicit PaneList(QWidget* parent = nullptr);
    void set_rule(const Hsla& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Hsla rule_;
};

// The rule above the parked list, holding the parked toggle.
class ParkedBox : public QWidget {
    Q_OBJECT
public:
    explicit ParkedBox(QWidget* parent = nullptr);
    void set_rule(const Hsla& color);
    ParkedToggle* toggle() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ParkedToggle* toggle_;
    Hsla rule_;
};

// The parked rows: a box as tall as the whole list, with each row placed by
// hand at its own position (no layout), so that only the rows near the part in
// view need to exist.
class ParkedRows : public QWidget {
    Q_OBJECT
public:
    // A row (a WorkspaceRow's height) and the gap below it.
    static constexpr int kRowHeight = 32;
    static constexpr int kPitch = kRowHeight + 2;

    explicit ParkedRows(QWidget* parent = nullptr);
    // Makes the box as tall as `count` rows.
    void set_count(std::size_t count);
    std::size_t count() const { return count_; }
    // Puts `row` (a child) at position `index`.
    void place(QWidget* row, std::size_t index);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    std::size_t count_ = 0;
};

}  // namespace korvid
