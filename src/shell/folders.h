#pragma once
// Folders a pane's shell starts in and the working folders read back from it.

#include <sys/types.h>
#include <QString>
#include <optional>

namespace korvid {

// True when `path` is not empty and names a directory (symbolic links followed).
bool is_existing_dir(const QString& path);

// HOME when set and not empty, else the home folder of the user's password entry.
std::optional<QString> home_dir();

// The folder a new shell starts in: the pane's remembered folder, else the workspace
// folder, else the start-folder setting (each only when it is an existing directory),
// else the home folder, else ".".
QString choose_start_dir(const QString& remembered, const QString& workspace_folder,
                         const QString& start_directory, const std::optional<QString>& home);

// The folder a pane header shows: the remembered folder, else the workspace folder
// (each only when it is an existing directory), else none.
std::optional<QString> choose_pane_folder(const QString& remembered, const QString& workspace_folder);

// The working folder of process `pid`: the target of "<proc_root>/<pid>/cwd", bytes
// that are not UTF-8 replaced by U+FFFD; none when the link cannot be read.
std::optional<QString> proc_cwd(pid_t pid, const QString& proc_root = QStringLiteral("/proc"));

}  // namespace korvid
