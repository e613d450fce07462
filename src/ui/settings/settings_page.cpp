#include "ui/settings/settings_page.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/scroll_bars.h"
#include "ui/settings/about_links.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

namespace {

constexpr int kTextSize = 13;

void fill_rounded(QPainter& p, const QRectF& r, qreal radius, const Hsla& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, qcolor(color));
}

QFont sized_font(const QWidget* w, int pixel_size, int weight = 400) {
    QFont f = w->font();
    f.setPixelSize(pixel_size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A text in a box: colour, size and weight fixed when built.
QLabel* text_label(const QString& text, const Hsla& color, int pixel_size, int weight = 400,
                   int max_width = 0, bool wrap = true) {
    auto* l = new QLabel(text);
    l->setFont(sized_font(l, pixel_size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, qcolor(color));
    l->setPalette(p);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    if (max_width > 0) l->setMaximumWidth(max_width);
    return l;
}

// A wrapping text at most max_width wide: in a row with a stretch after it, so its
// height is taken at the width it really gets.
QWidget* capped_text(const QString& text, const Hsla& color, int pixel_size, int max_width) {
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(text_label(text, color, pixel_size, 400, max_width), 1);
    h->addStretch(0);
    return box;
}

}  // namespace

QString settings_section_label(int section) {
    static const char* const labels[kSettingsSectionCount] = {
        "Appearance", "Terminal", "Workspaces", "Resources", "Updates", "Shortcuts", "About"};
    return section >= 0 && section < kSettingsSectionCount ? QString::fromLatin1(labels[section]) : QString();
}

QString shown_version() {
    return QString::fromStdString(updater::own_version());
}

QString update_status_text(const UpdateStatus& status) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, UpdateStatus::Idle>)
                return QStringLiteral("Not checked yet.");
            else if constexpr (std::is_same_v<T, UpdateStatus::Checking>)
                return QString::fromUtf8("Checking…");
            else if constexpr (std::is_same_v<T, UpdateStatus::UpToDate>)
                return QStringLiteral("You are up to date.");
            else if constexpr (std::is_same_v<T, UpdateStatus::Available>)
                return QStringLiteral("Version %1 is available.").arg(QString::fromStdString(v.version));
            else if constexpr (std::is_same_v<T, UpdateStatus::Downloading>)
                return QStringLiteral("Downloading the update: %1%").arg(int(v.percent));
            else
                return QStringLiteral("The check did not work: %1").arg(QString::fromStdString(v.message));
        },
        status.value);
}

QString font_size_text(double size) {
    // Shortest decimal form that reads back as the same number: 13, 13.5, 12.25.
    return QStringLiteral("%1 px").arg(QString::number(size, 'g', 15));
}

QString line_height_text(double height) {
    return QString::number(height, 'f', 2);
}

// ---------------------------------------------------------------- controls

SettingsSwitch::SettingsSwitch(QWidget* parent) : Clickable(parent) {
    setFixedSize(36, 20);
    setCursor(Qt::PointingHandCursor);
}

void SettingsSwitch::set(bool on, const Theme& theme, ClickHandler on_click) {
    on_ = on;
    theme_ = theme;
    set_on_click(std::move(on_click));
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(0, 0, 36, 20), 10, on_ ? theme_.accent : theme_.border_strong);
    fill_rounded(p, QRectF(on_ ? 18 : 2, 2, 16, 16), 8, on_ ? theme_.accent_text : theme_.text);
}

Chip::Chip(QWidget* parent) : Clickable(parent) {
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    setFont(sized_font(this, 12));
}

void Chip::set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click) {
    const bool resized = label != label_ || selected != selected_;
    label_ = label;
    selected_ = selected;
    theme_ = theme;
    setFont(sized_font(this, 12, selected ? 500 : 400));
    set_on_click(std::move(on_click));
    if (resized) updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    QFont f = sized_font(this, 12, 500);
    return {QFontMetrics(f).horizontalAdvance(label_) + 24, 26};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_ || hovered(this)) fill_rounded(p, QRectF(rect()), 6, theme_.hover);
    p.setPen(qcolor(selected_ ? theme_.text : theme_.muted));
    p.drawText(rect(), Qt::AlignCenter, label_);
}

ChipGroup::ChipGroup(const QString& name, const QStringList& labels, const Theme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    for (int k = 0; k < labels.size(); ++k) {
        auto* c = with_id(new Chip(this), element_id(name.toStdString(), std::size_t(k)));
        c->set(labels[k], false, theme, {});
        row->addWidget(c);
        chips_.push_back(c);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipGroup::set(std::optional<int> selected, const Theme& theme, std::function<void(int)> on_choose) {
    theme_ = theme;
    for (int k = 0; k < int(chips_.size()); ++k)
        chips_[std::size_t(k)]->set(chips_[std::size_t(k)]->label(), selected && *selected == k, theme,
                                    [on_choose, k] { on_choose(k); });
    update();
}

void ChipGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(rect()), 8, theme_.surface);
}

StepperButton::StepperButton(Icon icon_kind, const Theme& theme, QWidget* parent)
    : Clickable(parent), theme_(theme) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    auto* i = icon(icon_kind, 14, theme.text, this);
    i->setAttribute(Qt::WA_TransparentForMouseEvents);
    i->move(6, 6);
}

void StepperButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fill_rounded(p, QRectF(rect()), 6, hovered(this) ? theme_.hover : theme_.surface);
}

NavEntry::NavEntry(bool back, QWidget* parent) : Clickable(parent), back_(back) {
    setFixedHeight(back ? 28 : 30);
    if (back) {
        arrow_ = icon(Icon::ArrowLeft, 16, Theme{}.text, this);
        arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
        arrow_->move(8, 6);
    }
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    setFont(sized_font(this, kTextSize));
}

void NavEntry::set(const QString& label, bool selected, const Theme& theme, ClickHandler on_click) {
    label_ = label;
    selected_ = selected;
    theme_ = theme;
    if (arrow_) arrow_->set(Icon::ArrowLeft, 16, theme.text);
    set_on_click(std::move(on_click));
    update();
}

QSize NavEntry::sizeHint() const {
    return {156, back_ ? 28 : 30};
}

void NavEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hov = hovered(this);
    QRectF r(rect());
    if (back_) {
        if (hov) fill_rounded(p, r, 6, theme_.hover);
        p.setPen(qcolor(theme_.text));
        p.drawText(r.adjusted(8 + 16 + 8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
        return;
    }
    if (selected_)
        fill_rounded(p, r, 6, theme_.hover);
    else if (hov)
        fill_rounded(p, r, 6, with_alpha_factor(theme_.hover, 0.6f));
    p.setPen(qcolor(selected_ || hov ? theme_.text : theme_.muted));
    p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

// ---------------------------------------------------------------- builders

QWidget* settings_group(const Theme& theme, const QString& title, const QString& description,
                        const std::vector<QWidget*>& rows) {
    auto* group = new QWidget;
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(0, 0, 0, 32);
    col->setSpacing(4);
    auto* header = new QWidget;
    auto* hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(0, 0, 0, 8);
    hcol->setSpacing(2);
    hcol->addWidget(text_label(title, theme.text, 15, 600));
    if (!description.isEmpty()) hcol->addWidget(capped_text(description, theme.muted, kTextSize, 560));
    col->addWidget(header);
    auto* body = new QWidget;
    auto* bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(0, 0, 0, 0);
    bcol->setSpacing(0);
    for (QWidget* r : rows) bcol->addWidget(r);
    col->addWidget(body);
    return group;
}

namespace {
// A row with a 1 px bottom border in Theme.border.
class RowFrame : public QWidget {
public:
    explicit RowFrame(const Theme& theme) : border_(theme.border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), qcolor(border_));
    }

private:
    Hsla border_;
};
}  // namespace

QWidget* settings_row(const Theme& theme, const QString& label, const QString& description,
                      QWidget* control) {
    auto* row = new RowFrame(theme);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 12, 0, 13);
    h->setSpacing(32);
    auto* left = new QWidget;
    auto* lcol = new QVBoxLayout(left);
    lcol->setContentsMargins(0, 0, 0, 0);
    lcol->setSpacing(2);
    lcol->addWidget(text_label(label, theme.text, kTextSize, 500));
    if (!description.isEmpty()) lcol->addWidget(capped_text(description, theme.muted, 12, 460));
    left->setMinimumWidth(0);
    left->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    h->addWidget(left, 1, Qt::AlignVCenter);
    auto* right = new QWidget;
    auto* rl = new QHBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(control);
    right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    h->addWidget(right, 0, Qt::AlignVCenter);
    return row;
}

SettingsSwitch* settings_switch(SectionBuild& b, const QString& id,
                                std::function<bool(const Settings&)> value, void (*update)(AppState&, bool)) {
    auto* sw = with_id(new SettingsSwitch, id);
    const Theme theme = b.theme;
    QPointer<SettingsSwitch> guard(sw);
    b.updaters.push_back([guard, theme, value, update](const WindowSnapshot& snap, AppState& state) {
        if (!guard) return;
        const bool shown = value(snap.settings);
        guard->set(shown, theme, [s = QPointer<AppState>(&state), shown, update] {
            if (s) update(*s, !shown);
        });
    });
    return sw;
}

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

QWidget* key_badge(const Theme& theme, const QString& text) {
    auto* l = new QLabel(text);
    l->setFont(sized_font(l, 12));
    l->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; border-radius: 6px; border: 1px solid %1;"
                                    " background: %2; color: %3; }")
                         .arg(qcolor(theme.border_strong).name(QColor::HexArgb),
                              qcolor(theme.surface).name(QColor::HexArgb),
                              qcolor(theme.text).name(QColor::HexArgb)));
    return l;
}

QWidget* settings_text_field(SectionBuild& b, const std::string& field_id) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("field-box-%1").arg(QString::fromStdString(field_id)));
    box->setFixedWidth(300);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> guard(box);
    b.updaters.push_back([guard, field_id](const WindowSnapshot& snap, AppState&) {
        if (!guard) return;
        TextInput* wanted = nullptr;
        if (auto it = snap.settings_inputs.find(field_id); it != snap.settings_inputs.end())
            wanted = it->second;
        // Fields this box showed before and the window no longer holds.
        for (TextInput* other : guard->findChildren<TextInput*>(Qt::FindDirectChildrenOnly))
            if (other != wanted) {
                guard->layout()->removeWidget(other);
                other->hide();
                other->setParent(guard->window());
            }
        if (wanted && wanted->parentWidget() != guard) {
            wanted->setParent(guard);
            guard->layout()->addWidget(wanted);
        }
        if (wanted && !wanted->isVisibleTo(guard)) wanted->show();
    });
    return box;
}

// ---------------------------------------------------------------- sections

namespace {

QWidget* container(const std::vector<QWidget*>& groups) {
    auto* c = new QWidget;
    auto* col = new QVBoxLayout(c);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (QWidget* g : groups) col->addWidget(g);
    return c;
}

QWidget* hrow(const std::vector<QWidget*>& items, int gap = 8) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(gap);
    for (QWidget* i : items) h->addWidget(i, 0, Qt::AlignVCenter);
    return w;
}

// A widget shown only while pred(snapshot) holds.
void show_while(SectionBuild& b, QWidget* w, std::function<bool(const WindowSnapshot&)> pred) {
    QPointer<QWidget> guard(w);
    b.updaters.push_back([guard, pred](const WindowSnapshot& snap, AppState&) {
        if (guard) guard->setVisible(pred(snap));
    });
}

// A page button whose click runs fn(state).
Button* page_button(SectionBuild& b, const QString& id, const QString& label, bool primary,
                    std::function<void(AppState&)> fn) {
    auto* btn = button(id, label, primary, b.theme, {});
    QPointer<Button> guard(btn);
    const Theme theme = b.theme;
    b.updaters.push_back([guard, theme, label, primary, fn](const WindowSnapshot&, AppState& state) {
        if (guard)
            guard->set(label, primary, theme, [s = QPointer<AppState>(&state), fn] {
                if (s) fn(*s);
            });
    });
    return btn;
}

QWidget* stepper(SectionBuild& b, const QString& name, std::function<QString(const Settings&)> text,
                 void (*minus)(AppState&), void (*plus)(AppState&)) {
    auto* minus_b = with_id(new StepperButton(Icon::Minus, b.theme), element_id(name.toStdString(), 0));
    auto* plus_b = with_id(new StepperButton(Icon::Plus, b.theme), element_id(name.toStdString(), 1));
    auto* value = text_label(QString(), b.theme.text, kTextSize, 400, 0, false);
    value->setObjectName(QStringLiteral("%1-value").arg(name));
    value->setFixedWidth(48);
    value->setAlignment(Qt::AlignCenter);
    QPointer<StepperButton> gm(minus_b), gp(plus_b);
    QPointer<QLabel> gv(value);
    b.updaters.push_back([=](const WindowSnapshot& snap, AppState& state) {
        QPointer<AppState> s(&state);
        if (gm)
            gm->set_on_click([s, minus] {
                if (s) minus(*s);
            });
        if (gp)
            gp->set_on_click([s, plus] {
                if (s) plus(*s);
            });
        if (gv) gv->setText(text(snap.settings));
    });
    return hrow({minus_b, value, plus_b});
}

QWidget* appearance(SectionBuild& b) {
    return container({settings_group(
        b.theme, "Appearance", "korvid follows the system by default.",
        {settings_row(
             b.theme, "Theme", {},
             choice_chips<ThemeMode>(
                 b, "theme",
                 {{"System", ThemeMode::System}, {"Light", ThemeMode::Light}, {"Dark", ThemeMode::Dark}},
                 [](const Settings& s) { return s.appearance.theme; }, on_theme_choice_click)),
         settings_row(b.theme, "Open as large as the screen",
                      "A normal resizable window, not full-screen mode. Applies the next time korvid starts.",
                      settings_switch(
                          b, "maximized", [](const Settings& s) { return s.window.start_maximized; },
                          on_maximized_click))})});
}

QWidget* terminals(SectionBuild& b) {
    QWidget* family_row =
        settings_row(b.theme, "Font family", "The name of a monospaced font installed on this computer.",
                     settings_text_field(b, "custom_font"));
    show_while(b, family_row,
               [](const WindowSnapshot& snap) { return snap.settings.terminal.font == FontChoice::Custom; });
    auto* choose = page_button(b, "choose-dir", QString::fromUtf8("Choose…"), false, [](AppState&) {});
    QPointer<Button> choose_guard(choose);
    const Theme theme = b.theme;
    b.updaters.push_back([choose_guard, theme](const WindowSnapshot&, AppState& state) {
        if (choose_guard)
            choose_guard->set(QString::fromUtf8("Choose…"), false, theme,
                              [s = QPointer<AppState>(&state), parent = QPointer<QWidget>(choose_guard)] {
                                  if (s)
                                      on_choose_start_folder_click(*s, parent ? parent->window() : nullptr);
                              });
    });
    return container({
        settings_group(
            b.theme, "Text", {},
            {settings_row(b.theme, "Font", "Applied to every open terminal right away.",
                          choice_chips<FontChoice>(
                              b, "font",
                              {{"Geist Mono", FontChoice::GeistMono},
                               {"System", FontChoice::System},
                               {"Custom", FontChoice::Custom}},
                              [](const Settings& s) { return s.terminal.font; }, on_font_choice_click)),
             family_row,
             settings_row(
                 b.theme, "Font size", {},
                 stepper(
                     b, "size", [](const Settings& s) { return font_size_text(s.terminal.font_size); },
                     on_font_size_minus_click, on_font_size_plus_click)),
             settings_row(
                 b.theme, "Line height", {},
                 stepper(
                     b, "height", [](const Settings& s) { return line_height_text(s.terminal.line_height); },
                     on_line_height_minus_click, on_line_height_plus_click)),
             settings_row(
                 b.theme, "Cursor", {},
                 choice_chips<CursorStyle>(
                     b, "cursor",
                     {{"Block", CursorStyle::Block},
                      {"Bar", CursorStyle::Bar},
                      {"Underline", CursorStyle::Underline}},
                     [](const Settings& s) { return s.terminal.cursor_style; }, on_cursor_choice_click)),
             settings_row(
                 b.theme, "Blinking cursor",
                 "The cursor blinks while the terminal has the keyboard focus. Programs can still ask for "
                 "it.",
                 settings_switch(
                     b, "blink", [](const Settings& s) { return s.terminal.cursor_blink; }, on_blink_click)),
             settings_row(
                 b.theme, "Scrollback",
                 "Lines kept per terminal, for scrolling back. Applies to terminals you open next.",
                 choice_chips<std::uint32_t>(
                     b, "scrollback",
                     {{"1k", 1000u}, {"5k", 5000u}, {"10k", 10000u}, {"50k", 50000u}, {"200k", 200000u}},
                     [](const Settings& s) { return s.terminal.scrollback; }, on_scrollback_choice_click))}),
        settings_group(
            b.theme, "Shell", "Applies to terminals you open next.",
            {settings_row(
                 b.theme, "Shell",
                 "Empty uses your login shell (PowerShell on Windows). A name like fish, or a full path.",
                 settings_text_field(b, "shell")),
             settings_row(b.theme, "Start folder",
                          "Where a terminal without a project folder starts. Empty is your home folder.",
                          hrow({settings_text_field(b, "start_directory"), choose}))}),
        settings_group(
            b.theme, "Behavior", {},
            {settings_row(b.theme, "Copy on select", "Copies text to the clipboard as soon as you select it.",
                          settings_switch(
                              b, "copy-select", [](const Settings& s) { return s.terminal.copy_on_select; },
                              on_copy_select_click)),
             settings_row(
                 b.theme, "Command suggestions",
                 "Shows commands you ran before in grey as you type (press the right arrow to accept) "
                 "and completes git branches, npm scripts and more with Tab. Works with zsh, the default "
                 "on macOS, and applies to terminals you open next. Your own shell files are left alone.",
                 settings_switch(
                     b, "suggestions", [](const Settings& s) { return s.terminal.suggestions; },
                     on_suggestions_click))}),
    });
}

QWidget* workspaces(SectionBuild& b) {
    return container({settings_group(
        b.theme, "Workspaces", {},
        {settings_row(
             b.theme, "Reopen workspaces when korvid starts",
             "Every workspace, terminal, name and note is there again, and each terminal starts in the "
             "folder it was in.",
             settings_switch(
                 b, "restore", [](const Settings& s) { return s.workspaces.restore_on_launch; },
                 on_restore_click)),
         settings_row(b.theme, "Give new terminals a color",
                      "Each new terminal takes the next free color, so you can tell them apart.",
                      settings_switch(
                          b, "auto-color", [](const Settings& s) { return s.workspaces.auto_color; },
                          on_auto_color_click))})});
}

QWidget* resources(SectionBuild& b) {
    return container({
        settings_group(
            b.theme, "Resources", "CPU, RAM, disk and network, in the sidebar and as pop-out windows.",
            {settings_row(
                 b.theme, "Update every", {},
                 choice_chips<std::uint32_t>(
                     b, "interval", {{"1 s", 1000u}, {"2 s", 2000u}, {"5 s", 5000u}},
                     [](const Settings& s) { return s.resources.interval_ms; }, on_interval_choice_click)),
             settings_row(b.theme, "Network speed in", {},
                          choice_chips<NetworkUnit>(
                              b, "unit", {{"Bytes/s", NetworkUnit::Bytes}, {"Bits/s", NetworkUnit::Bits}},
                              [](const Settings& s) { return s.resources.network_unit; },
                              on_network_unit_choice_click)),
             settings_row(b.theme, "Keep pop-outs on top",
                          "Pop-out monitor windows stay above other windows.",
                          settings_switch(
                              b, "on-top", [](const Settings& s) { return s.resources.popout_always_on_top; },
                              on_on_top_click))}),
        settings_group(
            b.theme, "Show in the sidebar", {},
            {settings_row(b.theme, "CPU", {},
                          settings_switch(
                              b, "sb-cpu", [](const Settings& s) { return s.resources.show_in_sidebar.cpu; },
                              on_sb_cpu_click)),
             settings_row(b.theme, "RAM", {},
                          settings_switch(
                              b, "sb-ram", [](const Settings& s) { return s.resources.show_in_sidebar.ram; },
                              on_sb_ram_click)),
             settings_row(
                 b.theme, "Disk", {},
                 settings_switch(
                     b, "sb-disk", [](const Settings& s) { return s.resources.show_in_sidebar.disk; },
                     on_sb_disk_click)),
             settings_row(b.theme, "Network", {},
                          settings_switch(
                              b, "sb-net", [](const Settings& s) { return s.resources.show_in_sidebar.net; },
                              on_sb_net_click))}),
    });
}

QWidget* updates(SectionBuild& b) {
    auto* version = text_label(shown_version(), b.theme.text, kTextSize, 500, 0, false);
    version->setObjectName("version-text");
    // A long status (a failed check's message) wraps within 320 px, aligned to the right, so
    // that it neither pushes the row's description into a column of single words nor runs
    // out of the page at its left.
    auto* status = text_label(QString(), b.theme.muted, kTextSize, 400, 0, true);
    status->setObjectName("update-status");
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPointer<QLabel> sg(status);
    b.updaters.push_back([sg](const WindowSnapshot& snap, AppState&) {
        if (!sg) return;
        const QString text = update_status_text(snap.update_status);
        if (sg->text() == text) return;
        sg->setText(text);
        // The row's control keeps the size it asks for: ask for the wrapped size itself.
        const int width = std::min(320, QFontMetrics(sg->font()).horizontalAdvance(text) + 1);
        sg->setFixedSize(width, sg->heightForWidth(width));
    });
    auto* install = page_button(b, "install-now", "Download", true, on_install_update_click);
    show_while(b, install,
               [](const WindowSnapshot& snap) { return snap.update_status.is<UpdateStatus::Available>(); });
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(status, 0, Qt::AlignRight);
    col->addWidget(hrow({page_button(b, "check-now", "Check now", false, on_check_now_click), install}), 0,
                   Qt::AlignRight);
    return container({settings_group(
        b.theme, "Updates", "korvid tells you when a new version is out and updates itself when you say so.",
        {settings_row(b.theme, "Check for updates automatically", {},
                      settings_switch(
                          b, "auto-check", [](const Settings& s) { return s.updates.auto_check; },
                          on_auto_check_click)),
         settings_row(b.theme, "Version", "This is the version you are running.", version),
         settings_row(b.theme, "Status", "korvid looks at startup and every few hours.", column)})});
}

QWidget* shortcuts(SectionBuild& b) {
    const std::vector<std::pair<QString, QString>> entries = {
        {"New terminal", shortcut_text('T')},
        {"Close terminal", shortcut_text('W')},
        {"New workspace", shortcut_text('N')},
        {"Show or hide the sidebar", shortcut_text('B')},
        {"Settings", shortcut_text(',')},
        {"Copy", "Ctrl+Shift+C"},
        {"Paste", "Ctrl+Shift+V"},
        {"Find in the terminal", "Ctrl+Shift+F"},
        {"Next or previous match", "Enter, Shift+Enter"},
        {"Open a link", "Ctrl + click"},
    };
    std::vector<QWidget*> rows;
    for (const auto& [label, keys] : entries)
        rows.push_back(settings_row(b.theme, label, {}, key_badge(b.theme, keys)));
    return container(
        {settings_group(b.theme, "Shortcuts", "Shown for reference. Remapping is not available yet.", rows)});
}

QWidget* about(SectionBuild& b) {
    auto* block = new QWidget;
    auto* bcol = new QVBoxLayout(block);
    bcol->setContentsMargins(0, 0, 0, 16);
    bcol->setSpacing(8);
    bcol->addWidget(text_label("korvid", b.theme.text, 18, 600));
    bcol->addWidget(
        capped_text("A terminal workspace by Ambrel: many terminals in one window, each with a name, a note "
                    "and a color, plus live resource monitors you can pop out.",
                    b.theme.muted, kTextSize, 520));
    bcol->addWidget(text_label(QStringLiteral("Version %1").arg(shown_version()), b.theme.muted, 12));

    std::vector<QWidget*> groups = {settings_group(b.theme, "About", {}, {block})};
    std::vector<AboutLink> links = about_links();
    std::erase_if(links, [](const AboutLink& link) { return link.address.trimmed().isEmpty(); });
    // A build without link addresses shows no "References" heading over nothing.
    if (!links.empty()) {
        // The links, in one row.
        auto* row = new QWidget;
        auto* lrow = new QHBoxLayout(row);
        lrow->setContentsMargins(0, 8, 0, 8);
        lrow->setSpacing(8);
        for (const AboutLink& link : links) {
            const QUrl url(link.address.trimmed());
            lrow->addWidget(page_button(b, link.id, link.label, false,
                                        [url](AppState&) { platform_services().open_url(url); }));
        }
        lrow->addStretch(1);
        groups.push_back(settings_group(b.theme, "References", {}, {row}));
    }

    auto* reset_button = page_button(b, "reset-settings", "Reset settings", false, on_reset_settings_click);
    show_while(b, reset_button, [](const WindowSnapshot& snap) { return !snap.confirm_reset; });
    QWidget* confirm =
        hrow({text_label("Put every setting back to its default?", b.theme.text, kTextSize, 400, 0, false),
              page_button(b, "reset-yes", "Reset", true, on_reset_yes_click),
              page_button(b, "reset-no", "Cancel", false, on_reset_no_click)});
    confirm->setObjectName("reset-confirm");
    show_while(b, confirm, [](const WindowSnapshot& snap) { return snap.confirm_reset; });
    auto* reset_control = hrow({reset_button, confirm}, 0);

    groups.push_back(settings_group(
        b.theme, "Your data", {},
        {settings_row(b.theme, "Settings file", {},
                      page_button(b, "show-store", "Show in folder", false,
                                  [](AppState&) { show_store_click_listener(); })),
         settings_row(b.theme, "Reset all settings", "Restores every option to its default. Workspaces are kept.",
                      reset_control)}));
    return container(groups);
}

}  // namespace

QWidget* build_section(int section, SectionBuild& b) {
    switch (SettingsSection(section)) {
        case SettingsSection::Appearance:
            return appearance(b);
        case SettingsSection::Terminals:
            return terminals(b);
        case SettingsSection::Workspaces:
            return workspaces(b);
        case SettingsSection::Resources:
            return resources(b);
        case SettingsSection::Updates:
            return updates(b);
        case SettingsSection::Shortcuts:
            return shortcuts(b);
        case SettingsSection::About:
            return about(b);
    }
    return appearance(b);
}

// ---------------------------------------------------------------- page

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("settings-page");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* nav = new QWidget(this);
    nav->setObjectName("settings-nav");
    nav->setFixedWidth(180);
    auto* ncol = new QVBoxLayout(nav);
    ncol->setContentsMargins(12, 12, 12, 12);
    ncol->setSpacing(2);
    auto* back = with_id(new NavEntry(true, nav), element_id("settings-back"));
    ncol->addWidget(back);
    ncol->addSpacing(8);
    nav_.push_back(back);
    for (int i = 0; i < kSettingsSectionCount; ++i) {
        auto* e = with_id(new NavEntry(false, nav), element_id("settings-nav", std::size_t(i)));
        ncol->addWidget(e);
        nav_.push_back(e);
    }
    ncol->addStretch(1);
    row->addWidget(nav);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("settings-content");
    scroll_->setFrameShape(QFrame::NoFrame);
    // A click on a control must not take the keyboard focus from a text field being
    // edited (that would store it): the scrolling column never takes the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget;
    auto* iv = new QVBoxLayout(inner);
    iv->setContentsMargins(32, 24, 32, 24);
    iv->setSpacing(0);
    auto* ih = new QHBoxLayout;
    ih->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(inner);
    column_->setMaximumWidth(720);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_layout_ = new QVBoxLayout(column_);
    column_layout_->setContentsMargins(0, 0, 0, 0);
    ih->addWidget(column_, 1);
    ih->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    iv->addLayout(ih);
    iv->addStretch(1);
    scroll_->setWidget(inner);
    scroll_->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    row->addWidget(scroll_, 1);
}

SettingsPage::~SettingsPage() {
    drop_section();
}

void SettingsPage::drop_section() {
    if (!section_) return;
    // The settings text fields belong to the window's root view: hand them back
    // before the section goes.
    for (TextInput* input : section_->findChildren<TextInput*>()) {
        input->hide();
        input->setParent(window() != this ? window() : nullptr);
    }
    column_layout_->removeWidget(section_);
    section_->hide();
    section_->setParent(nullptr);
    section_->deleteLater();
    section_ = nullptr;
    updaters_.clear();
}

void SettingsPage::render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
    const int section = snapshot.settings_section < kSettingsSectionCount ? snapshot.settings_section : 0;
    QPointer<AppState> s(&state);
    nav_[0]->set(QStringLiteral("Terminals"), false, theme, [s] {
        if (s) on_settings_back_click(*s);
    });
    for (int i = 0; i < kSettingsSectionCount; ++i)
        nav_[std::size_t(i) + 1]->set(settings_section_label(i), i == section, theme, [s, i] {
            if (s) on_settings_nav_click(*s, std::uint8_t(i));
        });

    const bool theme_changed = !built_theme_ || !(*built_theme_ == theme);
    style_scroll_bars(*scroll_, theme);
    if (section != shown_section_ || theme_changed || !section_) {
        const int scroll = section == shown_section_ ? scroll_->verticalScrollBar()->value() : 0;
        drop_section();
        SectionBuild b{theme, updaters_};
        section_ = build_section(section, b);
        section_->setParent(column_);
        column_layout_->addWidget(section_);
        shown_section_ = section;
        built_theme_ = theme;
        for (auto& u : updaters_) u(snapshot, state);
        section_->show();
        scroll_->verticalScrollBar()->setValue(scroll);
    } else {
        for (auto& u : updaters_) u(snapshot, state);
    }
}

void render_settings(SettingsPage& page, const WindowSnapshot& snapshot, const Theme& theme,
                     AppState& state) {
    page.render(snapshot, theme, state);
}

void register_settings_page() {
    set_settings_page_hook(SettingsPageHook{
        [](QWidget* parent) -> QWidget* { return new SettingsPage(parent); },
        [](QWidget* page, const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
            if (auto* p = qobject_cast<SettingsPage*>(page)) render_settings(*p, snapshot, theme, state);
        },
    });
}

}  // namespace korvid
