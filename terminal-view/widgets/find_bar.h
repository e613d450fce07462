#pragma once
// The find bar over the grid: the query with its caret, the match count and
// the previous / next / close buttons ("find-prev", "find-next", "find-close").
// It only shows the view's find state; the view owns that state.

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "terminal-view/emulator/colors.h"

namespace korvid {

// Colours of the find bar and the context menu, derived from the terminal's own.
struct PanelColors {
    QColor foreground;
    QColor panel;  // the foreground at alpha 0.12 over the background
    QColor border;
    QColor muted;
    QColor hover;
    QColor disabled;

    static PanelColors derive(const Hsla& background, const Hsla& foreground);
};

// A label that acts on a left-button press (not on release) and swallows it; other
// buttons go on to the widget below (on the find bar: the terminal's menu).
class PressLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> on_press;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The query with its caret, its selection and, while empty, the placeholder. It is as
// wide as its text within min_width ... max_width; longer text scrolls inside the box so
// that the caret stays in view.
class FindQueryBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int min_width = 150;
    static constexpr int max_width = 280;

    explicit FindQueryBox(QWidget* parent);
    // caret and anchor: UTF-16 positions in the query; the selection lies between them.
    void set_state(const QString& query, qsizetype caret, qsizetype anchor, const PanelColors& colors);
    const QString& query() const { return query_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The caret's left edge in the box, moved left with the text when the text is
    // scrolled to keep the caret in view.
    double caret_x() const;
    // The selection's left and right edges in the box (equal without a selection).
    std::pair<double, double> selection_x() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double text_offset() const;  // how far the text is scrolled to the left

    QString query_;
    qsizetype caret_ = 0, anchor_ = 0;
    mutable double scroll_ = 0;
    PanelColors colors_;
};

class FindBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int top_margin = 10;
    static constexpr int right_margin = 16;

    explicit FindBar(QWidget* parent);
    void set_callbacks(std::function<void()> prev, std::function<void()> next, std::function<void()> close);
    // available: the width the bar may take. A bar that does not fit on one row puts the
    // query on a row of its own above the count and the buttons, as wide as the bar.
    void show_state(const QString& query, qsizetype caret, qsizetype anchor, size_t match_count,
                    std::optional<size_t> current, const PanelColors& colors, int available);

    // "", "No results" or "{current} of {count}".
    static QString count_text(const QString& query, size_t match_count, std::optional<size_t> current);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QVBoxLayout* rows_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    FindQueryBox* query_ = nullptr;
    QLabel* count_ = nullptr;
    PressLabel* prev_ = nullptr;
    PressLabel* next_ = nullptr;
    PressLabel* close_ = nullptr;
};

// The application's interface font at a pixel size.
QFont ui_font(int pixel_size);

}  // namespace korvid
