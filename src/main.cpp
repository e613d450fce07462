// korvid: a terminal workspace for Linux.
#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <thread>

#include "assets/assets.h"
#include "shell/descriptors.h"
#include "shell/process_start.h"
#include "ui/root/app.h"
#include "updater/install.h"

#include "core/version.h"

int main(int argc, char** argv) {
    // Before anything opens a descriptor: the standard streams must hold their numbers.
    korvid::fill_closed_standard_streams();
    korvid::restore_child_signal();
    // Before any thread or window: hundreds of panes need more than the usual 1024.
    korvid::raise_open_files_limit();
    // A relaunch after an update starts as this korvid was started, not with the raised limit.
    korvid::updater::set_relaunch_open_files_limit(korvid::shell_open_files_limit());
    korvid::install_quit_signal_handlers();
    // Fontconfig reads its configuration and font caches (about ten milliseconds here)
    // the first time fonts are used: that runs beside the connection to the display, and
    // the start-up routine waits for it before it registers the bundled fonts.
    std::thread font_config([] { FcInit(); });
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(korvid::kVersion);
    // korvid decides when it quits: pop-out windows do not keep it running,
    // and the last main window closing quits through the quit path.
    QApplication::setQuitOnLastWindowClosed(false);
    korvid::init_embedded_resources();
    korvid::set_up_application_identity();
    // Start-up runs once the event loop runs, so that it can quit.
    QPointer<korvid::App> korvid_app;
    QTimer::singleShot(0, &app, [&korvid_app, &font_config] {
        font_config.join();
        korvid_app = korvid::run_app();
    });
    const int status = app.exec();
    if (font_config.joinable()) font_config.join();
    // Windows, then the state, while the application object still exists.
    delete korvid_app.data();
    return status;
}
