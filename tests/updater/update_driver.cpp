// A small program that updates itself the way korvid does: it checks the feed
// named by KORVID_UPDATE_URL, installs the offered update over APPIMAGE and
// quits. The end-to-end test runs it.
//
// Usage: updater_driver STATE_DIR END_FILE
// Prints each update status on its own line. Exit status: 0 after a
// successful install and quit, 1 when the update failed, 2 on a time-out.
// Before returning it waits one second and then writes its end time (ns since
// the epoch) to END_FILE, so the test can tell that the relaunch came later.

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "state/app_state.h"

namespace {

std::string describe(const korvid::UpdateStatus& s) {
    using S = korvid::UpdateStatus;
    if (s.is<S::Idle>()) return "Idle";
    if (s.is<S::Checking>()) return "Checking";
    if (s.is<S::UpToDate>()) return "UpToDate";
    if (auto* a = s.get<S::Available>()) return "Available " + a->version;
    if (auto* d = s.get<S::Downloading>()) return "Downloading " + std::to_string(d->percent);
    if (auto* f = s.get<S::Failed>()) return "Failed " + f->message;
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: updater_driver STATE_DIR END_FILE\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int result = 0;
    {
        korvid::AppState state(korvid::LoadedStore{korvid::StoreData{}, std::nullopt}, argv[1]);
        std::string last;
        QObject::connect(&state, &korvid::Entity::changed, &state, [&] {
            const std::string now = describe(state.update_status);
            if (now == last) return;
            last = now;
            std::printf("%s\n", now.c_str());
            std::fflush(stdout);
            if (state.update_status.is<korvid::UpdateStatus::Available>()) state.install_update();
            if (state.update_status.is<korvid::UpdateStatus::Failed>() ||
                state.update_status.is<korvid::UpdateStatus::UpToDate>())
                QCoreApplication::exit(1);
        });
        QTimer::singleShot(60'000, &app, [] { QCoreApplication::exit(2); });
        state.check_for_updates(true);
        result = app.exec();
        if (result == 0 && !state.quitting) result = 3;
        if (result == 0) std::printf("quit\n");
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto end = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::ofstream(argv[2]) << end.count() << "\n";
    return result;
}
