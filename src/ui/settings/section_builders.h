#pragma once
// What the settings page's sections are built from, shared by the files that build
// them: texts at a size, rounded fills, rows and groups of widgets, and the updaters
// that bring a section's widgets in line with the window's snapshot at each render.

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/parts/controls.h"
#include "ui/settings/settings_page.h"

class QPainter;

namespace korvid {

inline constexpr int kTextSize = 13;

void fill_rounded(QPainter& p, const QRectF& r, qreal radius, const Hsla& color);
QFont sized_font(const QWidget* w, int pixel_size, int weight = 400);
// A text in a box: colour, size and weight fixed when built.
QLabel* text_label(const QString& text, const Hsla& color, int pixel_size, int weight = 400,
                   int max_width = 0, bool wrap = true);
// A text that wraps anywhere it must (see WrapText), preferring at most max_width.
class WrapText;
WrapText* wrap_text(const QString& text, const Hsla& color, int pixel_size, int max_width);
// A wrapping text at most max_width wide: in a row with a stretch after it, so its
// height is taken at the width it really gets.
QWidget* capped_text(const QString& text, const Hsla& color, int pixel_size, int max_width);

// A column of groups, and a row of widgets gap px apart.
QWidget* container(const std::vector<QWidget*>& groups);
QWidget* hrow(const std::vector<QWidget*>& items, int gap = 8);
// A widget shown only while pred(snapshot) holds.
void show_while(SectionBuild& b, QWidget* w, std::function<bool(const WindowSnapshot&)> pred);
// A page button whose click runs fn(state).
Button* page_button(SectionBuild& b, const QString& id, const QString& label, bool primary,
                    std::function<void(AppState&)> fn);
// Minus and plus buttons "{name}:0" and "{name}:1" around the value text(settings).
QWidget* stepper(SectionBuild& b, const QString& name, std::function<QString(const Settings&)> text,
                 void (*minus)(AppState&), void (*plus)(AppState&));

// Chips (label, value); the selected one is the chip whose value equals value(settings).
template <class T>
ChipGroup* choice_chips(SectionBuild& b, const QString& name, std::vector<std::pair<QString, T>> chips,
                        std::function<T(const Settings&)> value, void (*update)(AppState&, T)) {
    QStringList labels;
    for (const auto& c : chips) labels << c.first;
    auto* group = new ChipGroup(name, labels, b.theme);
    QPointer<ChipGroup> guard(group);
    const Theme theme = b.theme;
    b.updaters.push_back([guard, theme, chips, value, update](const WindowSnapshot& snap, AppState& state) {
        if (!guard) return;
        const T current = value(snap.settings);
        std::optional<int> selected;
        for (std::size_t k = 0; k < chips.size(); ++k)
            if (chips[k].second == current) selected = int(k);
        guard->set(selected, theme, [s = QPointer<AppState>(&state), chips, update](int k) {
            if (s) update(*s, chips[std::size_t(k)].second);
        });
    });
    return group;
}

// The sections, one builder each.
QWidget* appearance_section(SectionBuild& b);
QWidget* terminals_section(SectionBuild& b);
QWidget* workspaces_section(SectionBuild& b);
QWidget* resources_section(SectionBuild& b);
QWidget* updates_section(SectionBuild& b);
QWidget* shortcuts_section(SectionBuild& b);
QWidget* about_section(SectionBuild& b);

}  // namespace korvid
