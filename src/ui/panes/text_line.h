#pragma once
// One line of text painted in a colour, at a pixel size and weight, clipped
// with an ellipsis when it does not fit (the pane grid's titles, notes,
// folders and banner texts).

#include <QString>
#include <QWidget>

#include "terminal-view/colors.h"

namespace korvid {

class TextLine : public QWidget {
    Q_OBJECT
public:
    explicit TextLine(QWidget* parent = nullptr);

    // pixel_size 0 keeps the inherited size.
    void set(const QString& text, const Hsla& color, int pixel_size = 0, int weight = 400);
    const QString& text() const { return text_; }
    const Hsla& color() const { return color_; }
    int weight() const { return weight_; }
    // Whether the text is shown whole (no ellipsis).
    bool fits() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    Hsla color_;
    int pixel_size_ = 0;
    int weight_ = 400;
};

}  // namespace korvid
