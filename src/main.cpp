// korvid: a terminal workspace for Linux.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "assets/assets.h"
#include "shell/descriptors.h"
#include "ui/root/app.h"

#include "core/version.h"

int main(int argc, char** argv) {
    // Before any thread or window: hundreds of panes need more than the usual 1024.
    korvid::raise_open_files_limit();
    korvid::install_quit_signal_handlers();
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvid");
    QApplication::setApplicationVersion(korvid::kVersion);
    // korvid decides when it quits: pop-out windows do not keep it running,
    // and the last main window closing quits through the quit path.
    QApplication::setQuitOnLastWindowClosed(false);
    korvid::init_embedded_resources();
    // Start-up runs once the event loop runs, so that it can quit.
    QPointer<korvid::App> korvid_app;
    QTimer::singleShot(0, &app, [&korvid_app] { korvid_app = korvid::run_app(); });
    const int status = app.exec();
    // Windows, then the state, while the application object still exists.
    delete korvid_app.data();
    return status;
}
