// Installing a verified download over the AppImage (without the relaunch,
// which the end-to-end test covers). These run as any user; the failures are
// made with folders where files should be, so they also fail for root.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "test_server.h"
#include "updater/install.h"

namespace korvid::updater {
namespace {

using korvid::testing::read_file;
using korvid::testing::write_file;
namespace fs = std::filesystem;

// The file to replace reaches install_over_appimage through the APPIMAGE variable and not as an
// argument, so the fixture points that variable at a file in its own temporary folder. The
// environment belongs to the whole process, so these tests cannot run side by side in threads.
class UpdateInstall : public ::testing::Test {
public:
    void SetUp() override {
        const char* old = std::getenv("APPIMAGE");
        // An absent variable is kept apart from an empty one, so that TearDown can unset it
        // instead of setting it to "".
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        appimage_ = dir() + "/korvid.AppImage";
        write_file(appimage_, "old version");
        // The mode differs from the 0755 an install leaves, so the tests can tell an untouched
        // file from a replaced one by its mode too.
        chmod(appimage_.c_str(), 0700);
        setenv("APPIMAGE", appimage_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("APPIMAGE", saved_->c_str(), 1);
        else
            unsetenv("APPIMAGE");
    }
    std::string dir() const { return tmp_.path().toStdString(); }
    std::string staging() const { return dir() + "/.korvid.AppImage.update"; }

    // A downloaded file with these bytes, opened as the download leaves it.
    DownloadedUpdate downloaded(const std::string& bytes) {
        fs::create_directories(dir() + "/dl");
        DownloadedUpdate d;
        d.path = dir() + "/dl/update.AppImage";
        // O_EXCL below refuses a file that exists, and a test may call this more than once in the
        // same folder.
        fs::remove(d.path);
        d.fd.reset(::open(d.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // The write leaves the descriptor's offset at the end of the file, so an install has to
        // read from the start and not from where the descriptor stands.
        EXPECT_EQ(::write(d.fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        return d;
    }

    mode_t mode_of(const std::string& path) const {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits, so a
        // comparison with 0755 also shows that no special bit is set.
        return st.st_mode & 07777;
    }

    QTemporaryDir tmp_;
    std::string appimage_;
    std::optional<std::string> saved_;
};

TEST_F(UpdateInstall, ReplacesTheAppImageWithTheHashedBytes) {
    // A plain file left at the staging path must not stop the next install.
    write_file(staging(), "leftover of an earlier attempt");
    DownloadedUpdate d = downloaded("new version");
    // Whatever happens to the path after hashing, the descriptor's bytes are installed.
    fs::remove(d.path);
    // Removing the path only takes the name away; the open descriptor still reaches the old bytes.
    // The new file under the same name shows which of the two was read.
    write_file(d.path, "something else");

    ASSERT_TRUE(install_over_appimage(d).ok());
    EXPECT_EQ(read_file(appimage_), "new version");
    // The mode is set by the install: it comes neither from the old AppImage (0700) nor from the
    // download (0600).
    EXPECT_EQ(mode_of(appimage_), 0755u);
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_TRUE(fs::exists(d.path));  // the download stays where it was
}

// Writing through the link would change the victim, so its unchanged text is the proof.
TEST_F(UpdateInstall, ALinkAtTheStagingPathIsNeverFollowed) {
    const std::string victim = dir() + "/victim";
    write_file(victim, "precious");
    fs::create_symlink(victim, staging());
    ASSERT_TRUE(install_over_appimage(downloaded("new version")).ok());
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_EQ(read_file(appimage_), "new version");
    // symlink_status looks at the link itself, whereas a plain exists follows it and would call a
    // dangling link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging())));
}

TEST_F(UpdateInstall, FailuresLeaveTheAppImageAndNoStaging) {
    struct Row {
        const char* name;
        std::function<void(UpdateInstall&)> arrange;
        std::string error;  // {dir} stands for the AppImage's folder
        // False only where the row itself puts something else in the AppImage's place, so there is
        // no old file to compare.
        bool appimage_untouched = true;
    };
    const std::vector<Row> rows = {
        {"APPIMAGE unset", [](UpdateInstall&) { unsetenv("APPIMAGE"); },
         "korvid is not running as an AppImage, so it cannot update itself: download the new version"},
        {"APPIMAGE empty", [](UpdateInstall&) { setenv("APPIMAGE", "", 1); },
         "korvid is not running as an AppImage, so it cannot update itself: download the new version"},
        {"root", [](UpdateInstall&) { setenv("APPIMAGE", "/", 1); }, "the AppImage has no folder"},
        {"dot-dot", [](UpdateInstall& t) { setenv("APPIMAGE", (t.dir() + "/..").c_str(), 1); },
         "the AppImage has no name"},
        {"staging is a folder",
         [](UpdateInstall& t) {
             // With a file inside, the folder cannot be removed by a plain unlink or rmdir, so the
             // staging path stays taken and the install ends with "File exists".
             fs::create_directory(t.staging());
             write_file(t.staging() + "/inside", "x");
         },
         "korvid cannot write in {dir}: move the AppImage to a folder you own: File exists"},
        {"folder missing",
         [](UpdateInstall& t) { setenv("APPIMAGE", (t.dir() + "/gone/korvid.AppImage").c_str(), 1); },
         "korvid cannot write in {dir}/gone: move the AppImage to a folder you own: No such file or "
         "directory"},
        {"AppImage is a folder",
         [](UpdateInstall& t) {
             fs::remove(t.appimage_);
             fs::create_directory(t.appimage_);
             write_file(t.appimage_ + "/inside", "x");
         },
         "could not replace the AppImage: Is a directory", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh AppImage and variable, because the row before may have changed
        // either one.
        SetUp();
        row.arrange(*this);
        std::string expected = row.error;
        if (auto at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, dir());
        Status s = install_over_appimage(downloaded("new version"));
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().format_chain(), expected);
        if (row.appimage_untouched) {
            EXPECT_EQ(read_file(appimage_), "old version");
            EXPECT_EQ(mode_of(appimage_), 0700u);
        }
        // Where the row made a folder at the staging path, it is still there after the failure; in
        // the other rows nothing may be left.
        if (!fs::is_directory(staging())) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(staging())));
        }
        // Tidy for the next row.
        fs::remove_all(staging());
        // The last row leaves a folder here, which remove_all clears with its contents; a path
        // that is already gone is no error.
        fs::remove_all(appimage_);
        TearDown();
    }
}

TEST_F(UpdateInstall, ARelativeNameInstallsInTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir());
    setenv("APPIMAGE", "korvid.AppImage", 1);
    Status s = install_over_appimage(downloaded("new version"));
    // The old folder is restored before the ASSERT, which would leave the test on failure with the
    // process still in the temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(s.ok()) << s.error().format_chain();
    EXPECT_EQ(read_file(appimage_), "new version");
    EXPECT_FALSE(fs::exists(staging()));
}

}  // namespace
}  // namespace korvid::updater
