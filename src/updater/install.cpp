#include "updater/install.h"

namespace korvid::updater {

AppImagePlace split_appimage_path(std::string_view) {
    return {};
}
std::string staging_name(std::string_view name) {
    return "." + std::string(name) + ".update";
}
Status replace_appimage(const DownloadedUpdate&) {
    return Error("not built yet");
}
Status start_relaunch(const std::string&) {
    return Error("not built yet");
}
Status download_and_install(const UpdateInfo& info, const ProgressCell& progress,
                            const std::atomic<bool>& cancel) {
    DownloadOptions options;
    options.cancel = &cancel;
    auto downloaded = download_update(info, progress, options);
    if (!downloaded) return downloaded.error();
    return replace_appimage(*downloaded);
}

}  // namespace korvid::updater
