// Gallery pages of the monitor windows (Summary, Disk) and the processes
// window, over a made-up history and process list.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "gallery.h"
#include "resources/resource_feed.h"
#include "state/app_state.h"
#include "ui/monitors/monitor_view.h"
#include "ui/monitors/processes_view.h"
#include "ui/parts/line_chart.h"

namespace korvid::gallery {
namespace {

// One application state and a feed with 90 samples of a busy afternoon,
// shared by the pages and kept until the program ends.
struct MonitorWorld {
    MonitorWorld() {
        // An empty store in a temporary folder, so the pages do not depend on the user's own data.
        state = new AppState(LoadedStore{StoreData{}, std::nullopt}, dir.path().toStdString());
        feed = new ResourceFeed(1'000'000'000u,
                                std::make_shared<SharedSampler>(SystemRoots{"/nonexistent", "/nonexistent"}));
        state->resources = feed;
        // Let the feed's own first sample arrive, then replace the history.
        for (int i = 0; i < 500 && feed->history().empty(); ++i) QTest::qWait(2);
        for (int i = 0; i < 90; ++i) {
            ResourceSample s;
            s.cores = 8;
            // Starts at 30 for i = 0 and stays between 5 and 67, as the sine adds at most 25
            // either way and the last term 0 to 12.
            s.cpu_percent = float(30 + 25 * std::sin(i / 7.0) + (i % 5) * 3);
            s.mem_total = 16'000'000'000;
            // Swings between 6.8 and 8.0 billion bytes, below the total of 16 billion.
            s.mem_used = uint64_t(7'400'000'000 + 600'000'000 * std::sin(i / 20.0));
            s.disk_read = 1'500'000 + 1'200'000 * std::sin(i / 5.0);
            // A spike on every ninth sample, from i = 0 to i = 81, over a flat base.
            s.disk_write = i % 9 == 0 ? 2'600'000.0 : 350'000.0;
            s.net_down = 60'000 + 50'000 * std::cos(i / 4.0);
            s.net_up = 12'000 + (i % 6) * 2'000;
            if (i == 50) s.disk_write.reset();  // a gap in one series
            feed->push_resource_sample(s);
        }
    }
    QTemporaryDir dir;
    AppState* state = nullptr;
    ResourceFeed* feed = nullptr;
};

// Built on first use, because the constructor waits on the event loop and so needs the
// QApplication that main creates. It is never deleted, so views can still refer to it during
// shutdown.
MonitorWorld& world() {
    static MonitorWorld* w = new MonitorWorld;
    return *w;
}

// Repeated names give the grouping something to merge: twelve processes share nine names, with
// node three times and bash twice.
std::vector<ProcessSample> processes() {
    std::vector<ProcessSample> list = {
        {"firefox", 1'240'000'000, 4120, 38.2f},
        {"korvid", 182'000'000, 5511, 12.5f},
        {"node", 420'000'000, 7001, 9.1f},
        {"node", 388'000'000, 7002, 7.4f},
        {"node", 96'000'000, 7003, 0.3f},
        {"Xorg", 151'000'000, 980, 4.0f},
        {"a-process-with-a-very-long-name-that-does-not-fit-the-column", 12'000'000, 8800, 2.2f},
        {"pipewire", 22'000'000, 1201, 1.1f},
        {"bash", 4'900'000, 6001, 0.0f},
        {"bash", 4'800'000, 6002, 0.0f},
        {"sshd", 8'100'000, 702, 0.0f},
        {"systemd", 14'000'000, 1, 0.0f},
    };
    return list;
}

// The monitor pages read the same state and feed, so a change made through one would show in the
// others.
QWidget* monitor_page(Page& page, PopOutKind kind) {
    MonitorWorld& w = world();
    auto* view = new MonitorView(*w.state, w.feed, kind, page.parent());
    page.shot("window");
    return view;
}

QWidget* processes_page(Page& page, bool grouped) {
    MonitorWorld& w = world();
    ProcessesViewOptions o;
    o.source = [] { return processes(); };
    // About eleven and a half days, so no periodic refresh falls within a run.
    o.period_ms = 1'000'000'000;
    // Matches the core count in the samples of MonitorWorld.
    o.processors = [] { return 8u; };
    auto* view = new ProcessesView(*w.state, std::move(o), page.parent());
    // Hands the rows over directly, so the picture does not depend on when the view first asks its
    // source.
    view->apply_process_list(processes());
    // The view starts out grouped, so one click on the toggle gives the list by process.
    if (!grouped) view->on_group_by_name_click();
    view->render();
    page.shot("window");
    return view;
}

}  // namespace

// The macro names its variable after the line number, so two registrations in one file cannot
// share a line.
KORVID_GALLERY_PAGE(
    "monitor-summary", [](Page& p) { return monitor_page(p, PopOutKind::Summary); }, QSize(340, 700));
KORVID_GALLERY_PAGE(
    "monitor-disk", [](Page& p) { return monitor_page(p, PopOutKind::Disk); }, QSize(320, 210));
KORVID_GALLERY_PAGE(
    "monitor-cpu-ram", [](Page& p) { return monitor_page(p, PopOutKind::CpuRam); }, QSize(320, 260));
KORVID_GALLERY_PAGE(
    "processes", [](Page& p) { return processes_page(p, true); }, QSize(480, 560));
KORVID_GALLERY_PAGE(
    "processes-by-pid", [](Page& p) { return processes_page(p, false); }, QSize(480, 400));

}  // namespace korvid::gallery
