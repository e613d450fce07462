// Random and mutated byte streams through parser and screen, with resizes,
// selections and searches in between: nothing may crash, hang or grow without bound.
#include <random>

#include <gtest/gtest.h>

#include "vt/dump.h"
#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

// Complete sequences that the loop appends whole or with one byte changed, so that the stream
// reaches deep states more often than random bytes would. Parameters of 65535 sit at the top of
// the 16-bit range. A literal such as "\x1b" "c" is split because a hex escape takes in each hex
// digit that follows it, and c is one.
const char* kSeeds[] = {
    "\x1b[1;31mred\x1b[0m", "\x1b[?1049h", "\x1b[?1049l", "\x1b[2J", "\x1b[H", "\x1b[5;10r", "\x1b[?2026h",
    "\x1b[?2026l", "\x1b]2;title\x07", "\x1b]8;;http://x\x1b\\", "\x1b]52;c;aGk=\x07", "\x1bP1;2|abc\x1b\\",
    "\xe4\xb8\xad", "e\xcc\x81", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", "\x1b[4h", "\x1b[10@",
    "\x1b[3L", "\x1b[2M", "\x1b[99P", "\x1b#8", "\x1b(0lqk", "\x1b[38:2::1:2:3m", "\x1b[6n", "\x1b[c",
    "\r\n", "\t", "\x1b" "c", "\x1b[?7l", "\x1b[?6h", "\x1b[20b", "\x1b[2 q", "\x1b]4;1;?\x07", "\x1b[22t",
    "\x1b[23t", "\x1b[3J", "\x1bM", "\x1b]11;#123456\x07",
    // saved cursors, margins, reverse wrap, selective erase
    "\x1b" "7", "\x1b" "8", "\x1b[s", "\x1b[u", "\x1b[?1048h", "\x1b[?1048l", "\x1b[?1047h", "\x1b[?1047l",
    "\x1b[?69h", "\x1b[?69l", "\x1b[5;30s", "\x1b[30;5s", "\x1b[0;65535s", "\x1b[2;3s", "\x1b[?45h",
    "\x1b[?45l", "\x1b[65535D", "\b\b\b", "\x1b[3 @", "\x1b[65535 A", "\x1b[2'}", "\x1b[65535'~",
    "\x1b[1\"q", "\x1b[0\"q", "\x1b[?J", "\x1b[?1J", "\x1b[?2K", "\x1b[?1K", "\x1b[65535b",
    "\xe4\xb8\xad\x1b[5b", "\x1b[0g", "\x1b[3g", "\x1bH", "\x1b[65535Z", "\x1b[65535I", "\x1b[65535e",
    "\x1b[65535a", "\x1b[1;65535r", "\x1b[?6l", "\x1b[4l", "\x1b[?7h", "\x1b[X", "\x1b[65535X",
};

// Every wide character keeps its spacer right after it, and no spacer is left without one.
bool wide_pairs_intact(const vt::Emulator& emu) {
    std::vector<vt::Cell> row;
    for (uint32_t l = 0; l < emu.screen_lines(); ++l) {
        emu.read_line(static_cast<int32_t>(l), row);
        for (size_t c = 0; c < row.size(); ++c) {
            const bool wide = row[c].flags & vt::flags::WIDE_CHAR;
            const bool spacer = row[c].flags & vt::flags::WIDE_CHAR_SPACER;
            // The test for the last column comes first and keeps row[c + 1] in range. A wide
            // character there fails at once: in a row of 3 cells, c = 2 leaves no room for a
            // spacer.
            if (wide && (c + 1 == row.size() || !(row[c + 1].flags & vt::flags::WIDE_CHAR_SPACER))) return false;
            // c is unsigned, so c - 1 at column 0 would wrap around; the c == 0 test has to come
            // before it.
            if (spacer && (c == 0 || !(row[c - 1].flags & vt::flags::WIDE_CHAR))) return false;
        }
    }
    return true;
}

TEST(Fuzz, RandomAndMutatedStreams) {
    // A fixed seed, so a failure comes back on the next run of the same build.
    std::mt19937 rng(12345);
    auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    vt::Config config;
    config.scrollback = 500;
    vt::Emulator emu(40, 12, nullptr, config);
    size_t replies = 0;
    emu.set_reply_sink([&](std::string_view b) { replies += b.size(); });
    vt::Parser parser;
    auto re = vt::Regex::compile("a.b|x");
    // Stops the test here on failure, since case 2 below dereferences re.
    ASSERT_TRUE(re);
    size_t fed = 0;
    // 6 MiB in total; the loop ends after the chunk that reaches it.
    const size_t total = 6u << 20;
    std::string chunk;
    while (fed < total) {
        chunk.clear();
        size_t len = 1 + rng() % 4096;
        while (chunk.size() < len) {
            switch (rng() % 4) {
            case 0: chunk.push_back(static_cast<char>(rng() & 0xFF)); break;
            // 0x20 plus 0 to 0x5E, which is printable ASCII up to 0x7E.
            case 1: chunk.push_back(static_cast<char>(0x20 + rng() % 0x5F)); break;
            case 2: {
                std::string s = kSeeds[rng() % std::size(kSeeds)];
                // About one seed in three gets one byte replaced, which can break its introducer,
                // its parameters or its terminator. The empty test guards the modulo by size.
                if (!s.empty() && rng() % 3 == 0) s[rng() % s.size()] = static_cast<char>(rng() & 0xFF);
                chunk += s;
                break;
            }
            // A CSI sequence with two parameters of 0 to 199 and a final byte from 0x40 to 0x7E,
            // the whole range of final bytes.
            default: chunk += "\x1b[" + std::to_string(rng() % 200) + ";" + std::to_string(rng() % 200) +
                              static_cast<char>(0x40 + rng() % 0x3F);
            }
        }
        parser.advance(emu, chunk);
        fed += chunk.size();
        // Six values of 64 do something, so roughly one chunk in eleven is followed by an action;
        // the checks below run after every chunk.
        switch (rng() % 64) {
        // The 1 + keeps both sizes above zero: 1 to 60 columns and 1 to 20 lines.
        case 0: emu.resize(1 + rng() % 60, 1 + rng() % 20); break;
        case 1: {
            // The size is cast to a signed type before it is negated. With 500 lines of history
            // and 12 on screen, top is -500 and span 512, so the selection lines run from -500 to
            // 11.
            int32_t top = -static_cast<int32_t>(emu.history_size());
            int32_t span = static_cast<int32_t>(emu.history_size() + emu.screen_lines());
            // Columns go up to 69 while the screen has at most 60, so ends beyond the row are
            // covered too.
            emu.start_selection(static_cast<vt::SelectionKind>(rng() % 3), {top + static_cast<int32_t>(rng() % span), pick(70)},
                                vt::Side::Left);
            // The second end is drawn independently and may lie before the first.
            emu.update_selection({top + static_cast<int32_t>(rng() % span), pick(70)}, vt::Side::Right);
            (void)emu.selection_to_string();
            break;
        }
        case 2: (void)emu.search(*re, 100); break;
        case 3: parser.flush_sync(emu); break;
        case 4: emu.scroll_display(static_cast<int32_t>(rng() % 100) - 50); break;
        case 5: (void)vt::screen_text(emu, true); break;
        default: break;
        }
        ASSERT_LE(parser.sync_held_bytes(), vt::Parser::SYNC_LIMIT);
        ASSERT_LE(emu.history_size(), 500u);
        vt::CursorState c = emu.cursor();
        ASSERT_GE(c.point.line, 0);
        ASSERT_LT(c.point.line, static_cast<int32_t>(emu.screen_lines()));
        // Strictly less: even after a character in the last column the cursor has to report a
        // column inside the screen.
        ASSERT_LT(c.point.column, emu.columns());
        ASSERT_TRUE(wide_pairs_intact(emu)) << "after " << fed << " bytes";
    }
    SUCCEED() << replies << " reply bytes";
}

// Each opener starts a string that gets 40 chunks of 64 KiB before anything ends it.
TEST(Fuzz, StringFloodsStayBounded) {
    vt::Emulator emu(20, 5);
    vt::Parser parser;
    std::string flood(1 << 16, 'A');
    for (const char* open : {"\x1b]2;", "\x1bP", "\x1b_", "\x1b]52;c;", "\x1b]8;;"}) {
        parser.advance(emu, open);
        for (int i = 0; i < 40; ++i) parser.advance(emu, flood);  // 2.5 MiB each
        parser.advance(emu, "\x07\x1b\\\r\nok");
    }
    EXPECT_EQ(vt::line_text(emu, emu.cursor().point.line), "ok");
    EXPECT_LE(emu.title().size(), 1024u);
}

}  // namespace
