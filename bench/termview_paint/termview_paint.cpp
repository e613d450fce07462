// Milliseconds per full repaint of a 200 x 50 grid of coloured text.
//
//   termview_paint [REPAINTS]   (default 300)
//   termview_paint REPAINTS --stream FILE
//
// With --stream the grid is 160 x 50 in DejaVu Sans Mono 11 pt (the side-by-side
// benchmark's terminal) and 64 KiB more of FILE is fed before every repaint, as
// while output streams: what the painter costs when most of the screen is new.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "terminal-view/widgets/view.h"

using namespace korvid;

namespace {

constexpr uint32_t grid_cols = 200;
constexpr uint32_t grid_rows = 50;

std::string coloured_screen() {
    std::mt19937 rng(7);
    std::string s = "\x1b[H";
    for (uint32_t r = 0; r < grid_rows; ++r) {
        s += "\x1b[" + std::to_string(r + 1) + ";1H";
        for (uint32_t c = 0; c < grid_cols;) {
            const uint32_t run = std::min<uint32_t>(grid_cols - c, 3 + rng() % 12);
            s += "\x1b[38;5;" + std::to_string(rng() % 256) + "m";
            if (rng() % 4 == 0) s += "\x1b[48;5;" + std::to_string(rng() % 256) + "m";
            if (rng() % 7 == 0) s += "\x1b[1m";
            for (uint32_t i = 0; i < run; ++i) s += char('!' + rng() % 90);
            s += "\x1b[0m";
            c += run;
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    QByteArray stream;
    if (argc > 3 && std::string(argv[2]) == "--stream") {
        QFile f(QString::fromLocal8Bit(argv[3]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "could not read %s\n", argv[3]);
            return 1;
        }
        stream = f.readAll();
        stream.replace("\n", "\r\n");  // as the PTY hands it over
    }
    const bool streaming = !stream.isEmpty();
    const uint32_t cols = streaming ? 160 : grid_cols, rows = streaming ? 50 : grid_rows;

    auto pty = Pty::open(PtySize{uint16_t(rows), uint16_t(cols)});
    auto child = pty->spawn(Command::with_own_environment("sleep", {"600"}));
    auto reader = pty->clone_reader();
    auto writer = pty->take_writer();
    pty->release_slave();
    TerminalConfig config;
    config.cols = cols;
    config.rows = rows;
    if (streaming) config.font_size = 11.0f * 96 / 72;
    TerminalView view(std::move(writer.value()), std::move(reader.value()), config);

    // Size the widget so the grid is exactly 200 x 50 cells.
    QImage probe(10, 10, QImage::Format_ARGB32_Premultiplied);
    view.resize(10, 10);
    view.render(&probe);
    const GridLayout g = view.layout()->get();
    const auto& pad = config.padding;
    view.resize(int(std::ceil(cols * g.cell_size.width() + pad[1] + pad[3])) + 1,
                int(std::ceil(rows * g.cell_size.height() + pad[0] + pad[2])) + 1);
    if (!streaming) view.terminal().process(coloured_screen());

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);  // sizes the grid
    {
        auto& shared = *view.terminal().term();
        std::lock_guard lock(shared.mutex);
        std::printf("grid %u x %u, widget %d x %d\n", shared.emulator.columns(),
                    shared.emulator.screen_lines(), view.width(), view.height());
    }
    if (!streaming) view.terminal().process(coloured_screen());
    std::vector<double> ms;
    ms.reserve(size_t(repaints));
    qsizetype fed = 0;
    for (int i = 0; i < repaints; ++i) {
        if (streaming) {
            constexpr qsizetype step = 64 * 1024;
            if (fed + step > stream.size()) fed = 0;
            view.terminal().process(std::string_view(stream.constData() + fed, size_t(step)));
            fed += step;
        }
        QElapsedTimer t;
        t.start();
        view.render(&image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("full repaint: mean %.2f ms, median %.2f ms, p95 %.2f ms over %d repaints\n",
                sum / double(ms.size()), ms[ms.size() / 2], ms[ms.size() * 95 / 100], repaints);
    child->kill();
    return 0;
}
