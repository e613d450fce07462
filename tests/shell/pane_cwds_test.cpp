/*
 * Checks how the working folders of panes are looked up through /proc-style `cwd` links and merged
 * into a stored map. The first test builds a tiny process tree in a temporary folder, then reads
 * its own process through the default root. The second runs a table of merges, each on a fresh
 * copy of its starting map.
 */
#include "shell/pane_cwds.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>

using namespace korvid;

TEST(PaneCwds, ReadsOnlyTheProcessesThatCanBeRead) {
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/7"));
    ASSERT_EQ(::symlink("/srv/x", (tmp.path() + "/7/cwd").toLocal8Bit().constData()), 0);
    // Nothing was created for process 8, so p2 must be missing from the result, not returned with
    // an empty folder.
    const auto got = read_pane_cwds({{"p1", 7}, {"p2", 8}}, tmp.path().toStdString());
    EXPECT_EQ(got, (std::vector<PaneFolder>{{"p1", "/srv/x"}}));

    const auto self = read_pane_cwds({{"me", ::getpid()}});
    ASSERT_EQ(self.size(), 1u);
    EXPECT_EQ(self[0].folder, QDir::currentPath().toStdString());
}

TEST(PaneCwds, MergeWritesDifferencesReportedFoldersWin) {
    const auto all = [](const std::string&) { return true; };
    // The flag compares the map before and after, not the steps between: in "reported wins" the
    // polled /proc-says loses to the reported /x, which was already stored, so the result is
    // false.
    const struct {
        const char* name;
        PaneCwdMap before;
        std::vector<PaneFolder> polled, reported;
        std::function<bool(const std::string&)> exists;
        PaneCwdMap after;
        bool changed;
    } cases[] = {
        {"nothing new", {{"a", "/x"}}, {{"a", "/x"}}, {}, all, {{"a", "/x"}}, false},
        {"absent entry differs", {}, {{"a", "/x"}}, {}, all, {{"a", "/x"}}, true},
        {"polled folder moved", {{"a", "/x"}}, {{"a", "/y"}}, {}, all, {{"a", "/y"}}, true},
        {"reported wins", {{"a", "/x"}}, {{"a", "/proc-says"}}, {{"a", "/x"}}, all, {{"a", "/x"}}, false},
        {"reported only", {}, {}, {{"b", "/r"}}, all, {{"b", "/r"}}, true},
        {"others kept", {{"z", "/z"}}, {{"a", "/a"}}, {}, all, {{"a", "/a"}, {"z", "/z"}}, true},
        {"closed pane skipped",
         {{"a", "/x"}},
         {{"gone", "/g"}},
         {{"gone2", "/h"}, {"a", "/x2"}},
         [](const std::string& id) { return id == "a"; },
         {{"a", "/x2"}},
         true},
    };
    for (const auto& c : cases) {
        PaneCwdMap cwds = c.before;
        EXPECT_EQ(merge_pane_cwds(cwds, c.polled, c.reported, c.exists), c.changed) << c.name;
        EXPECT_EQ(cwds, c.after) << c.name;
    }
}
