/*
 * Runs the settings page: a navigation column beside a scrolling area that holds one section at a
 * time. Each render() refreshes the navigation, then either rebuilds the section, when the section
 * or theme changed, or runs the updaters the section registered when it was built. The updaters
 * belong to the current section and are cleared with it in drop_section(), which also returns
 * borrowed text fields to the window. The rest of the program reaches the page through a hook that
 * has to be registered first.
 */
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
#include "ui/panes/pane_texts.h"
#include "ui/panes/panes_view.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/scroll_bars.h"
#include "ui/settings/about_links.h"
#include "ui/settings/section_builders.h"
#include "ui/text_input/text_input.h"
#include "updater/build_settings.h"

namespace korvid {

// The position in this table is the section's index, which render() also passes to build_section,
// so both must keep the same order. An index out of range gives an empty label.
QString settings_section_label(int section) {
    static const char* const labels[kSettingsSectionCount] = {
        "Appearance", "Terminal", "Workspaces", "Resources", "Updates", "Shortcuts", "About"};
    return section >= 0 && section < kSettingsSectionCount ? QString::fromLatin1(labels[section]) : QString();
}

QString shown_version() {
    return QString::fromStdString(updater::own_version());
}

QString update_status_text(const UpdateStatus& status, UpdateRoute route) {
    return std::visit(
        [route](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time because members such as version or percent
            // exist in some states alone. The last branch takes any state not named above, so a
            // newly added one needs a message member or a branch of its own. The route matters
            // just for an available version; a download percentage is cut, not rounded, so 99.9
            // reads 99%.
            if constexpr (std::is_same_v<T, UpdateStatus::Idle>)
                return QStringLiteral("Not checked yet.");
            else if constexpr (std::is_same_v<T, UpdateStatus::Checking>)
                return QString::fromUtf8("Checking…");
            else if constexpr (std::is_same_v<T, UpdateStatus::UpToDate>)
                return QStringLiteral("You are up to date.");
            else if constexpr (std::is_same_v<T, UpdateStatus::Available>)
                return QStringLiteral("Version %1 is available.").arg(QString::fromStdString(v.version)) +
                       (route == UpdateRoute::Elsewhere ? QStringLiteral(" ") + kUpdateElsewhereHint
                                                        : QString());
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

// Two decimals keep the width steady while stepping: 1.2 reads 1.20.
QString line_height_text(double height) {
    return QString::number(height, 'f', 2);
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("settings-page");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* nav = new QWidget(this);
    nav_column_ = nav;
    nav->setObjectName("settings-nav");
    nav->setFixedWidth(kNavWidth);
    auto* ncol = new QVBoxLayout(nav);
    ncol->setContentsMargins(12, 12, 12, 12);
    ncol->setSpacing(2);
    auto* back = with_id(new NavEntry(true, nav), element_id("settings-back"));
    ncol->addWidget(back);
    ncol->addSpacing(8);
    // The back entry takes index 0, so section i sits at i + 1 in this list; render() relies on
    // that shift.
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
    // The content follows the width of the visible area, which is what makes the rows stack and
    // wrap as the window narrows.
    scroll_->setWidgetResizable(true);
    // Rows put their controls under their texts when narrow; what still does not fit
    // (a window narrower than its widest control) scrolls sideways.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget;
    auto* iv = new QVBoxLayout(inner);
    inner_layout_ = iv;
    iv->setContentsMargins(kContentPadding, 24, kContentPadding, 24);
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
    // Must come after setWidget, which turns background filling on for the widget it takes.
    inner->setAutoFillBackground(false);
    row->addWidget(scroll_, 1);
}

void SettingsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A narrow page gives the rows what the navigation and the side padding can spare:
    // the navigation keeps the width of its labels, the padding halves.
    const bool narrow = width() < kNarrowPageWidth;
    const int nav = narrow ? kNarrowNavWidth : kNavWidth;
    // Sets the width just when it differs, so a resize does not start another layout pass for
    // nothing. The minimum is compared too, since the current width alone does not show what was
    // last fixed.
    if (nav_column_->width() != nav || nav_column_->minimumWidth() != nav) nav_column_->setFixedWidth(nav);
    const int side = narrow ? kNarrowContentPadding : kContentPadding;
    if (inner_layout_->contentsMargins().left() != side)
        inner_layout_->setContentsMargins(side, 24, side, 24);
}

// Without this the borrowed text fields would be deleted as children of the page.
SettingsPage::~SettingsPage() {
    drop_section();
}

void SettingsPage::drop_section() {
    if (!section_) return;
    // The settings text fields belong to the window's root view: hand them back
    // before the section goes.
    for (TextInput* input : section_->findChildren<TextInput*>()) {
        input->hide();
        // If the page is itself the window there is no root view to return a field to, so it is
        // left without a parent.
        input->setParent(window() != this ? window() : nullptr);
    }
    column_layout_->removeWidget(section_);
    section_->hide();
    section_->setParent(nullptr);
    // The actual deletion waits for the event loop, so a handler of one of these widgets that is
    // still on the call stack can finish.
    section_->deleteLater();
    section_ = nullptr;
    // The updaters were made for the widgets just dropped; left in the list, they would run again
    // beside those of the next section.
    updaters_.clear();
}

// Can be called for each new snapshot: when neither section nor theme changed, the widgets stay
// and just their values are refreshed. A section index past the end falls back to the first
// section.
void SettingsPage::render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
    const int section = snapshot.settings_section < kSettingsSectionCount ? snapshot.settings_section : 0;
    // The click handlers outlive this call, so they hold a guarded pointer and do nothing once the
    // state object is gone.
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
        // Read before the section is dropped, while the scroll range still fits it. A rebuild for
        // a new theme returns to the same place; another section starts at the top.
        const int scroll = section == shown_section_ ? scroll_->verticalScrollBar()->value() : 0;
        drop_section();
        // Building fills the updater list, which drop_section() has just emptied, so the order of
        // these steps matters.
        SectionBuild b{theme, updaters_};
        section_ = build_section(section, b);
        section_->setParent(column_);
        column_layout_->addWidget(section_);
        shown_section_ = section;
        built_theme_ = theme;
        // Run before the section is shown, so that it first appears with real values and not with
        // the empty ones it was built with.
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

// Installs one function that creates the page and one that renders it, both working on a plain
// QWidget. The cast back makes rendering do nothing for a widget of another type.
void register_settings_page() {
    set_settings_page_hook(SettingsPageHook{
        [](QWidget* parent) -> QWidget* { return new SettingsPage(parent); },
        [](QWidget* page, const WindowSnapshot& snapshot, const Theme& theme, AppState& state) {
            if (auto* p = qobject_cast<SettingsPage*>(page)) render_settings(*p, snapshot, theme, state);
        },
    });
}

}  // namespace korvid
