#pragma once
// Installing a verified download over the running AppImage and starting the
// new version once this process has ended.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "updater/download.h"

namespace korvid::updater {

// The folder and the name of an AppImage path, as path components read them:
// "/" has no folder, a path ending in ".." has no name, and a bare name has
// the empty folder (the current one).
struct AppImagePlace {
    std::optional<std::string> folder;
    std::optional<std::string> name;
};
AppImagePlace split_appimage_path(std::string_view path);

// ".{name}.update", the name's invalid UTF-8 replaced by U+FFFD.
std::string staging_name(std::string_view appimage_name);

// Copies the download (through its open descriptor) into a staging file beside
// the AppImage named by APPIMAGE, makes it executable and renames it over the
// AppImage. Every failure leaves the AppImage as it was and no staging file.
Status install_over_appimage(const DownloadedUpdate& download);

// install_over_appimage, then the relaunch.
Status replace_appimage(const DownloadedUpdate& download);

// The soft limit of open files the relaunched korvid is started with: the one
// this korvid was started with, before it raised its own (none: the current one).
void set_relaunch_open_files_limit(std::optional<std::uint64_t> soft_limit);

// Starts the detached relaunch: it waits until this process has ended and then
// runs `appimage` with KORVID_RELAUNCH set to it.
Status start_relaunch(const std::string& appimage);

// The download followed by the install, as one job.
Status download_and_install(const UpdateInfo& info, const ProgressCell& progress,
                            const std::atomic<bool>& cancel);

}  // namespace korvid::updater
