#pragma once
// Small styling helpers for the monitor views: label texts in a pixel size,
// weight and theme colour, and a painted dot. Each setter changes the widget
// only when the value differs, so renders that change nothing repaint nothing.

#include <QLabel>
#include <QWidget>

#include "theme/theme.h"

namespace korvid {

// The interface font (".SystemUIFont": the application's default family) at px.
QFont ui_font(int px, int weight = QFont::Normal);

void set_label_text(QLabel& label, const QString& text);
void set_label_style(QLabel& label, int px, int weight, const Hsla& color);
void set_text_color(QWidget& widget, const Hsla& color);
// Fills the widget's background with the colour (square corners).
void set_background(QWidget& widget, const Hsla& color);

// A filled circle (or a rounded square) of a fixed size.
class Dot : public QWidget {
    Q_OBJECT

public:
    Dot(int size, double radius, QWidget* parent = nullptr);
    void set_color(const Hsla& color);
    const Hsla& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hsla color_;
    double radius_;
};

// One line of text cut with an ellipsis when it does not fit; it never asks
// for more width than it gets.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void set_text(const QString& text);
    const QString& text() const { return text_; }
    // The text as painted at the current width.
    QString shown_text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace korvid
