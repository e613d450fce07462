// The bounded output channel between the reader thread and the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pty_helpers.h"
#include "terminal-view/emulator/fair_mutex.h"
#include "terminal-view/pty/channel.h"

using namespace korvid;
using korvid::testing::eventually;

// No merge limit is given, so each send is a chunk of its own and sent counts chunks accepted: 0
// to 3 fill the channel, and the send of 4 has to wait until try_recv makes room.
TEST(ChunkChannel, FullChannelHoldsTheSenderBackAndKeepsOrder) {
    ChunkChannel ch(4);
    std::atomic<int> sent{0};
    constexpr int total = 1000;
    std::thread sender([&] {
        for (int i = 0; i < total; ++i) {
            ASSERT_TRUE(ch.send(std::to_string(i)));
            ++sent;
        }
        ch.close_sender();
    });
    ASSERT_TRUE(eventually([&] { return sent.load() == 4; }));
    // Gives a sender that ignored the capacity time to run past 4; checked at once, the count
    // could still look right.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sent.load(), 4) << "a send went past the capacity";
    EXPECT_EQ(ch.size(), 4u);

    int next = 0;
    while (!ch.finished()) {
        auto chunk = ch.try_recv();
        // Empty here only means the sender has not caught up yet; finished() alone decides when
        // the loop ends.
        if (!chunk) continue;
        ASSERT_EQ(*chunk, std::to_string(next));
        ++next;
        EXPECT_LE(ch.size(), 4u);
    }
    EXPECT_EQ(next, total);
    sender.join();
}

TEST(ChunkChannel, ReceiverGoneReleasesAWaitingSender) {
    ChunkChannel ch(1);
    ASSERT_TRUE(ch.send("a"));
    // -1 stands for a send that has not returned, 1 for one accepted, 0 for one refused.
    std::atomic<int> result{-1};
    std::thread sender([&] { result = ch.send("b") ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result.load(), -1);
    ch.close_receiver();
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ch.send("c"));
}

TEST(ChunkChannel, EndIsSeenAfterTheLastChunk) {
    ChunkChannel ch;
    ch.send("last");
    ch.close_sender();
    // Closing the sender is not enough to finish: the queued chunk has to be taken first.
    EXPECT_FALSE(ch.finished());
    EXPECT_EQ(ch.try_recv().value(), "last");
    EXPECT_TRUE(ch.finished());
    EXPECT_FALSE(ch.try_recv());
}

TEST(ChunkChannel, MergesSmallChunksUpToTheLimitInOrder) {
    // Two chunks of up to 8 bytes. Four sends pass on this one thread with nobody receiving only
    // because the first three share a chunk (3 + 2 + 3 = 8); unmerged, the third would wait
    // forever.
    ChunkChannel ch(2, 8);
    ASSERT_TRUE(ch.send("abc"));
    ASSERT_TRUE(ch.send("de"));
    ASSERT_TRUE(ch.send("fgh"));  // exactly 8: still merged
    ASSERT_TRUE(ch.send("i"));    // would pass 8: a new chunk
    EXPECT_EQ(ch.size(), 2u);
    EXPECT_EQ(ch.try_recv().value(), "abcdefgh");
    EXPECT_EQ(ch.try_recv().value(), "i");
    ASSERT_TRUE(ch.send("jklmnopqrstu"));  // larger than the limit: sent whole, merged with nothing
    ASSERT_TRUE(ch.send("v"));
    EXPECT_EQ(ch.try_recv().value(), "jklmnopqrstu");
    EXPECT_EQ(ch.try_recv().value(), "v");
    EXPECT_FALSE(ch.try_recv());
}

TEST(ChunkChannel, MergingKeepsEveryByteInOrderAndTheBound) {
    // A fast sender of small pieces and a slow receiver: nothing lost, nothing
    // reordered, no chunk beyond the merge limit unless it was sent that large,
    // never more chunks than the capacity.
    ChunkChannel ch(3, 64);
    constexpr int total = 5000;
    std::thread sender([&] {
        for (int i = 0; i < total; ++i) {
            // Every 97th number, 0 included, carries 100 dots and so exceeds the limit of 64; the
            // others are at most 5 bytes, such as "4999,".
            const std::string piece = std::to_string(i) + (i % 97 == 0 ? std::string(100, '.') : "") + ",";
            ASSERT_TRUE(ch.send(piece));
        }
        ch.close_sender();
    });
    std::string got;
    while (!ch.finished()) {
        EXPECT_LE(ch.size(), 3u);
        auto chunk = ch.try_recv();
        if (!chunk) continue;
        // Only a piece sent that large may exceed the limit, and its run of dots identifies it.
        if (chunk->size() > 64) {
            EXPECT_NE(chunk->find(std::string(100, '.')), std::string::npos);
        }
        got += *chunk;
        // Keeps the receiver slower than the sender, so that the channel fills and pieces get
        // merged.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    sender.join();
    std::string want;
    for (int i = 0; i < total; ++i)
        want += std::to_string(i) + (i % 97 == 0 ? std::string(100, '.') : "") + ",";
    EXPECT_EQ(got, want);
}

TEST(ChunkChannel, RecvWaitsForEachChunkAndEndsOnceTheSenderClosedAndAllWasTaken) {
    ChunkChannel ch(4, 8);
    std::string received;
    int chunks = 0;
    std::thread receiver([&] {
        while (auto chunk = ch.recv()) {
            received += *chunk;
            ++chunks;
        }
    });
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        expected += piece;
        ASSERT_TRUE(ch.send(piece));
    }
    ch.close_sender();
    // received and chunks are plain variables of the receiver thread; they may be read here only
    // after the join.
    receiver.join();
    EXPECT_EQ(received, expected) << "bytes lost or reordered";
    EXPECT_TRUE(ch.finished());
    // How many pieces share a chunk depends on thread timing, so no exact count can be expected.
    EXPECT_GT(chunks, 0);
}

TEST(ChunkChannel, ClosingTheReceiverEndsAWaitingRecv) {
    ChunkChannel ch(4);
    std::atomic<bool> ended{false};
    std::thread receiver([&] {
        EXPECT_FALSE(ch.recv().has_value());
        ended = true;
    });
    // Time for a recv that does not wait to return and set ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ended.load()) << "recv returned with nothing sent";
    ch.close_receiver();
    receiver.join();
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(ch.send("late")) << "a send after the receiver closed must fail";
}

// The output thread unlocks and locks again at once, chunk after chunk: a UI thread that asked
// for the lock meanwhile must get it first, not wait for the output to stop.
TEST(FairMutex, AWaiterGetsTheLockBeforeTheHolderTakesItAgain) {
    FairMutex m;
    std::vector<char> order;
    m.lock();
    std::thread waiter([&] {
        std::lock_guard lock(m);
        order.push_back('W');
    });
    // The waiter must already be queued before the unlock. Otherwise this thread could lock again
    // before the waiter had asked, and the order would be H, W even with a fair mutex.
    ASSERT_TRUE(eventually([&] { return m.contended(); }));
    m.unlock();
    m.lock();
    order.push_back('H');
    m.unlock();
    waiter.join();
    EXPECT_EQ(order, (std::vector<char>{'W', 'H'}));
    // Both threads are done, so the lock is free; the second try fails because the mutex is not
    // recursive, even for the thread holding it.
    EXPECT_TRUE(m.try_lock());
    EXPECT_FALSE(m.try_lock());
    m.unlock();
}
