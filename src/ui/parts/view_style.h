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

// A widget filled with one colour, its corners rounded by radius px.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    explicit RoundedBox(double radius, QWidget* parent = nullptr);
    void set_color(const Hsla& color);
    const Hsla& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hsla color_;
    double radius_;
};

// A filled circle (or a rounded square) of a fixed size.
class Dot : public RoundedBox {
    Q_OBJECT

public:
    Dot(int size, double radius, QWidget* parent = nullptr);
};

}  // namespace korvid
