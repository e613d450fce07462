// The parser's bulk paths (printable runs, whole CSI sequences) must give the
// same result as feeding the same bytes one at a time, where every byte goes
// through the state machine.
#include <gtest/gtest.h>

#include <random>

#include "vt_test_util.h"

using vt::testing::Term;

namespace {

const char* const kPieces[] = {
    "plain text ", "\r\n", "\xe4\xb8\xad\xe6\x96\x87", "e\xcc\x81", "\x1b[0m", "\x1b[1;3;4;7m",
    "\x1b[38;5;200m", "\x1b[48;2;1;2;3m", "\x1b[38:2::10:20:30m", "\x1b[4:3m", "\x1b[;m", "\x1b[m",
    "\x1b[5;10H", "\x1b[;H", "\x1b[2J", "\x1b[K", "\x1b[3X", "\x1b[2@", "\x1b[2P", "\x1b[2;5r", "\x1b[r",
    "\x1b[?25l", "\x1b[?25h", "\x1b[?7l", "\x1b[?7h", "\x1b[4h", "\x1b[4l", "\x1b[3 q", "\x1b[ q",
    "\x1b[1\n;2H",           // a control inside a sequence runs and the sequence goes on
    "\x1b[3\x18m",           // CAN aborts
    "\x1b[3\x1b[4m",         // ESC starts over
    "\x1b[1?2h",             // a marker after parameters: ignored
    "\x1b[?1;2$p",           // intermediate (DECRQM)
    "\x1b[6n", "\x1b[?6n", "\x1b[c", "\x1b[>c", "\x1b[5n",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33;34;35;1m",
    "\x1b[99999;99999H", "\x1b" "7", "\x1b" "8", "\x1bM", "\x1b(0lqk\x1b(B", "\x1b]0;title\x07", "\t|",
    // Non-ASCII runs: wide characters across the right edge and over halves of
    // others, emoji with modifiers and joiners, C1 controls and broken sequences.
    "\xe4\xb8\xad\xe6\x96\x87\xed\x95\x9c\xe3\x81\x8b\xe4\xb8\xad\xe6\x96\x87\xed\x95\x9c\xe3\x81\x8b",
    "\x1b[1;29H\xe4\xb8\xad", "\x1b[1;30H\xe4\xb8\xad\xc3\xa9", "\x1b[1;2H\xc3\xa9\xe4\xb8\xad",
    "\xf0\x9f\x98\x80", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "\xe2\x9d\xa4\xef\xb8\x8f",
    "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", "\xe2\x80\x8d", "\xc3\xa9" "a\xcc\x81\xcc\x82",
    // the last cells of a wrapped row, written over: the row stays wrapped
    "\x1b[2;1Hwrapped-row-of-text-longer-than-the-screen\x1b[2;29H\xe4\xb8\xad\x1b[2;30H\xc3\xa9",
    "\xc2\x85", "\xc2\x9b", "\xe4\xb8", "\xf0\x9f\x98", "\xff", "\xed\xa0\x80", "\xe0\x80\xaf",
    "\xc0\xaf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf4\x8f\xbf\xbd",
    // Marks and joiners inside a run: on a wide character, at the right edge with the wrap
    // pending, a joiner followed by a C1 control, by a wide character, by a mark.
    "\xe4\xb8\xad\xcc\x81\xcc\x82x", "\x1b[1;30He\xcc\x81\xcc\x82y", "\x1b[1;29H\xf0\x9f\x98\x80\xef\xb8\x8f",
    "a\xe2\x80\x8d\xc2\x85" "b", "a\xe2\x80\x8d\xe4\xb8\xad\xe6\x96\x87", "a\xe2\x80\x8d\xcc\x81" "c",
    // Parameter lists cut short, over the limit with sub-parameters, saturated values.
    "\x1b[00000000005;000000000000007H", "\x1b[123456789;1H", "\x1b[0000000;8H", "\x1b[12345678;87654321H",
    "\x1b[38;5m", "\x1b[48;2;1;2m", "\x1b[4:m", "\x1b[38:5:m", "\x1b[65536;70000H", "\x1b[0;;;1;m",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;4:3;38;5;100m",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33:1m",
};

struct Snapshot {
    std::string text;
    std::vector<std::vector<vt::Cell>> cells;
    vt::Point cursor;
    uint32_t mode;
    std::string replies;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Term& t) {
    Snapshot s{t.all(), {}, t.cursor(), t.emu.mode(), t.replies};
    for (int32_t l = -static_cast<int32_t>(t.emu.history_size()); l < static_cast<int32_t>(t.emu.screen_lines());
         ++l) {
        s.cells.emplace_back();
        t.emu.read_line(l, s.cells.back());
    }
    return s;
}

TEST(Chunking, BulkPathsMatchByteAtATime) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::string stream;
        for (int i = 0; i < 200; ++i) stream += kPieces[rng() % std::size(kPieces)];
        vt::Config config;
        config.scrollback = 100;
        Term whole(30, 8, config), bytes(30, 8, config), pieces(30, 8, config);
        whole.feed(stream);
        for (char c : stream) bytes.feed(std::string_view(&c, 1));
        for (size_t at = 0; at < stream.size();) {
            const size_t len = 1 + rng() % 40;
            pieces.feed(std::string_view(stream).substr(at, len));
            at += len;
        }
        const Snapshot expected = snapshot(bytes);
        ASSERT_EQ(snapshot(whole), expected) << "round " << round;
        ASSERT_EQ(snapshot(pieces), expected) << "round " << round;
    }
}

}  // namespace
