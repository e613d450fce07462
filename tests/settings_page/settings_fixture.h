#pragma once
// A running korvid with the settings page registered as start-up registers it, its
// windows at 1200 x 800 with the page open; controls are found by their element ids
// and clicked where a person would click them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "common/test_util.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/panes/panes_view.h"
#include "ui/settings/about_links.h"
#include "ui/settings/settings_page.h"
#include "ui/text_input/text_input.h"
#include "windows/app_fixture.h"

namespace korvid::testing {

class SettingsPageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        rec = std::make_shared<RecordingPlatformServices>();
        set_platform_services(rec);
        qunsetenv("APPIMAGE");
        register_settings_page();
    }
    void TearDown() override {
        set_settings_page_hook({});
        set_about_link_addresses_for_test({});
        set_platform_services(nullptr);
        AppFixture::TearDown();
    }

    // Starts korvid with the given windows (one workspace with one pane each) and
    // opens the settings page in all of them.
    void start_with(const std::vector<std::string>& windows, std::uint8_t section = 0) {
        std::vector<Workspace> list;
        int n = 0;
        for (const auto& w : windows) {
            ++n;
            list.push_back(testing::workspace("ws" + std::to_string(n), "Work " + std::to_string(n), w,
                                              {testing::pane("p" + std::to_string(n))}));
        }
        write_workspaces(list);
        start();
        ASSERT_EQ(window_ids_shown().size(), windows.size());
        for (MainWindow* w : app->main_windows()) {
            w->resize(1200, 800);
            state().settings_open[w->window_id()] = true;
        }
        state().settings_section = section;
        state().notify();
        render();
    }

    // Lets every window render (its root view renders once per turn after a change).
    void render() {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(0);
            QCoreApplication::processEvents();
        }
    }

    void activate(const std::string& window) {
        for (MainWindow* w : app->main_windows())
            if (w->window_id() == window) {
                w->activateWindow();
                QApplication::setActiveWindow(w);
                ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            }
    }

    SettingsPage* page(const std::string& window = "main") {
        for (MainWindow* w : app->main_windows())
            if (w->window_id() == window) return w->findChild<SettingsPage*>();
        return nullptr;
    }

    template <class W = QWidget>
    W* find(const QString& id, const std::string& window = "main") {
        return page(window)->findChild<W*>(id);
    }

    // A click as a person makes it: the window becomes current at the press.
    void click(const QString& id, const std::string& window = "main", bool then_render = true) {
        QWidget* w = find(id, window);
        ASSERT_NE(w, nullptr) << id.toStdString();
        state().current_window = window;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        if (then_render) render();
    }

    TextInput* field(const std::string& id, const std::string& window = "main") {
        for (MainWindow* w : app->main_windows())
            if (w->window_id() == window) return w->root()->settings_input(id);
        return nullptr;
    }

    const Settings& settings() { return state().store.settings; }
    bool saving() { return state().save_task.active(); }

    std::shared_ptr<RecordingPlatformServices> rec;
};

}  // namespace korvid::testing
