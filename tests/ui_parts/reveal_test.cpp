// Revealing a path: the freedesktop FileManager1 call on a private D-Bus bus with a
// stand-in file manager, and the fallback of opening the folder.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/test_util.h"
#include "ui/glue/platform.h"

namespace korvid {
namespace {

// Answers ShowItems like a file manager would, and remembers what it was asked.
class StandInFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> calls;
    QStringList startup_ids;

public slots:
    // The object is registered with ExportScriptableSlots, so without Q_SCRIPTABLE this slot could
    // not be called over the bus.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startup_id) {
        calls.push_back(uris);
        startup_ids.push_back(startup_id);
    }
};

// A private session bus for the test, ended with it.
struct PrivateBus {
    PrivateBus() {
        // With --nofork the daemon stays this QProcess, so killing it ends the bus. It prints its
        // address on descriptor 1, the standard output read below.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        // On failure the address stays empty, which SetUp checks.
        if (!daemon.waitForStarted(5000)) return;
        testing::wait_until([this] { return daemon.canReadLine(); }, 5000);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Qt keeps connections by name for the whole process. Without this, the next test asking
        // for "client" would get the old connection, to a bus that is gone.
        for (const auto& name : names) QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    QDBusConnection connect(const QString& name) {
        names << name;
        return QDBusConnection::connectToBus(address, name);
    }
    QProcess daemon;
    QString address;
    QStringList names;
};

struct RevealTest : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs without a bus.
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        // The opener only records the URL, so nothing is really opened on the desktop.
        client = std::make_unique<DesktopServices>(bus.connect("client"),
                                                   [this](const QUrl& url) { opened.push_back(url); });
    }
    // Declared first and so destroyed last: the client goes before its connection is closed.
    PrivateBus bus;
    std::unique_ptr<DesktopServices> client;
    std::vector<QUrl> opened;
};

TEST_F(RevealTest, AnAwkwardPathArrivesAsOneUriAndNothingElseHappens) {
    // A second connection to the same bus, so the call travels over D-Bus as it would to another
    // program.
    QDBusConnection service = bus.connect("file-manager");
    StandInFileManager fm;
    // The object comes before the name, so whoever finds the service finds its object too.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fm, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

    QTemporaryDir dir;
    // Spaces, a leading dash, shell characters and UTF-8 in one name. The literal is split before
    // "de" because those letters are hex digits and would be read as part of the \xB8 escape.
    const QString folder = dir.path() + QString::fromUtf8("/-rf my \xC3\xBCnic\xC3\xB8" "de; $(echo no)");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/notes.desktop";
    QFile(file).open(QIODevice::WriteOnly);

    client->reveal_path(file);
    ASSERT_TRUE(testing::wait_until([&] { return !fm.calls.isEmpty(); }));
    // Fatal checks, since the lines below index the first call and its first item.
    ASSERT_EQ(fm.calls.size(), 1);
    ASSERT_EQ(fm.calls[0].size(), 1);
    const QUrl got(fm.calls[0][0]);
    EXPECT_EQ(got.scheme(), "file");
    EXPECT_EQ(got.toLocalFile(), file);
    EXPECT_FALSE(fm.calls[0][0].contains(' '));  // encoded, one item
    // Leaves time for a fallback that would come after the call.
    testing::spin(50);
    EXPECT_TRUE(opened.empty());  // the file was neither opened nor run
}

TEST_F(RevealTest, WithoutAFileManagerTheFolderIsOpened) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/run-me.sh";
    QFile(file).open(QIODevice::WriteOnly);
    // Nobody on this private bus owns the file manager's name, so the call cannot be answered and
    // the folder is opened instead.
    client->reveal_path(file);
    ASSERT_TRUE(testing::wait_until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(dir.path())});  // its folder, never the file

    // Emptied so that the next wait cannot end on the earlier entry.
    opened.clear();
    client->reveal_path(dir.path());  // a folder opens itself
    ASSERT_TRUE(testing::wait_until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(dir.path())});
}

TEST(Reveal, NoBusOpensTheFolderAtOnce) {
    std::vector<QUrl> opened;
    // Nothing listens at this address, so the connection is not connected.
    DesktopServices services(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nobus"),
                             [&](const QUrl& url) { opened.push_back(url); });
    services.reveal_path("/tmp");
    // Checked without waiting: with no bus there is no reply to wait for, and the opener has run
    // before reveal_path returns.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/tmp")});
    QDBusConnection::disconnectFromBus("nobus");
}

TEST(Reveal, OpenUrlGoesToTheOpener) {
    std::vector<QUrl> opened;
    DesktopServices services(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nobus2"),
                             [&](const QUrl& url) { opened.push_back(url); });
    // Needs no bus either: the URL reaches the opener unchanged and within the call.
    services.open_url(QUrl("https://example.com"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.com")});
    QDBusConnection::disconnectFromBus("nobus2");
}

}  // namespace
}  // namespace korvid

#include "reveal_test.moc"
