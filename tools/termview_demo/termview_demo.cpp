// One window with one terminal view, for trying the view by hand and for visual
// checks under Xvfb.
//
//   termview_demo [--shot FILE.png] [--command CMD]
//
// Without --command the user's shell runs. With --shot the window is saved as
// an image once the command's output has been painted (when it exits, or when
// its output has been quiet for a while), and the program ends.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>

#include "terminal-view/view.h"

using namespace korvid;

namespace {

constexpr int quiet_ms = 1500;  // output quiet this long counts as painted
constexpr int give_up_ms = 20000;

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
    QCommandLineOption shot("shot", "Save a screenshot to FILE once the output is painted, then quit.", "FILE");
    QCommandLineOption command("command", "Run CMD (through /bin/sh -c) instead of the shell.", "CMD");
    args.addOption(shot);
    args.addOption(command);
    args.process(app);
    load_fonts();

    auto pty = Pty::open(PtySize{24, 80});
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

    TerminalConfig config;
    config.font_family = "Geist Mono";
    TerminalView view(std::move(writer.value()), std::move(reader.value()), config);
    view.setWindowTitle("termview_demo");
    view.resize(900, 560);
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
    view.show();
    view.setFocus();
    const int rc = app.exec();
    child->kill();
    return rc;
}
