// One window with one terminal view, for trying the view by hand and for visual
// checks under Xvfb.
//
//   termview_demo [--shot FILE.png] [--command CMD] [--grid COLSxROWS]
//                 [--font FAMILY] [--font-size PT] [--scrollback LINES] [--lateness]
//
// Without --command the user's shell runs; with it the program ends when the
// command exits. With --shot the window is saved as an image once the
// command's output has been painted (when it exits, or when its output has been
// quiet for a while), and the program ends. --grid sizes the window to exactly
// that many cells, as the side-by-side benchmark of terminals asks. --lateness
// runs a 16 ms timer on the UI thread and prints, at the end, how late it ran at
// worst, from a quarter of a second after the window's first paint (the start-up
// work is done by then): how long the UI thread was kept from keys and timers
// while the output streamed.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "terminal-view/widgets/view.h"

using namespace korvid;

namespace {

constexpr int quiet_ms = 1500;  // output quiet this long counts as painted
constexpr int give_up_ms = 20000;

// Calls `then` once, `delay_ms` after the watched widget's first paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(int delay_ms, std::function<void()> then) : delay_ms_(delay_ms), then_(std::move(then)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && then_)
            QTimer::singleShot(delay_ms_, this, std::exchange(then_, nullptr));
        return false;
    }

private:
    int delay_ms_;
    std::function<void()> then_;
};

void load_fonts() {
    QDir dir(QStringLiteral(KORVID_FONT_DIR));
    for (const QString& f : dir.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(dir.filePath(f));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("termview_demo");
    QCommandLineParser args;
    args.addHelpOption();
    QCommandLineOption shot("shot", "Save a screenshot to FILE once the output is painted, then quit.",
                            "FILE");
    QCommandLineOption command("command", "Run CMD (through /bin/sh -c) instead of the shell.", "CMD");
    QCommandLineOption grid("grid", "Size the window to COLSxROWS cells.", "COLSxROWS");
    QCommandLineOption font("font", "Font family (default Geist Mono).", "FAMILY");
    QCommandLineOption font_size("font-size", "Font size in points (default 14 pixels).", "PT");
    QCommandLineOption scrollback("scrollback", "Lines of history (default 10000).", "LINES");
    QCommandLineOption lateness("lateness", "Print how late a 16 ms timer ran at worst.");
    args.addOptions({shot, command, grid, font, font_size, scrollback, lateness});
    args.process(app);
    load_fonts();

    TerminalConfig config;
    config.font_family = "Geist Mono";
    if (args.isSet(font)) config.font_family = args.value(font).toStdString();
    if (args.isSet(font_size)) {
        bool ok = false;
        const double pt = args.value(font_size).toDouble(&ok);
        if (!ok || pt <= 0 || pt > 200) {
            std::fprintf(stderr, "could not use the font size %s: not a size in points\n",
                         qPrintable(args.value(font_size)));
            return 2;
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96;
        config.font_size = float(pt * dpi / 72);
    }
    if (args.isSet(scrollback)) {
        bool ok = false;
        const qulonglong lines = args.value(scrollback).toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "could not use the scrollback %s: not a line count\n",
                         qPrintable(args.value(scrollback)));
            return 2;
        }
        config.scrollback = size_t(lines);
    }
    if (args.isSet(grid)) {
        const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(grid));
        const uint cols = m.hasMatch() ? m.captured(1).toUInt() : 0,
                   rows = m.hasMatch() ? m.captured(2).toUInt() : 0;
        if (cols == 0 || rows == 0 || cols > 1000 || rows > 1000) {
            std::fprintf(stderr, "could not use the grid %s: expected COLSxROWS\n",
                         qPrintable(args.value(grid)));
            return 2;
        }
        config.cols = cols;
        config.rows = rows;
    }

    auto pty = Pty::open(PtySize{uint16_t(config.rows), uint16_t(config.cols)});
    if (!pty) {
        std::fprintf(stderr, "could not open a PTY: %s\n", pty.error().format_chain().c_str());
        return 1;
    }
    Command cmd;
    if (args.isSet(command)) {
        cmd = Command::with_own_environment("/bin/sh", {"-c", args.value(command).toStdString()});
    } else {
        const char* shell = std::getenv("SHELL");
        cmd = Command::with_own_environment(shell && *shell ? shell : "/bin/bash", {"-l"});
    }
    cmd.set_env("TERM", "xterm-256color");
    cmd.set_env("COLORTERM", "truecolor");
    auto child = pty->spawn(cmd);
    if (!child) {
        std::fprintf(stderr, "%s\n", child.error().format_chain().c_str());
        return 1;
    }
    auto reader = pty->clone_reader();
    auto writer = pty->take_writer();
    if (!reader || !writer) {
        std::fprintf(stderr, "could not take the PTY ends\n");
        return 1;
    }
    pty->release_slave();

    TerminalView view(std::move(writer.value()), std::move(reader.value()), config);
    view.setWindowTitle("termview_demo");
    if (args.isSet(grid)) {
        // Measure the cell with one paint off screen, then size the window to the grid.
        QImage probe(64, 64, QImage::Format_ARGB32_Premultiplied);
        view.resize(64, 64);
        view.render(&probe);
        const QSizeF cell = view.layout()->get().cell_size;
        const auto& pad = config.padding;
        view.resize(int(std::ceil(double(config.cols) * cell.width() + pad[1] + pad[3])),
                    int(std::ceil(double(config.rows) * cell.height() + pad[0] + pad[2])));
    } else {
        view.resize(900, 560);
    }
    Pty* master = &pty.value();
    view.on_resize([master](uint16_t cols, uint16_t rows) { (void)master->resize(PtySize{rows, cols}); });
    QObject::connect(&view, &TerminalView::changed, &view, [&view] {
        if (!view.title().isEmpty()) view.setWindowTitle(view.title());
    });

    const QString shot_file = args.value(shot);
    auto save_and_quit = [&] {
        view.render();
        const bool ok = view.grab().save(shot_file);
        if (!ok) std::fprintf(stderr, "could not save %s\n", qPrintable(shot_file));
        QApplication::exit(ok ? 0 : 1);
    };
    QTimer quiet;
    quiet.setSingleShot(true);
    QTimer give_up;
    if (!shot_file.isEmpty()) {
        QObject::connect(&quiet, &QTimer::timeout, &view, save_and_quit);
        QObject::connect(&view, &TerminalView::changed, &quiet, [&quiet] { quiet.start(quiet_ms); });
        QObject::connect(&give_up, &QTimer::timeout, &view, save_and_quit);
        give_up.start(give_up_ms);
    }
    view.on_exit([&] {
        if (!shot_file.isEmpty())
            QTimer::singleShot(200, &view, save_and_quit);  // let the last paint land
        else
            QTimer::singleShot(0, &app, &QApplication::quit);
    });
    constexpr int tick_ms = 16;
    QTimer tick;
    QElapsedTimer since_tick;
    qint64 worst_late_ms = 0, ticks = 0;
    AfterFirstPaint start_ticking(250, [&] {
        since_tick.start();
        tick.start(tick_ms);
    });
    if (args.isSet(lateness)) {
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &view, [&] {
            worst_late_ms = std::max(worst_late_ms, since_tick.restart() - tick_ms);
            ++ticks;
        });
        view.installEventFilter(&start_ticking);
    }
    view.show();
    view.setFocus();
    const int rc = app.exec();
    if (args.isSet(lateness))
        std::fprintf(stderr, "worst lateness of a %d ms timer: %lld ms over %lld ticks\n", tick_ms,
                     static_cast<long long>(worst_late_ms), static_cast<long long>(ticks));
    child->kill();
    return rc;
}
