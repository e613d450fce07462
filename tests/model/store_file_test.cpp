#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/test_util.h"
#include "model/store_file.h"

namespace korvid {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Points XDG_CONFIG_HOME and HOME into a fresh temporary folder for one test.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        saved_xdg_ = getenv_or_null("XDG_CONFIG_HOME");
        saved_home_ = getenv_or_null("HOME");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
    }
    void TearDown() override {
        restore("XDG_CONFIG_HOME", saved_xdg_);
        restore("HOME", saved_home_);
    }
    fs::path dir() const { return root_ / "config" / "korvid"; }
    fs::path store() const { return dir() / kStoreFileName; }

    static std::optional<std::string> getenv_or_null(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }

    QTemporaryDir tmp_;
    fs::path root_;
    std::optional<std::string> saved_xdg_, saved_home_;
};

const char* const kDamaged = R"({"settings": {"appearance": {"theme": "Dark"}}})";

std::string legacy_doc() {
    return R"({"settings": {"terminal": {"fontSize": 20}},
               "workspaces": {"workspaces": [{"id": "wold", "name": "Old"}], "activeByWindow": {}}})";
}

TEST_F(StoreFileTest, StateDirFollowsXdgOnlyWhenAbsolute) {
    EXPECT_EQ(state_dir(), dir());
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(state_dir(), root_ / "home" / ".config" / "korvid");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(state_dir(), root_ / "home" / ".config" / "korvid");
}

TEST_F(StoreFileTest, NoStoreGivesDefaultsAndWritesNothing) {
    auto loaded = load_store();
    EXPECT_EQ(loaded.data, StoreData{});
    EXPECT_FALSE(loaded.save_blocked);
    EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(StoreFileTest, StoreSettingsComeBackNormalised) {
    spit(store(), R"({"settings": {"version": 1, "terminal": {"fontSize": 100, "optionAsMeta": true}}})");
    auto loaded = load_store();
    EXPECT_EQ(loaded.data.settings.terminal.font_size, 32.0);
    EXPECT_FALSE(loaded.data.settings.terminal.option_as_meta);
    EXPECT_EQ(loaded.data.settings.version, 2u);
}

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
        EXPECT_FALSE(fs::exists(store()));
        EXPECT_EQ(err.rfind("could not read the store, moved it to " + (dir() / targets[i]).string() + ": ", 0), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) EXPECT_EQ(slurp(dir() / targets[i]), damaged[i]);
}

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
    auto loaded = load_store();
    ASSERT_TRUE(loaded.data.workspaces);
    ASSERT_TRUE(write_store(dir(), loaded.data).ok());
    EXPECT_EQ(slurp(dir() / kLegacyStoreFileName), legacy_doc());

    StoreData changed = loaded.data;
    changed.workspaces->workspaces.at(0).name = "New";
    ASSERT_TRUE(write_store(dir(), changed).ok());
    EXPECT_EQ(load_store().data.workspaces->workspaces.at(0).name, "New");

    // An unreadable older file is left alone and the defaults are used.
    fs::remove(store());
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(StoreFileTest, FailedWritesReportAndKeepTheOldStore) {
    // The store's name is taken by a folder: the rename fails, the temporary goes.
    fs::create_directories(store() / "inside");
    StoreSaver saver(dir());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saver.save_now(StoreData{}));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not save: rename ", 0), 0u) << err;
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});

    // The state folder cannot be created: one line per attempt.
    spit(root_ / "file", "x");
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
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Status st = write_store(dir(), StoreData{});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.error().format_chain().find("write "), std::string::npos) << st.error().format_chain();
    EXPECT_EQ(slurp(store()), "old");
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{kStoreFileName});
}

TEST_F(StoreFileTest, StoreThatCannotBeMovedAsideIsNeverOverwritten) {
    // Every name for a moved-aside store is taken.
    spit(dir() / kBrokenFileName, "0");
    for (int n = 1; n < 1000; ++n) spit(dir() / (std::string(kBrokenFileName) + "." + std::to_string(n)), "0");
    spit(store(), kDamaged);
    auto loaded = load_store();
    ASSERT_TRUE(loaded.save_blocked);
    EXPECT_EQ(loaded.data, StoreData{});
    EXPECT_EQ(slurp(dir() / kBrokenFileName), "0");

    StoreSaver saver(dir(), loaded.save_blocked);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saver.save_now(StoreData{}));
    EXPECT_FALSE(saver.save_now(StoreData{}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("could not save: the store " + store().string(), 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(slurp(store()), kDamaged);
}

TEST_F(StoreFileTest, BurstOfChangesIsWrittenOnce) {
    QObject owner;
    StoreSaver saver(dir());
    StoreData state;
    Task save_task;
    int writes = 0;
    for (int i = 0; i < 10; ++i) {
        state.pane_cwds["p"] = "/change/" + std::to_string(i);
        save_task = debounced_save(&owner, [&] {
            ++writes;
            saver.save_now(state);
        });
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
        QObject owner;
        save_task = debounced_save(&owner, [&] { ++writes; });
        EXPECT_TRUE(save_task.active());
    }
    testing::spin(2 * kSaveDelayMs);
    EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace korvid
