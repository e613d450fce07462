/*
 * Feeds settings records with values outside their limits to Settings::normalize and compares the
 * result with the record that should come out. The table test starts both sides of a case from a
 * default record, so a case states just its deviation before and after the repair. A second test
 * runs normalize on its own output to show that nothing is left to repair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/settings.h"

namespace korvid {
namespace {

// Both functions edit a freshly built Settings, so whatever `expected` leaves alone has to hold
// its default after normalising. An empty `expected` therefore means that the defaults come back,
// the default version included.
struct NormalizeCase {
    const char* name;
    std::function<void(Settings&)> before;
    std::function<void(Settings&)> expected;  // applied to a default record
};

TEST(SettingsNormalize, RepairsEveryValueOutOfItsLimits) {
    // NaN compares false with every number, so a plain clamp would let it through; the NaN rows
    // expect the default instead. Infinity does compare and ends at the upper limit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Text limits count bytes but keep whole UTF-8 characters: 199 letters and a two-byte
    // character make 201 bytes, and a cut at 200 would split the character, so 199 remain. In the
    // start directory the leading space counts too: 1 space and 999 letters fill the 1000 bytes.
    const std::vector<NormalizeCase> cases = {
        {"defaults stay", [](Settings&) {}, [](Settings&) {}},
        {"version 1 switches optionAsMeta off",
         [](Settings& s) { s.version = 1, s.terminal.option_as_meta = true; }, [](Settings&) {}},
        {"version 0 switches optionAsMeta off",
         [](Settings& s) { s.version = 0, s.terminal.option_as_meta = true; }, [](Settings&) {}},
        {"version 2 keeps optionAsMeta", [](Settings& s) { s.terminal.option_as_meta = true; },
         [](Settings& s) { s.terminal.option_as_meta = true; }},
        {"version 3 becomes 2 and keeps optionAsMeta",
         [](Settings& s) { s.version = 3, s.terminal.option_as_meta = true; },
         [](Settings& s) { s.terminal.option_as_meta = true; }},
        {"font size too big", [](Settings& s) { s.terminal.font_size = 100; },
         [](Settings& s) { s.terminal.font_size = 32; }},
        {"font size too small", [](Settings& s) { s.terminal.font_size = 2; },
         [](Settings& s) { s.terminal.font_size = 9; }},
        {"font size at the limits stays", [](Settings& s) { s.terminal.font_size = 9; },
         [](Settings& s) { s.terminal.font_size = 9; }},
        {"font size NaN falls back", [=](Settings& s) { s.terminal.font_size = nan; }, [](Settings&) {}},
        {"font size infinite clamps", [=](Settings& s) { s.terminal.font_size = inf; },
         [](Settings& s) { s.terminal.font_size = 32; }},
        {"line height too big", [](Settings& s) { s.terminal.line_height = 2.5; },
         [](Settings& s) { s.terminal.line_height = 2; }},
        {"line height too small", [](Settings& s) { s.terminal.line_height = 0.5; },
         [](Settings& s) { s.terminal.line_height = 1; }},
        {"line height NaN falls back", [=](Settings& s) { s.terminal.line_height = nan; }, [](Settings&) {}},
        {"scrollback raised", [](Settings& s) { s.terminal.scrollback = 0; },
         [](Settings& s) { s.terminal.scrollback = 500; }},
        {"scrollback lowered", [](Settings& s) { s.terminal.scrollback = 4294967295u; },
         [](Settings& s) { s.terminal.scrollback = 200000; }},
        {"scrollback in range", [](Settings& s) { s.terminal.scrollback = 50000; },
         [](Settings& s) { s.terminal.scrollback = 50000; }},
        {"interval 1000 kept", [](Settings& s) { s.resources.interval_ms = 1000; },
         [](Settings& s) { s.resources.interval_ms = 1000; }},
        {"interval 5000 kept", [](Settings& s) { s.resources.interval_ms = 5000; },
         [](Settings& s) { s.resources.interval_ms = 5000; }},
        {"interval 3000 reset", [](Settings& s) { s.resources.interval_ms = 3000; }, [](Settings&) {}},
        {"interval 0 reset", [](Settings& s) { s.resources.interval_ms = 0; }, [](Settings&) {}},
        {"custom font of 250 letters cut to 200",
         [](Settings& s) { s.terminal.custom_font_family = std::string(250, 'a'); },
         [](Settings& s) { s.terminal.custom_font_family = std::string(200, 'a'); }},
        {"custom font of exactly 200 bytes whole",
         [](Settings& s) { s.terminal.custom_font_family = std::string(200, 'a'); },
         [](Settings& s) { s.terminal.custom_font_family = std::string(200, 'a'); }},
        {"custom font cut before a two-byte character",
         [](Settings& s) { s.terminal.custom_font_family = std::string(199, 'a') + "\u00e9"; },
         [](Settings& s) { s.terminal.custom_font_family = std::string(199, 'a'); }},
        {"shell cut before a four-byte character",
         [](Settings& s) { s.terminal.shell = std::string(498, 'a') + "\U0001F600"; },
         [](Settings& s) { s.terminal.shell = std::string(498, 'a'); }},
        {"start directory cut at 1000 bytes, not trimmed",
         [](Settings& s) { s.terminal.start_directory = " " + std::string(1200, 'd'); },
         [](Settings& s) { s.terminal.start_directory = " " + std::string(999, 'd'); }},
    };
    for (const auto& c : cases) {
        Settings before;
        c.before(before);
        Settings expected;
        c.expected(expected);
        // EXPECT lets the remaining rows run after a mismatch, and the name tells which row
        // failed.
        EXPECT_EQ(Settings::normalize(before), expected) << c.name;
    }
}

// The input needs three different repairs: the version step, the clamp that brings 50 down to 32,
// and the cut of a 700-byte shell. A repair that landed outside its own limit would show as a
// difference in the second pass.
TEST(SettingsNormalize, IsIdempotent) {
    Settings s;
    s.version = 1;
    s.terminal.font_size = 50;
    s.terminal.shell = std::string(700, 'x');
    Settings once = Settings::normalize(s);
    EXPECT_EQ(Settings::normalize(once), once);
}

}  // namespace
}  // namespace korvid
