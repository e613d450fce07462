// A main window of everyday narrow sizes (half a screen, a small laptop) with the
// sidebar shown: every settings control can be scrolled to, seen whole and used; a
// long status wraps and keeps its buttons in view; the header keeps the layout's name
// readable; and an update that this run cannot get offers no button that does nothing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "common/test_util.h"
#include "common/window_pointer.h"
#include "model/store_file.h"
#include "settings_page/settings_fixture.h"
#include "ui/panes/layout_picker.h"
#include "ui/panes/parked_view.h"
#include "ui/parts/controls.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/settings/settings_layouts.h"

namespace korvid {
namespace {

using testing::SettingsPageTest;
using testing::wait_until;
using testing::WindowPointer;

class NarrowWindowTest : public SettingsPageTest {
protected:
    void resize_main(int width, int height = 600) {
        MainWindow* w = app->main_windows().front();
        w->resize(width, height);
        render();
        ASSERT_EQ(w->width(), width);
        QWidget* sidebar = w->findChild<QWidget*>("sidebar");
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(sidebar->isVisible());
    }

    QScrollArea* content() { return page()->content(); }

    // Scrolls the page to the widget as a person would and says why it cannot be seen
    // whole there (empty when it can): it must lie inside every widget it sits in, up to
    // the visible part of the page.
    std::string hidden_part(QWidget* w) {
        content()->ensureWidgetVisible(w, 0, 0);
        render();
        if (!w->isVisible()) return "not shown";
        // Scrolled sideways, it must be where a person can scroll: with the scroll bar shown.
        const QScrollBar* sideways = content()->horizontalScrollBar();
        if (sideways->value() != 0 && !sideways->isVisible())
            return "only reached by a sideways scroll without a bar";
        QWidget* viewport = content()->viewport();
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect in_p(w->mapTo(p, QPoint(0, 0)), w->size());
            if (!p->rect().contains(in_p)) {
                const QRect r = in_p;
                return QStringLiteral("%1,%2 %3x%4 outside %5 (%6x%7)")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(p->objectName().isEmpty() ? p->metaObject()->className() : p->objectName())
                    .arg(p->width())
                    .arg(p->height())
                    .toStdString();
            }
            if (p == viewport) return {};
        }
        return "not in the page";
    }

    // Every text of the shown section is at least as wide as its first word would
    // need... and more: at least 120 px or its whole one-line width, so no text is
    // squeezed into a column of single words.
    void expect_texts_readable() {
        for (QLabel* l : content()->widget()->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(page()) || l->text().isEmpty()) continue;
            const int one_line = QFontMetrics(l->font()).horizontalAdvance(l->text());
            EXPECT_GE(l->width(), std::min(one_line, 120)) << l->text().toStdString();
        }
    }
};

// Every control of every section, at 700 px (with the sidebar, the page gets 460) and at
// 950 px: scrolled to, it lies whole inside the visible page.
TEST_F(NarrowWindowTest, EveryControlOfEverySectionCanBeReachedAndSeen) {
    set_about_link_addresses_for_test({"https://example.org/", "mailto:hello@example.org",
                                       "https://example.org/in", "https://example.org/ig",
                                       "https://example.org/git", "https://example.org/rate"});
    qputenv("APPIMAGE", "/opt/korvid.AppImage");
    start_with({"main"});
    state().store.settings.terminal.font = FontChoice::Custom;
    state().update_status = UpdateStatus::Available{"9.1.0", ""};
    struct Section {
        int index;
        std::vector<QString> ids;
    };
    auto ids = [](const char* name, int n) {
        std::vector<QString> out;
        for (int k = 0; k < n; ++k) out.push_back(element_id(name, std::size_t(k)));
        return out;
    };
    auto join = [](std::vector<std::vector<QString>> parts) {
        std::vector<QString> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<Section> sections = {
        {0, join({ids("theme", 3), {"maximized"}})},
        {1, join({ids("font", 3),
                  {"field-box-custom_font"},
                  ids("size", 2),
                  ids("height", 2),
                  ids("cursor", 3),
                  {"blink"},
                  ids("scrollback", 5),
                  {"field-box-shell", "field-box-start_directory", "choose-dir", "copy-select",
                   "suggestions"}})},
        {2, {"restore", "auto-color"}},
        {3, join({ids("interval", 3), ids("unit", 2), {"on-top", "sb-cpu", "sb-ram", "sb-disk", "sb-net"}})},
        {4, {"auto-check", "version-text", "update-status", "check-now", "install-now"}},
        {6,
         {"l-web", "l-mail", "l-linkedin", "l-instagram", "l-git", "l-rate", "show-store", "reset-settings"}},
    };
    for (int width : {700, 950}) {
        resize_main(width);
        for (const Section& s : sections) {
            state().settings_section = std::uint8_t(s.index);
            state().notify();
            render();
            ASSERT_EQ(page()->shown_section(), s.index);
            for (const QString& id : s.ids) {
                SCOPED_TRACE(id.toStdString() + " at " + std::to_string(width) + " px");
                QWidget* w = find(id);
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(hidden_part(w), "");
            }
            expect_texts_readable();
        }
        // The reset confirmation's buttons, once asked for.
        click("reset-settings");
        for (const char* id : {"reset-yes", "reset-no"}) {
            SCOPED_TRACE(std::string(id) + " at " + std::to_string(width) + " px");
            ASSERT_NE(find(id), nullptr);
            EXPECT_EQ(hidden_part(find(id)), "");
        }
        expect_texts_readable();
        click("reset-no");
    }
    qunsetenv("APPIMAGE");
}

// At 700 px a switch at the right edge of the Terminal section is scrolled to and
// clicked where it is painted; the change reaches the store file.
TEST_F(NarrowWindowTest, ATerminalSwitchAtTheRightEdgeIsChangedByAClick) {
    start_with({"main"}, 1);
    resize_main(700);
    const bool before = settings().terminal.suggestions;
    QWidget* sw = find("suggestions");
    ASSERT_NE(sw, nullptr);
    ASSERT_EQ(hidden_part(sw), "");
    // The page needs no sideways scrolling at this width.
    EXPECT_EQ(content()->horizontalScrollBar()->maximum(), 0);
    WindowPointer::click(sw);
    render();
    EXPECT_EQ(settings().terminal.suggestions, !before);
    ASSERT_TRUE(wait_until([&] {
        auto loaded = load_store_in(state_dir);
        return loaded.data.settings.terminal.suggestions == !before;
    }));
    // A scrollback chip, the widest control of the section, is clicked the same way.
    QWidget* chip = find("scrollback:4");
    ASSERT_EQ(hidden_part(chip), "");
    WindowPointer::click(chip);
    render();
    EXPECT_EQ(settings().terminal.scrollback, 200000u);
}

// A failed check's long message, with an address no line can hold, wraps within the
// page: "Check now" stays in view and works, and the row's texts stay readable.
TEST_F(NarrowWindowTest, AFailedCheckWrapsAndKeepsCheckNowInView) {
    start_with({"main"}, 4);
    int checks = 0;
    state().update_hooks.check = [&](const std::atomic<bool>&) {
        ++checks;
        return UpdateCheckResult(std::optional<UpdateInfo>());
    };
    const std::string message =
        "could not reach the update server: https://updates.example.org/korvid/channels/stable/"
        "latest-linux-x86_64.json?cache=1765990000: Host updates.example.org not found";
    for (int width : {700, 950, 1280}) {
        SCOPED_TRACE(std::to_string(width) + " px");
        resize_main(width, 600);
        state().update_status = UpdateStatus::Failed{message};
        state().notify();
        render();
        auto* status = find<WrapText>("update-status");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text().toStdString(), "The check did not work: " + message);
        EXPECT_GT(status->lines_at(status->width()).size(), 1);
        EXPECT_GE(status->height(), status->heightForWidth(status->width()));
        for (const char* id : {"update-status", "check-now", "auto-check", "version-text"})
            EXPECT_EQ(hidden_part(find(id)), "") << id;
        EXPECT_EQ(content()->horizontalScrollBar()->maximum(), 0);
        expect_texts_readable();
        const int before = checks;
        WindowPointer::click(find("check-now"));
        ASSERT_TRUE(wait_until([&] { return checks == before + 1; }));
        ASSERT_TRUE(wait_until([&] { return state().update_status.is<UpdateStatus::UpToDate>(); }));
    }
}

// ---------------------------------------------------------------- the header

// With a long workspace name the title gives way: the layout button shows its whole
// label for every layout, with the sidebar shown and hidden.
TEST_F(NarrowWindowTest, TheHeaderKeepsTheLayoutNameWhole) {
    std::vector<Workspace> list = {
        // As long as a name can be (60 characters), of wide letters.
        testing::workspace("ws1", std::string(60, 'W'), "main", {testing::pane("p1")})};
    write_workspaces(list);
    start();
    MainWindow* w = app->main_windows().front();
    for (bool sidebar_hidden : {false, true}) {
        if (sidebar_hidden) state().sidebar_hidden.insert("main");
        state().notify();
        w->resize(790, 600);
        render();
        ASSERT_EQ(w->width(), 790);
        for (LayoutKind kind :
             {LayoutKind::Auto, LayoutKind::Columns, LayoutKind::Rows, LayoutKind::Grid, LayoutKind::Quarters,
              LayoutKind::MainLeft, LayoutKind::MainRight, LayoutKind::MainTop}) {
            state().workspace_mut("ws1")->layout = kind;
            state().notify();
            render();
            auto* label = w->findChild<ElidedLabel*>("layout-button-label");
            ASSERT_NE(label, nullptr);
            SCOPED_TRACE(label->text().toStdString() + (sidebar_hidden ? ", sidebar hidden" : ""));
            EXPECT_TRUE(label->fits()) << label->width();
            EXPECT_EQ(label->shown_text(), label->text());
            auto* title = w->findChild<ElidedLabel*>("panes-title");
            ASSERT_NE(title, nullptr);
            EXPECT_FALSE(title->fits());
            EXPECT_GT(title->width(), 0);
            QWidget* header = w->findChild<QWidget*>("panes-header");
            QWidget* button = w->findChild<QWidget*>("layout-button");
            EXPECT_TRUE(header->rect().contains(QRect(button->mapTo(header, QPoint(0, 0)), button->size())));
        }
    }
}

// ---------------------------------------------------------------- the update offer

// "Download" is offered only where it does something: in an AppImage (it installs)
// and where the build has the product's page (it opens it). Elsewhere the banner and
// the Updates page say how the new version is got, and the banner keeps "Later".
TEST_F(NarrowWindowTest, DownloadIsOfferedOnlyWhereItDoesSomething) {
    start_with({"main"}, 4);
    std::vector<std::string> pages;
    int installs = 0;
    state().update_hooks.open_page = [&](const std::string& url) { pages.push_back(url); };
    state().update_hooks.install = [&](const UpdateInfo&, const ProgressCell&, const std::atomic<bool>&) {
        ++installs;
        return Status(Error("stopped by the test"));
    };
    struct Case {
        const char* appimage;  // null: unset
        std::optional<std::string> page;
        bool download;
        const char* banner;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"/opt/korvid.AppImage", std::nullopt, true, "korvid 9.1.0 is available.",
         "Version 9.1.0 is available."},
        {"/opt/korvid.AppImage", "https://example.org/korvid", true, "korvid 9.1.0 is available.",
         "Version 9.1.0 is available."},
        {nullptr, "https://example.org/korvid", true, "korvid 9.1.0 is available.",
         "Version 9.1.0 is available."},
        {"", "https://example.org/korvid", true, "korvid 9.1.0 is available.", "Version 9.1.0 is available."},
        {nullptr, "", false, "korvid 9.1.0 is available. Update it the way you installed korvid.",
         "Version 9.1.0 is available. Update it the way you installed korvid."},
        {"", "", false, "korvid 9.1.0 is available. Update it the way you installed korvid.",
         "Version 9.1.0 is available. Update it the way you installed korvid."},
    };
    MainWindow* w = app->main_windows().front();
    auto in_window = [&](const char* id) { return w->findChild<QWidget*>(id); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appimage ? c.appimage : "(unset)") + " / " + c.page.value_or("(none)"));
        if (c.appimage)
            qputenv("APPIMAGE", c.appimage);
        else
            qunsetenv("APPIMAGE");
        state().update_hooks.product_page = c.page;
        UpdateInfo info;
        info.version = "9.1.0";
        info.url = "https://example.invalid/k.AppImage";
        state().pending_update = info;
        state().update_status = UpdateStatus::Available{"9.1.0", ""};
        state().notify();
        render();
        auto* banner = w->findChild<UpdateBanner*>("update-banner");
        ASSERT_NE(banner, nullptr);
        ASSERT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->text().toStdString(), c.banner);
        EXPECT_EQ(in_window("update-now")->isVisible(), c.download);
        EXPECT_TRUE(in_window("update-later")->isVisible());
        EXPECT_EQ(find<QLabel>("update-status")->text().toStdString(), c.status);
        EXPECT_EQ(find("install-now")->isVisible(), c.download);
        if (c.download) {
            const std::size_t opened = pages.size();
            const int installed = installs;
            WindowPointer::click(in_window("update-now"));
            render();
            // It did something: the page opened, or an install began.
            if (c.appimage && *c.appimage) {
                ASSERT_TRUE(wait_until([&] { return installs == installed + 1; }));
                ASSERT_TRUE(wait_until([&] { return !state().update_install_running(); }));
            } else {
                EXPECT_EQ(pages.size(), opened + 1);
                EXPECT_EQ(pages.back(), *c.page);
            }
            continue;
        }
        WindowPointer::click(in_window("update-later"));
        render();
        EXPECT_TRUE(state().update_status.is<UpdateStatus::Idle>());
        EXPECT_FALSE(banner->isVisible());
    }
    qunsetenv("APPIMAGE");
    EXPECT_EQ(pages.size(), 2u);
}

}  // namespace
}  // namespace korvid
