/*
 * Assembles a launch plan without starting anything. The program is settled first, because both
 * the arguments and the environment depend on it. The zsh finder travels as a callback, so the
 * integration folders are searched only if the environment step calls it.
 */
#include "shell/launch_plan.h"

#include "shell/integration.h"
#include "shell/shell_program.h"

namespace korvid {

ShellLaunch plan_shell_launch(const QString& shell_setting, bool suggestions, const Environment& own,
                              const QString& start_dir, const ZshFinder& find_zsh) {
    return plan_launch_of(choose_shell_program(shell_setting, utf8_variable(own, "SHELL")), suggestions, own,
                          start_dir, find_zsh);
}

ShellLaunch plan_launch_of(const QString& program, bool suggestions, const Environment& own,
                           const QString& start_dir, const ZshFinder& find_zsh) {
    ShellLaunch launch;
    launch.program = program;
    launch.args = shell_arguments(shell_kind(launch.program), suggestions);
    launch.env = shell_environment(own, launch.program, suggestions, find_zsh);
    launch.cwd = start_dir;
    return launch;
}

ZshFinder installed_zsh_finder(const QString& state_dir) {
    // state_dir is captured by value, so the finder can outlive the caller's string; each call
    // searches afresh.
    return [state_dir]() {
        return prepare_zsh_integration(
            find_shell_integration_dir(executable_dir(), build_time_integration_dir()), state_dir);
    };
}

}  // namespace korvid
