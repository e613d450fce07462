// Saves that fail say why until one succeeds, and a damaged store that was moved
// aside is named with where it went; the store made in its place keeps its mode.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "common/test_util.h"
#include "model/store_file.h"

namespace korvid {
namespace {

namespace fs = std::filesystem;
using korvid::testing::slurp;
using korvid::testing::spit;

int mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What is at `p` without following a link.
std::string what_is_at(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
    return "file: " + slurp(p);
}

// A tmpfs of a few pages mounted at `at`, filled to the last byte; empty when the
// sandbox cannot mount one.
struct FullDisk {
    explicit FullDisk(const fs::path& at) : where(at) {
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return;
        mounted = true;
    }
    ~FullDisk() {
        if (mounted) ::umount2(where.c_str(), MNT_DETACH);
    }
    // Takes every free block with one file.
    void fill() {
        std::ofstream out(where / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1024 && out; ++i) out.write(block.data(), std::streamsize(block.size()));
        out.close();
    }
    fs::path where;
    bool mounted = false;
};

TEST(SaveFailure, EveryFailedSaveIsKeptUntilTheNextGoodOne) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    FullDisk disk(root / "small");

    struct Case {
        const char* what;
        fs::path dir;                    // the state folder
        std::function<void()> make;      // sets the failure up
        std::string reason;              // the system's words
        std::optional<fs::path> target;  // where the link at the store ends
        std::function<void()> mend;      // what the user does so that saving works again
        bool old_store = false;          // a store was there before: it stays untouched
    };
    const fs::path dir = root / "cfg" / "korvid";
    const fs::path store = dir / kStoreFileName;
    std::vector<Case> cases = {
        {"a link into a missing folder", dir,
         [&] { fs::create_symlink(root / "gone" / kStoreFileName, store); }, "No such file or directory",
         root / "gone" / kStoreFileName, [&] { fs::create_directories(root / "gone"); }},
        {"a link loop", dir,
         [&] {
             fs::create_symlink(dir / "loop", store);
             fs::create_symlink(store, dir / "loop");
         },
         "Too many levels of symbolic links", std::nullopt,
         [&] {
             fs::remove(store);
             fs::remove(dir / "loop");
         }},
        {"a state folder whose parent is a file", root / "plain" / "korvid",
         [&] { spit(root / "plain", "x"); }, "Not a directory", std::nullopt,
         [&] { fs::remove(root / "plain"); }},
    };
    if (disk.mounted)
        cases.push_back({"a full disk", disk.where / "korvid",
                         [&] {
                             spit(disk.where / "korvid" / kStoreFileName, "old");
                             disk.fill();
                         },
                         "No space left on device", std::nullopt, [&] { fs::remove(disk.where / "filler"); },
                         true});
    else
        std::fprintf(stderr, "no tmpfs can be mounted here: the full-disk case is left out\n");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        const fs::path file = c.dir / kStoreFileName;
        const std::string before = what_is_at(file);
        StoreSaver saver(c.dir);
        EXPECT_FALSE(saver.failure());

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(saver.save_now(StoreData{}));
        EXPECT_FALSE(saver.save_now(StoreData{})) << "a later change tries again";
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("could not save: ", 0), 0u) << err;
        ASSERT_TRUE(saver.failure());
        EXPECT_EQ(saver.failure()->file, file);
        EXPECT_EQ(saver.failure()->reason, c.reason) << saver.failure()->error.format_chain();
        EXPECT_EQ(saver.failure()->link_target, c.target);
        EXPECT_EQ(what_is_at(file), before) << "the old store stays as it was";
        if (c.old_store) {
            EXPECT_EQ(before, "file: old");
        }

        c.mend();
        EXPECT_TRUE(saver.save_now(StoreData{}));
        EXPECT_FALSE(saver.failure()) << "a good save clears it";
        EXPECT_EQ(slurp(c.target ? *c.target : file), StoreData::to_json(StoreData{}));
    }
}

TEST(SaveFailure, StoreMadeInPlaceOfADamagedOneKeepsItsMode) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    const fs::path dir = root / "korvid";
    const fs::path store = dir / kStoreFileName;
    const std::string damaged = "{\"workspaces\": [";
    const mode_t saved_mask = ::umask(022);
    struct Case {
        int mode;
        mode_t mask;
        bool linked;  // the store is a link; the file it ends at is the damaged one
        int kept;     // the mode of the new store
    };
    const Case cases[] = {
        {0600, 022, false, 0600},
        {0640, 022, false, 0640},
        {0644, 077, false, 0644},
        {0600, 002, true, 0600},
        {0660, 077, true, 0660},
        // One its owner could not read: the new one can be read again.
        {0200, 022, false, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.linked ? " linked" : ""));
        fs::remove_all(root / "dotfiles");
        fs::remove_all(dir);
        const fs::path damaged_file = c.linked ? root / "dotfiles" / kStoreFileName : store;
        spit(damaged_file, damaged);
        fs::create_directories(dir);
        if (c.linked) fs::create_symlink(damaged_file, store);
        ::chmod(damaged_file.c_str(), mode_t(c.mode));
        ::umask(c.mask);

        ::testing::internal::CaptureStderr();
        LoadedStore loaded = load_store_in(dir);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded.moved_aside);
        EXPECT_FALSE(loaded.save_blocked);
        EXPECT_EQ(loaded.moved_aside->file, store);
        const fs::path broken = damaged_file.parent_path() / kBrokenFileName;
        EXPECT_EQ(loaded.moved_aside->now, broken);
        // A file its owner may not read is damaged as far as korvid is concerned (but not for root).
        const bool readable = (c.mode & 0400) || ::geteuid() == 0;
        EXPECT_EQ(loaded.moved_aside->why,
                  readable ? "syntax error while parsing value - unexpected end of input; expected '[', '{', "
                             "or a literal at line 1 column 17"
                           : "Permission denied");
        if (readable) {
            EXPECT_EQ(slurp(broken), damaged);
        }

        StoreSaver saver(dir);
        saver.set_first_mode(loaded.moved_aside->mode);
        ASSERT_TRUE(saver.save_now(StoreData{}));
        EXPECT_EQ(mode_of(damaged_file), c.kept) << "not the umask's " << (0666 & ~c.mask);
        EXPECT_EQ(c.linked, fs::is_symlink(store));
    }
    ::umask(saved_mask);

    // The second read of a start finds nothing to move aside and says nothing of it.
    EXPECT_FALSE(load_store_in(dir).moved_aside);
}

}  // namespace
}  // namespace korvid
