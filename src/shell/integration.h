#pragma once
// Finding the shell-integration scripts that are installed beside the program.

#include "shell/shell_env.h"

#include <QString>
#include <optional>

namespace korvid {

// The folder fixed when korvid was built, used when no folder is found beside the
// running program.
QString build_time_integration_dir();

// The folder holding the running executable, when it can be learnt.
std::optional<QString> executable_dir();

// True when `path` is a folder that belongs to this user or to root and that neither
// group nor others may write to, so nobody else can put code into it.
bool is_trusted_dir(const QString& path);

// The shell-integration folder: "Resources/shell" in the parent of the executable's
// folder, else "resources/shell" in the executable's folder (each when it exists),
// else the build-time folder when it is trusted; none otherwise.
std::optional<QString> find_shell_integration_dir(const std::optional<QString>& exe_dir,
                                                  const QString& build_dir);

// Everything the zsh integration needs, or none when the integration folder has no
// "zsh/.zshrc" or "shell" in the state folder cannot be created.
std::optional<ZshIntegration> prepare_zsh_integration(const std::optional<QString>& shell_dir,
                                                      const QString& state_dir);

}  // namespace korvid
