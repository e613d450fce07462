// End-to-end throughput of a terminal view: `cat` of each workload on a real
// PTY into a visible view (painted at up to 60 Hz), beside the raw PTY limit
// (the same `cat`, read and thrown away), each the best of three runs. Also
// reports how late a 16 ms timer ran while the view was busy (worst of all runs)
// and what the terminal core parses with no PTY and no painting, beside the bare
// engine (parser + emulator, no lock, no OSC scan) on the same bytes.
//
//   termview_throughput [--parse-only] [MEGABYTES_PER_WORKLOAD]   (default 16)

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "terminal-view/pty/pty_io.h"
#include "terminal-view/widgets/view.h"
#include "vt/emulator.h"
#include "vt/parser.h"

using namespace korvid;

namespace {

struct Workload {
    const char* name;
    std::function<std::string(std::mt19937&)> line;
};

std::string words(std::mt19937& rng, int n) {
    static const char* pool[] = {"alpha", "beta", "gamma", "delta", "terminal", "output", "render", "cell",
                                 "grid", "stream", "korvid", "x", "0123456789", "path/to/file.cpp:42"};
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += pool[rng() % std::size(pool)];
    }
    return s;
}

const std::vector<Workload>& workloads() {
    static const std::vector<Workload> w = {
        {"ascii", [](std::mt19937& rng) { return words(rng, 12) + "\n"; }},
        {"sgr-colour",
         [](std::mt19937& rng) {
             std::string s;
             for (int i = 0; i < 8; ++i) {
                 s += "\x1b[38;5;" + std::to_string(rng() % 256) + "m" + words(rng, 1);
                 s += "\x1b[48;2;" + std::to_string(rng() % 256) + ";" + std::to_string(rng() % 256) + ";40m ";
                 s += (rng() % 3 == 0) ? "\x1b[1;4m" : "\x1b[0m";
             }
             return s + "\x1b[0m\n";
         }},
        {"unicode",
         [](std::mt19937& rng) {
             static const char* pool[] = {"日本語", "中文字符", "héllo", "naïve", "★", "✓", "→", "Ωmega", "ça"};
             std::string s;
             for (int i = 0; i < 10; ++i) s += std::string(pool[rng() % std::size(pool)]) + " ";
             return s + "\n";
         }},
        {"cursor-moves",
         [](std::mt19937& rng) {
             std::string s;
             for (int i = 0; i < 6; ++i)
                 s += "\x1b[" + std::to_string(rng() % 40 + 1) + ";" + std::to_string(rng() % 100 + 1) + "H\x1b[K" +
                      words(rng, 2);
             return s + "\r\n";
         }},
    };
    return w;
}

std::filesystem::path write_workload(const Workload& w, size_t bytes) {
    auto path = std::filesystem::temp_directory_path() / (std::string("korvid-tv-") + w.name);
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(42);
    size_t written = 0;
    while (written < bytes) {
        std::string line = w.line(rng);
        out << line;
        written += line.size();
    }
    return path;
}

struct Started {
    Pty pty;
    ChildProcess child;
};

Started start_cat(const std::filesystem::path& file) {
    auto pty = Pty::open(PtySize{40, 120});
    if (!pty) throw std::runtime_error(pty.error().format_chain());
    auto child = pty->spawn(Command::with_own_environment("cat", {file.string()}));
    if (!child) throw std::runtime_error(child.error().format_chain());
    return Started{std::move(pty.value()), std::move(child.value())};
}

double raw_mb_per_s(const std::filesystem::path& file) {
    auto s = start_cat(file);
    auto reader = s.pty.clone_reader();
    s.pty.release_slave();
    QElapsedTimer t;
    t.start();
    std::vector<char> buf(65536);
    while (reader->read(buf.data(), buf.size()) > 0) {
    }
    const double secs = double(t.nsecsElapsed()) / 1e9;
    s.child.kill();
    return double(std::filesystem::file_size(file)) / 1e6 / secs;
}

// The bytes a view reads for `cat FILE`: the PTY's ONLCR turns "\n" into "\r\n".
std::string pty_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes;
    bytes.reserve(raw.size() + raw.size() / 16);
    for (char c : raw) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

// The terminal core alone: the same bytes in 4 KiB chunks, no PTY, no painting.
double parse_mb_per_s(const std::string& bytes) {
    auto [sender, receiver] = make_terminal_event_channel();
    Terminal terminal(120, 40, TerminalListener(sender), 10000, 0, false);
    QElapsedTimer t;
    t.start();
    for (size_t at = 0; at < bytes.size(); at += pty_read_chunk)
        terminal.process(std::string_view(bytes).substr(at, pty_read_chunk));
    return double(bytes.size()) / 1e6 / (double(t.nsecsElapsed()) / 1e9);
}

// The bare engine on the same bytes and grid: what the terminal core adds shows as the difference.
double engine_mb_per_s(const std::string& bytes) {
    vt::Config config;
    config.scrollback = 10000;
    vt::Emulator emulator(120, 40, nullptr, config);
    vt::Parser parser;
    QElapsedTimer t;
    t.start();
    for (size_t at = 0; at < bytes.size(); at += pty_read_chunk)
        parser.advance(emulator, std::string_view(bytes).substr(at, pty_read_chunk));
    return double(bytes.size()) / 1e6 / (double(t.nsecsElapsed()) / 1e9);
}

struct ViewRun {
    double mb_per_s = 0;
    double worst_timer_delay_ms = 0;
};

ViewRun view_mb_per_s(const std::filesystem::path& file) {
    auto s = start_cat(file);
    auto reader = s.pty.clone_reader();
    auto writer = s.pty.take_writer();
    s.pty.release_slave();
    TerminalConfig config;
    config.rows = 40;
    config.cols = 120;
    TerminalView view(std::move(writer.value()), std::move(reader.value()), config);
    Pty* master = &s.pty;
    view.on_resize([master](uint16_t cols, uint16_t rows) { (void)master->resize(PtySize{rows, cols}); });
    view.resize(1280, 800);
    bool done = false;
    view.on_exit([&] { done = true; });

    QElapsedTimer t;
    t.start();
    QElapsedTimer tick;
    tick.start();
    double worst = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        worst = std::max(worst, double(tick.nsecsElapsed()) / 1e6 - 16);
        tick.restart();
    });
    timer.start(16);
    view.show();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    s.child.kill();
    return ViewRun{double(std::filesystem::file_size(file)) / 1e6 / secs, worst};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool parse_only = false;
    size_t mb = 16;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--parse-only") parse_only = true;
        else mb = std::stoul(argv[i]);
    }
    constexpr int runs = 3;
    std::printf("%-14s %12s %12s %8s %18s %16s %16s\n", "workload", "raw MB/s", "view MB/s", "ratio",
                "worst 16ms timer", "parse-only MB/s", "engine MB/s");
    for (const auto& w : workloads()) {
        auto file = write_workload(w, mb << 20);
        // Best of three runs each: the machine's other work only ever slows a run down.
        double raw = 0;
        ViewRun run;
        for (int i = 0; i < runs && !parse_only; ++i) {
            raw = std::max(raw, raw_mb_per_s(file));
            const ViewRun r = view_mb_per_s(file);
            if (r.mb_per_s > run.mb_per_s) run.mb_per_s = r.mb_per_s;
            run.worst_timer_delay_ms = std::max(run.worst_timer_delay_ms, r.worst_timer_delay_ms);
        }
        const std::string bytes = pty_bytes(file);
        double parse = 0, engine = 0;
        for (int i = 0; i < runs; ++i) {
            parse = std::max(parse, parse_mb_per_s(bytes));
            engine = std::max(engine, engine_mb_per_s(bytes));
        }
        std::printf("%-14s %12.1f %12.1f %7.0f%% %15.1f ms %16.1f %16.1f\n", w.name, raw, run.mb_per_s,
                    raw > 0 ? 100 * run.mb_per_s / raw : 0.0, run.worst_timer_delay_ms, parse, engine);
        std::fflush(stdout);
        std::filesystem::remove(file);
    }
    return 0;
}
