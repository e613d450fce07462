#include "updater/download.h"

namespace korvid::updater {

std::string download_extension(std::string_view) {
    return "bin";
}
std::filesystem::path temp_folder() {
    return "/tmp";
}
Result<DownloadedUpdate> download_update(const UpdateInfo&, const ProgressCell&, const DownloadOptions&) {
    return Error("not built yet");
}

}  // namespace korvid::updater
