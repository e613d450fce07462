// Writing to a PTY from the UI thread: never blocking, nothing lost or reordered.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_util.h"
#include "pty_helpers.h"
#include "terminal-view/pty/pty_io.h"

using namespace korvid;
using korvid::testing::slurp;
using korvid::testing::read_until;
using korvid::testing::spawn_sh;
using korvid::testing::wait_until;

namespace {

std::string patterned(size_t size) {
    std::string s;
    s.reserve(size);
    for (size_t i = 0; s.size() < size; ++i) s += std::to_string(i) + (i % 16 == 15 ? "\n" : " ");
    s.resize(size);
    return s;
}

}  // namespace

TEST(PtyWriteQueue, LargeWritesArriveWholeAndInOrder) {
    auto file = std::filesystem::temp_directory_path() / ("korvid-wq-" + std::to_string(::getpid()));
    // Raw mode: the line discipline would otherwise cut long lines.
    auto s = spawn_sh("stty raw -echo; echo ready; exec cat > '" + file.string() + "'");
    std::string out;
    ASSERT_TRUE(read_until(s.reader, out, "ready"));
    auto writer = s.pty.take_writer();
    ASSERT_TRUE(writer);
    PtyWriteQueue queue(std::move(writer.value()));

    std::string expected;
    for (size_t part : {size_t(3), size_t(1) << 20, size_t(1), size_t(3) << 20, size_t(4097)}) {
        std::string bytes = patterned(part);
        queue.write(bytes);
        expected += bytes;
    }
    EXPECT_TRUE(wait_until([&] { return queue.pending() == 0; }, 60000));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::file_size(file) >= expected.size(); }, 60000));
    std::string got = slurp(file);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the bytes arrived changed or out of order";
    EXPECT_FALSE(queue.failed());
    s.child.kill();
    std::filesystem::remove(file);
}

TEST(PtyWriteQueue, PasteIntoAProgramThatDoesNotReadKeepsTheEventLoopRunning) {
    auto s = spawn_sh("echo ready; exec sleep 5");
    std::string out;
    ASSERT_TRUE(read_until(s.reader, out, "ready"));
    auto writer = s.pty.take_writer();
    ASSERT_TRUE(writer);
    PtyWriteQueue queue(std::move(writer.value()));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(16);
    queue.write(patterned(4 << 20));  // returns at once; the rest waits in the queue
    EXPECT_GT(queue.pending(), 0u);
    EXPECT_TRUE(wait_until([&] { return ticks >= 5; }));
    s.child.kill();
    // The program is gone: its output ends, the queue gives up and later writes are dropped quietly.
    korvid::testing::read_all(s.reader);
    queue.abandon();
    EXPECT_EQ(queue.pending(), 0u);
    queue.write("more");
    EXPECT_EQ(queue.pending(), 0u);
}
