// What the desktop knows korvid by: the names its desktop entry is matched with, and the
// brand icon on every kind of window korvid opens.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

#include "resources/pop_out_kind.h"
#include "ui/glue/platform.h"
#include "ui/monitors/pop_out.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

QString source_file(const QString& relative) {
    return qEnvironmentVariable("KORVID_SOURCE_DIR") + "/" + relative;
}

// The keys of the desktop entry's [Desktop Entry] group.
std::map<QString, QString> desktop_entry() {
    std::map<QString, QString> keys;
    QFile f(source_file("resources/desktop/korvid.desktop"));
    if (!f.open(QIODevice::ReadOnly)) return keys;
    bool in_entry = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith('[')) in_entry = line == "[Desktop Entry]";
        const qsizetype eq = line.indexOf('=');
        if (in_entry && eq > 0) keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

TEST(ApplicationIdentity, NamesMatchTheDesktopEntry) {
    set_up_application_identity();
    std::map<QString, QString> entry = desktop_entry();
    ASSERT_FALSE(entry.empty()) << "no desktop entry at "
                                << source_file("resources/desktop/korvid.desktop").toStdString();
    // Wayland's app id is the desktop file name; it names the entry's file.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "korvid");
    // On X11 the windows' class is the application name; the entry claims that class.
    EXPECT_EQ(entry["StartupWMClass"], QGuiApplication::applicationName());
    // The entry's icon is the file installed as <name>.svg.
    EXPECT_EQ(entry["Icon"] + ".svg", "korvid.svg");
    EXPECT_TRUE(QFile::exists(source_file("assets/brand/" + entry["Icon"] + ".svg")));
}

class WindowIcons : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        set_up_application_identity();
    }
};

TEST_F(WindowIcons, EveryKindOfWindowShowsTheBrandIcon) {
    const QIcon brand = QApplication::windowIcon();
    ASSERT_FALSE(brand.isNull());
    // Drawn from the embedded brand image: the front card's colour in the middle.
    const QImage drawn = brand.pixmap(48, 48).toImage();
    ASSERT_EQ(drawn.size(), QSize(48, 48));
    const QColor middle = drawn.pixelColor(24, 24);
    EXPECT_GT(middle.alpha(), 200);
    EXPECT_GT(middle.blue(), middle.red());
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "a transparent corner";

    start();
    std::vector<std::pair<std::string, QWidget*>> windows = {{"main window", app->main_window("main")}};
    for (int k = 0; k <= int(PopOutKind::Processes); ++k) {
        const auto kind = PopOutKind(k);
        open_pop_out(state(), kind);
        windows.push_back({"pop-out " + std::string(pop_out_name(kind)), state().popouts[kind].data()});
    }
    DesktopServices().prompt_folder(app->main_window("main"), "Choose", {});
    windows.push_back({"folder prompt", app->main_window("main")->findChild<QFileDialog*>("folder-prompt")});

    // A second korvid on the same store shows its refusal in a window of its own.
    StoreLock::Outcome held = StoreLock::acquire(state_dir);
    ASSERT_EQ(held.kind, StoreLock::Outcome::Held);
    EXPECT_EQ(run_app(), nullptr);
    QWidget* refusal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "already-running") refusal = w;
    windows.push_back({"already running", refusal});

    for (auto& [name, window] : windows) {
        SCOPED_TRACE(name);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return window->isVisible(); }));
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowIcon().cacheKey(), brand.cacheKey());
        ASSERT_NE(window->windowHandle(), nullptr);
        // What the platform is told to show.
        EXPECT_FALSE(window->windowHandle()->icon().isNull());
        EXPECT_EQ(window->windowHandle()->icon().cacheKey(), brand.cacheKey());
    }
    delete refusal;
    for (auto& [kind, window] : state().popouts) delete window.data();
}

}  // namespace
}  // namespace korvid::testing
