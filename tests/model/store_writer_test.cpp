/*
 * Checks the text that StoreData::to_json writes and that StoreData::from_json restores a store
 * from it. Two tests compare exact text, two check input that cannot be written as it stands, and
 * the last runs 300 seeded stores through write, read and write again. StoreGenerator builds those
 * stores field by field from one random engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "model/store_data.h"

namespace korvid {
namespace {

// Compared byte for byte, so key order, two-space indents and the lack of a final newline all
// count. Doubles keep a fraction even when whole (13.0), while unsigned integers have none (2000).
const char* const kDefaultDocument = R"({
  "settings": {
    "version": 2,
    "appearance": {
      "theme": "system"
    },
    "window": {
      "startMaximized": true
    },
    "terminal": {
      "font": "geist-mono",
      "customFontFamily": "",
      "fontSize": 13.0,
      "lineHeight": 1.25,
      "cursorStyle": "block",
      "cursorBlink": false,
      "scrollback": 10000,
      "shell": "",
      "startDirectory": "",
      "optionAsMeta": false,
      "copyOnSelect": false,
      "suggestions": true
    },
    "workspaces": {
      "restoreOnLaunch": true,
      "autoColor": true
    },
    "updates": {
      "autoCheck": true
    },
    "resources": {
      "intervalMs": 2000,
      "networkUnit": "bytes",
      "popoutAlwaysOnTop": true,
      "showInSidebar": {
        "cpu": true,
        "ram": true,
        "disk": true,
        "net": true
      }
    }
  },
  "workspaces": null,
  "widgetBounds": {},
  "paneCwds": {},
  "windowBounds": {}
})";

TEST(StoreWriter, DefaultDocumentByteForByte) { EXPECT_EQ(StoreData::to_json(StoreData{}), kDefaultDocument); }

TEST(StoreWriter, WorkspacesInKeyOrderWithNulls) {
    StoreData d;
    Workspace w;
    w.id = "w1", w.name = "Tab\t\"quoted\" \\ caf\u00e9 \x01\x1f\x7f";
    w.panes.push_back(Pane{"p1", "", "", std::nullopt});
    w.panes.push_back(Pane{"p2", "n", "line\nfeed\r\b\f", PaneColor::Amber});
    d.workspaces = PersistedWorkspaces{{w}, {{"main", "w1"}}};
    d.window_bounds["main"] = WindowBounds{10, 20.5, 800, 600, true};
    const std::string text = StoreData::to_json(d);
    // Escapes are not processed in a raw string, so it is closed around the 0x7f byte, which an
    // ordinary literal supplies. The text starts at the workspaces key, after the settings, hence
    // a search and not an equality check.
    const std::string expected = R"(  "workspaces": {
    "workspaces": [
      {
        "id": "w1",
        "name": "Tab\t\"quoted\" \\ café \u0001\u001f)"
                                 "\x7f"
                                 R"(",
        "windowId": "main",
        "parked": false,
        "folder": "",
        "layout": "auto",
        "split": null,
        "panes": [
          {
            "id": "p1",
            "name": "",
            "note": "",
            "color": null
          },
          {
            "id": "p2",
            "name": "n",
            "note": "line\nfeed\r\b\f",
            "color": "amber"
          }
        ],
        "activePaneId": null
      }
    ],
    "activeByWindow": {
      "main": "w1"
    }
  },
  "widgetBounds": {},
  "paneCwds": {},
  "windowBounds": {
    "main": {
      "x": 10.0,
      "y": 20.5,
      "width": 800.0,
      "height": 600.0,
      "maximized": true
    }
  }
})";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// JSON has no NaN or infinity. A setting comes back as its default, an optional split as unset,
// and a bounds entry with even one such member is dropped whole while its neighbour w2 survives.
TEST(StoreWriter, NonFiniteNumbersAreNeverWritten) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    StoreData d;
    d.settings.terminal.font_size = nan;
    d.settings.terminal.line_height = -inf;
    d.window_bounds["main"] = WindowBounds{nan, 0, 100, 100, false};
    d.window_bounds["w2"] = WindowBounds{1, 2, 300, 200, false};
    d.widget_bounds["Cpu"] = WindowBounds{0, 0, inf, 100, false};
    Workspace w;
    w.id = "w", w.name = "W", w.split = nan;
    d.workspaces = PersistedWorkspaces{{w}, {}};

    const std::string text = StoreData::to_json(d);
    auto back = StoreData::from_json(text);
    ASSERT_TRUE(back.ok()) << back.error().message() << "\n" << text;
    EXPECT_EQ(back->settings.terminal.font_size, 13.0);
    EXPECT_EQ(back->settings.terminal.line_height, 1.25);
    EXPECT_EQ(back->window_bounds.count("main"), 0u);
    EXPECT_EQ(back->window_bounds.at("w2"), (WindowBounds{1, 2, 300, 200, false}));
    EXPECT_TRUE(back->widget_bounds.empty());
    EXPECT_FALSE(back->workspaces->workspaces.at(0).split);
}

TEST(StoreWriter, InvalidUtf8IsReplacedNotFatal) {
    StoreData d;
    // The reader refuses invalid UTF-8, so the writer has to repair it. Each bad byte becomes its
    // own U+FFFD: two bytes in, two marks out.
    d.pane_cwds["p"] = "/home/\xff\xfe/x";
    auto back = StoreData::from_json(StoreData::to_json(d));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pane_cwds.at("p"), "/home/\uFFFD\uFFFD/x");
}

// Random stores of every shape: writing then reading gives the same store.
class StoreGenerator {
public:
    // With the same standard library a seed repeats the same store, so the seed in a failure
    // message is enough to rebuild the case.
    explicit StoreGenerator(unsigned seed) : rng_(seed) {}

    StoreData store() {
        StoreData d;
        auto& t = d.settings.terminal;
        d.settings.version = pick(0u, 4294967295u);
        // The enum casts rely on enumerators numbered from 0 without gaps. One added at the end is
        // not generated until the upper bound is raised.
        d.settings.appearance.theme = static_cast<ThemeMode>(pick(0, 2));
        d.settings.window.start_maximized = coin();
        t.font = static_cast<FontChoice>(pick(0, 2));
        t.custom_font_family = text();
        t.font_size = real();
        t.line_height = real();
        t.cursor_style = static_cast<CursorStyle>(pick(0, 2));
        t.cursor_blink = coin();
        t.scrollback = pick(0u, 4294967295u);
        t.shell = text(), t.start_directory = text();
        t.option_as_meta = coin(), t.copy_on_select = coin(), t.suggestions = coin();
        d.settings.workspaces = {coin(), coin()};
        d.settings.updates.auto_check = coin();
        auto& r = d.settings.resources;
        r.interval_ms = pick(0u, 100000u);
        r.network_unit = static_cast<NetworkUnit>(pick(0, 1));
        r.popout_always_on_top = coin();
        r.show_in_sidebar = {coin(), coin(), coin(), coin()};
        if (coin()) {
            PersistedWorkspaces pw;
            for (int i = pick(0, 4); i > 0; --i) pw.workspaces.push_back(workspace());
            // text() may return an empty or repeated string, so a map can hold an empty key or
            // fewer entries than were drawn.
            for (int i = pick(0, 3); i > 0; --i) pw.active_by_window[text()] = text();
            d.workspaces = pw;
        }
        for (int i = pick(0, 3); i > 0; --i) d.widget_bounds[text()] = bounds();
        for (int i = pick(0, 3); i > 0; --i) d.pane_cwds[text()] = text();
        for (int i = pick(0, 3); i > 0; --i) d.window_bounds[text()] = bounds();
        return d;
    }

private:
    template <class T>
    T pick(T lo, T hi) {
        // Both ends are included. The distribution does not accept bool, so coin() has to draw an
        // int.
        return std::uniform_int_distribution<T>(lo, hi)(rng_);
    }
    bool coin() { return pick(0, 1) == 1; }
    // Every branch is finite, since NaN would fail the equality check. Whole numbers exercise the
    // added .0, tenths such as 0.1 * 3 need full precision (0.30000000000000004), and the scaled
    // branch stays within 2^1000, below the limit of a double.
    double real() {
        switch (pick(0, 3)) {
            case 0: return pick(-100000, 100000);
            case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
            case 2: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_), pick(-1000, 1000));
            default: return 0.1 * pick(0, 50);
        }
    }
    std::string text() {
        // All pieces are valid UTF-8, as invalid bytes would be replaced and break the round trip.
        // They include sequences of two, three and four bytes.
        static const std::vector<std::string> pieces = {"a", "Z", " ", "\"", "\\", "/", "\n", "\t", "\x01",
                                                        "\x1f", "\x7f", "\u00e9", "\u4e2d", "\U0001F600", "{", "]"};
        std::string s;
        // The type is spelled out because 0 is an int and size() - 1 is a std::size_t, which would
        // not deduce to one T.
        for (int i = pick(0, 12); i > 0; --i) s += pieces[pick<std::size_t>(0, pieces.size() - 1)];
        return s;
    }
    WindowBounds bounds() { return {real(), real(), real(), real(), coin()}; }
    Workspace workspace() {
        Workspace w;
        w.id = text(), w.name = text(), w.window_id = text(), w.parked = coin(), w.folder = text();
        w.layout = static_cast<LayoutKind>(pick(0, 7));
        if (coin()) w.split = real();
        for (int i = pick(0, 4); i > 0; --i) {
            Pane p{text(), text(), text(), std::nullopt};
            if (coin()) p.color = static_cast<PaneColor>(pick(0, 7));
            w.panes.push_back(p);
        }
        if (coin()) w.active_pane_id = text();
        return w;
    }

    // Every draw advances it, so adding or moving a draw changes what each seed produces from
    // there on.
    std::mt19937 rng_;
};

TEST(StoreWriter, RoundTripOfGeneratedStores) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        StoreData d = StoreGenerator(seed).store();
        const std::string text = StoreData::to_json(d);
        auto back = StoreData::from_json(text);
        ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error().message() << "\n" << text;
        ASSERT_EQ(*back, d) << "seed " << seed << "\n" << text;
        // Also catches text that differs from one save to the next although the stores compare
        // equal.
        EXPECT_EQ(StoreData::to_json(*back), text) << "seed " << seed;
    }
}

}  // namespace
}  // namespace korvid
