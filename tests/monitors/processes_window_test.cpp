// The processes window: sort headers, grouping, the filter, the cell texts,
// the row limit and the refresh cycle.
#include <unistd.h>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <condition_variable>

#include "../resources/fixture_tree.h"
#include "monitor_fixture.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/view_style.h"
#include "ui/text_input/text_input.h"

namespace korvid::testing {
namespace {

// Gives ProcessesView lists chosen by the test through its options and reads rows, headers and
// texts back from the widgets. A list arrives asynchronously and is counted in lists_applied(), so
// the tests wait for that count and then settle the queued render before reading. Clicks and keys
// go to the real child widgets, while sort(), filter() and group_by_name() tell what state they
// left behind. The fixture holds its view in a guarded pointer, so a test may delete or close the
// view itself.
ProcessSample proc(std::string name, uint32_t pid, float cpu, uint64_t memory) {
    return ProcessSample{std::move(name), memory, pid, cpu};
}

// Sampled order (highest CPU first), as the sampler hands it over.
std::vector<ProcessSample> sample_list() {
    // The three node entries add up to 45% and 300 MB: more CPU than firefox but less memory, so
    // the two sort orders differ at the top. FireWatcher and the last node tie at 10%, which makes
    // the sampled order visible.
    return {
        proc("firefox", 10, 40.0f, 500'000'000), proc("node", 11, 20.0f, 100'000'000),
        proc("node", 12, 15.0f, 100'000'000),    proc("FireWatcher", 13, 10.0f, 5'000),
        proc("node", 14, 10.0f, 100'000'000),    proc("bash", 15, 1.0f, 4'000'000),
    };
}

struct Row {
    QString name, id, cpu, memory;
    bool operator==(const Row&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints failed rows as readable text
// instead of raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name.toStdString() << "|" << r.id.toStdString() << "|" << r.cpu.toStdString() << "|"
        << r.memory.toStdString();
}

// The rows on screen, top to bottom.
std::vector<Row> shown_rows(QWidget* view) {
    std::vector<Row> out;
    auto* area = child<QScrollArea>(view, "process-rows");
    if (!area || !area->widget()) return out;
    std::vector<QWidget*> rows;
    // isVisibleTo() asks only whether the row is hidden within its container, so this also works
    // for views that were never shown.
    for (QWidget* w : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(area->widget())) rows.push_back(w);
    // findChildren() follows the order of the child list, not the screen, so rows are sorted by y
    // and the cells of a row by x.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QWidget* r : rows) {
        auto labels = r->findChildren<QLabel*>();
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        auto* name = r->findChild<ElidedLabel*>();
        // The name is not a QLabel, so a full row has exactly three of those: id, CPU and memory
        // from left to right. Anything else in the container is passed over.
        if (!name || labels.size() != 3) continue;
        out.push_back({name->text(), labels[0]->text(), labels[1]->text(), labels[2]->text()});
    }
    return out;
}

void click(QWidget* w) {
    // The assertion returns from this helper only, and the calling test carries on after it.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

struct ProcessesWindow : PopOutTest {
    // A view over a fixed list, opened as its own window.
    ProcessesView* open_view(std::vector<ProcessSample> list = sample_list(), unsigned processors = 8) {
        ProcessesViewOptions o;
        // The function owns a copy of the list, because the view can call it again after
        // open_view() has returned.
        o.source = [list] { return list; };
        o.processors = [processors] { return processors; };
        view = new ProcessesView(state(), std::move(o));
        view->resize(480, 560);
        view->show();
        EXPECT_TRUE(wait_until([&] { return view->lists_applied() == 1; }));
        settle();
        return view;
    }
    // Runs before the base fixture takes its state down, so the view never outlives the state it
    // was built on. If the test has already deleted the view, the pointer is null and nothing
    // happens.
    ~ProcessesWindow() override { delete view.data(); }
    QPointer<ProcessesView> view;
};

TEST_F(ProcessesWindow, GroupedByCpuAtFirstThenHeadersAndToggleSwitch) {
    open_view();
    EXPECT_EQ(label_text(view, "processes-title"), "Processes");
    EXPECT_EQ(label_text(view, "processes-subtitle"),
              "CPU as a percent of one core, like Activity Monitor (8 cores)");
    // Grouped, by summed CPU: node (45) above firefox (40).
    EXPECT_EQ(shown_rows(view), (std::vector<Row>{{"node", "×3", "45.0%", "300 MB"},
                                                  {"firefox", "", "40.0%", "500 MB"},
                                                  {"FireWatcher", "", "10.0%", "5.00 KB"},
                                                  {"bash", "", "1.0%", "4.00 MB"}}));
    auto* columns = child(view, "process-columns");
    ASSERT_NE(columns, nullptr);
    auto heads = columns->findChildren<QLabel*>();
    // Sorted from left to right, so the joined text below checks the order of the columns as well
    // as their names.
    std::sort(heads.begin(), heads.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    ASSERT_EQ(heads.size(), 4);
    EXPECT_EQ(heads[0]->text() + heads[1]->text() + heads[2]->text() + heads[3]->text(),
              "NameCountCPUMemory");

    // By memory firefox with 500 MB passes the node group with 300 MB, the reverse of the CPU
    // order.
    click(child(view, "by-mem"));
    settle();
    EXPECT_EQ(view->sort(), ProcessSort::Memory);
    EXPECT_EQ(shown_rows(view)[0].name, "firefox");
    EXPECT_EQ(shown_rows(view)[1].name, "node");

    // Turning grouping off keeps the memory sort and changes the second column from counts to
    // process ids. The header label is the same widget with a new text, so heads stays valid.
    click(child(view, "group-by-name"));
    settle();
    EXPECT_FALSE(view->group_by_name());
    EXPECT_EQ(heads[1]->text(), "PID");
    // Equal memory keeps the sampled (CPU-descending) order.
    EXPECT_EQ(shown_rows(view), (std::vector<Row>{{"firefox", "10", "40.0%", "500 MB"},
                                                  {"node", "11", "20.0%", "100 MB"},
                                                  {"node", "12", "15.0%", "100 MB"},
                                                  {"node", "14", "10.0%", "100 MB"},
                                                  {"bash", "15", "1.0%", "4.00 MB"},
                                                  {"FireWatcher", "13", "10.0%", "5.00 KB"}}));

    click(child(view, "by-cpu"));
    settle();
    EXPECT_EQ(view->sort(), ProcessSort::Cpu);
    // Six single processes now, against four groups before.
    EXPECT_EQ(shown_rows(view).size(), 6u);
    EXPECT_EQ(shown_rows(view)[3].name, "FireWatcher");  // the sampled order
    click(child(view, "by-cpu"));                        // the active header again: no direction toggle
    settle();
    EXPECT_EQ(view->sort(), ProcessSort::Cpu);
    EXPECT_EQ(shown_rows(view)[0].name, "firefox");

    click(child(view, "group-by-name"));
    settle();
    EXPECT_TRUE(view->group_by_name());
    EXPECT_EQ(heads[1]->text(), "Count");
}

TEST_F(ProcessesWindow, FilterIsTrimmedAndCaseBlind) {
    open_view();
    auto* field = child<TextInput>(view, "text-input");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholder(), "Filter by name");
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->is_focused());
    // filter() keeps the text as typed, spaces included. Trimming and ignoring case happen only
    // when names are matched, so "  Fire  " finds both firefox and FireWatcher.
    QTest::keyClicks(field, "  Fire  ");
    settle();
    EXPECT_EQ(view->filter(), "  Fire  ");
    std::vector<QString> names;
    for (const Row& r : shown_rows(view)) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<QString>{"firefox", "FireWatcher"}));

    // Enter, Escape and Tab leave the filter as it is.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(view->filter(), "  Fire  ");

    // Selecting everything first makes the typed spaces replace the old filter instead of adding
    // to it.
    field->select_all();
    QTest::keyClicks(field, "   ");
    settle();
    EXPECT_EQ(view->filter(), "   ");
    EXPECT_EQ(shown_rows(view).size(), 4u);  // white space only: everything
}

TEST_F(ProcessesWindow, CellTexts) {
    // The unit is picked before rounding: 999,999 bytes are 999.999 KB and show as "1000 KB", not
    // as 1.00 MB. The number of decimals is picked before rounding too, so 99.96 MB keeps one and
    // becomes "100.0 MB", while 123 MB has none. TB is the largest unit, so bigger numbers just
    // grow longer.
    const std::vector<std::pair<uint64_t, const char*>> memory{
        {999, "999 B"},
        {1000, "1.00 KB"},
        {12'345'678, "12.3 MB"},
        {123'456'789, "123 MB"},
        {99'960'000, "100.0 MB"},
        {999'999, "1000 KB"},
        {5'000'000'000'000'000, "5000 TB"},
    };
    for (const auto& [bytes, text] : memory) EXPECT_EQ(process_memory_text(bytes), text) << bytes;
    // Always one decimal, and values over 100 are not capped, since a process can use more than
    // one core.
    const std::vector<std::pair<float, const char*>> cpu{
        {0.0f, "0.0%"}, {12.34f, "12.3%"}, {250.04f, "250.0%"}, {250.0f, "250.0%"}};
    for (const auto& [value, text] : cpu) EXPECT_EQ(process_cpu_text(value), text) << value;
    EXPECT_EQ(processes_subtitle(1), "CPU as a percent of one core, like Activity Monitor (1 cores)");
}

TEST_F(ProcessesWindow, AtMostSixtyRowsAndLongNamesAreCut) {
    std::vector<ProcessSample> many;
    // CPU falls from 100 to 1 while memory rises with the index, so the two sorts want opposite
    // ends of the list.
    for (uint32_t i = 0; i < 100; ++i)
        many.push_back(proc("p" + std::to_string(i), 1000 + i, float(100 - i), i));
    many[99].name = std::string(300, 'x');
    many[99].memory = 1'000'000'000'000;  // the largest memory, the smallest CPU
    open_view(many);
    auto rows = shown_rows(view);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows.front().name, "p0");
    EXPECT_EQ(rows.back().name, "p59");
    // The limit of sixty applies after sorting. The last entry was cut in the CPU order, and with
    // the largest memory it now has to come first.
    click(child(view, "by-mem"));
    settle();
    rows = shown_rows(view);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows.front().name, QString(300, 'x'));  // cut before, in now
    // The long name is cut with an ellipsis and the other cells keep their width.
    auto* area = child<QScrollArea>(view, "process-rows");
    ElidedLabel* longest = nullptr;
    // A lookup by type finds the name labels only, one per row, not every widget of the rows.
    const auto names = area->widget()->findChildren<ElidedLabel*>();
    EXPECT_EQ(names.size(), 60);
    for (auto* l : names) {
        // Lookup by type goes through the meta object. If the class had none of its own,
        // findChildren() would match by its base class and return other widgets too.
        ASSERT_TRUE(l->inherits("korvid::ElidedLabel"));
        if (l->text().size() == 300) longest = l;
    }
    ASSERT_NE(longest, nullptr);
    // text() still returns all 300 characters; only shown_text() is shortened, ending in the
    // ellipsis character U+2026.
    EXPECT_TRUE(longest->shown_text().endsWith(QChar(0x2026)));
    EXPECT_LT(longest->width(), view->width());
    // The long name must give way and not the numbers: each of the other cells in its row keeps at
    // least 56 px.
    for (QLabel* cell : longest->parentWidget()->findChildren<QLabel*>()) EXPECT_GE(cell->width(), 56);
}

// What the window shows, read back as pixels: the CPU/Memory switch is a rounded box of
// Theme.surface on the window background, and the rows' scroll bar is korvid's thin one in
// the theme's colours, not Qt's light default.
TEST_F(ProcessesWindow, RoundedSwitchAndThemedScrollBar) {
    std::vector<ProcessSample> many;
    // Sixty rows do not fit into a window 560 px high, so the scroll bar has to appear.
    for (uint32_t i = 0; i < 60; ++i) many.push_back(proc("p" + std::to_string(i), 1000 + i, 1.0f, i));
    open_view(many);
    const Theme theme = current_theme();
    ASSERT_TRUE(theme.dark);
    // Grabs the rectangle out of the whole view and not from the widget alone, so that pixels the
    // widget leaves clear show what lies behind it.
    auto at = [&](QWidget* w) { return view->grab(QRect(w->mapTo(view, QPoint(0, 0)), w->size())).toImage(); };

    QWidget* sw = child(view, "sort-headers");
    ASSERT_NE(sw, nullptr);
    const QImage s = at(sw);
    const int w = s.width(), h = s.height();
    // Its corners (0.5 rem radius) show the window behind it; its edges are the switch.
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(s.pixelColor(corner), qcolor(theme.background)) << corner.x() << "," << corner.y();
    // The middle of an edge lies outside the rounding, so the surface colour must reach the
    // outermost pixel there.
    EXPECT_EQ(s.pixelColor(0, h / 2), qcolor(theme.surface));
    EXPECT_EQ(s.pixelColor(w / 2, 0), qcolor(theme.surface));

    auto* area = child<QScrollArea>(view, "process-rows");
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 8);
    const QImage b = at(bar);
    // A clear track over the background, and the handle in Theme.border_strong laid over it.
    EXPECT_EQ(b.pixelColor(0, b.height() - 1), qcolor(theme.background));
    // Every pixel is checked, since a light groove or arrow could be left over anywhere along the
    // bar.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) ASSERT_LT(b.pixelColor(x, y).lightnessF(), 0.3) << x << "," << y;
}

TEST_F(ProcessesWindow, RefreshEveryPeriodAndNeverAfterTheWindowClosed) {
    // Lets the test stop a sampling halfway: the source waits on cv until open is true, and m
    // guards open.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = true;
    };
    // Shared with the source function, because a sampling in progress can outlast the view and
    // must still find the gate and the counter.
    auto gate = std::make_shared<Gate>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    ProcessesViewOptions o;
    o.period_ms = 30;
    o.source = [gate, calls] {
        std::unique_lock lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->open; });
        // Counted only after the wait, so a sampling held at the gate is not in the number yet.
        const int n = ++*calls;
        return std::vector<ProcessSample>{proc("run" + std::to_string(n), 1, 0, 0)};
    };
    view = new ProcessesView(state(), std::move(o));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    // The first list at once, then one after each period.
    ASSERT_TRUE(wait_until([&] { return view->lists_applied() >= 3; }));
    settle();
    ASSERT_FALSE(shown_rows(view).empty());
    EXPECT_TRUE(shown_rows(view)[0].name.startsWith("run"));

    // Hold the next sampling, close the window while it runs, then let it finish.
    {
        std::lock_guard lock(gate->m);
        gate->open = false;
    }
    // With the gate shut the counter cannot move, so this number holds until the gate opens again.
    const int before = *calls;
    ASSERT_TRUE(wait_until([&] { return view.isNull() || view->lists_applied() > 0; }));
    view->close();
    ASSERT_TRUE(wait_until([&] { return view.isNull(); }));
    {
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
    // 200 ms cover more than six periods of 30 ms, time enough for a timer that was still running
    // to show itself.
    spin(200);
    // The one extra call is the sampling that may have been waiting at the gate when the window
    // closed.
    EXPECT_LE(*calls, before + 1) << "no sampling starts after the window closed";
}

TEST_F(ProcessesWindow, RealProcessListShowsThisTest) {
    // The source is left unset, which makes the view sample the real system.
    ProcessesViewOptions o;
    o.processors = [] { return 4u; };
    view = new ProcessesView(state(), std::move(o));  // the window's own sampler on /proc
    view->show();
    ASSERT_TRUE(wait_until([&] { return view->lists_applied() >= 1; }, 15000));
    const uint32_t me = uint32_t(::getpid());
    bool found = false;
    // Searches the samples and not the rows, because the rows stop at sixty and this process may
    // be beyond them.
    for (const auto& s : view->samples()) found |= s.pid == me;
    EXPECT_TRUE(found);
    // Filtering by this program's name and listing by pid shows it.
    click(child(view, "group-by-name"));
    auto* field = child<TextInput>(view, "text-input");
    field->focus();
    // Narrows the list by name so that this process is among the rows shown. Grouping is off by
    // now, so the id cell holds the pid and not a count.
    QTest::keyClicks(field, "monitors_tests");
    settle();
    bool shown = false;
    for (const Row& r : shown_rows(view)) shown |= r.id == QString::number(me);
    EXPECT_TRUE(shown);
}

TEST_F(ProcessesWindow, FixtureSystemInvalidNamesAndNoReader) {
    FixtureTree tree;
    tree.write_proc_stat(100, 100, 1000);
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
    // The two bytes ff and fe are not valid UTF-8. Each turns into one replacement character
    // U+FFFD, written as EF BF BD in the expected text.
    tree.write_process(42, std::string("bad\xff\xfename"), 5, 5, 10, 100);
    auto sampler = std::make_shared<SharedSampler>(tree.roots());
    ProcessesViewOptions o;
    o.source = [sampler] { return sample_processes_job(sampler); };
    o.processors = [] { return 1u; };
    view = new ProcessesView(state(), std::move(o));
    ASSERT_TRUE(wait_until([&] { return view->lists_applied() >= 1; }));
    settle();
    auto rows = shown_rows(view);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBDname"));
    delete view.data();

    // No system reader at all: the list stays empty and the window keeps working.
    auto none = std::make_shared<SharedSampler>(SystemRoots{"/nonexistent/proc", "/nonexistent/sys"});
    // The options were moved into the first view, so both functions are set again before they are
    // reused.
    o.source = [none] { return sample_processes_job(none); };
    o.processors = [] { return 1u; };
    view = new ProcessesView(state(), std::move(o));
    // An empty list counts as applied too, so the wait ends although no row ever appears.
    ASSERT_TRUE(wait_until([&] { return view->lists_applied() >= 1; }));
    settle();
    EXPECT_TRUE(shown_rows(view).empty());
    EXPECT_EQ(label_text(view, "processes-subtitle"),
              "CPU as a percent of one core, like Activity Monitor (1 cores)");
    click(child(view, "by-mem"));
    settle();
    EXPECT_TRUE(shown_rows(view).empty());
}

TEST_F(ProcessesWindow, ListenersOfAGoneViewDoNothing) {
    open_view();
    // Both listeners are made while the view lives and called after it is gone, as can happen with
    // a late click. They have to notice the missing view before touching it.
    auto sort = process_sort_click_listener(view.data(), ProcessSort::Memory);
    auto group = group_by_name_click_listener(view.data());
    delete view.data();
    sort();
    group();  // nothing to crash on
    SUCCEED();
}

TEST_F(ProcessesWindow, RendersAgainOnAStateNotify) {
    open_view();
    // The subtitle's count comes from the source at each render.
    unsigned n = 8;
    ProcessesViewOptions o;
    o.source = [] { return sample_list(); };
    // Captured by reference, so the view sees the later change of n. That also means the view must
    // be gone before n is.
    o.processors = [&n] { return n; };
    auto* second = new ProcessesView(state(), std::move(o));
    ASSERT_TRUE(wait_until([&] { return second->lists_applied() == 1; }));
    settle();
    n = 3;
    // Changing n alone renders nothing; the notify makes the view ask for the count again, without
    // waiting for a new list.
    state().notify();
    settle();
    EXPECT_EQ(label_text(second, "processes-subtitle"),
              "CPU as a percent of one core, like Activity Monitor (3 cores)");
    // Deleted by hand, because the fixture only knows the view that open_view() made.
    delete second;
}

}  // namespace
}  // namespace korvid::testing
