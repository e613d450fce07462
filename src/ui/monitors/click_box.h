#pragma once
// A small clickable box with a text label: the sort headers and the grouping
// toggle of the processes window. The click is a left press and release over
// the box; its background follows the hover state.

#include <QWidget>
#include <functional>
#include <optional>

#include "theme/theme.h"

class QLabel;

namespace korvid {

class ClickBox : public QWidget {
public:
    ClickBox(const QString& id, const QString& text, QWidget* parent = nullptr);

    void set_on_click(std::function<void()> fn) { on_click_ = std::move(fn); }
    // Text colour and background at rest and while hovered (none: transparent).
    void set_look(const Hsla& text, std::optional<Hsla> background, std::optional<Hsla> hover_background);
    void set_text(const QString& text);
    QLabel* label() const { return label_; }
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* label_;
    std::function<void()> on_click_;
    std::optional<Hsla> background_, hover_background_;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace korvid
