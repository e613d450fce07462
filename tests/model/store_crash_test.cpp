// A save killed at any moment leaves the store whole: the old document or the
// new one, never a mix, never damaged; and the temporary file a killed save
// leaves behind is removed at the next start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "model/store_file.h"

namespace korvid {
namespace {

namespace fs = std::filesystem;

// The parts put together in one string. Chains of operator+ on strings and
// literals make GCC warn about array bounds and overlapping copies that cannot happen.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// The document of generation n: n remembered folders, each naming its generation, with a
// long tail so that later generations take several writes to put on disk.
StoreData generation(int n) {
    StoreData d;
    for (int i = 0; i < n; ++i)
        d.pane_cwds[cat({"p", std::to_string(i)})] =
            cat({"/home/u/gen ", std::to_string(n), "/", std::string(200, 'x')});
    return d;
}

// The generation a document belongs to, or -1 when it is not one of them.
int generation_of(const StoreData& d) {
    int n = static_cast<int>(d.pane_cwds.size());
    return d == generation(n) ? n : -1;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

fs::path fresh_dir() {
    char tmpl[] = "/tmp/korvid-store-crash-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) return {};
    return fs::path(made) / "korvid";
}

TEST(StoreCrash, SaveKilledAtRandomMomentsLeavesOneWholeDocument) {
    const fs::path dir = fresh_dir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(write_store(dir, generation(1)).ok());
    const fs::path store = dir / kStoreFileName;

    std::mt19937 rng(std::random_device{}());
    int last = 1;
    int rounds_with_leftover = 0;
    for (int round = 0; round < 200; ++round) {
        const int start = last + 1;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves ever larger documents until it is killed.
            for (int n = start;; ++n) {
                if (!write_store(dir, generation(n)).ok()) ::_exit(3);
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the saver stopped by itself, status " << status;

        // The store as a plain read sees it: complete, the old generation or a newer one.
        auto read = read_store(store);
        ASSERT_TRUE(read.ok()) << "round " << round << ": " << read.error().format_chain();
        const int gen = generation_of(*read);
        ASSERT_NE(gen, -1) << "round " << round << ": a document no save wrote";
        ASSERT_GE(gen, last) << "round " << round << ": an older document came back";

        // The next start: same document, nothing moved aside, no temporary file left.
        for (const auto& name : names_in(dir))
            if (name != kStoreFileName) ++rounds_with_leftover;
        LoadedStore loaded = load_store_in(dir);
        ASSERT_FALSE(loaded.save_blocked.has_value());
        ASSERT_EQ(loaded.data, *read) << "round " << round;
        ASSERT_EQ(names_in(dir), std::vector<std::string>{kStoreFileName}) << "round " << round;
        last = gen;
    }
    // The kills must have landed inside saves some of the time, or the clean-up was never tried.
    EXPECT_GT(rounds_with_leftover, 0);
    EXPECT_GT(last, 1);
    fs::remove_all(dir.parent_path());
}

TEST(StoreCrash, OnlyOurOwnStaleTemporaryFilesAreRemoved) {
    const fs::path dir = fresh_dir();
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "sub");
    // A process id that is certainly gone: a child that has been reaped.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string gone_pid = std::to_string(gone);
    const std::string dead = cat({kTempFilePrefix, ".", gone_pid, ".1a2b3c"});
    const std::string mine = cat({kTempFilePrefix, ".", std::to_string(::getpid()), ".ff"});
    const std::string live = cat({kTempFilePrefix, ".1.abc"});  // init is always running
    const std::vector<std::string> kept = {
        kStoreFileName,
        live,
        cat({kTempFilePrefix, ".", gone_pid}),           // no random part
        cat({kTempFilePrefix, ".", gone_pid, ".xyz"}),   // not hex
        cat({kTempFilePrefix, ".", gone_pid, ".1a.b"}),  // trailing parts
        cat({kTempFilePrefix, "x.12.ab"}),               // other name
        cat({"notes.tmp.", gone_pid, ".ab"}),            // the user's own
        "sub",
    };
    for (const auto& name : kept)
        if (name != "sub") std::ofstream(dir / name) << "{}";
    std::ofstream(dir / dead) << "{\"paneCwds\": {\"p";
    std::ofstream(dir / mine) << "{";
    // Same name as a stale temporary file, but a folder: never removed.
    const std::string dead_dir = cat({kTempFilePrefix, ".", gone_pid, ".aa"});
    fs::create_directories(dir / dead_dir);

    EXPECT_EQ(remove_stale_temp_files(dir), 2);
    std::vector<std::string> expected = kept;
    expected.push_back(dead_dir);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir), expected);
    // A folder that does not exist is no error.
    EXPECT_EQ(remove_stale_temp_files(dir / "missing"), 0);
    fs::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace korvid
