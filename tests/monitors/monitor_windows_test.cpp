// Monitor pop-out windows: opening, raising, placement, the on-top hint and
// what the cards show.
#include <QScreen>
#include <QTest>

#include "monitor_fixture.h"
#include "theme/global_theme.h"
#include "ui/parts/view_style.h"

namespace korvid::testing {
namespace {

// Opens pop-out windows through the fixture, pushes chosen samples into its held feed and reads
// the result back from the widgets by element id. Renders are queued, so settle() comes between a
// push, a resize or a notify and the reading of texts and sizes. Settings, stored bounds and the
// map of open windows live in the fixture's one AppState, which is new for each test. Where a loop
// opens the same kind more than once, each pass ends by deleting or closing the window, because
// opening a kind that is still alive gives back the same widget.
ResourceSample sample(float cpu, uint64_t used = 0, uint64_t total = 0) {
    ResourceSample s;
    s.cpu_percent = cpu;
    // The detail texts checked further down ("8 cores") rest on this number.
    s.cores = 8;
    s.mem_used = used;
    s.mem_total = total;
    return s;
}

// Replaces the whole history with these samples (the feed keeps the last 90).
void fill(ResourceFeed& feed, const std::vector<ResourceSample>& samples) {
    // Pads the front with copies of the first sample, so that at least 90 pushes drive out
    // whatever the feed held before. The list must not be empty, since the padding reads its first
    // element.
    for (std::size_t i = samples.size(); i < ResourceFeed::kHistoryLimit; ++i)
        feed.push_resource_sample(samples.front());
    for (const auto& s : samples) feed.push_resource_sample(s);
}

using MonitorWindows = PopOutTest;

// The seven windows stay open together, so the count at the end also shows that no kind reuses or
// replaces the window of another.
TEST_F(MonitorWindows, EachKindOpensWithItsTitleAndSizes) {
    struct Row {
        PopOutKind kind;
        const char* title;
        QSize size;
        QSize minimum;
        bool processes;
    };
    const std::vector<Row> rows{
        {PopOutKind::Summary, "Resources summary", {340, 700}, {240, 360}, false},
        {PopOutKind::Cpu, "CPU", {320, 190}, {240, 150}, false},
        {PopOutKind::CpuRam, "CPU and RAM", {320, 210}, {240, 170}, false},
        {PopOutKind::Ram, "RAM", {320, 190}, {240, 150}, false},
        {PopOutKind::Disk, "Disk I/O", {320, 210}, {240, 170}, false},
        {PopOutKind::Net, "Network I/O", {320, 210}, {240, 170}, false},
        {PopOutKind::Processes, "Processes", {480, 560}, {240, 280}, true},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        QWidget* w = open(row.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->windowTitle(), row.title);
        EXPECT_EQ(w->size(), row.size);
        EXPECT_EQ(w->minimumSize(), row.minimum);
        EXPECT_EQ(w->testAttribute(Qt::WA_DeleteOnClose), true);
        // Nothing stored yet: centred on the display.
        EXPECT_NEAR(w->geometry().center().x(), screen.center().x(), 1);
        // One pixel of play, because QRect::center() works in whole pixels: a width of 340
        // starting at 0 covers 0 to 339 and has its centre at 169.
        EXPECT_NEAR(w->geometry().center().y(), screen.center().y(), 1);
        if (row.processes) {
            EXPECT_NE(dynamic_cast<ProcessesView*>(w), nullptr);
        } else {
            auto* view = dynamic_cast<MonitorView*>(w);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->kind(), row.kind);
        }
    }
    // Counted among the application's top-level widgets and not in the state's map, so a window
    // that the map had lost would still show up here.
    EXPECT_EQ(live_pop_outs(), 7);
}

TEST_F(MonitorWindows, SecondOpenRaisesTheSameWindow) {
    QWidget* cpu = open(PopOutKind::Cpu);
    QWidget* ram = open(PopOutKind::Ram);
    ASSERT_TRUE(cpu && ram);
    // Makes the other window active first, so that the check below can only pass if the second
    // open activates cpu.
    QApplication::setActiveWindow(ram);
    cpu->hide();  // even a hidden one comes back
    EXPECT_EQ(open(PopOutKind::Cpu), cpu);
    EXPECT_TRUE(cpu->isVisible());
    // The window system may report activation later, so this waits for it instead of checking
    // once.
    EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == cpu; }));
    EXPECT_EQ(live_pop_outs(), 2);
}

TEST_F(MonitorWindows, AMinimisedWindowComesBackAsItWas) {
    struct Case {
        const char* name;
        bool maximised;
    };
    for (const Case& c : {Case{"windowed", false}, Case{"maximised", true}}) {
        SCOPED_TRACE(c.name);
        QWidget* cpu = open(PopOutKind::Cpu);
        QWidget* ram = open(PopOutKind::Ram);
        ASSERT_TRUE(cpu && ram);
        if (c.maximised) cpu->showMaximized();
        // showMinimized() adds the minimised state to the one the window already has, so a
        // maximised window is now both. Opening it again has to remove the first and keep the
        // second.
        cpu->showMinimized();
        QApplication::setActiveWindow(ram);
        ASSERT_TRUE(wait_until([&] { return cpu->isMinimized(); }));
        EXPECT_EQ(open(PopOutKind::Cpu), cpu);
        EXPECT_TRUE(wait_until([&] { return !cpu->isMinimized(); }));
        EXPECT_EQ(cpu->isMaximized(), c.maximised);
        EXPECT_TRUE(cpu->isVisible());
        EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == cpu; }));
        cpu->close();
        ram->close();
        // close() on a delete-on-close window only queues the deletion. Sending the deferred
        // deletes here makes the next pass start with new windows instead of getting these two
        // back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MonitorWindows, ClosedWindowReopensWhereItWasLast) {
    QWidget* cpu = open(PopOutKind::Cpu);
    // Two moves in a row, so the check below tells the last rectangle from the first one stored.
    cpu->setGeometry(100, 120, 400, 300);
    settle();
    cpu->setGeometry(90, 110, 420, 310);
    settle();
    // Bounds are stored under a text key, while the map of open windows is keyed by the kind
    // itself.
    ASSERT_TRUE(state().store.widget_bounds.count("Cpu"));
    EXPECT_EQ(state().store.widget_bounds.at("Cpu"), (WindowBounds{90, 110, 420, 310, false}));
    EXPECT_TRUE(t.save_scheduled());

    // cpu dangles once the window has deleted itself, so a guarded pointer has to tell when that
    // has happened.
    QPointer<QWidget> gone(cpu);
    cpu->close();
    ASSERT_TRUE(wait_until([&] { return gone.isNull(); }));
    // The stale handle stays until the next open replaces it.
    ASSERT_TRUE(state().popouts.count(PopOutKind::Cpu));
    EXPECT_TRUE(state().popouts.at(PopOutKind::Cpu).isNull());

    // The null handle must count as "not open". The new window then takes the stored 420 by 310
    // rectangle, not the centred 320 by 190 default.
    QWidget* again = open(PopOutKind::Cpu);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->geometry(), QRect(90, 110, 420, 310));
    EXPECT_EQ(live_pop_outs(), 1);
}

TEST_F(MonitorWindows, UnusableStoredRectanglesGiveTheCentredDefault) {
    // A NaN makes every ordered comparison false, so a check of the form "smaller than the limit
    // is bad" would let it through. That is why it has a row of its own.
    const double nan = std::nan("");
    // Each row spoils one thing and keeps the rest usable: 199 is refused as a width beside a good
    // height of 400, 119 as a height beside a good width of 400. The last row has a fair size but
    // lies on no display.
    const std::vector<std::pair<const char*, WindowBounds>> rows{
        {"too narrow", {10, 10, 199, 400, false}},
        {"too low", {10, 10, 400, 119, false}},
        {"not a number", {nan, 10, 400, 300, false}},
        {"off every display", {5000, 5000, 400, 300, false}},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto& [name, bounds] : rows) {
        SCOPED_TRACE(name);
        // Written before the open, because a window takes its bounds from the store when it is
        // created.
        state().store.widget_bounds["Ram"] = bounds;
        QWidget* w = open(PopOutKind::Ram);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->size(), QSize(320, 190));
        EXPECT_NEAR(w->geometry().center().x(), screen.center().x(), 1);
        // Without this the next row would get the same window back and its own bounds would never
        // be tried.
        delete w;
    }
}

TEST_F(MonitorWindows, OnTopHintFollowsTheSettingForNewWindowsOnly) {
    QWidget* cpu = open(PopOutKind::Cpu);
    EXPECT_TRUE(cpu->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changed without a notify: the setting is read when a window is created, so only ram sees the
    // new value.
    state().store.settings.resources.popout_always_on_top = false;
    QWidget* ram = open(PopOutKind::Ram);
    EXPECT_FALSE(ram->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(cpu->windowFlags() & Qt::WindowStaysOnTopHint) << "an open window keeps its kind";
}

TEST_F(MonitorWindows, ChartScales) {
    struct Row {
        const char* name;
        PopOutKind kind;
        std::function<void(ResourceSample&)> peak;  // applied to one sample; the rest are zero
        float scale;
    };
    // The scale is the highest value of all the kind's series plus 15 percent, but not below a
    // floor of 1,000,000 for disk and 100,000 for network. So 2,000,000 gives 2,300,000, while
    // 100,000 gives 115,000 and is lifted to the disk floor. CPU stays at 100 even with a peak of
    // 100.
    const std::vector<Row> rows{
        {"disk peak 2,000,000", PopOutKind::Disk, [](ResourceSample& s) { s.disk_read = 2'000'000; },
         2'300'000},
        {"disk peak in the write series", PopOutKind::Disk,
         [](ResourceSample& s) { s.disk_write = 2'000'000; }, 2'300'000},
        {"disk peak 100,000", PopOutKind::Disk, [](ResourceSample& s) { s.disk_read = 100'000; }, 1'000'000},
        {"network all zero", PopOutKind::Net, [](ResourceSample&) {}, 100'000},
        {"network peak 1,000,000", PopOutKind::Net, [](ResourceSample& s) { s.net_up = 1'000'000; },
         1'150'000},
        {"cpu", PopOutKind::Cpu, [](ResourceSample& s) { s.cpu_percent = 100; }, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ResourceSample> history(90);
        // A rate that is left unset counts as unknown and not as zero, so the zeros are written
        // out.
        for (auto& s : history) s.disk_read = s.disk_write = s.net_down = s.net_up = 0;
        // The peak sits inside the history, so a scale taken from the newest or the oldest sample
        // alone would miss it.
        row.peak(history[40]);
        // All 90 samples are replaced, which also removes the peak that the row before left in the
        // shared feed.
        fill(feed(), history);
        QWidget* w = open(row.kind);
        settle();
        auto* chart = child<LineChart>(w, "card-chart");
        ASSERT_NE(chart, nullptr);
        EXPECT_FLOAT_EQ(chart->max(), row.scale);
        // One drawn series for each series that the kind's first card defines, and one value for
        // each sample in the history.
        EXPECT_EQ(chart->series().size(), series(kinds_of_pop_out(row.kind).front()).size());
        EXPECT_EQ(chart->series().front().values.size(), 90u);
        delete w;
    }
}

TEST_F(MonitorWindows, SummaryCardsKeepTheirHeightSingleCardFillsTheWindow) {
    QWidget* summary = open(PopOutKind::Summary);
    settle();
    std::vector<QString> titles;
    for (int i = 0; i < 4; ++i) {
        QWidget* card = child(summary, QString("card:%1").arg(i));
        ASSERT_NE(card, nullptr) << i;
        titles.push_back(label_text(card, "card-title"));
        // In the summary the spare height goes below the cards, so each keeps the height it asks
        // for and its chart stays at 70 px.
        EXPECT_EQ(card->height(), card->sizeHint().height()) << i;
        EXPECT_EQ(child(card, "card-chart")->height(), 70) << i;
    }
    EXPECT_EQ(titles, (std::vector<QString>{"CPU", "RAM", "Disk I/O", "Network I/O"}));
    EXPECT_EQ(child(summary, "card:4"), nullptr);
    // The cards end well above the bottom of the 700 px window.
    EXPECT_LT(child(summary, "card:3")->geometry().bottom(), summary->height() - 100);

    QWidget* disk = open(PopOutKind::Disk);
    disk->resize(320, 400);
    settle();
    QWidget* card = child(disk, "card:0");
    // A single card takes the whole height less 12 px above and below: 400 - 24 = 376. The chart
    // gets what the texts and the legend leave of that.
    EXPECT_EQ(card->height(), 400 - 2 * 12);
    QWidget* chart = child(card, "card-chart");
    EXPECT_GT(chart->height(), 250);

    // card and chart are not looked up again: a resize must lay out the same widgets, not build
    // new ones.
    disk->resize(320, 170);  // the minimum: the chart keeps at least 70 px
    settle();
    EXPECT_GE(chart->height(), 70);
}

// A window shorter than its cards need, down to its minimum height: every card keeps its
// parts one under the other at their own heights (the chart at least 70 px), and what does
// not fit is cut at the bottom edge, never laid over another part.
TEST_F(MonitorWindows, ShortWindowsCutTheCardsAtTheBottomInsteadOfLayingThemOverEachOther) {
    struct Row {
        PopOutKind kind;
        int height;
    };
    // The summary runs from its minimum of 360 to its opening height of 700. Each single kind is
    // tried at its minimum, and CPU and RAM also at 260, above its opening height of 210.
    const std::vector<Row> rows{
        {PopOutKind::Summary, 360}, {PopOutKind::Summary, 450}, {PopOutKind::Summary, 599},
        {PopOutKind::Summary, 700}, {PopOutKind::Cpu, 150},     {PopOutKind::CpuRam, 170},
        {PopOutKind::CpuRam, 260},  {PopOutKind::Ram, 150},     {PopOutKind::Disk, 170},
        {PopOutKind::Net, 170},
    };
    // Pushed once, before the first window opens, so the CPU and RAM labels are measured with real
    // texts and not with an empty detail line.
    feed().push_resource_sample(sample(23.5f, 4'000'000'000, 16'000'000'000));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(pop_out_name(row.kind)) + " at " + std::to_string(row.height));
        QWidget* w = open(row.kind);
        ASSERT_NE(w, nullptr);
        w->resize(w->width(), row.height);
        settle();
        // The minimum size could keep the window taller than asked, so the height is confirmed
        // before anything is measured against it.
        ASSERT_EQ(w->height(), row.height);
        // A child's geometry() is relative to its parent, so parts at different depths can only be
        // compared after mapping them to the window.
        const auto in_window = [&](QWidget* part) {
            return QRect(part->mapTo(w, QPoint(0, 0)), part->size());
        };
        const std::size_t cards = kinds_of_pop_out(row.kind).size();
        int above = 0;  // the bottom of what came before, in the window
        for (std::size_t i = 0; i < cards; ++i) {
            SCOPED_TRACE(i);
            QWidget* card = child(w, QString("card:%1").arg(i));
            ASSERT_NE(card, nullptr);
            auto* title = child<QLabel>(card, "card-title");
            auto* headline = child<QLabel>(card, "card-headline");
            auto* detail = child<QLabel>(card, "card-detail");
            QWidget* chart = child(card, "card-chart");
            QWidget* legend = child(card, "card-legend");
            ASSERT_TRUE(title && headline && detail && chart && legend);
            for (QLabel* text : {title, headline, detail})
                EXPECT_GE(text->height(), text->minimumSizeHint().height())
                    << text->objectName().toStdString();
            EXPECT_GE(legend->height(), legend->minimumSizeHint().height());
            EXPECT_GE(chart->height(), 70);
            EXPECT_GE(in_window(card).top(), above) << "a card starts below the one before";
            // Title and headline are not ordered against each other. The detail line has to start
            // below whichever of them reaches lower.
            const int title_bottom = std::max(in_window(title).bottom(), in_window(headline).bottom());
            EXPECT_LT(title_bottom, in_window(detail).top());
            EXPECT_LT(in_window(detail).bottom(), in_window(chart).top());
            EXPECT_LT(in_window(chart).bottom(), in_window(legend).top());
            EXPECT_LE(in_window(legend).bottom(), in_window(card).bottom());
            // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the next
            // card may start one further down.
            above = in_window(card).bottom() + 1;
        }
        delete w;
    }
}

TEST_F(MonitorWindows, CardTextsAndLegends) {
    QWidget* w = open(PopOutKind::CpuRam);
    settle();
    // No sample yet.
    EXPECT_EQ(label_text(w, "card-headline"), "n/a");
    EXPECT_EQ(label_text(w, "card-detail"), "");
    // These legend rows are used again after the push, so a render has to update them in place.
    // Rebuilt rows would leave the pointers dangling.
    QWidget* legend0 = child(w, "legend:0");
    QWidget* legend1 = child(w, "legend:1");
    ASSERT_TRUE(legend0 && legend1);
    EXPECT_EQ(legend0->findChild<QLabel*>()->text(), "CPU n/a");
    EXPECT_EQ(legend1->findChild<QLabel*>()->text(), "RAM n/a");

    // 23.5 is shown rounded as 24%, and 4 of 16 billion bytes make 25%. Units are decimal with
    // three digits, hence "4.00 GB" and "16.0 GB".
    feed().push_resource_sample(sample(23.5f, 4'000'000'000, 16'000'000'000));
    settle();
    EXPECT_EQ(label_text(w, "card-headline"), "24% / 25%");
    EXPECT_EQ(label_text(w, "card-detail"), "8 cores, 4.00 GB of 16.0 GB");
    EXPECT_EQ(legend0->findChild<QLabel*>()->text(), "CPU 24%");
    EXPECT_EQ(legend1->findChild<QLabel*>()->text(), "RAM 25%");
    EXPECT_EQ(legend0->findChild<Dot*>()->color(), current_theme().accent);
    EXPECT_EQ(legend1->findChild<Dot*>()->color(), current_theme().muted);

    // A kind with one series has an empty legend row.
    QWidget* cpu = open(PopOutKind::Cpu);
    settle();
    EXPECT_EQ(child(cpu, "legend:0"), nullptr);
    EXPECT_EQ(label_text(cpu, "card-headline"), "24%");
    EXPECT_EQ(label_text(cpu, "card-detail"), "8 cores");
}

TEST_F(MonitorWindows, BitsModeRendersOnTheStateNotify) {
    QWidget* w = open(PopOutKind::Disk);
    ResourceSample s = sample(0);
    // Only the read rate is set, so the write side has to show "n/a" and not a zero.
    s.disk_read = 1'000'000;
    feed().push_resource_sample(s);
    settle();
    EXPECT_EQ(label_text(w, "card-headline"), "1.00 MB/s read");
    EXPECT_EQ(label_text(w, "card-detail"), "n/a write");
    EXPECT_EQ(child(w, "legend:0")->findChild<QLabel*>()->text(), "Read 1.00 MB/s");
    EXPECT_EQ(child(w, "legend:1")->findChild<QLabel*>()->text(), "Write n/a");

    // The unit setting reaches the disk card as well: 1,000,000 bytes per second times 8 is 8.00
    // Mb/s. No new sample follows, so only the notify can bring the change to the screen.
    state().store.settings.resources.network_unit = NetworkUnit::Bits;
    state().notify();
    settle();
    EXPECT_EQ(label_text(w, "card-headline"), "8.00 Mb/s read");
    EXPECT_EQ(child(w, "legend:0")->findChild<QLabel*>()->text(), "Read 8.00 Mb/s");
}

TEST_F(MonitorWindows, EverySampleRendersAgain) {
    auto* view = dynamic_cast<MonitorView*>(open(PopOutKind::Ram));
    ASSERT_NE(view, nullptr);
    settle();
    // Taken after settling, so the renders caused by opening the window are not counted.
    const int before = view->renders();
    feed().push_resource_sample(sample(0, 1, 4));
    settle();
    // Exactly one more: a push must not queue a second render. One of four bytes in use gives the
    // 25% below.
    EXPECT_EQ(view->renders(), before + 1);
    EXPECT_EQ(label_text(view, "card-headline"), "25%");
    EXPECT_EQ(child<LineChart>(view, "card-chart")->series().front().values.size(), 1u);
}

TEST(ChartScale, PeaksAndFloors) {
    std::vector<ResourceSample> none;
    // Without samples there is no peak, so the floor alone decides.
    EXPECT_FLOAT_EQ(chart_scale(ResourceKind::Disk, none), 1'000'000);
    EXPECT_FLOAT_EQ(chart_scale(ResourceKind::Net, none), 100'000);
    EXPECT_FLOAT_EQ(chart_scale(ResourceKind::Ram, none), 100);
    std::vector<ResourceSample> busy(2);
    busy[0].net_down = 400'000;
    busy[1].cpu_percent = 250;  // percentages never rescale
    // 400,000 plus 15 percent is 460,000, which is above the network floor of 100,000.
    EXPECT_FLOAT_EQ(chart_scale(ResourceKind::Net, busy), 460'000);
    EXPECT_FLOAT_EQ(chart_scale(ResourceKind::CpuRam, busy), 100);
}

}  // namespace
}  // namespace korvid::testing
