#pragma once
// The settings page: what a main window's main area shows instead of its
// terminals while the page is open there. A navigation column (the back button
// "settings-back" and one entry per section, "settings-nav:i") and a scrolling
// content column "settings-content" holding the selected section's groups.
//
// The page shows only what the window's snapshot holds and changes the state
// only through the settings glue. The section's widgets are built when the
// section (or the theme) changes and brought in line with the snapshot at every
// render, so a settings text field being typed in is never moved or rebuilt.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "theme/theme.h"
#include "ui/glue/window_snapshot.h"
#include "ui/parts/controls.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvid {

class AppState;

// The sections, in navigation order.
enum class SettingsSection : std::uint8_t {
    Appearance,
    Terminals,
    Workspaces,
    Resources,
    Updates,
    Shortcuts,
    About
};
inline constexpr int kSettingsSectionCount = 7;
// "Appearance", "Terminal", "Workspaces", "Resources", "Updates", "Shortcuts", "About".
QString settings_section_label(int section);

// The program's version as the page shows it.
QString shown_version();
// The Updates section's status line for a status; an offer that this run cannot get
// (route Elsewhere) says how it is got.
QString update_status_text(const UpdateStatus& status, UpdateRoute route = UpdateRoute::Install);
// The font size as "{} px" in its shortest decimal form, the line height as "{:.2}".
QString font_size_text(double size);
QString line_height_text(double height);

// ---- the controls ----

// A pill switch: Theme.accent with the knob right when on, Theme.border_strong with
// the knob left when off. A click runs its handler (which sends the negation of what
// it showed).
class SettingsSwitch : public Clickable {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    void set(bool on, const Theme& theme, ClickHandler on_click);
    bool is_on() const { return on_; }
    QSize sizeHint() const override { return {36, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
    Theme theme_{};
};

// One chip of a choice group ("theme:0" ...): the selected one on Theme.hover.
class Chip : public Clickable {
    Q_OBJECT
public:
    explicit Chip(QWidget* parent = nullptr);
    void set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click);
    bool is_selected() const { return selected_; }
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool selected_ = false;
    Theme theme_{};
};

// A row of chips on Theme.surface. Chip k is (name, k).
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    ChipGroup(const QString& name, const QStringList& labels, const Theme& theme, QWidget* parent = nullptr);
    // selected: the index of the chip equal to the current value, or none.
    void set(std::optional<int> selected, const Theme& theme, std::function<void(int)> on_choose);
    Chip* chip(int k) const { return chips_.at(std::size_t(k)); }
    int count() const { return int(chips_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<Chip*> chips_;
    Theme theme_{};
};

// A 26 px square stepper button with the minus or plus icon.
class StepperButton : public Clickable {
    Q_OBJECT
public:
    StepperButton(Icon icon, const Theme& theme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Theme theme_;
};

// A navigation entry, or the back button with its arrow.
class NavEntry : public Clickable {
    Q_OBJECT
public:
    NavEntry(bool back, QWidget* parent = nullptr);
    void set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click);
    bool is_selected() const { return selected_; }
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool back_;
    class IconView* arrow_ = nullptr;
    QString label_;
    bool selected_ = false;
    Theme theme_{};
};

// ---- builders (each returns a new widget; updaters keep it in line at each render) ----

// What a section needs to bring its widgets in line at a render.
using SectionUpdater = std::function<void(const WindowSnapshot&, AppState&)>;

struct SectionBuild {
    const Theme& theme;
    std::vector<SectionUpdater>& updaters;
};

QWidget* settings_group(const Theme& theme, const QString& title, const QString& description,
                        const std::vector<QWidget*>& rows);
QWidget* settings_row(const Theme& theme, const QString& label, const QString& description, QWidget* control);
// A switch whose shown value and click come from the snapshot at each render.
SettingsSwitch* settings_switch(SectionBuild& b, const QString& id,
                                std::function<bool(const Settings&)> value, void (*update)(AppState&, bool));
QWidget* key_badge(const Theme& theme, const QString& text);
// The 300 px box that shows the window's settings text field of the id (empty while
// the snapshot holds none).
QWidget* settings_text_field(SectionBuild& b, const std::string& field_id);

// The section's container of groups.
QWidget* build_section(int section, SectionBuild& b);

// The page. One per main area; render() at every render of its window.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;
    void render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state);
    int shown_section() const { return shown_section_; }
    QScrollArea* content() const { return scroll_; }

    // The navigation's width and the content column's side padding, and the narrower
    // ones of a page less than kNarrowPageWidth wide.
    static constexpr int kNavWidth = 180;
    static constexpr int kContentPadding = 32;
    static constexpr int kNarrowPageWidth = 600;
    static constexpr int kNarrowNavWidth = 148;
    static constexpr int kNarrowContentPadding = 16;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void drop_section();

    std::vector<NavEntry*> nav_;  // back button first
    QWidget* nav_column_;
    QScrollArea* scroll_;
    QVBoxLayout* inner_layout_;
    QWidget* column_;
    QVBoxLayout* column_layout_;
    QWidget* section_ = nullptr;
    std::vector<SectionUpdater> updaters_;
    int shown_section_ = -1;
    std::optional<Theme> built_theme_;
};

// render_settings as the pane grid calls it.
void render_settings(SettingsPage& page, const WindowSnapshot& snapshot, const Theme& theme, AppState& state);

// Makes the pane grid show this page while a window's settings are open. Start-up
// calls it once, before the first window renders.
void register_settings_page();

}  // namespace korvid
