#pragma once
// The small controls every view draws: the square icon button, the text button,
// the menu row and the section label. Controls never take the keyboard focus
// (only text fields and terminals do), so clicking one never blurs a field. A
// click is a left press and release on the control; the control keeps the press
// to itself, so a button inside a clickable row never clicks the row.
//
// Each builder makes a new widget; views that keep their widgets between renders
// update them in place with set(...), which takes the same arguments.

#include <QString>
#include <QWidget>
#include <functional>

#include "theme/theme.h"
#include "ui/parts/icons.h"

namespace korvid {

using ClickHandler = std::function<void()>;

// Base of the clickable controls: left press then release inside calls the handler.
class Clickable : public QWidget {
    Q_OBJECT
public:
    explicit Clickable(QWidget* parent = nullptr);
    void set_on_click(ClickHandler handler) { on_click_ = std::move(handler); }
    bool is_hovered() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    ClickHandler on_click_;
    bool pressed_ = false;
};

// Square button with an icon, hover group "icon-button": Theme.hover background while
// hovered, icon Theme.muted at rest and Theme.text while hovered; tooltip as given.
class IconButton : public Clickable {
    Q_OBJECT
public:
    explicit IconButton(QWidget* parent = nullptr);
    void set(Icon icon, const QString& tooltip, float size, float icon_size, const Theme& theme,
             ClickHandler on_click);
    IconView* icon_view() const { return icon_; }
    QString tooltip() const { return tooltip_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    QString tooltip_;
    Hsla hover_;
};

IconButton* icon_button(const QString& id, Icon icon, const QString& tooltip, float size, float icon_size,
                        const Theme& theme, ClickHandler on_click, QWidget* parent = nullptr);

// Text button, 30 px high, 12 px padding at the sides. Primary: Theme.accent with
// Theme.accent_text; secondary: Theme.hover with Theme.text. Hovered, the background's
// alpha is multiplied by 0.85 (primary) or 0.7 (secondary). Font inherited.
class Button : public Clickable {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    void set(const QString& label, bool primary, const Theme& theme, ClickHandler on_click);
    QString label() const { return label_; }
    bool primary() const { return primary_; }
    // The background it paints now.
    Hsla shown_background() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QString label_;
    bool primary_ = false;
    Hsla background_, text_;
};

Button* button(const QString& id, const QString& label, bool primary, const Theme& theme,
               ClickHandler on_click, QWidget* parent = nullptr);

// One entry of a menu: 28 px high, as wide as its column, 8 px padding at the sides,
// Theme.hover background while hovered; a destructive row's text is kDestructiveColor.
class MenuRow : public Clickable {
    Q_OBJECT
public:
    explicit MenuRow(QWidget* parent = nullptr);
    void set(const QString& label, const Theme& theme, bool destructive, ClickHandler on_click);
    QString label() const { return label_; }
    bool destructive() const { return destructive_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool destructive_ = false;
    Hsla text_, hover_;
};

MenuRow* menu_row(const QString& id, const QString& label, const Theme& theme, bool destructive,
                  ClickHandler on_click, QWidget* parent = nullptr);

// Small heading inside menus: 11 px, weight 500, Theme.muted, padding 4 px / 8 px.
class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(QWidget* parent = nullptr);
    void set(const Theme& theme, const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    Hsla color_;
};

SectionLabel* section_label(const Theme& theme, const QString& text, QWidget* parent = nullptr);

// Tooltip texts of controls with a key binding: "New terminal ({})" with "T" gives
// "New terminal (Ctrl+Shift+T)".
QString shortcut_text(QChar key);
QString with_shortcut(const QString& template_text, const QString& shortcut);

}  // namespace korvid
