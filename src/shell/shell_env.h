#pragma once
// The environment a pane's shell starts with: the program's own environment without
// the variables that belong to whoever started korvid, plus the terminal's identity
// and, for zsh, the integration that reports the working folder.

#include "core/version.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace korvid {

// Variable name -> value, both as the bytes the process sees.
using Environment = std::map<std::string, std::string>;

// The environment of this process.
Environment current_environment();

// TERM_PROGRAM_VERSION: korvid's own version.
inline constexpr const char* kTermProgramVersion = kVersion;

// The value of a variable when it is set and valid UTF-8.
std::optional<QString> utf8_variable(const Environment& env, const std::string& name);

// Variables inherited from the tools that may have started korvid (npm scripts,
// Electron, coding agents) and those of korvid's own launch (AppImage, self-update,
// desktop start-up token); a shell must not think it runs under them.
bool is_stripped_variable(const std::string& name);

// `own` without the stripped variables: what every program korvid starts gets before
// anything of its own is added, a pane's shell and what is opened through the desktop alike.
Environment cleaned_environment(const Environment& own);

// Where zsh finds its integration: ZDOTDIR for the shell, the folder it came from,
// and a writable folder for its own state.
struct ZshIntegration {
    QString zsh_dir;
    QString shell_dir;
    QString state_dir;
};

// True when a shell started from `program` should get the zsh integration: suggestions
// are on and the program's file name is exactly "zsh".
bool wants_zsh_integration(const QString& program, bool suggestions);

// The environment for a shell of `program` given the program's own environment `own`.
// `find_zsh` is asked only when the zsh integration is wanted; when it gives nothing,
// none of the integration variables is set.
Environment shell_environment(const Environment& own, const QString& program, bool suggestions,
                              const std::function<std::optional<ZshIntegration>()>& find_zsh);

}  // namespace korvid
