#include "shell/shell_program.h"

#include "terminal-view/pty/program_check.h"

namespace korvid {

QString shell_kind(const QString& program) {
    const qsizetype cut = std::max(program.lastIndexOf(u'/'), program.lastIndexOf(u'\\'));
    QString name = program.mid(cut + 1);
    for (QChar& c : name) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    if (name.endsWith(u".exe")) name.chop(4);
    return name;
}

ShellChoice choose_shell(const QString& shell_setting, const std::optional<QString>& shell_env) {
    const QString wanted = shell_setting.trimmed();
    std::optional<std::string> reason;
    if (!wanted.isEmpty()) {
        const bool is_path = wanted.contains(u'/') || wanted.contains(u'\\');
        // A bare name is looked up by the launcher; a path must be something we can run,
        // otherwise the pane would fail to start instead of falling back.
        if (!is_path) return {wanted, std::nullopt};
        reason = unrunnable_reason(wanted.toLocal8Bit().toStdString());
        if (!reason) return {wanted, std::nullopt};
    }
    // An empty SHELL is as good as none: running the program "" can only fail.
    ShellChoice choice;
    choice.program = shell_env && !shell_env->isEmpty() ? *shell_env : QString::fromLatin1(kFallbackShell);
    if (reason) {
        choice.refusal = "could not use the shell " + wanted.toStdString() + ": " + *reason + "; starting " +
                         choice.program.toStdString() + " instead";
    }
    return choice;
}

QString choose_shell_program(const QString& shell_setting, const std::optional<QString>& shell_env) {
    return choose_shell(shell_setting, shell_env).program;
}

QString powershell_prompt_wrapper(bool suggestions) {
    // Keeps the user's prompt function and puts ESC ]9;9;"<folder>" ESC \ in front of
    // its text whenever the location is on the file system.
    static const char* const kLines[] = {
        "$global:__korvid_prompt = $function:prompt",
        "function global:prompt {",
        "    $shown = & $global:__korvid_prompt",
        "    $where = $executionContext.SessionState.Path.CurrentLocation",
        "    if ($where.Provider.Name -eq 'FileSystem') {",
        "        $shown = \"$([char]27)]9;9;`\"$($where.ProviderPath)`\"$([char]27)\\$shown\"",
        "    }",
        "    $shown",
        "}",
    };
    QString text = QStringLiteral("\n");
    for (const char* line : kLines) {
        text += QString::fromLatin1(line);
        text += u'\n';
    }
    if (suggestions) {
        text += QStringLiteral("\ntry { Set-PSReadLineOption -PredictionSource History } catch { }\n");
    }
    return text;
}

QByteArray encode_powershell_command(const QString& script) {
    QByteArray utf16le;
    utf16le.reserve(script.size() * 2);
    for (QChar c : script) {  // QString holds UTF-16 code units, surrogate pairs included
        const char16_t unit = c.unicode();
        utf16le.append(static_cast<char>(unit & 0xff));
        utf16le.append(static_cast<char>(unit >> 8));
    }
    return utf16le.toBase64();
}

QStringList shell_arguments(const QString& kind, bool suggestions) {
    if (kind == u"pwsh" || kind == u"powershell") {
        return {QStringLiteral("-NoLogo"), QStringLiteral("-NoExit"), QStringLiteral("-EncodedCommand"),
                QString::fromLatin1(encode_powershell_command(powershell_prompt_wrapper(suggestions)))};
    }
    return {QStringLiteral("-l")};
}

}  // namespace korvid
