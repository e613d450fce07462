// A save killed at any moment leaves the store whole: the old document or the
// new one, never a mix, never damaged; and the temporary file a killed save
// leaves behind is removed at the next start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

// Reads exactly `size` bytes from `fd`; false at the end of the stream or on an error.
bool read_whole(int fd, void* out, std::size_t size) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

TEST(StoreCrash, SaveKilledAtRandomMomentsLeavesOneWholeDocument) {
    const fs::path dir = fresh_dir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(write_store(dir, generation(1)).ok());
    const fs::path store = dir / kStoreFileName;

    std::mt19937 rng(std::random_device{}());
    int last = 1;
    int rounds_with_leftover = 0;
    // Where a save spends its time differs between builds (a sanitizer makes the
    // text slow to build, a busy disk makes the sync slow), and with it how often
    // a kill finds the temporary file: the rounds go on until some kills have.
    constexpr int kRounds = 200, kMaxRounds = 2000, kLeftoversWanted = 5;
    int rounds = 0;
    for (int round = 0; round < kRounds || (rounds_with_leftover < kLeftoversWanted && round < kMaxRounds);
         ++round) {
        rounds = round + 1;
        const int start = last + 1;
        // The saver tells, after its first finished save, how long that save took.
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves ever larger documents until it is killed.
            ::close(pipe_fds[0]);
            for (int n = start;; ++n) {
                const auto began = std::chrono::steady_clock::now();
                if (!write_store(dir, generation(n)).ok()) ::_exit(3);
                const std::int64_t took_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - began)
                                                 .count();
                // Only the first save is reported: nothing reads the pipe after that.
                if (n == start && ::write(pipe_fds[1], &took_us, sizeof took_us) != sizeof took_us)
                    ::_exit(4);
            }
        }
        ::close(pipe_fds[1]);
        // The kill waits for the first save to end, so a slow machine still moves on by
        // at least one generation a round, and then lands within the span one save
        // really takes here: inside the next save most of the time, wherever it is.
        std::int64_t took_us = 0;
        const bool reported = read_whole(pipe_fds[0], &took_us, sizeof took_us);
        ::close(pipe_fds[0]);
        if (reported)
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(took_us, 1))(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(reported) << "round " << round << ": the saver ended before its first save, status "
                              << status;
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the saver stopped by itself, status " << status;

        // The store as a plain read sees it: complete, the old generation or a newer one.
        auto read = read_store(store);
        ASSERT_TRUE(read.ok()) << "round " << round << ": " << read.error().format_chain();
        const int gen = generation_of(*read);
        ASSERT_NE(gen, -1) << "round " << round << ": a document no save wrote";
        ASSERT_GE(gen, start) << "round " << round << ": the save the saver reported finished is not there";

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
    EXPECT_GE(rounds_with_leftover, kLeftoversWanted) << "in " << rounds << " rounds";
    // Every round let at least one save finish.
    EXPECT_GE(last, 1 + rounds);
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
