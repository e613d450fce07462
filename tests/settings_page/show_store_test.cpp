// "Show in folder" through the desktop services: a stand-in file manager on a
// private D-Bus bus sees the folder before the store file exists and the file
// afterwards; nothing is opened.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QTest>

#include "common/test_util.h"
#include "ui/glue/platform.h"
#include "ui/panes/panes_view.h"
#include "ui/settings/settings_page.h"
#include "windows/app_fixture.h"

namespace korvid {
namespace {

// Takes the place of the desktop's file manager. The class info gives the D-Bus interface name
// that callers address, and each call is kept as one list of URIs, so the test can check both how
// many calls came and what they carried.
class StandInFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> calls;

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { calls.push_back(uris); }
};

// Gives each test its own message bus, so nothing reaches the user's session bus or real file
// manager.
class ShowStore : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // With --nofork the daemon stays this QProcess child, so kill() in TearDown ends the bus
        // itself. The address is printed on stdout, where readLine() picks it up.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus.waitForStarted(5000));
        ASSERT_TRUE(testing::wait_until([this] { return bus.canReadLine(); }));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        register_settings_page();
    }
    void TearDown() override {
        // The installed services hold a callback that refers to a local of the test body, which is
        // gone by now, so they are replaced before the app is torn down. Both named connections
        // are closed while the bus still runs.
        set_settings_page_hook({});
        set_platform_services(nullptr);
        AppFixture::TearDown();
        QDBusConnection::disconnectFromBus("settings-client");
        QDBusConnection::disconnectFromBus("settings-fm");
        bus.kill();
        bus.waitForFinished(2000);
    }
    QProcess bus;
    QString address;
};

TEST_F(ShowStore, RevealsTheFolderBeforeTheFirstSaveThenTheFile) {
    QDBusConnection service = QDBusConnection::connectToBus(address, "settings-fm");
    StandInFileManager fm;
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/FileManager1", &fm, QDBusConnection::ExportScriptableSlots));
    // The object is registered before the name, so whoever finds the name on the bus also finds
    // the object behind it.
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    std::vector<QUrl> opened;
    set_platform_services(
        std::make_shared<DesktopServices>(QDBusConnection::connectToBus(address, "settings-client"),
                                          [&](const QUrl& u) { opened.push_back(u); }));

    start();
    // No store yet: the save start-up scheduled would write one behind the test's back.
    state().save_task.cancel();
    std::filesystem::remove(state_dir / "korvid-native.json");
    state().settings_open["main"] = true;
    state().settings_section = 6;
    state().notify();
    auto* page = testing::wait_until([&] { return app->main_windows().front()->findChild<SettingsPage*>(); })
                     ? app->main_windows().front()->findChild<SettingsPage*>()
                     : nullptr;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testing::wait_until([&] { return page->findChild<QWidget*>("show-store") != nullptr; }));
    QWidget* button = page->findChild<QWidget*>("show-store");
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    ASSERT_TRUE(testing::wait_until([&] { return fm.calls.size() == 1; }));
    ASSERT_EQ(fm.calls[0].size(), 1);
    EXPECT_EQ(QUrl(fm.calls[0][0]).toLocalFile().toStdString(), state_dir.string());

    // The same button is clicked again without reopening the page: the target cannot have been
    // fixed when the page was built.
    ASSERT_TRUE(write_store(state_dir, state().store).ok());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    ASSERT_TRUE(testing::wait_until([&] { return fm.calls.size() == 2; }));
    EXPECT_EQ(QUrl(fm.calls[1][0]).toLocalFile().toStdString(), (state_dir / "korvid-native.json").string());
    // Leaves time for a late call to the opener, which would otherwise slip past the check.
    QTest::qWait(50);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace korvid

#include "show_store_test.moc"
