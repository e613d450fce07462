// The whole update as korvid runs it: a driver program checks a feed on the
// loopback server, installs the update over a fake AppImage and quits; the
// relaunch then starts the new AppImage, a script that reports what it got.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <sstream>

#include "test_server.h"

namespace korvid {
namespace {

using korvid::testing::read_file;
using korvid::testing::sha512_base64;
using korvid::testing::TestServer;
using korvid::testing::write_file;
namespace fs = std::filesystem;

// The new version: lists its open descriptors (from a subshell, which opens
// the listing's file itself, so the shell's own descriptors stay as they came),
// then writes the marker in one rename.
const char* kNewAppImage = R"(#!/bin/sh
(ls -l /proc/$$/fd) > "$MARKER_DIR/fds.tmp"
{ echo "relaunch=$KORVID_RELAUNCH"; date +%s%N; } > "$MARKER_DIR/marker.tmp"
mv "$MARKER_DIR/fds.tmp" "$MARKER_DIR/fds"
mv "$MARKER_DIR/marker.tmp" "$MARKER_DIR/marker"
)";

TEST(UpdateEndToEnd, CheckInstallQuitRelaunch) {
    TestServer server;
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    // A folder name a shell line would trip over.
    const std::string app_dir = root + "/apps $(touch pwned) 'q\"";
    fs::create_directories(app_dir);
    const std::string appimage = app_dir + "/korvid.AppImage";
    write_file(appimage, "#!/bin/sh\necho old\n");
    fs::permissions(appimage, fs::perms(0700));
    fs::create_directories(root + "/home");
    fs::create_directories(root + "/marker");

    server.put("dl/korvid.AppImage", kNewAppImage);
    server.put(
        "feed/latest-linux.json", R"({"version":"0.2.4","notes":"n","files":[{"url":"../dl/korvid.AppImage",
        "sha512":")" + sha512_base64(kNewAppImage) +
                                      R"(","arch":"x64"}]})");

    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(root + "/home"));
    env.insert("TMPDIR", QString::fromStdString(root + "/tmp"));
    env.insert("APPIMAGE", QString::fromStdString(appimage));
    env.insert("KORVID_UPDATE_URL", QString::fromStdString(server.url("/feed/")));
    env.insert("MARKER_DIR", QString::fromStdString(root + "/marker"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("KORVID_UPDATE_AUTOINSTALL");
    env.remove("KORVID_RELAUNCH");
    driver.setProcessEnvironment(env);
    driver.setWorkingDirectory(QString::fromStdString(root));
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(KORVID_UPDATE_DRIVER,
                 {QString::fromStdString(root + "/state"), QString::fromStdString(root + "/driver-end")});
    ASSERT_TRUE(driver.waitForFinished(90'000));
    const std::string out = driver.readAllStandardOutput().toStdString();
    ASSERT_EQ(driver.exitCode(), 0) << out << driver.readAllStandardError().toStdString();
    EXPECT_THAT(out, ::testing::StartsWith("Checking\nAvailable 0.2.4\nDownloading 0\n"));
    EXPECT_THAT(out, ::testing::EndsWith("quit\n"));

    // The AppImage holds the new bytes, executable, and nothing is left beside it.
    EXPECT_EQ(read_file(appimage), kNewAppImage);
    struct stat st {};
    ASSERT_EQ(stat(appimage.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(app_dir)) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"korvid.AppImage"});
    EXPECT_FALSE(fs::exists(root + "/pwned"));
    EXPECT_FALSE(fs::exists(app_dir + "/pwned"));

    // The new version starts once the driver has ended.
    QElapsedTimer wait;
    wait.start();
    while (!fs::exists(root + "/marker/marker") && wait.elapsed() < 20'000) QThread::msleep(50);
    ASSERT_TRUE(fs::exists(root + "/marker/marker"));
    std::istringstream marker(read_file(root + "/marker/marker"));
    std::string relaunch_line, started_ns;
    std::getline(marker, relaunch_line);
    std::getline(marker, started_ns);
    EXPECT_EQ(relaunch_line, "relaunch=" + appimage);
    const long long driver_end = std::stoll(read_file(root + "/driver-end"));
    EXPECT_GE(std::stoll(started_ns), driver_end);

    // It inherited nothing but 0-2 (the shell reading the script holds the
    // script itself open, which the relaunch did not hand over).
    std::istringstream fds(read_file(root + "/marker/fds"));
    int listed = 0;
    for (std::string line; std::getline(fds, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const std::string before = line.substr(0, arrow);
        const std::string fd = before.substr(before.rfind(' ') + 1);
        const std::string target = line.substr(arrow + 4);
        ++listed;
        if (fd == "0" || fd == "1" || fd == "2") continue;
        EXPECT_EQ(target, appimage) << "descriptor " << fd << " was inherited: " << line;
    }
    EXPECT_GE(listed, 3);
}

}  // namespace
}  // namespace korvid
