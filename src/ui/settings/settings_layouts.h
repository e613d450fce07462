#pragma once
// How the settings page keeps every control in reach at any width: a row that puts
// its control under its text when the two do not fit side by side, a row of items
// that wraps onto further lines, and a text that wraps (inside a long word too) so
// that a long status never pushes the controls beside or below it away.

#include <QLabel>
#include <QLayout>
#include <functional>
#include <vector>

namespace korvid {

// The text column beside a control gets at least this much (or its whole one-line
// width when that is less) before the control moves under it.
inline constexpr int kRowTextMinWidth = 200;
inline constexpr int kRowGap = 32;
inline constexpr int kRowStackGap = 8;

// A layout over a list of items it owns: the bookkeeping both layouts below share.
class ItemListLayout : public QLayout {
public:
    using QLayout::QLayout;
    ~ItemListLayout() override;

    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    std::vector<QLayoutItem*> items_;
};

// A settings row: the text column and the control, side by side (the control at its
// preferred width on the right, both centred vertically) while the text column keeps
// its width; else stacked, the control under the text at the left, as wide as it
// prefers up to the row's width.
class SettingsRowLayout : public ItemListLayout {
public:
    SettingsRowLayout(QWidget* row, QWidget* text, QWidget* control);

    // Called with true when the row stacks and false when it goes side by side again.
    void on_stack(std::function<void(bool)> handler);
    bool stacked() const { return stacked_; }
    QWidget* control() const;

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Placement {
        QRect text, control;
        int height = 0;
        bool stacked = false;
    };
    // The places of both items in a row whose content is `width` wide.
    Placement place(int width) const;
    int text_natural_width() const;

    // items_: the text, then the control.
    std::function<void(bool)> on_stack_;
    bool stacked_ = false;
};

// Items left to right, `spacing` apart, wrapping onto a new line (`spacing` below)
// when the next does not fit; an item wider than the line gets the line's width.
// Items are centred vertically in their line.
class WrapRowLayout : public ItemListLayout {
public:
    explicit WrapRowLayout(QWidget* parent, int spacing = 8);

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (placing them when `apply`); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    int gap_;
};

// A plain text that wraps at word boundaries and, where one word is longer than the
// line, inside it. It prefers its one-line width up to `max_width`, takes any width
// down to `min_width` and asks for the height its lines need at the width it gets.
class WrapText : public QLabel {
    Q_OBJECT
public:
    WrapText(const QString& text, int max_width, int min_width = 120, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The lines the text takes at a width.
    QStringList lines_at(int width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int max_width_;
    int min_width_;
};

}  // namespace korvid
