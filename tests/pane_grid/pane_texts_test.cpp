/*
 * Checks the functions that make the pane grid's texts on plain values, with no window, state or
 * shell. Most tests walk a table of inputs and expected texts or try the variants of one status,
 * with blank, missing and odd line-ending input among them. The tests share nothing and can run in
 * any order.
 */
#include "ui/panes/pane_texts.h"

#include <gtest/gtest.h>

using namespace korvid;

// The index counts from 0 and the title from 1, so a blank name at index 7 gives "Terminal 8".
// Tabs and line feeds count as blank too, but a name with other characters keeps its outer spaces.
TEST(PaneTexts, ShownTitle) {
    struct Case {
        const char* name;
        std::size_t index;
        const char* shown;
    };
    const Case cases[] = {
        {"", 0, "Terminal 1"}, {"   ", 2, "Terminal 3"}, {"\t\n", 7, "Terminal 8"},
        {"build", 0, "build"}, {" api ", 1, " api "},    {"é", 4, "é"},
    };
    for (const auto& c : cases) {
        Pane p;
        p.name = c.name;
        EXPECT_EQ(shown_pane_title(p, c.index), c.shown) << '"' << c.name << '"';
    }
}

// The line ends before the first line feed, and one carriage return directly in front of it goes
// as well. Without a line feed nothing is removed, not even a trailing carriage return.
TEST(PaneTexts, NoteFirstLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"first\nsecond", "first"},
        {"first\r\nsecond", "first"},
        {"first\r\r\nsecond", "first\r"},  // only one carriage return goes
        {"\nsecond", ""},
        {"tail\r", "tail\r"},  // no line feed: the whole note
    };
    for (const auto& [note, line] : cases) EXPECT_EQ(note_first_line(note), line) << note;
}

// Only 1 takes the singular; 0 is plural.
TEST(PaneTexts, LaunchLabel) {
    EXPECT_EQ(launch_label(0), "Launch 0 terminals");
    EXPECT_EQ(launch_label(1), "Launch 1 terminal");
    EXPECT_EQ(launch_label(3), "Launch 3 terminals");
}

TEST(PaneTexts, BannerTextPerStatus) {
    EXPECT_EQ(update_banner_text(UpdateStatus::Available{"1.4.0", "notes"}), "korvid 1.4.0 is available.");
    EXPECT_EQ(update_banner_text(UpdateStatus::Available{"1.4.0", "notes"}, UpdateRoute::ProductPage),
              "korvid 1.4.0 is available.");
    // Nothing in this run can get it: the banner says how it is got.
    EXPECT_EQ(update_banner_text(UpdateStatus::Available{"1.4.0", "notes"}, UpdateRoute::Elsewhere),
              "korvid 1.4.0 is available. Update it the way you installed korvid.");
    // The route changes the text of an available update only; a failure reads the same on this
    // route as without one.
    EXPECT_EQ(update_banner_text(UpdateStatus::Failed{"x"}, UpdateRoute::Elsewhere),
              "The update did not work: x");
    EXPECT_EQ(update_banner_text(UpdateStatus::Downloading{42}), "Downloading the update: 42%");
    EXPECT_EQ(update_banner_text(UpdateStatus::Failed{"checksum: mismatch"}),
              "The update did not work: checksum: mismatch");
    // These states have nothing to tell the user, so the result must hold no text at all.
    for (const UpdateStatus& s : {UpdateStatus(UpdateStatus::Idle{}), UpdateStatus(UpdateStatus::Checking{}),
                                  UpdateStatus(UpdateStatus::UpToDate{})})
        EXPECT_FALSE(update_banner_text(s));
}

// A folder known for the pane wins, then the workspace's folder, and with neither there is no
// value. p2 has no entry in the map, so it shows the last two steps.
TEST(PaneTexts, ParkedPaneFolder) {
    Workspace w;
    w.folder = "/gone/project";
    const std::map<std::string, std::string> folders{{"p1", "/home/me/src"}};
    EXPECT_EQ(parked_pane_folder(folders, w, "p1"), "/home/me/src");
    EXPECT_EQ(parked_pane_folder(folders, w, "p2"),
              "/gone/project");  // the text, even when it does not exist
    w.folder.clear();
    EXPECT_EQ(parked_pane_folder(folders, w, "p2"), std::nullopt);
}
