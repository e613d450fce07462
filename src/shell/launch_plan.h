#pragma once
// Everything decided before a pane's shell is started: program, arguments,
// environment and folder. Kept free of the PTY so it can be checked on its own.

#include "shell/shell_env.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvid {

struct ShellLaunch {
    QString program;
    QStringList args;
    Environment env;
    QString cwd;
};

using ZshFinder = std::function<std::optional<ZshIntegration>()>;

// Plans the start of a shell from the `shell` and `suggestions` settings, the
// program's own environment and the chosen start folder.
ShellLaunch plan_shell_launch(const QString& shell_setting, bool suggestions, const Environment& own,
                              const QString& start_dir, const ZshFinder& find_zsh);
// The same for a shell program already chosen from the setting (choose_shell): the
// setting's path is not looked at again.
ShellLaunch plan_launch_of(const QString& program, bool suggestions, const Environment& own,
                           const QString& start_dir, const ZshFinder& find_zsh);

// The zsh integration as installed with this program, its state kept in "shell"
// inside `state_dir`.
ZshFinder installed_zsh_finder(const QString& state_dir);

}  // namespace korvid
