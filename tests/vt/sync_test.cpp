// Synchronized update: held output, its ends, the size limit and the flush.
#include <gtest/gtest.h>

#include "vt_test_util.h"

using vt::Parser;
using vt::testing::Term;

namespace {

// Each row feeds a fresh terminal chunk by chunk, then checks the pending flag and the first line,
// where text still held must be missing.
TEST(SyncUpdate, HoldsUntilTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        bool pending;
        const char* line0;
    };
    // In the split row b is held, the partial ESC[?20 waits for 26l, then b is applied and d
    // printed, giving bd. The RIS literal is in two pieces because c and d are hex digits and
    // would join the \x1b escape.
    const Case cases[] = {
        {"held", {"a\x1b[?2026hb"}, true, "a"},
        {"ended", {"a\x1b[?2026hb", "c\x1b[?2026l"}, false, "abc"},
        {"end split across chunks", {"\x1b[?2026hb\x1b[?20", "26ld"}, false, "bd"},
        {"output after the end is shown", {"\x1b[?2026hb\x1b[?2026lc"}, false, "bc"},
        {"RIS ends it", {"\x1b[?2026hb\x1b" "cd"}, false, "d"},
        {"leaving the alternate screen ends it", {"\x1b[?1049h\x1b[?2026hx\x1b[?1049ly"}, false, "y"},
        {"2026 among other modes", {"\x1b[?25;2026hq"}, true, ""},
        {"a second update in the same chunk", {"\x1b[?2026ha\x1b[?2026lb\x1b[?2026hc"}, true, "ab"},
    };
    for (const auto& c : cases) {
        Term t;
        for (const auto& chunk : c.chunks) t.feed(chunk);
        EXPECT_EQ(t.parser.sync_pending(), c.pending) << c.name;
        EXPECT_EQ(t.line(0), c.line0) << c.name;
    }
}

TEST(SyncUpdate, EndsWhenHeldPlusNewReachTheLimit) {
    Term t(10, 2);
    t.feed("\x1b[?2026h");
    std::string chunk(1 << 20, 'x');
    t.feed(chunk);
    EXPECT_TRUE(t.parser.sync_pending());
    // held 1 MiB + (1 MiB - 2) = 2 MiB - 2: still held.
    t.feed(std::string((1 << 20) - 2, 'y'));
    EXPECT_TRUE(t.parser.sync_pending());
    // The opening sequence is not counted: 1,048,576 + 1,048,574 = 2,097,150, one below the limit.
    EXPECT_EQ(t.parser.sync_held_bytes(), Parser::SYNC_LIMIT - 1);
    t.feed("\r\x1b[2Kz");  // reaches 2,097,151: everything is applied, the chunk parsed normally
    EXPECT_FALSE(t.parser.sync_pending());
    EXPECT_EQ(t.line(1), "z");
}

TEST(SyncUpdate, FlushAppliesHeldOutput) {
    Term t;
    t.feed("\x1b[?2026hheld");
    EXPECT_EQ(t.line(0), "");
    // Read after the feed, so that a wakeup from the feed cannot satisfy the check below.
    int wakeups = t.events.wakeups;
    t.parser.flush_sync(t.emu);
    EXPECT_FALSE(t.parser.sync_pending());
    EXPECT_EQ(t.line(0), "held");
    EXPECT_GT(t.events.wakeups, wakeups);
    t.feed("!");
    EXPECT_EQ(t.line(0), "held!");
}

}  // namespace
