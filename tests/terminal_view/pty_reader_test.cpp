// The reader thread: PTY output into the channel, gathered while it streams.

#include <gtest/gtest.h>

#include <chrono>

#include "pty_helpers.h"
#include "terminal-view/pty/pty_io.h"

using namespace korvid;
using korvid::testing::spawn_sh;

// seq writes line by line to a terminal, so the PTY hands its output over a line or
// a few at a time (a couple of hundred bytes a read); with a channel that merges
// nothing, chunks far larger than that hold many reads.
TEST(PtyReaderThread, GathersAFloodIntoLargeChunksAndKeepsEveryByte) {
    auto s = spawn_sh("i=0; while [ $i -lt 3 ]; do seq 1 100000; i=$((i+1)); done; printf end");
    auto channel = std::make_shared<ChunkChannel>(16);
    start_pty_reader(std::move(s.reader), channel);
    std::string out;
    size_t chunks = 0, largest = 0;
    while (auto chunk = channel->recv()) {
        ++chunks;
        largest = std::max(largest, chunk->size());
        out += *chunk;
    }
    std::string want;
    for (int round = 0; round < 3; ++round)
        for (int i = 1; i <= 100000; ++i) want += std::to_string(i) + "\r\n";
    want += "end";
    ASSERT_EQ(out.size(), want.size());
    EXPECT_TRUE(out == want) << "bytes lost or out of order";
    EXPECT_LT(chunks * 1024, out.size()) << chunks << " chunks";
    EXPECT_LE(largest, 2 * pty_read_chunk);
}

// A few bytes (an echoed key, a prompt) are not held back for more to come.
TEST(PtyReaderThread, SmallOutputGoesAtOnce) {
    auto s = spawn_sh("printf 'a prompt$ '; exec sleep 30");
    auto channel = std::make_shared<ChunkChannel>(16, pty_read_chunk);
    auto stopper = s.reader.stopper();
    start_pty_reader(std::move(s.reader), channel);
    const auto start = std::chrono::steady_clock::now();
    auto chunk = channel->recv();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(*chunk, "a prompt$ ");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "held until the program ended";
    stopper.stop();
    EXPECT_FALSE(channel->recv());
    s.child.kill();
}
