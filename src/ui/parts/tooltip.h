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
class Tip : public QWidget {
    Q_OBJECT
public:
    explicit Tip(QString text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// A new Tip (a hidden top-level tool-tip window) holding a copy of the text.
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
