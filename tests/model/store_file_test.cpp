/*
 * Runs loading, saving, debouncing and locking of the store against real files and checks what is
 * on disk afterwards. The fixture points the environment into a temporary folder, so load_store(),
 * which takes no path, and the calls that are given dir() work on the same place. A typical test
 * puts a file, link or folder at store(), loads it, passes the outcome on to write_store or a
 * StoreSaver, and compares bytes, modes and folder listings. Umask, file size limit, signal
 * handler and environment belong to the whole process, so a test that changes one puts it back for
 * those that follow.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QObject>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "common/test_util.h"
#include "model/store_file.h"
#include "model/text_limits.h"

namespace korvid {
namespace {

namespace fs = std::filesystem;
using korvid::testing::slurp;
using korvid::testing::spit;

// Sorted because directory_iterator gives entries in no particular order, while the tests compare
// whole lists. It throws when the folder is missing, so an empty result means a folder that exists
// and holds nothing.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Points XDG_CONFIG_HOME and HOME into a fresh temporary folder for one test.
class StoreFileTest : public ::testing::Test {
protected:
    // Remembers the old values before overwriting them. Neither the config nor the home folder is
    // created here, so tests can check whether the code under test makes them.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        saved_xdg_ = getenv_or_null("XDG_CONFIG_HOME");
        saved_home_ = getenv_or_null("HOME");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
    }
    // The environment outlives the fixture; without this, later tests in the process would be
    // pointed at a folder that is already deleted.
    void TearDown() override {
        restore("XDG_CONFIG_HOME", saved_xdg_);
        restore("HOME", saved_home_);
    }
    // Has to match what state_dir() derives from the XDG_CONFIG_HOME set above, since tests write
    // here and then call load_store(), which finds the folder by itself.
    fs::path dir() const { return root_ / "config" / "korvid"; }
    fs::path store() const { return dir() / kStoreFileName; }
    // An empty store folder, and none of the folders the link cases point into.
    void start_over_with_links() const {
        // remove_all deletes a link without following it, so clearing the store folder leaves the
        // link targets behind; their folders are removed separately.
        fs::remove_all(dir());
        fs::remove_all(root_ / "dotfiles");
        fs::remove_all(root_ / "middle");
        fs::create_directories(dir());
    }

    // Copies the text, because the pointer from getenv may become invalid at the next setenv. An
    // unset variable gives nullopt and stays distinct from one set to an empty string.
    static std::optional<std::string> getenv_or_null(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    // A variable that was unset before is removed again, not left behind as an empty one.
    static void restore(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }

    // Owns the folder on disk and deletes it together with the fixture.
    QTemporaryDir tmp_;
    fs::path root_;
    std::optional<std::string> saved_xdg_, saved_home_;
};

// Well-formed JSON that still counts as damaged: the theme names are lower case, so `Dark` is an
// unknown variant.
const char* const kDamaged = R"({"settings": {"appearance": {"theme": "Dark"}}})";

// The font size 20 and the workspace id `wold` serve as markers: a load that returns them took its
// data from the older edition's file.
std::string legacy_doc() {
    return R"({"settings": {"terminal": {"fontSize": 20}},
               "workspaces": {"workspaces": [{"id": "wold", "name": "Old"}], "activeByWindow": {}}})";
}

// A relative XDG_CONFIG_HOME is treated as if it were unset, and the folder under HOME is used.
// Otherwise the store's place would depend on the working directory.
TEST_F(StoreFileTest, StateDirFollowsXdgOnlyWhenAbsolute) {
    EXPECT_EQ(state_dir(), dir());
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(state_dir(), root_ / "home" / ".config" / "korvid");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(state_dir(), root_ / "home" / ".config" / "korvid");
}

// Loading alone must not even create the state folder; that is left to the first write.
TEST_F(StoreFileTest, NoStoreGivesDefaultsAndWritesNothing) {
    auto loaded = load_store();
    EXPECT_EQ(loaded.data, StoreData{});
    EXPECT_FALSE(loaded.save_blocked);
    EXPECT_FALSE(fs::exists(dir()));
}

// Loading passes the settings through normalisation: font size 100 comes down to 32, and version 1
// becomes 2 with optionAsMeta switched off on the way.
TEST_F(StoreFileTest, StoreSettingsComeBackNormalised) {
    spit(store(), R"({"settings": {"version": 1, "terminal": {"fontSize": 100, "optionAsMeta": true}}})");
    auto loaded = load_store();
    EXPECT_EQ(loaded.data.settings.terminal.font_size, 32.0);
    EXPECT_FALSE(loaded.data.settings.terminal.option_as_meta);
    EXPECT_EQ(loaded.data.settings.version, 2u);
}

// Three kinds of damage: an unknown value in valid JSON, text after the document, and a byte order
// mark before it. The three files are moved aside one after the other, and the name gets a number
// as soon as the plain `.broken` is taken.
TEST_F(StoreFileTest, DamagedStoresAreMovedAsideAndNeverReplaceEachOther) {
    const std::vector<std::string> damaged = {kDamaged, "{} trailing", "\xEF\xBB\xBF{}"};
    const std::vector<std::string> targets = {"korvid-native.json.broken", "korvid-native.json.broken.1",
                                              "korvid-native.json.broken.2"};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        spit(store(), damaged[i]);
        ::testing::internal::CaptureStderr();
        auto loaded = load_store();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.data, StoreData{});
        EXPECT_FALSE(loaded.save_blocked);
        // The store's name is free after the move, which is why save_blocked stays empty: a later
        // save has nothing to overwrite.
        EXPECT_FALSE(fs::exists(store()));
        // rfind with position 0 can match at the start only, so a result of 0 means that the text
        // begins with the given string.
        EXPECT_EQ(
            err.rfind("could not read the store, moved it to " + (dir() / targets[i]).string() + ": ", 0), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Read back after the last move, so that a later file landing on an earlier one would be
    // noticed.
    for (std::size_t i = 0; i < damaged.size(); ++i) EXPECT_EQ(slurp(dir() / targets[i]), damaged[i]);
}

// The first load moves the damaged store aside, so the second one finds no store at all. Both have
// to reach the older edition's file, or two readers in one start would work with different data.
TEST_F(StoreFileTest, DamagedStoreFallsBackToOlderEdition) {
    spit(store(), kDamaged);
    spit(dir() / kLegacyStoreFileName, legacy_doc());
    ::testing::internal::CaptureStderr();
    auto first = load_store();   // the theme's read
    auto second = load_store();  // the application state's read
    ::testing::internal::GetCapturedStderr();
    for (const auto* loaded : {&first, &second}) {
        ASSERT_TRUE(loaded->data.workspaces);
        EXPECT_EQ(loaded->data.workspaces->workspaces.at(0).id, "wold");
        EXPECT_EQ(loaded->data.settings.terminal.font_size, 20.0);
    }
    EXPECT_EQ(slurp(dir() / kBrokenFileName), kDamaged);
    EXPECT_EQ(slurp(dir() / kLegacyStoreFileName), legacy_doc());
}

TEST_F(StoreFileTest, OlderEditionIsImportedOnlyWithoutAStore) {
    spit(dir() / kLegacyStoreFileName, legacy_doc());
    // The import happens in memory; the store itself appears with the write_store below, and the
    // older file keeps its bytes.
    auto loaded = load_store();
    ASSERT_TRUE(loaded.data.workspaces);
    ASSERT_TRUE(write_store(dir(), loaded.data).ok());
    EXPECT_EQ(slurp(dir() / kLegacyStoreFileName), legacy_doc());

    StoreData changed = loaded.data;
    changed.workspaces->workspaces.at(0).name = "New";
    ASSERT_TRUE(write_store(dir(), changed).ok());
    // Both files exist now. The older one still says `Old`, so `New` proves that the store takes
    // precedence.
    EXPECT_EQ(load_store().data.workspaces->workspaces.at(0).name, "New");

    // An unreadable older file is left alone and the defaults are used.
    fs::remove(store());
    // With the store gone, the older file is consulted again. Unlike a damaged store, it is not
    // renamed when it cannot be parsed.
    spit(dir() / kLegacyStoreFileName, "{");
    EXPECT_EQ(load_store().data, StoreData{});
    EXPECT_EQ(slurp(dir() / kLegacyStoreFileName), "{");
    EXPECT_FALSE(fs::exists(dir() / kBrokenFileName));
}

TEST_F(StoreFileTest, WriteReplacesTheStoreAndLeavesNoTemporaryFile) {
    StoreData d;
    d.pane_cwds["p1"] = "/tmp";
    ASSERT_TRUE(write_store(dir(), d).ok());  // creates the missing folders
    EXPECT_EQ(slurp(store()), StoreData::to_json(d));
    d.pane_cwds["p2"] = "/srv";
    ASSERT_TRUE(write_store(dir(), d).ok());
    EXPECT_EQ(slurp(store()), StoreData::to_json(d));
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});
    struct stat st {};
    ASSERT_EQ(::stat(store().c_str(), &st), 0);
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // umask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The permission bits of a file, or -1 when it cannot be read.
int mode_of(const fs::path& p) {
    // stat follows links, so for a linked store this gives the mode of the file at the end. The
    // mask 07777 keeps the set-id and sticky bits as well.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Shows modes the way chmod takes them: 0600 comes out as "0600", where std::to_string would give
// 384.
std::string octal(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04o", n);
    return buf;
}

TEST_F(StoreFileTest, SaveKeepsTheModeOfTheStoreItReplaces) {
    // A umask that would give a new file another mode than each of these.
    const mode_t saved_mask = ::umask(022);
    // Under umask 022 a new file would get 0644, which is not in the list. 0660 and 0664 hold a
    // group write bit that this umask strips from newly created files, so the mode must be set
    // explicitly. 0400 shows that a store its owner may not write can still be replaced.
    for (const int mode : {0600, 0640, 0660, 0664, 0400, 0604}) {
        SCOPED_TRACE("mode " + octal(mode));
        fs::remove_all(dir());
        spit(store(), "{}");
        // chmod ignores the umask, so the starting mode is exactly the one listed.
        ASSERT_EQ(::chmod(store().c_str(), mode_t(mode)), 0);
        StoreData d;
        d.pane_cwds["p1"] = "/private/notes";
        ASSERT_TRUE(write_store(dir(), d).ok());
        EXPECT_EQ(slurp(store()), StoreData::to_json(d));
        EXPECT_EQ(mode_of(store()), mode);
        // And it stays so save after save.
        d.pane_cwds["p2"] = "/srv";
        ASSERT_TRUE(write_store(dir(), d).ok());
        EXPECT_EQ(mode_of(store()), mode);
        EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});
    }

    // Through a link the mode of the file it ends at is kept; the link stays a link.
    fs::remove_all(dir());
    fs::create_directories(dir());
    const fs::path target = root_ / "dotfiles" / "korvid.json";
    // The target gets 0600, while a file made fresh under umask 022 would have 0644; the check
    // below can therefore tell a kept mode from a default one.
    spit(target, "{}");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink(target, store());
    ASSERT_TRUE(write_store(dir(), StoreData{}).ok());
    EXPECT_TRUE(fs::is_symlink(store()));
    EXPECT_EQ(mode_of(target), 0600);
    EXPECT_EQ(slurp(target), StoreData::to_json(StoreData{}));

    // A new store follows the umask.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE("umask " + octal(int(mask)));
        // The old store has to go first, or its mode would be kept and the umask would have no
        // effect. The three masks then give 0644, 0600 and 0664.
        fs::remove_all(dir());
        ::umask(mask);
        ASSERT_TRUE(write_store(dir(), StoreData{}).ok());
        EXPECT_EQ(mode_of(store()), int(0666 & ~mask));
    }
    ::umask(saved_mask);
}

TEST_F(StoreFileTest, FailedWritesReportAndKeepTheOldStore) {
    // The store's name is taken by a folder: the rename fails, the temporary goes.
    fs::create_directories(store() / "inside");
    // A file cannot be renamed over a folder, so the save gets as far as its last step and then
    // fails. The listing below shows that the temporary file was cleaned up.
    StoreSaver saver(dir());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saver.save_now(StoreData{}));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not save: rename ", 0), 0u) << err;
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});

    // The state folder cannot be created: one line per attempt.
    spit(root_ / "file", "x");
    // The parent of this state folder is a regular file, so creating the folder fails on both
    // calls. This failure may pass, so it is tried and reported anew each time, unlike a blocked
    // store, which is reported once.
    StoreSaver nowhere(root_ / "file" / "korvid");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(nowhere.save_now(StoreData{}));
    EXPECT_FALSE(nowhere.save_now(StoreData{}));
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(err.rfind("could not save: create ", 0), 0u) << err;

    // Writing the text fails half-way (file size limit): the old store stays whole.
    fs::remove_all(store());
    spit(store(), "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead and the code under test can report it.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered, so the process may raise it again. 64 bytes are less than
    // the text of a default store, which makes the write stop part-way.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Status st = write_store(dir(), StoreData{});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    // Checked after limit and handler are restored: a failing ASSERT leaves the test at once and
    // would otherwise keep the 64-byte limit in force for the rest of the run.
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.error().format_chain().find("write "), std::string::npos) << st.error().format_chain();
    EXPECT_EQ(slurp(store()), "old");
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});
}

TEST_F(StoreFileTest, StoreThatCannotBeMovedAsideIsNeverOverwritten) {
    // Every name for a moved-aside store is taken.
    spit(dir() / kBrokenFileName, "0");
    // Takes `.broken.1` to `.broken.999`; with the plain `.broken` above that makes 1000 names,
    // after which the search for a free one gives up.
    for (int n = 1; n < 1000; ++n)
        spit(dir() / (std::string(kBrokenFileName) + "." + std::to_string(n)), "0");
    spit(store(), kDamaged);
    auto loaded = load_store();
    ASSERT_TRUE(loaded.save_blocked);
    EXPECT_EQ(loaded.save_blocked->file, store());
    EXPECT_EQ(loaded.save_blocked->reason,
              "is damaged and could not be moved aside (every name for it is taken)");
    // The detail points into the document: column 44 of kDamaged is the closing quote of "Dark".
    EXPECT_EQ(
        loaded.save_blocked->detail,
        "settings.appearance.theme: unknown variant `Dark`, expected one of `system`, `light`, `dark` at "
        "line 1 column 44");
    EXPECT_EQ(loaded.data, StoreData{});
    EXPECT_EQ(slurp(dir() / kBrokenFileName), "0");

    // Passing save_blocked on is what protects the damaged file. The saver then refuses to write,
    // and of the two attempts below just the first prints a line.
    StoreSaver saver(dir(), loaded.save_blocked);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saver.save_now(StoreData{}));
    EXPECT_FALSE(saver.save_now(StoreData{}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not save: the store " + store().string(), 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(slurp(store()), kDamaged);
}

// Ten changes in quick succession end in one write that holds the last of them.
TEST_F(StoreFileTest, BurstOfChangesIsWrittenOnce) {
    QObject owner;
    StoreSaver saver(dir());
    StoreData state;
    Task save_task;
    int writes = 0;
    for (int i = 0; i < 10; ++i) {
        state.pane_cwds["p"] = "/change/" + std::to_string(i);
        // Assigning the new task has to cancel the one still pending. The callback takes `state`
        // by reference, so it writes what the state holds when the timer fires, here `/change/9`.
        save_task = debounced_save(&owner, [&] {
            ++writes;
            saver.save_now(state);
        });
        // The pause must stay shorter than kSaveDelayMs, or a save would fire between two changes
        // and the count would exceed one.
        testing::spin(30);
    }
    ASSERT_TRUE(testing::wait_until([&] { return writes > 0; }, 10000));
    testing::spin(2 * kSaveDelayMs);  // a stray second timer would have fired by now
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(load_store().data.pane_cwds.at("p"), "/change/9");
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});
}

TEST_F(StoreFileTest, PendingSaveDiesWithItsOwner) {
    Task save_task;
    int writes = 0;
    {
        // The owner is destroyed at the end of this block while save_task lives on outside it. The
        // callback must therefore be dropped because of the owner, not because the task handle
        // went away.
        QObject owner;
        save_task = debounced_save(&owner, [&] { ++writes; });
        EXPECT_TRUE(save_task.active());
    }
    testing::spin(2 * kSaveDelayMs);
    EXPECT_EQ(writes, 0);
}

// ---- the store as the user keeps it ----

std::string store_with(const std::string& workspace_name, const std::string& pane_name,
                       const std::string& note) {
    // The text comes from the real serialiser, so the reader gets the layout that a save would
    // write.
    StoreData d;
    PersistedWorkspaces pw;
    Workspace w;
    w.id = "w1";
    w.name = workspace_name;
    Pane p;
    p.id = "p1";
    p.name = pane_name;
    p.note = note;
    w.panes.push_back(p);
    pw.workspaces.push_back(w);
    d.workspaces = pw;
    return StoreData::to_json(d);
}

// Appends whole pieces, so no character is split and the result may run slightly over: the
// ten-byte mixed piece gives 1,048,580 bytes for 1,048,576 asked. An empty piece would never end
// the loop.
std::string repeat(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

// The limits count characters, not bytes. Pieces of one, two and four bytes and a mix of widths
// would expose a cut made by byte count or in the middle of a character.
TEST_F(StoreFileTest, LongNamesAndNotesAreCutWhenRead) {
    struct Case {
        const char* what;
        std::string piece;  // repeated to about a megabyte
    };
    const Case cases[] = {
        {"ascii", "x"},
        {"two-byte characters", "\xc3\xa9"},           // é
        {"four-byte characters", "\xf0\x9f\x98\x80"},  // an emoji
        {"mixed widths", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string big = repeat(c.piece, 1 << 20);
        spit(store(), store_with(big, big, big));
        auto data = read_store(store());
        ASSERT_TRUE(data.ok()) << data.error().format_chain();
        const Workspace& w = data->workspaces->workspaces.at(0);
        const Pane& p = w.panes.at(0);
        EXPECT_EQ(w.name, take_chars(big, kMaxNameChars));
        EXPECT_EQ(count_chars(w.name), kMaxNameChars);
        EXPECT_EQ(p.name, take_chars(big, kMaxNameChars));
        EXPECT_EQ(p.note, take_chars(big, kMaxNoteChars));
        EXPECT_EQ(count_chars(p.note), kMaxNoteChars);
        // The kept note is an unchanged prefix: nothing such as an ellipsis is added at the cut.
        EXPECT_TRUE(big.starts_with(p.note));
    }
    // Texts within the limits come back as written, spaces and all.
    spit(store(), store_with("  Docs  ", std::string(kMaxNameChars, 'n'), "line one\nline two"));
    auto data = read_store(store());
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->workspaces->workspaces[0].name, "  Docs  ");
    EXPECT_EQ(data->workspaces->workspaces[0].panes[0].name, std::string(kMaxNameChars, 'n'));
    EXPECT_EQ(data->workspaces->workspaces[0].panes[0].note, "line one\nline two");
}

// What is at `p` without following a link: "link", "fifo", "dir", "file", "char" or "none".
std::string kind_of(const fs::path& p) {
    // lstat looks at the link itself, so a link to a missing file is still a "link". Kinds not
    // tested for here, such as sockets, come out as "file".
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "dir";
    if (S_ISCHR(st.st_mode)) return "char";
    return "file";
}

// Opening a FIFO without a writer for reading would block, and /dev/zero never ends, so a load
// that simply read these would hang. Such a store is neither damaged nor missing: it is not moved
// aside, and no other file stands in for it.
TEST_F(StoreFileTest, StoreThatIsNoRegularFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string kind;
        std::string reason;  // what the window says after the file's name
    };
    const Case cases[] = {
        {"a FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "fifo", "is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "link",
         "is a link to /dev/zero, which is a character device, not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "dir",
         "is a folder, not a regular file"},
        {"a file over the bound",
         [](const fs::path& p) {
             spit(p, "{}");
             fs::resize_file(p, kMaxStoreBytes + 1);  // sparse: costs no disk
         },
         "file", "is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        fs::create_directories(dir());
        // A usable older file lies ready on purpose: the load must return the defaults and not
        // fall back to it, as it would for a missing or damaged store.
        spit(dir() / kLegacyStoreFileName, legacy_doc());
        c.make(store());
        ::testing::internal::CaptureStderr();
        LoadedStore loaded = load_store_in(dir());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.data, StoreData{}) << "the defaults, not the older edition's file";
        ASSERT_TRUE(loaded.save_blocked);
        EXPECT_EQ(loaded.save_blocked->file, store());
        EXPECT_EQ(loaded.save_blocked->reason, c.reason);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("could not read the store: " + store().string(), 0), 0u) << err;
        EXPECT_EQ(kind_of(store()), c.kind);
        EXPECT_EQ(kind_of(dir() / kBrokenFileName), "none") << "not moved aside";

        // Saving never writes over it, and says nothing more.
        StoreSaver saver(dir(), loaded.save_blocked, loaded.save_blocked_reported);
        ::testing::internal::CaptureStderr();
        // The load has already printed the reason, and save_blocked_reported tells the saver so;
        // hence the empty stderr even at the first refused save.
        EXPECT_FALSE(saver.save_now(StoreData{}));
        err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_EQ(kind_of(store()), c.kind);
        EXPECT_EQ(names_in(dir()), (std::vector<std::string>{kStoreFileName, kLegacyStoreFileName}));
        // read_store refuses it the same way.
        EXPECT_FALSE(read_store(store()).ok());
    }
    // A regular file at the bound is still read.
    fs::remove_all(dir());
    // Two braces and kMaxStoreBytes - 2 spaces hit the bound exactly. Trailing spaces are valid
    // JSON, whereas growing the file with resize_file would fill it with zero bytes that do not
    // parse.
    spit(store(), "{}" + std::string(kMaxStoreBytes - 2, ' '));
    EXPECT_TRUE(read_store(store()).ok());
}

TEST_F(StoreFileTest, DamagedStoreThatCannotBeMovedAsideSaysWhyAndStaysUntouched) {
    struct Case {
        const char* what;
        bool behind_link;
        bool read_only_folder;  // else: every name for a moved-aside file is taken
    };
    const Case cases[] = {
        {"in a read-only folder", false, true},
        {"behind a link, in a read-only folder", true, true},
        {"behind a link, every name taken", true, false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's name to a failure message for the rest of this iteration.
        SCOPED_TRACE(c.what);
        // Permissions do not stop the superuser.
        if (c.read_only_folder && ::geteuid() == 0) continue;
        fs::remove_all(root_ / "dotfiles");
        // Deleting entries needs write permission on the folder that holds them, so it is given
        // back before the clean-up.
        if (fs::exists(dir())) fs::permissions(dir(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir());
        fs::create_directories(dir());
        // Behind a link, the names for moving aside are built from the target's path, so both the
        // occupied names and the read-only folder have to be on the target's side.
        const fs::path file = c.behind_link ? root_ / "dotfiles" / "korvid.json" : store();
        spit(file, "{\"workspaces\": [");
        if (c.behind_link) fs::create_symlink(file, store());
        if (!c.read_only_folder)
            for (int n = 0; n < 1000; ++n)
                spit(fs::path(file.string() + ".broken" + (n ? "." + std::to_string(n) : "")), "0");
        const auto folder = file.parent_path();
        // Renaming a file needs write permission on its folder, not on the file. Without it the
        // damaged store can still be read and recognised, but not moved.
        if (c.read_only_folder) fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);

        LoadedStore loaded = load_store_in(dir());
        ASSERT_TRUE(loaded.save_blocked);
        EXPECT_EQ(loaded.save_blocked->file, store());
        const std::string lead = c.behind_link ? "is a link to " + file.string() + ", which " : "";
        EXPECT_EQ(loaded.save_blocked->reason,
                  lead + "is damaged and could not be moved aside (" +
                      (c.read_only_folder ? "Permission denied" : "every name for it is taken") + ")");
        // The document is 16 characters long, so its unexpected end is reported at column 17, one
        // past the last character.
        EXPECT_EQ(
            loaded.save_blocked->detail,
            "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at "
            "line 1 column 17");

        StoreSaver saver(dir(), loaded.save_blocked, loaded.save_blocked_reported);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(saver.save_now(StoreData{}));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(slurp(file), "{\"workspaces\": [");
        EXPECT_EQ(kind_of(store()), c.behind_link ? "link" : "file");
        // Without the write permission neither the next case nor the fixture's clean-up could
        // delete what is in the folder.
        if (c.read_only_folder) fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Saving replaces the file at the end of the link, not the link. A plain rename onto store() would
// turn the link into a regular file and leave the target with the old text.
TEST_F(StoreFileTest, LinkedStoreIsSavedThroughItsLink) {
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& target)>
            link;  // makes the store a link; returns what it names
        bool target_exists;
    };
    const Case cases[] = {
        {"an absolute link",
         [this](const fs::path& t) {
             fs::create_symlink(t, store());
             return t;
         },
         true},
        {"a relative link",
         [this](const fs::path& t) {
             // A relative link is resolved from the folder that holds it, not from the working
             // directory, so the path is computed from dir().
             fs::create_symlink(fs::relative(t, dir()), store());
             return t;
         },
         true},
        {"a chain of two links",
         [this](const fs::path& t) {
             const fs::path middle = root_ / "middle" / "store.json";
             fs::create_directories(middle.parent_path());
             fs::create_symlink(t, middle);
             // Two levels up from config/korvid is the root folder, so this reaches the middle
             // link, which in turn names the target.
             fs::create_symlink("../../middle/store.json", store());
             return t;
         },
         true},
        {"a link whose target is not there yet",
         [this](const fs::path& t) {
             fs::create_symlink(t, store());
             return t;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over_with_links();
        const fs::path target = root_ / "dotfiles" / "korvid" / "store.json";
        fs::create_directories(target.parent_path());
        // Without a target the link dangles: the load treats this as no store, and the save has to
        // create the file at the link's end.
        if (c.target_exists) spit(target, legacy_doc());
        c.link(target);

        LoadedStore loaded = load_store_in(dir());
        EXPECT_FALSE(loaded.save_blocked);
        if (c.target_exists) {
            ASSERT_TRUE(loaded.data.workspaces);
            EXPECT_EQ(loaded.data.workspaces->workspaces.at(0).name, "Old");
        }
        StoreData changed = loaded.data;
        changed.pane_cwds["p9"] = "/srv";
        ASSERT_TRUE(write_store(dir(), changed).ok());

        EXPECT_EQ(kind_of(store()), "link") << "the link stays";
        EXPECT_EQ(slurp(target), StoreData::to_json(changed)) << "the target holds the new store";
        EXPECT_EQ(slurp(store()), StoreData::to_json(changed));
        // Both folders are listed, because a temporary file could be left beside the link or
        // beside its target.
        EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName})
            << "no temporary file beside the link";
        EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"store.json"});
        auto resolved = resolve_store_path(store());
        ASSERT_TRUE(resolved.ok());
        // The resolved path may still contain `..` from a relative link, so both sides are brought
        // to one spelling before they are compared.
        EXPECT_EQ(fs::weakly_canonical(*resolved), fs::weakly_canonical(target));
    }
    // A loop of links is an error, and nothing is written.
    fs::remove_all(dir());
    fs::create_directories(dir());
    // store() names loop-b, and loop-b names store() again, so there is no file at the end to
    // write to.
    fs::create_symlink("loop-b", store());
    fs::create_symlink(kStoreFileName, dir() / "loop-b");
    EXPECT_FALSE(write_store(dir(), StoreData{}).ok());
    EXPECT_EQ(kind_of(store()), "link");
}

TEST_F(StoreFileTest, DamagedStoreBehindALinkIsMovedAsideBesideItsTarget) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> link;
    };
    const Case cases[] = {
        {"an absolute link", [this](const fs::path& t) { fs::create_symlink(t, store()); }},
        {"a relative link",
         [this](const fs::path& t) { fs::create_symlink(fs::relative(t, dir()), store()); }},
        {"a chain of two links",
         [this](const fs::path& t) {
             const fs::path middle = root_ / "middle" / "store.json";
             fs::create_directories(middle.parent_path());
             fs::create_symlink(t, middle);
             fs::create_symlink(middle, store());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over_with_links();
        const fs::path target = root_ / "dotfiles" / "korvid" / "store.json";
        spit(target, kDamaged);
        c.link(target);
        // The raw text of the link is kept, so that a link rewritten to another spelling of the
        // same target would be noticed too.
        const std::string link_text = fs::read_symlink(store()).string();

        ::testing::internal::CaptureStderr();
        LoadedStore loaded = load_store_in(dir());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.data, StoreData{});
        EXPECT_FALSE(loaded.save_blocked);
        // The name is built from the target's own file name, store.json, and not from the store's
        // usual name.
        const fs::path broken = target.parent_path() / "store.json.broken";
        const std::string lead = "could not read the store, moved it to ";
        ASSERT_EQ(err.rfind(lead, 0), 0u) << err;
        // The message has the form lead, path, ": ", reason. The path is cut out between the end
        // of the lead and the next ": ", and compared in canonical form because a relative link
        // may leave `..` in it.
        const fs::path named = err.substr(lead.size(), err.find(": ", lead.size()) - lead.size());
        EXPECT_EQ(fs::weakly_canonical(named), fs::weakly_canonical(broken)) << err;
        // The damaged file sits beside the target; the link is left as it was.
        EXPECT_EQ(slurp(broken), kDamaged);
        EXPECT_EQ(kind_of(store()), "link");
        EXPECT_EQ(fs::read_symlink(store()).string(), link_text);
        EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});

        // The next save goes through the link into the target.
        StoreData changed;
        changed.pane_cwds["p1"] = "/srv";
        ASSERT_TRUE(write_store(dir(), changed).ok());
        EXPECT_EQ(kind_of(store()), "link");
        EXPECT_EQ(slurp(target), StoreData::to_json(changed));
        EXPECT_EQ(names_in(target.parent_path()),
                  (std::vector<std::string>{"store.json", "store.json.broken"}));

        // A second damaged target does not replace the first one moved aside.
        spit(target, "{");
        ::testing::internal::CaptureStderr();
        // `.broken` is still taken by the first damaged file, so this one has to end up as
        // `.broken.1`.
        load_store_in(dir());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(slurp(broken), kDamaged);
        EXPECT_EQ(slurp(target.parent_path() / "store.json.broken.1"), "{");
        EXPECT_EQ(kind_of(store()), "link");
    }
}

// Exit status of `flock -n PATH true` (1 when another holder has it, 0 when free).
int flock_probe(const fs::path& file) {
    // The probe runs in a process of its own, and -n makes it give up at once instead of waiting
    // for the holder. A result of -1 means that the command did not exit normally.
    const std::string cmd = "flock -n '" + file.string() + "' true";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Follows one lock through being taken, refused to others, moved, released and waited for. The
// order matters: each stage starts from the lock state that the one before it left.
TEST_F(StoreFileTest, OneProcessHoldsTheStoreLock) {
    if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock";
    // The lock sits on the state folder itself, which is why no lock file shows up in the listing
    // at the end.
    const fs::path lock_path = dir();
    StoreLock::Outcome first = StoreLock::acquire(dir());  // makes the folder
    ASSERT_EQ(first.kind, StoreLock::Outcome::Held) << first.why.format_chain();
    EXPECT_TRUE(first.lock.held());
    EXPECT_EQ(flock_probe(lock_path), 1) << "another process cannot take it";
    // A second attempt is refused even inside the same process: a flock lock belongs to the open
    // file, so a separate open of the folder conflicts with the first.
    StoreLock::Outcome second = StoreLock::acquire(dir());
    EXPECT_EQ(second.kind, StoreLock::Outcome::Busy);
    EXPECT_FALSE(second.lock.held());

    // A program started meanwhile (as a shell is) does not inherit it.
    const pid_t child = ::fork();
    // fork copies the descriptor, and the copy would keep the lock alive after the parent lets go.
    // It has to be closed when the child executes another program.
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "3", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Until the child has run its program it shares this process's descriptors.
    for (int i = 0; i < 200; ++i) {
        // Polls for at most 200 × 10 ms = 2 s until the child runs sleep. The error code keeps an
        // unreadable /proc entry from throwing; the loop then just tries again.
        std::error_code ec;
        if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", ec).filename() == "sleep") break;
        ::usleep(10'000);
    }
    // Moving hands the lock over: the source reports that it holds nothing, and the lock is not
    // released in between.
    StoreLock moved = std::move(first.lock);
    EXPECT_FALSE(first.lock.held());
    EXPECT_TRUE(moved.held());
    // Assigning an empty lock releases the one held. The probe then finds it free although the
    // child is still sleeping, so the child did not keep a copy.
    moved = StoreLock();
    EXPECT_EQ(flock_probe(lock_path), 0) << "released while the child still runs";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // Waiting: the lock is taken once the holder lets go.
    StoreLock::Outcome held = StoreLock::acquire(dir());
    ASSERT_EQ(held.kind, StoreLock::Outcome::Held);
    // The thread gives up the lock after 200 ms, well within the 5000 ms that the acquire below
    // may wait. It uses `held` by reference, so it is joined while `held` still exists.
    std::thread release([&] {
        ::usleep(200'000);
        held.lock = StoreLock();
    });
    StoreLock::Outcome waited = StoreLock::acquire(dir(), 5000);
    release.join();
    EXPECT_EQ(waited.kind, StoreLock::Outcome::Held);

    // No file is left beside the store.
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{});
    // A state folder that cannot be made does not stop korvid.
    spit(root_ / "plain", "x");
    // The parent is a regular file, so the folder cannot be made. The outcome differs from Busy,
    // which lets a caller tell a missing lock from another running holder.
    EXPECT_EQ(StoreLock::acquire(root_ / "plain" / "korvid").kind, StoreLock::Outcome::Unavailable);
}

}  // namespace
}  // namespace korvid
