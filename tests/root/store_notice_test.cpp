// A store korvid cannot read and must not write over: the window says so, naming
// the file and the reason, for the whole run, and nothing is written over the file
// however much the user changes.
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ui/panes/pane_texts.h"
#include "ui/panes/store_notice.h"
#include "ui/parts/element_id.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

namespace fs = std::filesystem;

// What is at `p` without following a link, and what it holds when it is a small file.
std::string describe(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "dir";
    if (st.st_size > 4096) return "file of " + std::to_string(st.st_size) + " bytes";
    return "file: " + slurp(p);
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class StoreNoticeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        use_shell_script("quiet-shell.sh", "#!/bin/sh\nexec sleep 60\n");
    }
    void TearDown() override {
        if (!read_only.empty()) fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
        AppFixture::TearDown();
    }
    StoreNotice* notice(const std::string& window_id = "main") {
        return find_element<StoreNotice>(app->main_window(window_id), "store-notice");
    }
    fs::path store() const { return state_dir / kStoreFileName; }

    fs::path read_only;  // a folder made read-only by the test, given back its write bit after it
};

TEST_F(StoreNoticeTest, StoreThatMustNotBeWrittenOverIsNamedInTheWindowAndLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string said;  // what the window says after the file's name
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"a FIFO", [this] { ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0); },
         "is a FIFO, not a regular file, so korvid leaves it untouched."},
        {"a link to a device", [this] { fs::create_symlink("/dev/zero", store()); },
         "is a link to /dev/zero, which is a character device, not a regular file, so korvid leaves it "
         "untouched."},
        {"a file over 64 MiB",
         [this] {
             std::ofstream(store()) << "{}";
             fs::resize_file(store(), kMaxStoreBytes + 1);  // sparse: costs no disk
         },
         "is larger than 64 MiB, so korvid leaves it untouched."},
        // The superuser may write into a read-only folder: there every name for a
        // moved-aside store is taken instead.
        {"a damaged store that cannot be moved aside",
         [this, root] {
             std::ofstream(store()) << "{\"workspaces\": [";
             if (root) {
                 for (int n = 0; n < 1000; ++n)
                     std::ofstream(store().string() + ".broken" + (n ? "." + std::to_string(n) : "")) << "0";
             } else {
                 read_only = state_dir;
                 fs::permissions(state_dir, fs::perms::owner_write, fs::perm_options::remove);
             }
         },
         std::string("is damaged and could not be moved aside (") +
             (root ? "every name for it is taken" : "Permission denied") +
             "), so korvid leaves it untouched. Reading it failed: syntax error while parsing value - "
             "unexpected end of input; expected '[', '{', or a literal at line 1 column 17."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!read_only.empty()) fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
        read_only.clear();
        delete app.data();
        fs::remove_all(state_dir);
        fs::create_directories(state_dir);
        c.make();
        const std::string before = describe(store());
        const std::vector<std::string> names = names_in(state_dir);

        ::testing::internal::CaptureStderr();
        start();
        settle();
        StoreNotice* shown = notice();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        const std::string expected = std::string(kStoreNoticeTitle) + " " + store().string() + " " + c.said;
        EXPECT_EQ(shown->text().toStdString(), expected);
        EXPECT_EQ(shown->toolTip().toStdString(), expected);
        // It sits between the header and the body, across the main area.
        EXPECT_GT(shown->width(), 300);
        EXPECT_GT(shown->height(), 0);

        // The user works on: a new terminal by its button, a new workspace, a rename.
        QWidget* new_terminal = find_element(app->main_window("main"), "new-terminal");
        ASSERT_TRUE(new_terminal);
        QTest::mouseClick(new_terminal, Qt::LeftButton);
        state().new_workspace();
        state().rename_workspace(state().workspaces().back().id, "Kept only in memory");
        settle();
        EXPECT_TRUE(notice()->isVisible()) << "the notice stays for the whole run";
        spin(2 * kSaveDelayMs);
        app->shutdown();  // the store is written at quit, when it may be
        ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(describe(store()), before);
        EXPECT_EQ(names_in(state_dir), names) << "nothing written beside it";
    }
}

TEST_F(StoreNoticeTest, NoNoticeWhileTheStoreIsSaved) {
    // A readable store, and a damaged one that is moved aside: both are saved.
    write_workspaces({workspace("w1", "Work", "main", {pane("p1")})});
    start();
    settle();
    ASSERT_TRUE(notice());
    EXPECT_FALSE(notice()->isVisible());
    delete app.data();

    std::ofstream(store()) << "{\"workspaces\": [";
    ::testing::internal::CaptureStderr();
    start();
    settle();
    ::testing::internal::GetCapturedStderr();
    // Only the word of where the damaged store went, which the user may close.
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_TRUE(notice()->closable());
    EXPECT_EQ(notice()->text().toStdString().rfind(kMovedAsideTitle, 0), 0u);
    state().rename_workspace(state().workspaces().front().id, "Saved");
    ASSERT_TRUE(wait_until([&] { return read_store().is_object(); }, 10000));
    EXPECT_EQ(slurp(state_dir / kBrokenFileName), "{\"workspaces\": [");
}

// A small tmpfs at `at`, for a store on a disk that fills up; not mounted when the
// sandbox allows no mount.
struct SmallDisk {
    explicit SmallDisk(const fs::path& at) : where(at) {
        fs::create_directories(at);
        mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(where.c_str(), MNT_DETACH);
    }
    void fill() const {
        std::ofstream out(where / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1024 && out; ++i) out.write(block.data(), std::streamsize(block.size()));
    }
    fs::path where;
    bool mounted = false;
};

TEST_F(StoreNoticeTest, FailingSavesAreSaidInEveryWindowUntilOneSucceeds) {
    struct Case {
        const char* what;
        std::function<void()> make;  // after the store is written: what makes saving fail
        std::function<void()> mend;  // what makes it work again
        std::string said;            // the words after the lead
        fs::path saved_to;           // where the good save lands
    };
    std::unique_ptr<SmallDisk> disk;
    const fs::path gone = root_dir / "gone";
    std::vector<Case> cases = {
        {"a link into a missing folder",
         [&] {
             fs::remove(store());
             fs::create_symlink(gone / kStoreFileName, store());
         },
         [&] { fs::create_directories(gone); },
         store().string() + " (a link to " + (gone / kStoreFileName).string() +
             ") could not be written: No such file or directory. korvid tries again with every change.",
         gone / kStoreFileName},
        {"a full disk", [&] { disk->fill(); }, [&] { fs::remove(state_dir / "filler"); },
         store().string() + " could not be written: No space left on device. korvid tries again with every "
                            "change.",
         store()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete app.data();
        disk.reset();
        fs::remove_all(state_dir);
        if (std::string(c.what) == "a full disk") {
            disk = std::make_unique<SmallDisk>(state_dir);
            if (!disk->mounted) {
                std::fprintf(stderr, "no tmpfs can be mounted here: the full-disk case is left out\n");
                continue;
            }
        }
        write_workspaces({workspace("w1", "One", "main", {pane("p1")})});
        c.make();
        const std::string before = describe(store());
        start();
        app->open_main_window("w2");
        settle();
        ASSERT_EQ(window_ids_shown(), (std::vector<std::string>{"main", "w2"}));
        const std::string first = state().workspaces().front().id;

        ::testing::internal::CaptureStderr();
        state().rename_workspace(first, "Renamed");
        EXPECT_TRUE(
            wait_until([&] { return notice("main")->isVisible() && notice("w2")->isVisible(); }, 5000));
        settle();
        for (const char* window : {"main", "w2"}) {
            EXPECT_EQ(notice(window)->text().toStdString(), std::string(kSaveFailedTitle) + " " + c.said);
            EXPECT_FALSE(notice(window)->closable()) << "it goes only with a good save";
        }
        EXPECT_EQ(describe(store()), before) << "the old store stays as it was";

        // A narrow window wraps the notice and keeps the header's buttons in view.
        MainWindow* main = app->main_window("main");
        main->resize(700, 600);
        settle();
        QWidget* new_terminal = find_element(main, "new-terminal");
        ASSERT_TRUE(new_terminal);
        EXPECT_LE(new_terminal->mapTo(main, QPoint(new_terminal->width(), 0)).x(), main->width());
        QLabel* words = find_element<QLabel>(notice(), "store-notice-text");
        ASSERT_TRUE(words);
        EXPECT_GE(notice()->height(), 2 * words->fontMetrics().height()) << "the text wraps, nothing is cut";
        EXPECT_LE(notice()->mapTo(main, QPoint(notice()->width(), 0)).x(), main->width());

        // Still failing, a later change tries again; once saving works the notice goes.
        state().rename_workspace(first, "Again");
        spin(2 * kSaveDelayMs);
        EXPECT_TRUE(notice()->isVisible());
        c.mend();
        state().rename_workspace(first, "Saved at last");
        EXPECT_TRUE(
            wait_until([&] { return !notice("main")->isVisible() && !notice("w2")->isVisible(); }, 5000));
        ::testing::internal::GetCapturedStderr();
        EXPECT_NE(slurp(c.saved_to).find("Saved at last"), std::string::npos);
    }
    delete app.data();
}

TEST_F(StoreNoticeTest, DamagedStoreMovedAsideIsSaidUntilClosedAndItsModeIsKept) {
    fs::create_directories(state_dir);
    std::ofstream(store()) << "{\"workspaces\": [";
    ::chmod(store().c_str(), 0600);
    const mode_t saved_mask = ::umask(022);
    ::testing::internal::CaptureStderr();
    start();
    ::testing::internal::GetCapturedStderr();
    app->open_main_window("w2");
    settle();
    const std::string said =
        std::string(kMovedAsideTitle) + " The damaged file " + store().string() + " is now " +
        store().string() +
        ".broken, and korvid started afresh. Reading it failed: syntax error while parsing "
        "value - unexpected end of input; expected '[', '{', or a literal at line 1 "
        "column 17.";
    for (const char* window : {"main", "w2"}) {
        ASSERT_TRUE(notice(window));
        EXPECT_TRUE(notice(window)->isVisible()) << window;
        EXPECT_EQ(notice(window)->text().toStdString(), said);
    }

    // Closed in one window, it is gone in all.
    QWidget* close = find_element(app->main_window("w2"), "store-notice-close");
    ASSERT_TRUE(close);
    ASSERT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_FALSE(notice("main")->isVisible());
    EXPECT_FALSE(notice("w2")->isVisible());

    // The fresh store is as private as the damaged one was.
    state().rename_workspace(state().workspaces().front().id, "Fresh");
    ASSERT_TRUE(wait_until([&] { return read_store().is_object(); }, 5000));
    ::umask(saved_mask);
    struct stat st {};
    ASSERT_EQ(::stat(store().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(slurp(state_dir / kBrokenFileName), "{\"workspaces\": [");

    // The next start reads the fresh store and says nothing.
    delete app.data();
    start();
    settle();
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(state().workspaces().front().name, "Fresh");
}

TEST(StoreNoticeText, NamesTheFileWithTheHomeFolderShort) {
    struct Case {
        std::string file, home, want;
    };
    const Case cases[] = {
        {"/home/ana/.config/korvid/korvid-native.json", "/home/ana", "~/.config/korvid/korvid-native.json"},
        {"/home/ana/.config/korvid/korvid-native.json", "/home/ana/", "~/.config/korvid/korvid-native.json"},
        {"/home/anabel/korvid-native.json", "/home/ana", "/home/anabel/korvid-native.json"},
        {"/srv/korvid/korvid-native.json", "/home/ana", "/srv/korvid/korvid-native.json"},
        {"/srv/korvid/korvid-native.json", "/", "/srv/korvid/korvid-native.json"},
        {"/srv/korvid/korvid-native.json", "", "/srv/korvid/korvid-native.json"},
    };
    for (const Case& c : cases) {
        const SaveBlock block{c.file, "is larger than 64 MiB", {}, Error("x")};
        EXPECT_EQ(store_notice_text(block, c.home),
                  c.want + " is larger than 64 MiB, so korvid leaves it untouched.")
            << c.file << " with home " << c.home;
    }
    // A damaged store says what reading it found, after the rest.
    const SaveBlock damaged{"/home/ana/.config/korvid/korvid-native.json",
                            "is damaged and could not be moved aside (Permission denied)",
                            "unexpected end of input at line 1 column 17", Error("x")};
    EXPECT_EQ(
        store_notice_text(damaged, "/home/ana"),
        "~/.config/korvid/korvid-native.json is damaged and could not be moved aside (Permission denied), "
        "so korvid leaves it untouched. Reading it failed: unexpected end of input at line 1 column 17.");
}

}  // namespace
}  // namespace korvid::testing
