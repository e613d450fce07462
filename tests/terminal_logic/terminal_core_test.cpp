/*
 * Feeds bytes to a Terminal and checks what comes back out: channel events, replies, the reported
 * folder, grid text, the selection, search matches and the scroll position. Each test builds its
 * own terminals, and the steps within a test build on one another, so their order matters. Lines
 * count from 0 at the top of the live screen, and history lines are negative.
 */
#include <gtest/gtest.h>

#include "terminal-view/emulator/terminal.h"
#include "terminal-view/input/text_rules.h"
#include "tests/terminal_logic/terminal_fixture.h"

namespace korvid {
namespace {

using Kind = TerminalEvent::Kind;

using Fixture = testing::TerminalFixture;

TEST(TerminalEvents, EngineEventsMapToTerminalEvents) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<TerminalEvent> want;
    };
    // OSC 52 carries base64, so aGVsbG8= arrives as hello; a ? in its place asks to read the
    // clipboard and must raise no event. The reset, ESC c, gives a second title event with empty
    // text. Its literal is split because C++ would take the c as one more hex digit.
    const Case cases[] = {
        {"title", "\x1b]0;hello\x07", {{Kind::Title, "hello"}}},
        {"title OSC 2", "\x1b]2;two\x1b\\", {{Kind::Title, "two"}}},
        {"bell", "\x07", {{Kind::Bell, ""}}},
        {"clipboard", "\x1b]52;c;aGVsbG8=\x07", {{Kind::ClipboardStore, "hello"}}},
        {"primary selection", "\x1b]52;p;d29ybGQ=\x07", {{Kind::ClipboardStore, "world"}}},
        {"clipboard read refused", "\x1b]52;c;?\x07", {}},
        {"plain text", "abc", {}},
        {"title reset",
         "\x1b]0;x\x07\x1b"
         "c",
         {{Kind::Title, "x"}, {Kind::Title, ""}}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.terminal.process(c.bytes);
        EXPECT_EQ(f.events_without_wakeups(), c.want) << c.what;
    }
}

// The receiver is moved into an inner block and dies at its end, while the terminal keeps its
// sender. Later events have nowhere to go, and draining the moved-from receiver must give an empty
// list.
TEST(TerminalEvents, OutputWakesAndSendsAfterReceiverDropAreDiscarded) {
    Fixture f;
    f.terminal.process("text");
    const auto events = f.channel.second.drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Kind::Wakeup);
    { auto dropped = std::move(f.channel.second); }
    f.terminal.process("\x1b]0;t\x07\x07more");  // must not crash or block
    EXPECT_TRUE(f.channel.second.drain().empty());
}

TEST(TerminalReplies, GoToTheReplyHandlerOutsideTheLock) {
    Fixture f;
    f.terminal.process("\x1b[6n");  // no handler: dropped quietly
    std::string replies;
    bool lock_was_free = false;
    // The handler takes the terminal's mutex itself, so process must have let go of it before
    // handing over a reply.
    f.terminal.set_reply_handler([&](std::string_view bytes) {
        replies.append(bytes);
        std::unique_lock lock(f.terminal.term()->mutex, std::try_to_lock);
        lock_was_free = lock.owns_lock();
    });
    f.terminal.process("ab\x1b[6n");
    // After ab the cursor is in row 1, column 3, counted from 1. The reply to the first query is
    // missing because it was not kept for a later handler.
    EXPECT_EQ(replies, "\x1b[1;3R");
    EXPECT_TRUE(lock_was_free);
}

TEST(TerminalCwd, ReportsFromProcessedOutput) {
    Fixture f;
    EXPECT_EQ(f.terminal.cwd(), std::nullopt);
    f.terminal.process("\x1b]7;fi");
    EXPECT_EQ(f.terminal.cwd(), std::nullopt);
    f.terminal.process("le:///tmp\x07$ ");
    EXPECT_EQ(f.terminal.cwd(), "/tmp");
    f.terminal.process("\x1b]7;file://" + local_host_name() + "\x07");  // no path: keeps the old one
    EXPECT_EQ(f.terminal.cwd(), "/tmp");
    f.terminal.process("\x1b]7;file:///a\x07\x1b]7;file:///b\x07\x1b]0;title\x07");
    EXPECT_EQ(f.terminal.cwd(), "/b");
    f.terminal.process("");
    EXPECT_EQ(f.terminal.cwd(), "/b");
    // The scan sees output that a synchronized update still holds back.
    f.terminal.process("\x1b[?2026h\x1b]7;file:///held\x07");
    EXPECT_EQ(f.terminal.cwd(), "/held");
}

TEST(TerminalSync, UpdateHeldUntilEndOrTwoMebibytes) {
    Fixture f;
    f.terminal.process("\x1b[?2026hhello");
    EXPECT_EQ(f.row_text(0), "");
    f.terminal.process(" world");
    EXPECT_EQ(f.row_text(0), "");
    EXPECT_TRUE(f.terminal.sync_pending());
    f.terminal.process("\x1b[?2026l");
    EXPECT_EQ(f.row_text(0), "hello world");
    EXPECT_FALSE(f.terminal.sync_pending());

    // A flush shows held output at once, answers held queries, and later output flows.
    std::string replies;
    f.terminal.set_reply_handler([&](std::string_view bytes) { replies.append(bytes); });
    // The line break comes before the update starts and is applied at once. The four held letters
    // then put the cursor in row 2, column 5, which is what the held query reports on the flush.
    f.terminal.process("\r\n\x1b[?2026hheld\x1b[6n");
    EXPECT_EQ(f.row_text(1), "");
    f.terminal.flush_sync();
    EXPECT_FALSE(f.terminal.sync_pending());
    EXPECT_EQ(f.row_text(1), "held");
    EXPECT_EQ(replies, "\x1b[2;5R");
    f.terminal.process(" more");
    EXPECT_EQ(f.row_text(1), "held more");

    Fixture big(80, 24, 10);
    big.terminal.process("\x1b[?2026h\x1b[HA");
    const std::string filler(1024 * 1024, 'x');
    // This leaves a little over 1 MiB held, below the limit. The next filler passes it, and the
    // text then fills the 1920 cells many times over, so the bottom row cannot be blank.
    big.terminal.process(filler);
    EXPECT_EQ(big.row_text(0), "");
    big.terminal.process(filler);  // held + new reaches 2 MiB - 1: applied
    EXPECT_NE(big.row_text(23), "");
}

TEST(TerminalSelection, SelectAllAndClearHistory) {
    Fixture f(20, 3, 100);
    f.terminal.process("one\r\ntwo\r\nsix");
    EXPECT_FALSE(f.terminal.has_selection());
    f.terminal.select_all();
    EXPECT_TRUE(f.terminal.has_selection());
    EXPECT_EQ(f.terminal.selection_text(), "one\ntwo\nsix");
    const auto range = f.locked([](vt::Emulator& e) { return e.selection_range(); });
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, (vt::Point{0, 0}));
    EXPECT_EQ(range->end, (vt::Point{2, 19}));

    f.terminal.process("\r\nfour\r\nfive");  // "one" and "two" go into history
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.history_size(); }), 2u);
    f.terminal.select_all();
    const auto all = f.locked([](vt::Emulator& e) { return e.selection_range(); });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->start, (vt::Point{-2, 0}));
    EXPECT_EQ(f.terminal.selection_text(), "one\ntwo\nsix\nfour\nfive");

    // Scrolling back by 2 gives clear_history an offset to reset. The selection reaches into
    // history and goes too, while the three rows on the screen stay.
    f.locked([](vt::Emulator& e) {
        e.scroll_display(2);
        return 0;
    });
    f.terminal.clear_history();
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.display_offset(); }), 0u);
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.history_size(); }), 0u);
    EXPECT_FALSE(f.terminal.has_selection());
    EXPECT_EQ(f.terminal.selection_text(), std::nullopt);
    EXPECT_EQ(f.row_text(0), "six");
    EXPECT_EQ(f.row_text(2), "five");
}

TEST(TerminalSearch, StopsAfterTheFirst5000MatchesFromTheTop) {
    Fixture f(20, 10, 10000);
    std::string out;
    for (int i = 0; i < 6000; ++i) out += "hit " + std::to_string(i) + "\r\n";
    f.terminal.process(out);
    const auto regex = compile_find_query("hit");
    ASSERT_TRUE(regex);
    const auto matches = f.terminal.search(*regex);
    ASSERT_EQ(matches.size(), 5000u);
    // The 6000 lines and the empty last row make 6001 rows. With 10 on the screen, history holds
    // 5991, so the oldest line is -5991 and the last match kept is on line -992. A match includes
    // its end column: hit covers columns 0 to 2.
    const int32_t oldest = -int32_t(f.locked([](vt::Emulator& e) { return e.history_size(); }));
    EXPECT_EQ(matches.front(), (vt::Match{{oldest, 0}, {oldest, 2}}));
    EXPECT_EQ(matches.back().start.line, oldest + 4999);
    for (size_t i = 1; i < matches.size(); ++i) ASSERT_LT(matches[i - 1].start, matches[i].start);
}

TEST(TerminalSearch, FindQueriesAreLiteralWithSmartCase) {
    Fixture f(30, 4, 100);
    f.terminal.process("a.b axb ABC abc\r\n(x) [y] $z");
    struct Case {
        std::string query;
        size_t count;
    };
    // A query without capitals ignores case, so abc counts 2, while a capital makes the search
    // exact and Abc finds nothing. The dot in a.b is literal and does not match axb.
    const Case cases[] = {{"a.b", 1}, {"abc", 2}, {"Abc", 0}, {"ABC", 1}, {"(x)", 1}, {"[y] $z", 1}, {"", 0}};
    for (const auto& c : cases) {
        const auto regex = compile_find_query(c.query);
        const size_t count = regex ? f.terminal.search(*regex).size() : 0;
        EXPECT_EQ(count, c.count) << c.query;
    }
}

TEST(TerminalViewport, ScrollToPointMovesTheLeast) {
    Fixture f(10, 3, 100);
    std::string out;
    for (int i = 0; i < 20; ++i) out += std::to_string(i) + "\r\n";
    f.terminal.process(out);
    const auto history = f.locked([](vt::Emulator& e) { return e.history_size(); });
    ASSERT_GT(history, 5u);
    f.terminal.scroll_to_point({-5, 0});
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.display_offset(); }), 5u);
    f.terminal.scroll_to_point({-4, 0});  // already visible
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.display_offset(); }), 5u);
    f.terminal.scroll_to_point({1, 0});
    EXPECT_EQ(f.locked([](vt::Emulator& e) { return e.display_offset(); }), 1u);
}

}  // namespace
}  // namespace korvid
