/*
 * Checks the queue that carries terminal events from copyable senders to a single receiver. A send
 * into an empty queue runs the wake callback, later sends join the same batch silently, and
 * draining empties the queue so that the next send wakes again. Sends from several threads must
 * all arrive, and sends without a receiver are dropped.
 */
#include <gtest/gtest.h>

#include <thread>

#include "terminal-view/emulator/terminal_events.h"

namespace korvid {
namespace {

using Kind = TerminalEvent::Kind;

TEST(EventChannel, DeliversInOrderAndWakesOncePerBatch) {
    auto [sender, receiver] = make_terminal_event_channel();
    int wakes = 0;
    receiver.set_wake([&] { ++wakes; });
    const TerminalEventSender copy = sender;
    sender.send({Kind::Title, "a"});
    copy.send({Kind::Bell, ""});
    sender.send({Kind::Exit, ""});
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(receiver.drain(),
              (std::vector<TerminalEvent>{{Kind::Title, "a"}, {Kind::Bell, ""}, {Kind::Exit, ""}}));
    EXPECT_TRUE(receiver.drain().empty());
    sender.send({Kind::ClipboardStore, "x"});
    EXPECT_EQ(wakes, 2);
}

TEST(EventChannel, SendsFromManyThreadsAllArrive) {
    auto [sender, receiver] = make_terminal_event_channel();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns a copy of the sender and sends its own index as text, so arrivals can
        // be counted per thread.
        threads.emplace_back([s = sender, t] {
            for (int i = 0; i < 1000; ++i) s.send({Kind::Title, std::to_string(t)});
        });
    }
    // Joining first guarantees that the single drain sees every send.
    for (auto& t : threads) t.join();
    const auto events = receiver.drain();
    EXPECT_EQ(events.size(), 4000u);
    int per_thread[4] = {};
    for (const auto& e : events) ++per_thread[std::stoi(e.text)];
    for (int n : per_thread) EXPECT_EQ(n, 1000);
}

TEST(EventChannel, SendsAfterTheReceiverIsGoneAreDiscarded) {
    auto channel = make_terminal_event_channel();
    TerminalEventSender sender = channel.first;
    int wakes = 0;
    channel.second.set_wake([&] { ++wakes; });
    sender.send({Kind::Bell, ""});
    { TerminalEventReceiver gone = std::move(channel.second); }
    sender.send({Kind::Title, "late"});  // must neither crash nor wake
    // The one wake comes from the Bell sent while the receiver was alive.
    EXPECT_EQ(wakes, 1);
    TerminalEventSender unconnected;
    unconnected.send({Kind::Bell, ""});
}

}  // namespace
}  // namespace korvid
