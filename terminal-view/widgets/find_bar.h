#pragma once
// The find bar over the grid: the query with its caret, the match count and
// the previous / next / close buttons ("find-prev", "find-next", "find-close").
// It only shows the view's find state; the view owns that state.

#include <QColor>
#include <QFrame>
#include <QLabel>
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

// The query with its caret and, while empty, the placeholder. It is as wide as
// its text within min_width ... max_width; longer text is clipped on the left so
// that the caret stays in view.
class FindQueryBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int min_width = 150;
    static constexpr int max_width = 280;

    explicit FindQueryBox(QWidget* parent);
    void set_state(const QString& query, const PanelColors& colors);
    const QString& query() const { return query_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The caret's left edge in the box: right after the text, moved left with the
    // text when the text is wider than the box.
    double caret_x() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString query_;
    PanelColors colors_;
};

class FindBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int top_margin = 10;
    static constexpr int right_margin = 16;

    explicit FindBar(QWidget* parent);
    void set_callbacks(std::function<void()> prev, std::function<void()> next, std::function<void()> close);
    void show_state(const QString& query, size_t match_count, std::optional<size_t> current,
                    const PanelColors& colors);

    // "", "No results" or "{current} of {count}".
    static QString count_text(const QString& query, size_t match_count, std::optional<size_t> current);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    FindQueryBox* query_ = nullptr;
    QLabel* count_ = nullptr;
    PressLabel* prev_ = nullptr;
    PressLabel* next_ = nullptr;
    PressLabel* close_ = nullptr;
};

// The application's interface font at a pixel size.
QFont ui_font(int pixel_size);

}  // namespace korvid
