#pragma once
// Which program a pane's shell runs and with which arguments.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace korvid {

// Used when neither the setting nor SHELL names a usable program.
inline constexpr const char* kFallbackShell = "/bin/bash";

// The family of a shell program: its last path component ("/" or "\" separated),
// ASCII-lower-cased, with a final ".exe" removed. "/usr/bin/zsh" -> "zsh",
// "C:\...\PWSH.EXE" -> "pwsh".
QString shell_kind(const QString& program);

// The program to start: the `shell` setting (trimmed) when it is a bare name, or a
// path that names an executable file whose interpreter, if it names one, is there
// to run it; else SHELL when set and not empty; else /bin/bash. `shell_env` is the
// value of SHELL, if set and valid UTF-8.
struct ShellChoice {
    QString program;
    // When a path in the setting was refused, the line that tells the user:
    // "could not use the shell {}: {}; starting {} instead".
    std::optional<std::string> refusal;
};
ShellChoice choose_shell(const QString& shell_setting, const std::optional<QString>& shell_env);
QString choose_shell_program(const QString& shell_setting, const std::optional<QString>& shell_env);

// The prompt wrapper PowerShell runs at start: it reports the working folder with
// OSC 9;9 in front of the user's own prompt. With suggestions on, one more line
// turns on history-based prediction.
QString powershell_prompt_wrapper(bool suggestions);

// A script as PowerShell's -EncodedCommand wants it: UTF-16LE, then padded Base64.
QByteArray encode_powershell_command(const QString& script);

// The arguments for a shell of the given kind: PowerShell gets -NoLogo -NoExit
// -EncodedCommand <wrapper>; every other shell gets a login flag.
QStringList shell_arguments(const QString& kind, bool suggestions);

}  // namespace korvid
