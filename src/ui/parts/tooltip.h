#pragma once
// Tooltips. set_tooltip() gives a widget a tooltip text; when Qt asks for the
// widget's tooltip (the pointer rested on it), a new Tip is made and shown near
// the pointer. The tip is not hoverable: it goes when the pointer leaves the
// widget, when the widget is pressed, hidden or deleted.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace korvid {

// The bubble: 12 px text in Theme.text on the panel colour, 1 px Theme.border_strong
// border, radius 6 px, padding 4 px / 8 px. Reads the global theme when it paints.
// Where the window system blends translucent windows, the tip is a translucent window with
// room for two soft shadows around the bubble; elsewhere it is an opaque window exactly as
// large as the bubble, its corners cut off by a shape mask, and draws no shadow.
class Tip : public QWidget {
    Q_OBJECT
public:
    // translucent: whether the window system blends translucent windows (see compositing.h).
    Tip(QString text, bool translucent, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    bool translucent() const { return translucent_; }
    // Where the bubble lies inside the widget.
    QRect bubble_rect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QMargins shadow_margins() const;

    QString text_;
    bool translucent_;
};

// A new Tip (a hidden top-level tool-tip window) holding a copy of the text, translucent
// when the window system blends translucent windows now.
Tip* new_tip(const QString& text);

// Gives the widget a tooltip (an empty text removes it); replaces an earlier one.
void set_tooltip(QWidget* widget, const QString& text);
// The widget's tooltip text, empty when none.
QString tooltip_text(const QWidget* widget);

// The tip on screen, or null.
Tip* shown_tip();
// Hides and drops the tip on screen.
void hide_tip();

}  // namespace korvid
