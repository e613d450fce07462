#pragma once
// One line of text cut with "…" when it does not fit, painted in its colour at
// a pixel size and weight; with a hover group set it takes the hover colour
// while the group's widget is hovered. It prefers the width of its whole text
// and shrinks to nothing; clicks go through it to the widget below.

#include <QStaticText>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "core/color.h"

namespace korvid {

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // pixel_size 0 keeps the size the widget has (inherited until first set).
    void set(const QString& text, const Hsla& color, int pixel_size = 0, int weight = 400);
    void set_hover(std::string_view group, const Hsla& color);
    void clear_hover();

    const QString& text() const { return text_; }
    const Hsla& color() const { return color_; }
    int weight() const { return weight_; }
    // The colour it paints in now: the hover colour while its group is hovered.
    Hsla shown_color() const;
    // The text as painted at the current width.
    QString shown_text() const;
    // Whether the text is shown whole (no ellipsis).
    bool fits() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    // The text's advance in the current font, measured once per text and font.
    int advance() const;
    void forget_measures();

    QString text_;
    mutable int advance_ = -1;
    // The text as last cut, and the width it was cut for (-1: none yet).
    mutable QString elided_;
    mutable int elided_width_ = -1;
    // The cut text laid out once for painting; redone when the cut or the font changes.
    QStaticText laid_out_;
    Hsla color_;
    int pixel_size_ = 0;
    int weight_ = 400;
    std::string hover_group_;
    std::optional<Hsla> hover_color_;
};

}  // namespace korvid
