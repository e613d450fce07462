// What Qt draws for korvid takes korvid's theme: korvid started as it starts for a user
// (run_app with the dark theme in its store), then its menu bar and menus, the processes
// window's scroll bar and the folder prompt are read back as pixels, in the dark theme and
// again after the theme changed to light. A run of its own: the application's style and
// palette stay changed for the rest of the process.
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "app_fixture.h"
#include "theme/appearance.h"
#include "theme/global_theme.h"
#include "ui/glue/platform.h"
#include "ui/glue/settings_glue.h"
#include "ui/monitors/processes_view.h"
#include "ui/parts/colors.h"

namespace korvid::testing {
namespace {

// The mean lightness (0 to 1) of an image's pixels.
double mean_lightness(const QImage& image) {
    double sum = 0;
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++n) sum += image.pixelColor(x, y).lightnessF();
    return n ? sum / double(n) : 0;
}

// What the area of child shows inside its window (parents' backgrounds included).
QImage shown(QWidget* child) {
    QWidget* top = child->window();
    return top->grab(QRect(child->mapTo(top, QPoint(0, 0)), child->size())).toImage();
}

QFileDialog* folder_prompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

struct ApplicationLook : AppFixture {
    void TearDown() override {
        if (app) {
            for (auto& [kind, w] : state().popouts) delete w.data();
        }
        AppFixture::TearDown();
    }
};

TEST_F(ApplicationLook, QtsOwnControlsTakeTheThemeAndFollowItsChanges) {
    const QPalette desktop = QApplication::palette();
    write_workspaces({workspace("ws1", "One", "main", {pane("p1")})},
                     [](StoreData& d) { d.settings.appearance.theme = ThemeMode::Dark; });
    app = run_app();
    ASSERT_TRUE(app);
    ASSERT_FALSE(app->main_windows().empty());
    MainWindow* window = app->main_windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const Theme dark = current_theme();
    ASSERT_TRUE(dark.dark);
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    // "System" still asks the desktop (here Qt's light default), not korvid's own dark palette,
    // when no portal answers.
    if (!QDBusConnection::sessionBus().isConnected()) {
        EXPECT_EQ(window_appearance(), PlatformAppearance::from_window_color(desktop.color(QPalette::Window)));
    }

    // The menu bar: its empty right end shows the window background.
    QMenuBar* bar = window->menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() - 4, bar->height() / 2), qcolor(dark.background));
    // A menu opened from it.
    QMenu* menu = bar->actions().front()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(wait_until([&] { return menu->isVisible(); }));
    EXPECT_LT(mean_lightness(menu->grab().toImage()), 0.3);
    menu->hide();

    // The processes window's scroll bar, over a list longer than the window.
    app->run_action(ActionId::PopOutProcesses);
    ASSERT_TRUE(state().popouts.count(PopOutKind::Processes));
    QWidget* processes = state().popouts.at(PopOutKind::Processes);
    ASSERT_NE(processes, nullptr);
    auto* view = dynamic_cast<ProcessesView*>(processes);
    ASSERT_NE(view, nullptr);
    std::vector<ProcessSample> many;
    for (uint32_t i = 0; i < 60; ++i) many.push_back(ProcessSample{"p" + std::to_string(i), 1000, i + 1, 0.0f});
    view->apply_process_list(many);
    auto* area = processes->findChild<QScrollArea*>("process-rows");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(wait_until([&] { return area->verticalScrollBar()->isVisible(); }));
    EXPECT_LT(mean_lightness(shown(area->verticalScrollBar())), 0.3);

    // The folder prompt.
    platform_services().prompt_folder(window, "Choose a folder", [](QString) {});
    ASSERT_TRUE(wait_until([] { return folder_prompt() != nullptr; }));
    QFileDialog* prompt = folder_prompt();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    EXPECT_LT(mean_lightness(prompt->grab().toImage()), 0.3);

    // The light theme, chosen on the settings page, reaches all of them.
    on_theme_choice_click(state(), ThemeMode::Light);
    const Theme light = current_theme();
    ASSERT_FALSE(light.dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), qcolor(light.background));
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() - 4, bar->height() / 2), qcolor(light.background));
    EXPECT_GT(mean_lightness(prompt->grab().toImage()), 0.7);
    EXPECT_GT(mean_lightness(shown(area->verticalScrollBar())), 0.7);
    prompt->reject();

}

}  // namespace
}  // namespace korvid::testing
